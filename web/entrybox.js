// The entry box: a text input. What the player types passes the core's key filter first (the
// window forwards each key, see window.js); every change that the player makes to its text
// (typing, pasting, dropping, deleting, the context menu) reaches the core as an edit, which
// mirrors it into the sheet like any other; the text that the core sets comes in through show().
// Text that comes without a key (a phone's keyboard, an input method) passes the same filter, a
// character at a time: while an input method composes, nothing reaches the core; when the
// composition ends the box is handed the core's text again and the composed characters that pass
// the filter go in.
//
// A short text lies in the input whole, and its caret, selection, clipboard and Undo are the
// browser's. A long one (a pasted megabyte) would cost the browser a layout of all of it at every
// key, so the input holds only a window of it around the selection, however far the caret
// goes; the box keeps the whole text, as the core has it, and maps the input's offsets by the
// window's start. What would reach beyond the window the box does itself: Home and End, select
// all, a selection longer than the window (which the input shows from its moving end) with the
// copying, cutting, typing, pasting and deleting that replace it, a long paste, and Undo and Redo.
// A screen reader reads the input's value: the window, some 64 characters on each side
// of the caret.
'use strict';

// In UTF-16 code units, as the input counts.
const LONG_TEXT = 4096; // a longer text is shown through a window
const WINDOW_MARGIN = 64; // how far the window reaches beyond the selection on each side
const WINDOW_EDGE = 16; // a caret nearer than this to an inner edge of the window moves the window
const UNDO_STEPS = 100;

const highSurrogate = (code) => code >= 0xd800 && code <= 0xdbff;
const lowSurrogate = (code) => code >= 0xdc00 && code <= 0xdfff;

// An offset moved back off the middle of a surrogate pair.
function unitStart(text, at) {
    return at > 0 && at < text.length && lowSurrogate(text.charCodeAt(at)) && highSurrogate(text.charCodeAt(at - 1)) ? at - 1 : at;
}

// A text input's value holds no line breaks (the browser strips them from a value set): a long
// pasted text loses them too.
function singleLine(text) {
    return text.replace(/[\r\n]/g, '');
}

class EntryBox {
    constructor(id, input, core) {
        this.id = id;
        this.input = input;
        this.core = core;
        this.composing = false;
        // The text that the core holds, as the box last showed it, in three parts: before the
        // window, the input's text as the box last set or saw it, and after the window; and the
        // whole, joined only when asked for after an edit in the window (the parts are slices of
        // the whole, so that a key typed into the window costs no copy of a long text).
        this.before = '';
        this.held = '';
        this.after = '';
        this.whole = '';
        this.windowed = false; // whether the input holds a window: once the text grew long, until the core sets one
        this.wide = null; // a selection beyond the window: {start, end, backward}
        this.wideShown = [0, 0]; // the part of it that the input shows selected
        this.done = []; // the edits made while windowed, for Undo: {at, removed, inserted, kind}
        this.undone = [];
        this.texts = 0; // counts the texts that the core set
        input.type = 'text';
        input.autocomplete = 'off';
        input.spellcheck = false;
        input.setAttribute('autocapitalize', 'off');
        // A character that no key of the page's own brought (a phone's keyboard sends key code
        // 229 and then the text) passes the core's key filter here, once, as the key's would
        // have; a key's character passed it at its keydown (window.js), which noted it in
        // `keyPassed`.
        input.addEventListener('beforeinput', (event) => {
            this.selectionBefore = input.selectionStart;
            const passed = this.keyPassed;
            this.keyPassed = undefined;
            if (!event.cancelable) return;
            const type = event.inputType;
            if (type === 'insertText' && event.data && event.data !== passed) {
                event.preventDefault();
                this.insert(this.filtered(event.data, core));
                return;
            }
            if (!this.windowed) return;
            if (type === 'historyUndo' || type === 'historyRedo') {
                event.preventDefault();
                if (type === 'historyUndo') this.undo();
                else this.redo();
                return;
            }
            // What replaces a selection beyond the window replaces it in the whole text.
            const wide = this.wideSelection();
            if (!wide || !(type.startsWith('insert') || type.startsWith('delete'))) return;
            event.preventDefault();
            const data = event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : '');
            this.replace(wide.start, wide.end, type.startsWith('insert') ? singleLine(data || '') : '', type);
        });
        input.addEventListener('input', (event) => {
            if (this.composing || event.isComposing) return;
            this.changed(event.inputType);
        });
        input.addEventListener('keydown', (event) => {
            if (!this.windowed || event.defaultPrevented || event.isComposing || event.altKey) return;
            // Room first: a selection that grows beyond the window becomes the box's own.
            this.roomAround();
            if (this.keyInWindow(event)) event.preventDefault();
        });
        // A long paste goes in whole, but the input is handed only the window of it.
        input.addEventListener('paste', (event) => {
            const data = event.clipboardData && event.clipboardData.getData('text/plain');
            if (!data) return;
            const selection = this.selection();
            if (!this.windowed && this.length - (selection.end - selection.start) + data.length <= LONG_TEXT) return;
            event.preventDefault();
            this.replace(selection.start, selection.end, singleLine(data), 'insertFromPaste');
        });
        // A selection beyond the window is copied from the whole text.
        for (const kind of ['copy', 'cut'])
            input.addEventListener(kind, (event) => {
                const wide = this.wideSelection();
                if (!wide || !event.clipboardData) return;
                event.preventDefault();
                event.clipboardData.setData('text/plain', this.value.slice(wide.start, wide.end));
                if (kind === 'cut') this.replace(wide.start, wide.end, '', 'deleteByCut');
            });
        // Select All of the context menu selects the window; the box selects the whole text.
        input.addEventListener('select', () => {
            if (this.windowed && !this.wideSelection() && input.selectionStart === 0 && input.selectionEnd === this.held.length
                && this.held.length < this.length)
                this.select(0, this.length);
        });
        input.addEventListener('compositionstart', () => {
            this.composing = true;
            const selection = this.selection();
            this.composedAt = [selection.start, selection.end];
        });
        input.addEventListener('compositionend', (event) => {
            this.composing = false;
            if (!this.imeOff) {
                this.changed('insertCompositionText');
                return;
            }
            // The composed text goes through the key filter as typed characters do, in place of
            // what the composition showed.
            core.refresh(id);
            this.select(this.composedAt[0], this.composedAt[1]);
            const text = this.filtered(event.data || '', core);
            if (text) this.insert(text);
        });
    }

    // The whole text, and its length and where the window starts in it.
    get value() {
        if (this.whole === null) this.whole = this.before + this.held + this.after;
        return this.whole;
    }

    get length() {
        return this.before.length + this.held.length + this.after.length;
    }

    get base() {
        return this.before.length;
    }

    // The core's view of the box: a text that the box does not already hold is set, with the
    // caret where the core puts it; a text that it holds (the player's own typing) is left
    // alone, caret and selection too.
    show(view) {
        this.imeOff = view.imeOff;
        // A numeric keyboard, where the device has an on-screen one: no input method comes up.
        this.input.inputMode = view.imeOff ? 'numeric' : 'text';
        this.input.style.textAlign = view.h;
        if (view.text === undefined) return; // the box holds the core's text
        if (view.text === this.value && this.input.value === this.held) return;
        if (view.text !== this.value) {
            this.done = [];
            this.undone = [];
            ++this.texts;
        }
        this.whole = view.text;
        this.windowed = view.text.length > LONG_TEXT;
        this.select(view.caret, view.caret);
    }

    // The selection in the whole text.
    selection() {
        if (this.wideSelection()) return this.wide;
        const input = this.input;
        return { start: this.base + input.selectionStart, end: this.base + input.selectionEnd,
            backward: input.selectionDirection === 'backward' };
    }

    // Selects from `start` to `end` of the whole text (`backward`: its moving end is the start),
    // and hands the input the window that shows it.
    select(start, end, backward = false) {
        const input = this.input;
        const text = this.value;
        this.wide = null;
        let from = 0;
        let to = text.length;
        if (this.windowed) {
            // A selection longer than the window is shown from its moving end to the window's edge.
            if (end - start > 2 * WINDOW_MARGIN) this.wide = { start, end, backward };
            from = unitStart(text, Math.max(0, (this.wide && !backward ? end : start) - WINDOW_MARGIN));
            to = unitStart(text, Math.min(text.length, (this.wide && backward ? start : end) + WINDOW_MARGIN));
        }
        const part = from === 0 && to === text.length ? text : text.slice(from, to);
        if (input.value !== part) input.value = part;
        this.before = from === 0 ? '' : text.slice(0, from);
        this.held = part;
        this.after = to === text.length ? '' : text.slice(to);
        const direction = backward ? 'backward' : 'forward';
        if (!this.wide) input.setSelectionRange(start - from, end - from, direction);
        else if (backward) input.setSelectionRange(start - from, part.length, direction);
        else input.setSelectionRange(0, end - from, direction);
        this.wideShown = [input.selectionStart, input.selectionEnd];
    }

    // The selection beyond the window, while the input shows it as the box left it: a press, a
    // drag or a touch of the player's own in the input replaces it by the browser's.
    wideSelection() {
        const [start, end] = this.wideShown;
        if (this.wide && (this.input.selectionStart !== start || this.input.selectionEnd !== end)) this.wide = null;
        return this.wide;
    }

    // Moves the window where the selection comes too near one of its inner edges for the
    // browser's own caret moves and edits, or where the window has grown long.
    roomAround() {
        if (this.wideSelection()) return;
        const input = this.input;
        const start = input.selectionStart;
        const end = input.selectionEnd;
        const length = this.held.length;
        const roomy = (start >= WINDOW_EDGE || this.base === 0) && (length - end >= WINDOW_EDGE || this.after.length === 0)
            && length <= end - start + 4 * WINDOW_MARGIN;
        if (!roomy) {
            const selection = this.selection();
            this.select(selection.start, selection.end, selection.backward);
        }
    }

    // The keys whose work reaches beyond the window, done in the whole text; true for a key done.
    keyInWindow(event) {
        const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
        const command = event.ctrlKey || event.metaKey;
        const length = this.length;
        const selection = this.selection();
        const anchor = selection.backward ? selection.end : selection.start;
        const focus = selection.backward ? selection.start : selection.end;
        const extend = (to) => this.select(Math.min(anchor, to), Math.max(anchor, to), to < anchor);
        if (command && key === 'a') this.select(0, length);
        else if (command && key === 'z' && !event.shiftKey) this.undo();
        else if (command && (key === 'z' || key === 'y')) this.redo();
        else if (key === 'Home' || key === 'End') {
            const to = key === 'Home' ? 0 : length;
            if (event.shiftKey) extend(to);
            else this.select(to, to);
        } else if (this.wide && (key === 'ArrowLeft' || key === 'ArrowRight')) {
            const left = key === 'ArrowLeft';
            if (!event.shiftKey) {
                const to = left ? selection.start : selection.end;
                this.select(to, to);
            } else {
                // By a character: a surrogate pair is one.
                const text = this.value;
                let to = left ? Math.max(0, focus - 1) : Math.min(length, focus + 1);
                if (left) to = unitStart(text, to);
                else if (to < length && lowSurrogate(text.charCodeAt(to)) && highSurrogate(text.charCodeAt(to - 1))) ++to;
                extend(to);
            }
        } else return false;
        return true;
    }

    // Hands the core the player's change of the input's text as an edit: the part between what
    // stayed the same at the start and at the end. The caret after the change tells where to
    // look, so that a key typed costs no scan of the text.
    changed(kind) {
        const before = this.held;
        const after = this.input.value;
        if (before === after) return;
        const shorter = Math.min(before.length, after.length);
        // The change starts at the selection's start before it or at the caret after it,
        // whichever comes first, and ends at the caret after it; each guess is checked, and a
        // wrong one costs a scan of the text.
        const caret = this.input.selectionEnd ?? after.length;
        let start = Math.min(this.selectionBefore ?? 0, this.input.selectionStart ?? 0, shorter);
        this.selectionBefore = undefined;
        if (before.slice(0, start) !== after.slice(0, start)) start = 0;
        while (start < shorter && before.charCodeAt(start) === after.charCodeAt(start)) ++start;
        const room = shorter - start;
        let end = Math.max(0, Math.min(after.length - caret, room)); // the units unchanged at the end
        if (before.slice(before.length - end) !== after.slice(after.length - end)) end = 0;
        while (end < room && before.charCodeAt(before.length - end - 1) === after.charCodeAt(after.length - end - 1)) ++end;
        // Never between the halves of a surrogate pair.
        if (start > 0 && highSurrogate(before.charCodeAt(start - 1))) --start;
        if (end > 0 && lowSurrogate(before.charCodeAt(before.length - end))) --end;
        this.held = after;
        this.whole = null;
        const texts = this.texts;
        const at = this.base + start;
        const inserted = after.slice(start, after.length - end);
        this.remember(at, before.slice(start, before.length - end), inserted, kind);
        this.core.edit(this.id, at, before.length - start - end, inserted);
        if (texts !== this.texts) return; // the core set the box's text in answer
        if (!this.windowed && this.length > LONG_TEXT) this.windowed = true;
        if (this.windowed) this.roomAround();
    }

    // Replaces units `start` to `end` of the whole text by `text`, as the player's edit, with
    // the caret after it.
    replace(start, end, text, kind) {
        if (!this.windowed && this.length - (end - start) + text.length > LONG_TEXT) this.windowed = true;
        const texts = this.texts;
        this.remember(start, this.value.slice(start, end), text, kind);
        this.put(start, end - start, text);
        if (texts === this.texts) this.select(start + text.length, start + text.length);
    }

    // Backspace (Delete: `forward`) as the browser applies it: the selection, or the character
    // before (after) the caret, a surrogate pair whole.
    deleteOne(forward) {
        const text = this.value;
        let { start, end } = this.selection();
        if (start === end && forward && end < text.length) end += text.codePointAt(end) > 0xffff ? 2 : 1;
        else if (start === end && !forward && start > 0) start = unitStart(text, start - 1);
        if (start < end) this.replace(start, end, '', forward ? 'deleteContentForward' : 'deleteContentBackward');
    }

    // An edit of the whole text, `removed` at `at` given way to `inserted`, as a step of Undo
    // while windowed; typing and deleting in a row make one step, as in the browser's box.
    remember(at, removed, inserted, kind) {
        if (this.windowed) {
            const last = this.done[this.done.length - 1];
            this.undone = [];
            if (last && kind === 'insertText' && last.kind === kind && !removed && !last.removed
                && at === last.at + last.inserted.length) {
                last.inserted += inserted;
            } else if (last && kind === 'deleteContentBackward' && last.kind === kind && !inserted && !last.inserted
                && at + removed.length === last.at) {
                last.at = at;
                last.removed = removed + last.removed;
            } else {
                this.done.push({ at, removed, inserted, kind });
                if (this.done.length > UNDO_STEPS) this.done.shift();
            }
        }
    }

    // Replaces `removed` units at `at` of the whole text by `inserted`, and hands the core the
    // edit; the caller then shows the window anew. An edit inside the window changes its part.
    put(at, removed, inserted) {
        const base = this.base;
        if (at >= base && at + removed <= base + this.held.length) {
            this.held = this.held.slice(0, at - base) + inserted + this.held.slice(at - base + removed);
            this.whole = null;
        } else {
            const text = this.value;
            this.whole = text.slice(0, at) + inserted + text.slice(at + removed);
            [this.before, this.held, this.after] = [this.whole, '', ''];
        }
        this.core.edit(this.id, at, removed, inserted);
    }

    undo() {
        const step = this.done.pop();
        if (!step) return;
        this.undone.push(step);
        const texts = this.texts;
        this.put(step.at, step.inserted.length, step.removed);
        if (texts === this.texts) this.select(step.at, step.at + step.removed.length);
    }

    redo() {
        const step = this.undone.pop();
        if (!step) return;
        this.done.push(step);
        const texts = this.texts;
        this.put(step.at, step.removed.length, step.inserted);
        if (texts === this.texts) this.select(step.at + step.inserted.length, step.at + step.inserted.length);
    }

    // The characters of `text` that pass the core's key filter, each as the key that types it
    // would, or what the filter puts in their place.
    filtered(text, core) {
        let passed = '';
        for (const character of text) {
            const action = core.keyDown(this.id, character, 0);
            if (action === 0) passed += character;
            else if (action === 2) passed += core.replacement();
        }
        return passed;
    }

    // Puts the filter's replacement where the key would have typed, as the player's own edit.
    insert(text) {
        const input = this.input;
        const selection = this.selection();
        if (this.windowed || this.length - (selection.end - selection.start) + text.length > LONG_TEXT) {
            this.replace(selection.start, selection.end, text, 'insertText');
            return;
        }
        this.selectionBefore = input.selectionStart;
        input.setRangeText(text, input.selectionStart, input.selectionEnd, 'end');
        this.changed('insertText');
    }
}
