// The entry box: a text input. What the player types passes the core's key filter first (the
// window forwards each key, see window.js); every change that the player makes to its text
// (typing, pasting, dropping, deleting, the context menu) reaches the core as an edit, which
// mirrors it into the sheet like any other; the text that the core sets comes in through show().
// Text that comes without a key (a phone's keyboard, an input method) passes the same filter, a
// character at a time: while an input method composes, nothing reaches the core; when the
// composition ends the box is handed the core's text again and the composed characters that pass
// the filter go in. The caret, the selection and the clipboard stay the browser's.
'use strict';

class EntryBox {
    constructor(id, input, core) {
        this.id = id;
        this.input = input;
        this.composing = false;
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
            if (event.inputType !== 'insertText' || !event.data || event.data === passed || !event.cancelable) return;
            event.preventDefault();
            this.insert(this.filtered(event.data, core), core);
        });
        this.value = ''; // the text that the core holds, as the box last showed it
        input.addEventListener('input', (event) => {
            if (this.composing || event.isComposing) return;
            this.changed(core);
            // Chromium keeps a long pasted text in a shape that costs each later key several
            // times what the same text set whole does (bench/web.py): the box takes it whole.
            if ((event.inputType === 'insertFromPaste' || event.inputType === 'insertFromDrop') && input.value.length > 65536) {
                const [value, start, end] = [input.value, input.selectionStart, input.selectionEnd];
                input.value = '';
                input.value = value;
                input.setSelectionRange(start, end);
            }
        });
        input.addEventListener('compositionstart', () => {
            this.composing = true;
            this.composedAt = [input.selectionStart, input.selectionEnd];
        });
        input.addEventListener('compositionend', (event) => {
            this.composing = false;
            if (!this.imeOff) {
                this.changed(core);
                return;
            }
            // The composed text goes through the key filter as typed characters do, in place of
            // what the composition showed.
            core.refresh(id);
            input.setSelectionRange(this.composedAt[0], this.composedAt[1]);
            const text = this.filtered(event.data || '', core);
            if (text) this.insert(text, core);
        });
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
        this.value = view.text;
        if (this.input.value !== view.text) {
            this.input.value = view.text;
            this.input.setSelectionRange(view.caret, view.caret);
        }
    }

    // Hands the core the player's change of the text as an edit: the part between what stayed
    // the same at the start and at the end. The caret after the change tells where to look, so
    // that a key typed into a long text costs no scan of it.
    changed(core) {
        const before = this.value;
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
        const high = (code) => code >= 0xd800 && code <= 0xdbff;
        const low = (code) => code >= 0xdc00 && code <= 0xdfff;
        if (start > 0 && high(before.charCodeAt(start - 1))) --start;
        if (end > 0 && low(before.charCodeAt(before.length - end))) --end;
        this.value = after;
        core.edit(this.id, start, before.length - start - end, after.slice(start, after.length - end));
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
    insert(text, core) {
        const input = this.input;
        this.selectionBefore = input.selectionStart;
        input.setRangeText(text, input.selectionStart, input.selectionEnd, 'end');
        this.changed(core);
    }
}
