// Test-side instruments, installed before the page's own scripts (never shipped): a log of the
// timeouts that the page arms and clears, a log of the tones that it starts (with whether the
// browser held a user gesture then), and helpers that read the page as a player reads it.
(() => {
    const timeouts = (window.__timeouts = { armed: [], cleared: 0, pending: new Set() });
    const setTimeoutOriginal = window.setTimeout.bind(window);
    const clearTimeoutOriginal = window.clearTimeout.bind(window);
    window.setTimeout = (callback, delay, ...rest) => {
        const id = setTimeoutOriginal((...a) => {
            timeouts.pending.delete(id);
            callback(...a);
        }, delay, ...rest);
        timeouts.armed.push({ delay: delay, at: performance.now() });
        timeouts.pending.add(id);
        return id;
    };
    window.clearTimeout = (id) => {
        if (timeouts.pending.delete(id)) timeouts.cleared += 1;
        clearTimeoutOriginal(id);
    };

    const tones = (window.__tones = []);
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (...args) {
        tones.push({ gesture: navigator.userActivation.isActive, frequency: this.frequency.value });
        const result = start.apply(this, args);
        // Whether its audio ran: at once (Chromium resumes within the gesture), or soon after
        // (Firefox reports the resumption a moment later).
        const tone = tones[tones.length - 1];
        const context = this.context;
        tone.state = context.state;
        tone.ran = context.state === 'running';
        if (!tone.ran)
            context.addEventListener('statechange', function ran() {
                if (context.state !== 'running') return;
                tone.ran = true;
                context.removeEventListener('statechange', ran);
            });
        return result;
    };

    // Each suspension of an audio context, with whether a tone was still to play then.
    const stops = [];
    const stop = OscillatorNode.prototype.stop;
    OscillatorNode.prototype.stop = function (when, ...rest) {
        stops.push({ context: this.context, at: when === undefined ? this.context.currentTime : when });
        return stop.call(this, when, ...rest);
    };
    const suspensions = (window.__suspensions = []);
    const suspend = AudioContext.prototype.suspend;
    AudioContext.prototype.suspend = function (...args) {
        const now = this.currentTime;
        suspensions.push({ at: now, playing: stops.some((s) => s.context === this && s.at > now + 0.001) });
        return suspend.apply(this, args);
    };

    const root = () => document.getElementById('numora');
    window.__t = {
        // Null also while the page is still being parsed and its window does not yet exist.
        byText(selector, text) {
            const r = root();
            return r ? [...r.querySelectorAll(selector)].find((e) => e.textContent.trim() === text) || null : null;
        },
        rect(element) {
            const r = element.getBoundingClientRect();
            const o = root().getBoundingClientRect();
            return [r.left - o.left, r.top - o.top, r.width, r.height];
        },
        centre(element) {
            const r = element.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        },
        shown(element) {
            return !!element && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
        },
        focused() {
            const a = document.activeElement;
            if (!a || a === document.body) return 'none';
            if (a.type === 'radio') return a.parentElement.textContent.trim();
            if (a.tagName === 'INPUT') return 'entry';
            if (a.tagName === 'TABLE') return 'sheet';
            return a.textContent.trim();
        },
        sheet() {
            const table = root().querySelector('table');
            return table ? [...table.querySelectorAll('tr')].map((r) => [...r.children].map((c) => c.textContent)) : null;
        },
        selected() {
            const cells = [...root().querySelectorAll('[aria-selected=true]')];
            return cells.map((c) => [[...c.parentElement.parentElement.children].indexOf(c.parentElement),
                [...c.parentElement.children].indexOf(c)]);
        },
        entry() {
            return root().querySelector('input[type=text]');
        },
        // The entry box's text as the core holds it, and as the page's box keeps it; its input
        // may hold a part of it.
        text() {
            return core.text(page.controls.findIndex((c) => c && c.entry));
        },
        boxText() {
            return page.controls.find((c) => c && c.entry).entry.value;
        },
        checked() {
            const radio = root().querySelector('input[type=radio]:checked');
            return radio ? radio.parentElement.textContent.trim() : null;
        },
        seconds() {
            const label = [...root().querySelectorAll('span, label')].find((e) => e.style.color === 'rgb(255, 0, 0)');
            return label && window.__t.shown(label) ? label.textContent : null;
        },
        // The colour that the browser gives a CSS colour value here.
        resolve(colour) {
            const probe = document.createElement('div');
            probe.style.color = colour;
            document.body.append(probe);
            const value = getComputedStyle(probe).color;
            probe.remove();
            return value;
        },
    };
})();
