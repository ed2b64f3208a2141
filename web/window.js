// The page's window: builds the form's DOM from the record that opens it, applies the record
// of each event, and forwards every action of the player to the core (window.cpp). It draws
// what the records say and decides nothing: the places, colours and texts, the focus, the tab
// order and what each key means are the core's. Real elements stand for the controls: buttons,
// radio buttons in a fieldset, a text input, labels, and a table for the sheet.
'use strict';

// The core's way in. Strings go over as UTF-8 in the core's memory, which grows as a long paste
// needs; a text is encoded straight into it. A call that fails (the core aborted, or a fault in
// it) stops the program and the page says what happened (showStopped).
const core = {
    withText(text, call) {
        const size = text.length * 3 + 1; // UTF-8 takes at most three bytes per UTF-16 unit
        const pointer = Module._malloc(size);
        const written = new TextEncoder().encodeInto(text, Module.HEAPU8.subarray(pointer, pointer + size - 1)).written;
        Module.HEAPU8[pointer + written] = 0;
        try {
            return call(pointer);
        } finally {
            Module._free(pointer);
        }
    },
    guarded(call) {
        return (...args) => {
            if (page.stopped || !Module.ready) return 0;
            try {
                return call(...args);
            } catch (error) {
                showStopped(error);
                return 0;
            }
        };
    },
};
Object.assign(core, {
    start: core.guarded(() => Module._numora_start()),
    click: core.guarded((id) => Module._numora_click(id)),
    focus: core.guarded((id) => Module._numora_focus(id)),
    gridPress: core.guarded((id, x, y) => Module._numora_grid_press(id, x, y)),
    // The player's edit: `removed` UTF-16 units at `at` replaced by `text`.
    edit: core.guarded((id, at, removed, text) => core.withText(text, (pointer) => Module._numora_edit(id, at, removed, pointer))),
    refresh: core.guarded((id) => Module._numora_refresh(id)),
    keyDown: core.guarded((id, key, modifiers, repeat) => core.withText(key, (pointer) => Module._numora_key_down(id, pointer, modifiers, repeat ? 1 : 0))),
    replacement: core.guarded(() => Module.UTF8ToString(Module._numora_replacement())),
    // The best times of the record, for the narration of the end of a sheet, once record.js has
    // read them (-1: no done sheet of that length).
    recordRead: core.guarded(() => {
        if (record.best) Module._numora_record_read(record.best[3] ?? -1, record.best[5] ?? -1, record.best[10] ?? -1);
    }),
    recordForgotten: core.guarded(() => Module._numora_record_forgotten()),
    // The text of a text box as the core holds it (the tests read it beside the box).
    text: core.guarded((id) => Module.UTF8ToString(Module._numora_text(id))),
});

// The open window: one entry per control, in the core's order of creation.
const page = {
    root: null,
    controls: [], // {kind, element, focus (the element that takes the focus), entry, sheet}
    applying: false, // true while a record is applied: the browser's echoes are not input
    ended: false,
};

function controlOf(element) {
    for (let node = element; node && node !== page.root; node = node.parentElement)
        if (node.dataset && node.dataset.control !== undefined) return Number(node.dataset.control);
    return -1;
}

function placeAt(element, rect, inFrame) {
    // A control in a frame is placed from the frame's outer corner; the fieldset places its
    // children inside its border.
    const inset = inFrame ? 'var(--frame-border)' : '0px';
    element.style.left = 'calc(' + rect[0] + 'px - ' + inset + ')';
    element.style.top = 'calc(' + rect[1] + 'px - ' + inset + ')';
    element.style.width = rect[2] + 'px';
    element.style.height = rect[3] + 'px';
}

// A control's element, made, or where the window is taken over (`taken`), the one that the page's
// HTML holds for it, already in its place, font and colours; the elements inside it (`part`) are
// made or found the same way.
function build(design, named, taken) {
    const parent = design.container >= 0 ? page.controls[design.container].element : page.root;
    const control = { kind: design.kind, element: null, focus: null };
    page.controls[design.id] = control;
    const held = taken ? page.root.querySelector('[data-control="' + design.id + '"]') : null;
    const make = (tag) => held || document.createElement(tag);
    const part = (selector, tag) => (held && held.querySelector(selector)) || document.createElement(tag);
    let element;
    switch (design.kind) {
        case 'button':
            element = make('button');
            element.type = 'button';
            element.addEventListener('click', () => core.click(design.id));
            break;
        case 'option': {
            element = make('label');
            const radio = part('input', 'input');
            radio.type = 'radio';
            radio.name = 'group' + design.container;
            radio.addEventListener('click', () => core.click(design.id));
            control.radio = radio;
            control.caption = (held && radio.nextSibling) || document.createTextNode('');
            if (!held) element.append(radio, control.caption);
            control.focus = radio;
            break;
        }
        case 'frame':
            element = make('fieldset');
            control.legend = part('legend', 'legend');
            if (!held) element.append(control.legend);
            break;
        case 'label':
            element = make(named.has(design.id) ? 'label' : 'span');
            break;
        case 'entry':
            element = make('input');
            control.entry = new EntryBox(design.id, element, core);
            element.id = 'entry' + design.id;
            break;
        case 'picture': {
            // The picture at its own size from the box's corner; the box clips it to its own
            // area (design.clip). It is fetched and decoded when it first shows, or once the
            // window is open (takeLazyPictures), not before the first paint.
            element = make('div');
            const image = part('img', 'img');
            if (held) break;
            image.loading = 'lazy';
            image.src = design.picture + '.svg';
            image.alt = '';
            image.draggable = false;
            placeAt(image, design.image, false);
            element.append(image);
            break;
        }
        case 'grid':
            element = make('table');
            control.sheet = new SheetView(design.id, element, core);
            break;
        default: // a timer shows nothing
            return;
    }
    control.element = element;
    control.focus = control.focus || element;
    if (held) return;
    element.dataset.control = design.id;
    element.classList.add('control', design.kind);
    placeAt(element, design.rect, design.container >= 0);
    element.style.font = design.font;
    element.style.background = design.back;
    element.style.color = design.fore;
    parent.append(element);
}

// The pictures that wait to be shown are fetched once the window is open and the browser idle,
// so that the sign shows at once when it comes.
function takeLazyPictures() {
    const fetchAll = () => page.root && page.root.querySelectorAll('img[loading=lazy]').forEach((image) => { image.loading = 'eager'; });
    if (window.requestIdleCallback) requestIdleCallback(fetchAll, { timeout: 1000 });
    else setTimeout(fetchAll, 200);
}

function openWindow(window) {
    page.root = document.getElementById('numora');
    // The window that the build rendered into the page is the core's own launch window: the
    // core takes it over as it stands, element by element, and what its record says is shown in
    // it (the same, so that nothing is laid out or painted anew). A window opened again (Start
    // Numora again) is built.
    const taken = page.root.dataset.prerendered !== undefined;
    delete page.root.dataset.prerendered;
    const loading = document.querySelector('.loading');
    if (loading) loading.remove();
    page.controls = [];
    page.ended = false;
    if (!taken) {
        page.root.replaceChildren();
        page.root.className = 'window';
        document.title = window.title;
        document.querySelector('link[rel=icon]').href = window.icon + '.svg';
        const style = page.root.style;
        style.width = window.rect[2] + 'px';
        style.height = window.rect[3] + 'px';
        style.font = window.font;
        style.background = window.back;
        style.color = window.fore;
    }

    // The labels that name an entry box are <label for> it.
    const named = new Set(window.controls.filter((c) => c.label !== undefined).map((c) => c.label));
    for (const design of window.controls) build(design, named, taken);
    for (const design of window.controls) {
        if (design.label !== undefined) page.controls[design.label].element.htmlFor = 'entry' + design.id;
        if (page.controls[design.id].element) show(design.id, design.view);
    }
    page.live = (taken && page.root.querySelector(':scope > .announcement')) || document.createElement('div');
    page.live.className = 'announcement';
    page.live.setAttribute('aria-live', 'polite');
    if (!page.live.parentElement) page.root.append(page.live);
    takeLazyPictures();
    // What the player did while the core was on its way is played once the core's start is done
    // (its first record shown, Start focused), before any later input.
    if (taken && globalThis.numoraQueue) Promise.resolve().then(replayQueued); // `window` here is the record's
}

// A text shown only where it changed: the same text set again would be laid out anew.
function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
}

// One path per kind of control: everything it shows, from the core's view of it.
function show(id, view) {
    const control = page.controls[id];
    const element = control && control.element;
    if (!element) return;
    // A picture that comes into sight (the warning sign) is brought into view with the focus.
    if (control.kind === 'picture' && element.hidden && view.visible) page.revealed = element;
    element.hidden = !view.visible;
    if (view.role) element.setAttribute('role', view.role);
    if (view.name !== undefined) rename(id, view.name);
    if (view.description) element.setAttribute('aria-description', view.description);
    else if (view.description !== undefined) element.removeAttribute('aria-description');
    switch (control.kind) {
        case 'button':
            element.disabled = !view.enabled;
            setText(element, view.caption);
            break;
        case 'option':
            control.radio.disabled = !view.enabled;
            control.radio.checked = view.checked;
            if (control.caption.data !== view.caption) control.caption.data = view.caption;
            break;
        case 'frame':
            setText(control.legend, view.caption);
            break;
        case 'label':
            setText(element, view.caption);
            element.style.textAlign = view.h;
            break;
        case 'entry':
            element.disabled = !view.enabled;
            control.entry.show(view);
            break;
        case 'grid':
            placeAt(element, view.rect, false);
            break;
    }
}

// A control's accessible name, where its content does not give it.
function rename(id, name) {
    const element = page.controls[id].element;
    if (name) element.setAttribute('aria-label', name);
    else element.removeAttribute('aria-label');
}

function showSheet(sheet) {
    const control = page.controls[sheet.id];
    control.sheet.apply(sheet);
    // The entry box edits the current cell: it names it as its active descendant, so that a
    // screen reader follows the cursor while the focus stays in the box.
    const active = sheet.current ? control.sheet.cellId(sheet.current[0], sheet.current[1]) : null;
    for (const other of page.controls)
        if (other && other.entry) {
            other.element.setAttribute('aria-controls', control.element.id);
            if (active) other.element.setAttribute('aria-activedescendant', active);
            else other.element.removeAttribute('aria-activedescendant');
        }
}

function applyFocus(id) {
    const control = page.controls[id];
    const target = control && control.focus;
    if (target) {
        // Into view, where a zoom or a small screen leaves it outside.
        if (document.activeElement !== target) target.focus();
    } else if (document.activeElement && page.root.contains(document.activeElement)) {
        document.activeElement.blur();
    }
}

// A record of the core: the window whole when it opens, then what each event changed.
function apply(record) {
    page.applying = true;
    try {
        if (record.open) openWindow(record.open);
        for (const change of record.controls || []) show(change.id, change);
        for (const sheet of record.sheets || []) showSheet(sheet);
        if (record.focus !== undefined && !record.ended) applyFocus(record.focus);
        for (const renamed of record.renamed || []) rename(renamed.id, renamed.name);
        if (record.say) say(record.say);
        if (record.error) page.error = record.error;
        if (record.ended) page.ended = true;
        if (page.revealed) {
            const near = { block: 'nearest', inline: 'nearest' };
            page.revealed.scrollIntoView(near);
            if (document.activeElement && page.root.contains(document.activeElement)) document.activeElement.scrollIntoView(near);
        }
    } finally {
        page.revealed = null;
        page.applying = false;
    }
}

// The words of an event, in the live region; the same words again are said again.
function say(words) {
    page.live.replaceChildren(document.createTextNode(words));
}

// The program has ended and the core is torn down: the page says so, and can start it again.
function showEnded() {
    const root = document.getElementById('numora');
    root.className = 'ended';
    root.removeAttribute('style');
    const message = document.createElement('p');
    message.setAttribute('role', 'status');
    message.textContent = page.error ? 'Numora has ended: ' + page.error : 'Numora has ended.';
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Start Numora again';
    again.addEventListener('click', () => {
        page.error = undefined;
        core.start();
        core.recordRead();
    });
    root.replaceChildren(message, again);
    page.controls = [];
    again.focus();
}

// The program could not start: numora.wasm could not be had (the server has none, a browser
// that loads no file beside a page opened from a file) or the browser runs no WebAssembly.
function showFailure(what) {
    if (page.stopped) return;
    page.stopped = true;
    if (window.numoraQueue) numoraQueue.stop(); // the keys are the browser's again
    const loading = document.querySelector('.loading');
    if (loading) loading.remove();
    const root = document.getElementById('numora');
    root.className = 'ended';
    root.removeAttribute('style');
    const message = document.createElement('p');
    message.setAttribute('role', 'alert');
    message.textContent = 'Numora could not start: ' + what;
    root.replaceChildren(message);
}

// The program stopped while it ran (it aborted, out of memory or at a fault): the page says what
// happened and offers a restart, which loads the page anew, so that nothing of the broken run is
// kept.
function showStopped(what) {
    if (page.stopped) return;
    page.stopped = true;
    const root = document.getElementById('numora');
    root.className = 'ended';
    root.removeAttribute('style');
    const message = document.createElement('p');
    message.setAttribute('role', 'alert');
    message.textContent = 'Numora stopped: ' + (what instanceof Error ? what.message : String(what));
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Restart Numora';
    again.addEventListener('click', () => location.reload());
    root.replaceChildren(message, again);
    page.controls = [];
    again.focus();
}

// ---- Input ----

function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0)
        | (event.getModifierState && event.getModifierState('AltGraph') ? 16 : 0);
}

// Keys with which the browser would scroll the page; none of them scrolls it while the window
// is open (in the entry box the caret keys keep their work there).
const scrolling = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', ' ']);
const caretKeys = new Set(['ArrowLeft', 'ArrowRight', 'Home', 'End', ' ']);

document.addEventListener('keydown', (event) => {
    if (page.ended || !page.root || page.controls.length === 0) return;
    // A key that an input method takes goes to the composition, which the entry box refuses.
    if (event.isComposing || event.keyCode === 229) return;
    const id = controlOf(event.target);
    // 0: the browser applies the key; 1: refused; 2: replaced; 3: the form took it.
    const action = core.keyDown(id, event.key, modifiersOf(event), event.repeat);
    if (action !== 0) event.preventDefault();
    if (action === 2) page.controls[id].entry.insert(core.replacement(), core);
    if (action === 0 && page.controls[id] && page.controls[id].entry) page.controls[id].entry.keyPassed = event.key;
    if (action !== 0 || !scrolling.has(event.key)) return;
    const control = page.controls[id];
    const inEntry = control && control.entry;
    const activates = control && event.key === ' ' && (control.kind === 'button' || control.kind === 'option');
    if (!(inEntry && caretKeys.has(event.key)) && !activates) event.preventDefault();
}, true);

// The input that the page queued from the end of its parsing until the core took over the
// window (index.html), played in order through the paths that the live handlers above and
// below take: each key through the core's key path at the control that has the focus when it
// comes (a key may move the focus: Enter on Start begins a drill and focuses the entry box),
// each click as the control's own. Where the core leaves a key to the browser, the page does
// what the browser would have done with it: a character typed into the entry box or Backspace
// and Delete there go in through the box's own edit path (the core hears the edit; the key
// filter passed the character once, at its key), and Space on a button or an option clicks it.
// The other keys that the core leaves to the browser are not played: the caret keys in the
// entry box (Left, Right, Home, End, with Shift a selection), since its text then is at most the
// few characters typed since Start with the caret after them, where the characters typed later
// go all the same (a player who moves the caret within them that early finds it at the end);
// the keys with which the browser would scroll the page, which the live handler keeps from it
// too; and the keys that type nothing and do nothing in the window (Escape, Insert, a dead key).
function replayQueued() {
    const queue = window.numoraQueue;
    if (queue.stopped) return;
    queue.stop();
    for (const queued of queue.events) {
        if (page.stopped || page.ended || page.controls.length === 0) break;
        if (queued.type === 'keydown') replayKey(queued);
        else replayPointer(queued);
    }
    queue.events.length = 0;
}

function replayKey({ event }) {
    const id = controlOf(document.activeElement);
    const control = page.controls[id];
    const box = control && control.entry;
    const action = core.keyDown(id, event.key, modifiersOf(event), event.repeat);
    if (action === 2 && box) box.insert(core.replacement());
    if (action !== 0 || !control) return;
    if (box && !control.element.disabled) {
        if ([...event.key].length === 1) box.insert(event.key);
        else if (event.key === 'Backspace' || event.key === 'Delete') box.deleteOne(event.key === 'Delete');
    } else if (event.key === ' ' && (control.kind === 'button' || control.kind === 'option') && !control.focus.disabled) {
        core.click(id);
    }
}

// A press (the grid's) or a click on a control: a click gives the control the focus, as the
// browser's would (a label gives it to its entry box), and a button or an option hears it.
function replayPointer({ type, event, control: id }) {
    const control = page.controls[id];
    if (!control || !control.element || event.button !== 0) return;
    if (type === 'mousedown') {
        if (control.kind !== 'grid') return;
        const box = control.element.getBoundingClientRect();
        core.gridPress(id, Math.floor(event.pageX - scrollX - box.left), Math.floor(event.pageY - scrollY - box.top));
    } else if (control.kind === 'button' || control.kind === 'option' || control.kind === 'entry') {
        if (control.focus.disabled) return;
        core.focus(id);
        if (control.kind !== 'entry') core.click(id);
    } else if (control.kind === 'label' && control.element.htmlFor) {
        const named = controlOf(document.getElementById(control.element.htmlFor));
        if (named >= 0 && !page.controls[named].focus.disabled) core.focus(named);
    }
}

document.addEventListener('focusin', (event) => {
    if (page.applying || page.ended) return;
    const id = controlOf(event.target);
    if (id >= 0) core.focus(id);
});

document.addEventListener('mousedown', (event) => {
    // A press on what takes no focus (a label, the frame, the window's face) leaves the focus
    // where it is, as on the desktop.
    if (page.ended || !page.root || !page.root.contains(event.target)) return;
    if (!event.target.closest('button, input, label.option, table')) event.preventDefault();
});

// ---- The core's side ----

var Module = {
    numoraApply: (text) => apply(JSON.parse(text)),
    numoraBeep: beep,
    numoraEnded: showEnded,
    numoraKeep: (text) => record.keep(text),
    onRuntimeInitialized() {
        Module.ready = true;
    },
    // After main() has started the program: the record may have been read before it.
    postRun: [() => core.recordRead()],
    // An abort before the window opened kept the program from starting; after, it stopped it.
    onAbort: (what) => (Module.ready && page.root ? showStopped(what) : showFailure(String(what))),
    // numora.wasm, which the page began to fetch and compile once its window was painted
    // (index.html); where it cannot be had, the page says why.
    instantiateWasm(imports, receive) {
        window.numoraWasm
            .catch((error) => {
                if (location.protocol !== 'file:' || /not found/.test(error.message)) throw error;
                // A page opened from a file: some browsers load no file beside it.
                throw new Error('this browser loads no numora.wasm beside a page opened from a file;'
                    + ' open it in one that does (Firefox) or from a web server (make web-run serves it).');
            })
            // The window of the page's HTML is painted by now; the core takes it over.
            .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
            .catch((error) => showFailure(error instanceof Error ? error.message : String(error)));
        return {};
    },
};
