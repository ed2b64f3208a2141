// The entry box: a text input. What the player types passes the core's key filter first (the
// window forwards each key, see window.js); every change that the player makes to its text
// (typing, pasting, dropping, deleting, the context menu) reaches the core as an edit, which
// mirrors it into the sheet like any other; the text that the core sets comes in through show().
// Composed text is refused: while an input method composes, nothing reaches the core, and when
// the composition ends the box is handed the core's text again. The caret, the selection and
// the clipboard stay the browser's.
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
        // The browser scrolls a caret that it cannot see into view as the box's text changes;
        // the page stays where the player put it, with the sheet, which shows the entry too.
        // (It does so a frame or two after the change: the page holds its place for a moment.)
        // Keys typed in quick succession keep the place from before the first of them.
        input.addEventListener('beforeinput', () => {
            if (!(performance.now() < this.holdUntil)) this.scroll = [window.scrollX, window.scrollY];
            this.holdUntil = performance.now() + 250;
        });
        window.addEventListener('scroll', () => {
            if (this.scroll && performance.now() < this.holdUntil) window.scrollTo(this.scroll[0], this.scroll[1]);
        });
        input.addEventListener('input', (event) => {
            if (this.composing || event.isComposing) return;
            core.edit(id, input.value);
        });
        input.addEventListener('compositionstart', () => {
            this.composing = true;
        });
        input.addEventListener('compositionend', () => {
            this.composing = false;
            if (this.imeOff) core.refresh(id);
            else core.edit(id, input.value);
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
        if (this.input.value !== view.text) {
            this.input.value = view.text;
            this.input.setSelectionRange(view.caret, view.caret);
        }
    }

    // Puts the filter's replacement where the key would have typed, as the player's own edit.
    insert(text, core) {
        const input = this.input;
        input.setRangeText(text, input.selectionStart, input.selectionEnd, 'end');
        core.edit(this.id, input.value);
    }
}
