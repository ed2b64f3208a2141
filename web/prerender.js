// Renders the launch window into the page at build time, so that the browser paints it from the
// page's HTML before numora.wasm has come: the core's own first record (from the core built for
// node, which prints what it hands the page) is applied by the page's own scripts to a small
// stand-in for the document, and the window that they build is written into index.html as HTML.
// When the core starts in the browser, it takes over this window (window.js) and shows its own first
// record in it.
//
//   node prerender.js TEMPLATE_HTML FIRST_RECORD_JS SCRIPT... OUTPUT_HTML
'use strict';

const fs = require('fs');
const vm = require('vm');

const [template, firstRecord, ...rest] = process.argv.slice(2);
const output = rest.pop();
const scripts = rest;

// ---- The core's first record ----

function recordOfCore(file) {
    let record = null;
    globalThis.Module = {
        // The record that opens the window (the record of start-up comes before it).
        numoraApply: (text) => {
            if (record === null && JSON.parse(text).open) record = text;
        },
    };
    // As a script of its own, as the page runs it, so that it finds the Module above.
    globalThis.require = require;
    globalThis.__dirname = require('path').dirname(require('path').resolve(file));
    vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
    return new Promise((resolve, reject) => {
        const started = Date.now();
        const wait = () => {
            if (record !== null) resolve(record);
            else if (Date.now() - started > 30000) reject(new Error('the core handed over no record'));
            else setTimeout(wait, 5);
        };
        wait();
    });
}

// ---- A stand-in for the document: what the page's scripts use to build the window ----

class Text {
    constructor(data) {
        this.data = data;
        this.parentElement = null;
    }
    get textContent() {
        return this.data;
    }
}

const reflected = {
    // property: attribute, for what the scripts set as properties
    id: 'id', className: 'class', type: 'type', name: 'name', htmlFor: 'for', alt: 'alt', src: 'src',
    inputMode: 'inputmode', autocomplete: 'autocomplete', tabIndex: 'tabindex', loading: 'loading',
};

class Element {
    constructor(tag) {
        this.tagName = tag.toUpperCase();
        this.attributes = new Map();
        this.childNodes = [];
        this.parentElement = null;
        // A declaration's properties as members; custom properties (--name) through setProperty.
        this.style = Object.defineProperty({}, 'setProperty', { value(name, value) { this[name] = value; } });
        this.dataset = {};
        const element = this;
        this.classList = {
            add: (...names) => names.forEach((n) => element.classes().includes(n) || element.setClasses([...element.classes(), n])),
            remove: (...names) => element.setClasses(element.classes().filter((n) => !names.includes(n))),
            toggle: (n, on) => ((on ?? !element.classes().includes(n)) ? element.classList.add(n) : element.classList.remove(n)),
        };
        for (const [property, attribute] of Object.entries(reflected))
            Object.defineProperty(this, property, {
                get: () => element.attributes.get(attribute) ?? '',
                set: (value) => element.attributes.set(attribute, String(value)),
            });
        for (const flag of ['hidden', 'disabled', 'checked'])
            Object.defineProperty(this, flag, {
                get: () => element.attributes.has(flag),
                set: (on) => (on ? element.attributes.set(flag, '') : element.attributes.delete(flag)),
            });
        this.value = '';
        this.spellcheck = true;
        this.draggable = true;
    }
    classes() {
        return (this.attributes.get('class') || '').split(' ').filter(Boolean);
    }
    setClasses(names) {
        this.attributes.set('class', names.join(' '));
    }
    setAttribute(name, value) {
        this.attributes.set(name, String(value));
    }
    getAttribute(name) {
        return this.attributes.has(name) ? this.attributes.get(name) : null;
    }
    removeAttribute(name) {
        this.attributes.delete(name);
    }
    append(...nodes) {
        for (const node of nodes) {
            node.parentElement = this;
            this.childNodes.push(node);
        }
    }
    replaceChildren(...nodes) {
        this.childNodes = [];
        this.append(...nodes);
    }
    contains(node) {
        for (let n = node; n; n = n.parentElement) if (n === this) return true;
        return false;
    }
    get textContent() {
        return this.childNodes.map((n) => n.textContent).join('');
    }
    set textContent(text) {
        this.replaceChildren(...(text === '' ? [] : [new Text(text)]));
    }
    addEventListener() {}
    setSelectionRange() {}
    focus() {}
    blur() {}
}

const voidElements = new Set(['INPUT', 'IMG']);

function escape(text, quote) {
    text = String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    return quote ? text.replace(/"/g, '&quot;') : text;
}

function html(node) {
    if (node instanceof Text) return escape(node.data, false);
    const attributes = new Map(node.attributes);
    for (const [key, value] of Object.entries(node.dataset))
        attributes.set('data-' + key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase()), value);
    const style = Object.entries(node.style).filter(([, v]) => v !== '' && v !== undefined)
        .map(([k, v]) => k.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase()) + ': ' + v).join('; ');
    if (style) attributes.set('style', style);
    if (node.tagName === 'INPUT') {
        if (node.value) attributes.set('value', node.value);
        if (!node.spellcheck) attributes.set('spellcheck', 'false');
    }
    if (node.tagName === 'IMG' && !node.draggable) attributes.set('draggable', 'false');
    const tag = node.tagName.toLowerCase();
    const open = '<' + tag + [...attributes].map(([k, v]) => (v === '' && k !== 'alt' && k !== 'value' ? ' ' + k : ' ' + k + '="' + escape(v, true) + '"')).join('') + '>';
    if (voidElements.has(node.tagName)) return open;
    return open + node.childNodes.map(html).join('') + '</' + tag + '>';
}

function render(record) {
    const root = new Element('div');
    root.id = 'numora';
    const icon = new Element('link');
    const document = {
        title: '',
        activeElement: null,
        createElement: (tag) => new Element(tag),
        createTextNode: (text) => new Text(text),
        getElementById: (id) => (id === 'numora' ? root : null),
        querySelector: (selector) => (selector === 'link[rel=icon]' ? icon : null),
        addEventListener() {},
    };
    const context = vm.createContext({
        document, console, location: { protocol: 'http:' }, performance: { now: () => 0 },
        addEventListener() {}, scrollTo() {}, setTimeout() {}, TextEncoder,
    });
    context.window = context;
    const code = scripts.map((file) => fs.readFileSync(file, 'utf8')).join('\n;\n');
    vm.runInContext(code + '\n;apply(JSON.parse(' + JSON.stringify(record) + '));', context);
    return { root, title: document.title };
}

recordOfCore(firstRecord).then((record) => {
    const { root } = render(record);
    // Marked as the build's: the core takes it over when it starts.
    root.dataset.prerendered = '';
    const page = fs.readFileSync(template, 'utf8');
    const placeholder = /<div id="numora"[^>]*>[\s\S]*?<\/div>/;
    if (!placeholder.test(page)) throw new Error(template + ' has no <div id="numora">');
    fs.writeFileSync(output, page.replace(placeholder, () => html(root)));
    process.exit(0);
}).catch((error) => {
    console.error('prerender: ' + error.message);
    process.exit(1);
});
