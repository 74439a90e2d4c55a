// A fresh instance of the module for every run, as a simulator loads the
// plug-in afresh: the vehicle folder and the simulator's folder laid out in
// its own file system first, before the module starts. The page runs this
// script, after the page's interface, and so does the worker that plays
// scenarios away from the page.
/* global createVeltrand, PageInterface */
'use strict';

const encoder = new TextEncoder();

// Writes each file (text or bytes); null removes it.
function layOut(fs, files) {
    for (const [path, text] of Object.entries(files)) {
        if (text instanceof Uint8Array)
            fs.writeFile(path, text);
        else if (text !== null)
            fs.writeFile(path, encoder.encode(text));
        else if (fs.analyzePath(path).exists)
            fs.unlink(path);
    }
}

// The instance, and the lines it prints as it runs. extra: more settings
// for the instance (onProgress).
async function withModule(files, extra = {}) {
    const said = [];
    const instance = await createVeltrand(Object.assign({
        print: (line) => said.push(line),
        printErr: (line) => said.push(line),
        preRun: [(module) => {
            module.FS.mkdir(PageInterface.paths.vehicle);
            module.FS.mkdir(PageInterface.paths.simulator);
            layOut(module.FS, files);
            module.FS.chdir(PageInterface.paths.simulator);
        }],
    }, extra));
    return { instance, said };
}

// Texts in the instance's memory for the time of a call, as it takes them:
// UTF-8 ending in a zero byte.
function withTexts(instance, texts, use) {
    const pointers = texts.map((text) => {
        const bytes = encoder.encode(text + '\0');
        const pointer = instance._malloc(bytes.length);
        instance.HEAPU8.set(bytes, pointer);
        return pointer;
    });
    try {
        return use(...pointers);
    } finally {
        pointers.forEach((pointer) => instance._free(pointer));
    }
}

// Plays a scenario in a fresh instance: job holds the files, the names the
// author knows the settings files and the scenario by (empty: typed into
// an editor), the report's format and the time unit. Answers what the driver printed, its exit status
// and its chart (none when the run failed), or what failed.
async function playScenario(job, extra = {}) {
    try {
        const { instance, said } = await withModule(job.files, extra);
        const status = withTexts(instance, [job.names.ini, job.names.ats, job.names.scenario],
            (ini, ats, scenario) => instance._veltrand_replay(job.format, job.unit, ini, ats, scenario));
        return { said, status, svg: status === PageInterface.exit.done ? instance.FS.readFile(PageInterface.paths.chart) : null };
    } catch (failure) {
        return { failed: String(failure) };
    }
}

// In the worker: one replay per message, with its progress as it goes.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
    self.onmessage = async ({ data }) => {
        self.postMessage(await playScenario(data, { onProgress: (share) => self.postMessage({ progress: share }) }));
    };
}
