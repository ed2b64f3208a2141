'use strict';
// The Progress page: reads every drill of the origin's IndexedDB (the record that the drill page
// keeps), hands them to Numora's core (progress.wasm) as numbers, and draws what it answers: the
// summary first, the chart's display list as SVG elements, the table of facts as a table with
// row and column headers, the list of drills, in the core's colours for the theme (the player's
// own where the browser forces its colours). Export CSV… offers the core's CSV of the record as
// two downloads. It decides no word, colour or place itself, and reads the record anew whenever
// a drill's page writes a drill. The length chosen first is the one in the address
// (progress.html#10), else Short.

const progressPage = {
    drills: [],
    files: { drills: '', answers: '' },
    channel: null,

    read() {
        return new Promise((resolve) => {
            let request;
            try {
                request = indexedDB.open('numora', 1);
            } catch (error) {
                resolve({ drills: [], trouble: String(error) });
                return;
            }
            request.onupgradeneeded = (event) => {
                if (event.oldVersion < 1) request.result.createObjectStore('drill', { keyPath: 'id', autoIncrement: true });
            };
            request.onerror = () => resolve({ drills: [], trouble: String(request.error) });
            request.onsuccess = () => {
                const db = request.result;
                const all = db.transaction('drill', 'readonly').objectStore('drill').getAll();
                all.onsuccess = () => { db.close(); resolve({ drills: all.result, trouble: '' }); };
                all.onerror = () => { db.close(); resolve({ drills: [], trouble: String(all.error) }); };
            };
        });
    },

    // The drills as the core's numbers: for each, its start, offset, rows, seconds, done, wrong
    // answers and cells; for each cell its row and column digits, its time and its wrong values.
    numbers(drills) {
        const out = [];
        for (const d of drills) {
            const answers = d.answers || [];
            out.push(d.begun_unix_ms, d.utc_offset_min, d.rows, d.seconds, d.done ? 1 : 0, d.wrong, answers.length);
            for (const a of answers) {
                out.push(Number(d.row_digits[a.row - 1]) || 0, Number(d.col_digits[a.col - 1]) || 0,
                         a.ms === null || a.ms === undefined ? -1 : a.ms, (a.wrong || []).length);
            }
        }
        return Float64Array.from(out);
    },

    // The colour set: 3 where the browser forces the player's own colours (handed to the core
    // as they resolve), else high contrast where more contrast is asked for, else dark or light.
    theme() {
        if (matchMedia('(forced-colors: active)').matches) return 3;
        if (matchMedia('(prefers-contrast: more)').matches) return 2;
        return matchMedia('(prefers-color-scheme: dark)').matches ? 1 : 0;
    },

    // A system colour (Canvas, CanvasText) as 0xRRGGBB, as the browser resolves it now.
    systemColour(name) {
        const probe = document.createElement('span');
        probe.style.color = name;
        document.body.appendChild(probe);
        const [r, g, b] = getComputedStyle(probe).color.match(/\d+/g).map(Number);
        probe.remove();
        return (r << 16) | (g << 8) | b;
    },

    view() {
        const M = Module;
        const data = progressPage.numbers(progressPage.drills);
        const bytes = data.length * 8;
        const at = M._malloc(Math.max(bytes, 8));
        M.HEAPF64.set(data, at / 8);
        const svg = document.getElementById('chart');
        const box = svg.getBoundingClientRect();
        const now = new Date();
        const text = M._numora_progress_view(at, data.length, Number(document.getElementById('length').value),
            box.width, box.height, now.getTime(), -now.getTimezoneOffset(), progressPage.theme(),
            progressPage.systemColour('Canvas'), progressPage.systemColour('CanvasText'));
        M._free(at);
        const view = JSON.parse(M.UTF8ToString(text));
        M._free(text);
        return view;
    },

    element(name, attributes, text) {
        const e = document.createElementNS('http://www.w3.org/2000/svg', name);
        for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
        if (text !== undefined) e.textContent = text;
        return e;
    },

    drawChart(chart, words) {
        const svg = document.getElementById('chart');
        svg.replaceChildren();
        svg.setAttribute('viewBox', `0 0 ${chart.width} ${chart.height}`);
        svg.setAttribute('aria-label', 'Chart of times. ' + words);
        svg.appendChild(progressPage.element('rect', { x: 0, y: 0, width: chart.width, height: chart.height, fill: chart.background }));
        for (const it of chart.items) {
            if (it.kind === 'line') {
                svg.appendChild(progressPage.element('line', { x1: it.x1, y1: it.y1, x2: it.x2, y2: it.y2, stroke: it.colour,
                    'stroke-width': it.width, 'stroke-linecap': 'square' }));
            } else if (it.kind === 'box') {
                svg.appendChild(progressPage.element('rect', { x: it.x, y: it.y, width: it.w, height: it.h,
                    fill: it.fill || 'none', stroke: it.stroke || 'none', 'stroke-width': it.stroke_width }));
            } else {
                svg.appendChild(progressPage.element('text', { x: it.x, y: it.y, fill: it.colour, 'font-size': it.size,
                    'text-anchor': it.anchor, 'dominant-baseline': 'central', 'font-family': 'Arial, "Liberation Sans", sans-serif' }, it.text));
            }
        }
    },

    drawFacts(facts) {
        const table = document.getElementById('facts');
        table.querySelector('caption').textContent = facts.name;
        const head = document.createElement('tr');
        head.appendChild(document.createElement('td'));
        for (let c = 1; c <= 9; c++) {
            const th = document.createElement('th');
            th.scope = 'col';
            th.textContent = c;
            th.setAttribute('aria-label', `${facts.columns} ${c}`);
            head.appendChild(th);
        }
        table.tHead.replaceChildren(head);
        const body = table.tBodies[0];
        body.replaceChildren();
        facts.cells.forEach((cells, r) => {
            const tr = document.createElement('tr');
            const th = document.createElement('th');
            th.scope = 'row';
            th.textContent = r + 1;
            th.setAttribute('aria-label', `${facts.rows} ${r + 1}`);
            tr.appendChild(th);
            for (const cell of cells) {
                const td = document.createElement('td');
                td.style.background = cell.back;
                td.style.color = cell.fore;
                td.setAttribute('aria-label', cell.spoken);
                td.textContent = cell.figure;
                if (cell.wrong) {
                    const small = document.createElement('small');
                    small.textContent = cell.wrong;
                    td.appendChild(small);
                }
                tr.appendChild(td);
            }
            body.appendChild(tr);
        });
        const legend = document.getElementById('legend');
        legend.replaceChildren(facts.legend_words);
        for (const band of facts.legend) {
            const span = document.createElement('span');
            span.className = 'band';
            span.style.background = band.back;
            span.style.color = band.fore;
            span.textContent = band.words;
            legend.append(' ', span);
        }
        document.getElementById('slowest').textContent = facts.slowest;
    },

    drawDrills(columns, rows) {
        const table = document.getElementById('drills');
        const head = document.createElement('tr');
        for (const c of columns) {
            const th = document.createElement('th');
            th.scope = 'col';
            th.textContent = c;
            head.appendChild(th);
        }
        table.tHead.replaceChildren(head);
        const body = table.tBodies[0];
        body.replaceChildren(...rows.map((row) => {
            const tr = document.createElement('tr');
            for (const cell of row) {
                const td = document.createElement('td');
                td.textContent = cell;
                tr.appendChild(td);
            }
            return tr;
        }));
    },

    draw() {
        const view = progressPage.view();
        // The page in the chart's colours (the browser's own where it forces them).
        document.documentElement.style.setProperty('--back', view.back);
        document.documentElement.style.setProperty('--text', view.text);
        // The browser's own controls and links drawn for that background.
        document.documentElement.style.colorScheme = view.scheme;
        progressPage.files = view.export;
        document.getElementById('summary').textContent = view.summary;
        progressPage.drawChart(view.chart, view.chart_words);
        progressPage.drawFacts(view.facts);
        progressPage.drawDrills(view.columns, view.drills);
        document.getElementById('forget').disabled = progressPage.drills.length === 0;
        document.getElementById('export').disabled = progressPage.drills.length === 0;
    },

    async refresh() {
        const { drills, trouble } = await progressPage.read();
        progressPage.drills = drills;
        const notice = document.getElementById('notice');
        notice.hidden = !trouble;
        notice.textContent = trouble ? 'Numora cannot read its record (' + trouble + ').' : '';
        progressPage.draw();
    },

    // The record for the export: numbers as numora_progress_csv reads them, and the strings
    // whose lengths in UTF-8 bytes they give, one after another, encoded at once.
    exportNumbers(drills) {
        const numbers = [];
        const strings = [];
        const encoder = new TextEncoder();
        const string = (value) => {
            const s = String(value ?? '');
            strings.push(s);
            // ASCII (digits, as nearly every value is) is a byte a character.
            numbers.push(/^[\x00-\x7f]*$/.test(s) ? s.length : encoder.encode(s).length);
        };
        for (const d of drills) {
            numbers.push(d.id, d.begun_unix_ms, d.utc_offset_min, d.rows, d.seconds, d.cells_right, d.done ? 1 : 0,
                         d.stopped ? 1 : 0, d.length_changed ? 1 : 0, d.wrong, d.refused);
            string(d.col_digits);
            string(d.row_digits);
            const answers = d.answers || [];
            numbers.push(answers.length);
            for (const a of answers) {
                const wrong = a.wrong || [];
                numbers.push(a.row, a.col, a.ms === null || a.ms === undefined ? -1 : a.ms, wrong.length);
                for (const w of wrong) {
                    numbers.push(w.at_ms);
                    string(w.value);
                }
            }
        }
        return { numbers: Float64Array.from(numbers), text: encoder.encode(strings.join('')) };
    },

    // The export's two files, the drills and their answers, as the core writes them.
    csvFiles(record) {
        const M = Module;
        const numbers = M._malloc(Math.max(record.numbers.length * 8, 8));
        M.HEAPF64.set(record.numbers, numbers / 8);
        const text = M._malloc(Math.max(record.text.length, 1));
        M.HEAPU8.set(record.text, text);
        const out = M._numora_progress_csv(numbers, record.numbers.length, text, record.text.length);
        M._free(numbers);
        M._free(text);
        const [drills, answers] = [M.HEAPU32[out / 4], M.HEAPU32[out / 4 + 1]];
        const type = { type: 'text/csv;charset=utf-8' };
        const files = [new Blob([M.HEAPU8.subarray(out + 8, out + 8 + drills)], type),
                       new Blob([M.HEAPU8.subarray(out + 8 + drills, out + 8 + drills + answers)], type)];
        M._free(out);
        return files;
    },

    // Export CSV…: a dialog with the two files that the desktop writes, the drills and their
    // answers, each a download of its own (one click each, where a browser would ask before a
    // page downloads two files at once).
    exportRecord() {
        const dialog = document.getElementById('export-dialog');
        const files = progressPage.csvFiles(progressPage.exportNumbers(progressPage.drills));
        for (const [id, file, name] of [['export-drills', files[0], progressPage.files.drills], ['export-answers', files[1], progressPage.files.answers]]) {
            const link = document.getElementById(id);
            if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
            link.href = URL.createObjectURL(file);
            link.download = name;
            link.querySelector('.file').textContent = name;
        }
        dialog.showModal();
    },

    forget() {
        if (!confirm('Forget every drill? The whole record of your sheets is removed from this browser, and cannot be brought back.')) return;
        const request = indexedDB.open('numora', 1);
        request.onsuccess = () => {
            const db = request.result;
            const transaction = db.transaction('drill', 'readwrite');
            transaction.objectStore('drill').clear();
            transaction.oncomplete = () => {
                db.close();
                progressPage.refresh();
                // Open Progress pages read the record anew, and the drill page's narration
                // compares no sheet with a forgotten one.
                if (progressPage.channel) progressPage.channel.postMessage({ forgotten: true });
            };
        };
    },

    start() {
        const length = document.getElementById('length');
        const asked = location.hash.slice(1);
        if ([...length.options].some((o) => o.value === asked)) length.value = asked;
        length.addEventListener('change', () => progressPage.draw());
        document.getElementById('forget').addEventListener('click', () => progressPage.forget());
        document.getElementById('export').addEventListener('click', () => progressPage.exportRecord());
        // A drill written by a drill's page (a sheet ended), or the record forgotten on another
        // Progress page: read anew at once, also while this page stands beside the drill's.
        if (typeof BroadcastChannel === 'function') {
            progressPage.channel = new BroadcastChannel('numora-record');
            progressPage.channel.onmessage = () => progressPage.refresh();
        }
        // And whenever it is looked at again (a drill's page without the channel).
        document.addEventListener('visibilitychange', () => { if (!document.hidden) progressPage.refresh(); });
        window.addEventListener('focus', () => progressPage.refresh());
        window.addEventListener('resize', () => progressPage.draw());
        // The player's colours changed (a dark scheme, forced colours, more contrast): drawn anew.
        for (const query of ['(prefers-color-scheme: dark)', '(forced-colors: active)', '(prefers-contrast: more)'])
            matchMedia(query).addEventListener('change', () => progressPage.draw());
        progressPage.refresh().then(() => document.getElementById('summary').focus());
    },
};

var Module = { onRuntimeInitialized: () => progressPage.start() };
