'use strict';
// Beside the drill's window: a link to the Progress page, which opens in a window of its own (or
// comes to the front), and F2 for the same. The drill never sees F2 and goes on as it was.
(function () {
    const open = () => {
        const page = window.open('progress.html', 'numora-progress');
        if (page) page.focus();
    };
    const beside = document.createElement('p');
    beside.className = 'beside';
    const link = document.createElement('a');
    link.href = 'progress.html';
    link.target = 'numora-progress';
    link.textContent = 'Progress';
    link.setAttribute('aria-keyshortcuts', 'F2');
    beside.appendChild(link);
    document.getElementById('numora').after(beside);
    document.addEventListener('keydown', (event) => {
        if (event.key === 'F2' && !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey) {
            event.preventDefault();
            event.stopImmediatePropagation();
            open();
        }
    }, true);
})();
