'use strict';
// The record of the drills in the browser: the IndexedDB database "numora" of the page's
// origin, with one object store "drill" whose records have the fields of the desktop's drill
// table (and an auto-incremented id), each with its answer cells ("answers": row, col, ms and
// the wrong values) and its refused keys ("refused_keys"). One transaction per drill. The
// database is opened once the page has first been painted; where it cannot be opened or written
// (storage off, a private window's refusal, a newer version), the page says so once on the
// console and keeps the drills in memory for the session. Nothing leaves the machine. Each drill
// written is announced on the BroadcastChannel "numora-record", so that an open Progress page
// reads the record anew at once, also one standing beside this page.
//
// Once it is open, the best time of each length is read from it, a drill at a time so that the
// window keeps answering, for the narration of the end of a sheet (record.told hands it to the
// core); where it cannot be read, nothing is told. The Progress page says on the same channel
// when it has emptied the record.

const record = {
    db: null,
    opening: null,
    queue: [], // drills waiting for the database
    kept: [], // drills that could not be written
    trouble: '',
    channel: typeof BroadcastChannel === 'function' ? new BroadcastChannel('numora-record') : null,
    // {rows: seconds}: the best time of each length, of the record once it is read and of this
    // session's sheets; and of this session's sheets alone.
    best: null,
    session: {},
    told: () => core.recordRead(), // hands record.best to the core (window.js)
    forgot: () => core.recordForgotten(), // tells the core that the record was emptied

    fail(why, drills) {
        record.kept.push(...drills);
        if (record.trouble) return;
        record.trouble = 'numora: the record of drills cannot be kept (' + why + '); this session\'s drills stay in memory only';
        console.error(record.trouble);
    },

    open() {
        if (record.opening) return record.opening;
        record.opening = new Promise((resolve) => {
            let request;
            try {
                request = indexedDB.open('numora', 1);
            } catch (error) {
                record.fail(String(error), []);
                resolve(null);
                return;
            }
            request.onupgradeneeded = (event) => {
                // Version 1: the first schema.
                if (event.oldVersion < 1) request.result.createObjectStore('drill', { keyPath: 'id', autoIncrement: true });
            };
            request.onsuccess = () => {
                record.db = request.result;
                // Read before this session's drills are written: its transaction comes first.
                record.readBest();
                resolve(record.db);
            };
            request.onerror = () => {
                record.fail(String(request.error), []);
                resolve(null);
            };
            request.onblocked = () => {};
        });
        record.opening.then(record.flush);
        return record.opening;
    },

    flush() {
        const drills = record.queue.splice(0);
        if (drills.length === 0) return;
        if (!record.db) {
            record.fail('no database', drills);
            return;
        }
        for (const drill of drills) {
            try {
                const transaction = record.db.transaction('drill', 'readwrite');
                transaction.objectStore('drill').add(drill);
                transaction.oncomplete = () => { if (record.channel) record.channel.postMessage({ written: true }); };
                transaction.onerror = () => record.fail(String(transaction.error), [drill]);
                transaction.onabort = () => record.fail(String(transaction.error), [drill]);
            } catch (error) {
                record.fail(String(error), [drill]);
            }
        }
    },

    readBest() {
        const best = {};
        try {
            const cursor = record.db.transaction('drill', 'readonly').objectStore('drill').openCursor();
            cursor.onsuccess = () => {
                if (!cursor.result) {
                    for (const [rows, seconds] of Object.entries(record.session)) record.better(best, { done: true, rows, seconds });
                    record.best = best;
                    record.told();
                    return;
                }
                record.better(best, cursor.result.value);
                cursor.result.continue();
            };
        } catch (error) {
            // The record cannot be read: the narration says nothing of it.
        }
    },

    // Counts a done drill's time in `best`, where it is the fastest of its length.
    better(best, drill) {
        if (drill.done && !(best[drill.rows] <= drill.seconds)) best[drill.rows] = drill.seconds;
    },

    forgotten() {
        record.session = {};
        if (record.best) record.best = {};
        record.forgot();
    },

    keep(text) {
        const drill = JSON.parse(text);
        record.better(record.session, drill);
        if (record.best) record.better(record.best, drill);
        record.queue.push(drill);
        if (record.opening) record.opening.then(record.flush);
        else record.open();
    },
};

// A channel's own messages never come back to it: these are the Progress page's.
if (record.channel) {
    record.channel.onmessage = (event) => {
        if (event.data && event.data.forgotten) record.forgotten();
    };
}

// Opened once the page has been painted: after the next frame, outside it.
requestAnimationFrame(() => setTimeout(() => record.open(), 0));
