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

const record = {
    db: null,
    opening: null,
    queue: [], // drills waiting for the database
    kept: [], // drills that could not be written
    trouble: '',
    channel: typeof BroadcastChannel === 'function' ? new BroadcastChannel('numora-record') : null,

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

    keep(text) {
        record.queue.push(JSON.parse(text));
        if (record.opening) record.opening.then(record.flush);
        else record.open();
    },
};

// Opened once the page has been painted: after the next frame, outside it.
requestAnimationFrame(() => setTimeout(() => record.open(), 0));
