// Runs inside the program's JavaScript before main(): the file systems.
//
// Under node (the headless console) the host's folders are mounted at their own
// paths, so scripts, stores and answers are the real files. In a page the
// progress store's folder is kept in IndexedDB: read before main() starts and
// written back after every save (Module.ihSyncStore, called by the store).
// Node 18 and later have fetch(), which the runtime would take for loading the
// .wasm from a file path; it reads the file instead when there is none.
if (typeof process === 'object' && typeof window === 'undefined' && typeof fetch === 'function')
    globalThis.fetch = undefined;

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
    if (ENVIRONMENT_IS_NODE) {
        var hostFs = require('fs');
        hostFs.readdirSync('/').forEach(function (name) {
            if (['dev', 'proc', 'sys', 'assets'].indexOf(name) >= 0) return;
            var path = '/' + name;
            try {
                if (!hostFs.statSync(path).isDirectory()) return;
            } catch (e) {
                return;
            }
            try {
                FS.mkdir(path);
            } catch (e) {
                // already there (tmp, home)
            }
            FS.mount(NODEFS, { root: path }, path);
        });
        FS.chdir(process.cwd());
        ['HOME', 'XDG_DATA_HOME', 'TZ', 'LANG'].forEach(function (key) {
            if (process.env[key] !== undefined) ENV[key] = process.env[key];
        });
        return;
    }
    var dir = '/home/web_user/.local/share/ironhorse';
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('ironhorse-store');
    FS.syncfs(true, function (err) {
        if (err) console.warn('ironhorse: the saved progress could not be read: ' + err);
        removeRunDependency('ironhorse-store');
    });
});

// One write-back at a time; a save during one asks for another after it, so the
// database always ends with the latest store. The file system's own rename is
// what makes the replace atomic; a sync carries the result over in one transaction.
Module['ihSyncStore'] = function () {
    if (ENVIRONMENT_IS_NODE) return;
    if (Module.ihSyncing) {
        Module.ihSyncAgain = true;
        return;
    }
    Module.ihSyncing = true;
    FS.syncfs(false, function (err) {
        Module.ihSyncing = false;
        if (err) console.error('ironhorse: progress could not be stored: ' + err);
        if (Module.ihSyncAgain) {
            Module.ihSyncAgain = false;
            Module.ihSyncStore();
            return;
        }
        Module.ihStoreSyncs = (Module.ihStoreSyncs || 0) + 1;
        if (Module.onStoreSynced) Module.onStoreSynced();
    });
};
