// The sheet: a table with the ARIA grid pattern, each cell where the core's geometry puts it and
// looking as the core says (sheetview.cpp describes each cell). It owns none of the sheet's
// state and decides nothing: a press on it is handed to the core as a point, and the core finds
// the cell under it.
'use strict';

class SheetView {
    constructor(id, table, core) {
        this.id = id;
        this.table = table;
        // The body that the page's HTML holds where the window is taken over (window.js).
        this.body = (table.tBodies && table.tBodies[0]) || document.createElement('tbody');
        this.rows = [];
        this.cells = new Map(); // "row,col" -> element
        if (!this.body.parentElement) table.append(this.body);
        table.id = 'sheet' + id;
        table.tabIndex = -1; // the core may give the grid the focus; Tab never stops on it
        table.addEventListener('mousedown', (event) => {
            if (event.button !== 0) return;
            // The core moves the focus where a press on the grid leaves it.
            event.preventDefault();
            const box = table.getBoundingClientRect();
            core.gridPress(id, Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top));
        });
    }

    cellId(row, col) {
        return 'sheet' + this.id + '-' + row + '-' + col;
    }

    // A record's part of the sheet: the whole sheet, or the cells that changed.
    apply(sheet) {
        if (sheet.whole) this.build(sheet);
        for (const cell of sheet.cells) this.drawCell(cell);
    }

    build(sheet) {
        // The cells that the page's HTML holds, where they are this sheet's (the launch window
        // rendered at build time): taken over as they stand, in their places.
        const [rows, cols] = [sheet.y.length - 1, sheet.x.length - 1];
        const held = this.rows.length === 0 && this.body.rows && this.body.rows.length === rows
            && [...this.body.rows].every((tr) => tr.cells.length === cols) ? [...this.body.rows] : null;
        this.rows = [];
        this.cells.clear();
        this.margin = sheet.margin;
        if (!held) {
            this.body.replaceChildren();
            this.table.style.background = sheet.beyond;
            this.table.style.setProperty('--focus-inset', sheet.focusInset + 'px');
        }
        const [fixedRows, fixedCols] = sheet.fixed;
        for (let row = 0; row < rows; ++row) {
            const tr = held ? held[row] : document.createElement('tr');
            this.rows.push(tr);
            if (!held) {
                tr.setAttribute('role', 'row');
                this.body.append(tr);
            }
            for (let col = 0; col < cols; ++col) {
                // Headers are <th>, but not the corner, which heads nothing.
                const header = row < fixedRows || col < fixedCols;
                const corner = row < fixedRows && col < fixedCols;
                const cell = held ? tr.cells[col] : document.createElement(header && !corner ? 'th' : 'td');
                this.cells.set(row + ',' + col, cell);
                if (held) continue;
                cell.id = this.cellId(row, col);
                cell.className = 'cell';
                const style = cell.style;
                style.left = sheet.x[col] + 'px';
                style.top = sheet.y[row] + 'px';
                style.width = sheet.x[col + 1] - sheet.x[col] + 'px';
                style.height = sheet.y[row + 1] - sheet.y[row] + 'px';
                style.paddingLeft = style.paddingRight = sheet.margin + 'px';
                tr.append(cell);
            }
        }
    }

    drawCell([row, col, role, text, back, fore, line, h, v, highlighted, frame, selected]) {
        const cell = this.cells.get(row + ',' + col);
        if (!cell) return;
        cell.setAttribute('role', role);
        if (role === 'gridcell') cell.setAttribute('aria-selected', selected ? 'true' : 'false');
        if (cell.textContent !== text) cell.textContent = text;
        const style = cell.style;
        // The browser's Highlight may be translucent: it is painted over the canvas, so that it
        // shows as a selection on the page does. Every other colour is opaque and painted as it
        // is (an image per cell cost the first paint about 1 ms more).
        style.background = back === 'Highlight' ? 'linear-gradient(Highlight, Highlight), Canvas' : back;
        style.color = fore;
        style.borderColor = line;
        style.justifyContent = h === 'left' ? 'flex-start' : h === 'right' ? 'flex-end' : 'center';
        style.alignItems = v === 'top' ? 'flex-start' : v === 'bottom' ? 'flex-end' : 'center';
        cell.classList.toggle('highlighted', highlighted);
        cell.classList.toggle('focus-frame', frame);
    }
}
