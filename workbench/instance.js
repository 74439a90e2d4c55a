// A fresh instance of the module for every run, as a simulator loads the
// plug-in afresh: the vehicle folder and the simulator's folder laid out in
// its own file system first, before the module starts. The page's modules
// import it, and the build makes the script of the worker that plays
// scenarios away from the page from it alone. createVeltrand is the
// engine's, whose script runs before, in the page and in the worker.
/* global createVeltrand */
import { PageInterface } from 'page-interface';

export const encoder = new TextEncoder();

// A file the build packed into the page (make-page.py): base64 of its
// gzipped bytes, unpacked by the browser's own DecompressionStream.
export async function unpack(base64) {
    const packed = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The engine's compiled code, unpacked once: in the page from its data
// block, in the replay worker as the page sends it with the job.
let engineCode = null;
export function compiledEngine() {
    if (engineCode === null)
        engineCode = unpack(document.getElementById('engine-code').textContent);
    return engineCode;
}

// Writes each file (text or bytes); null removes it.
export function layOut(fs, files) {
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
export async function withModule(files, extra = {}) {
    const said = [];
    const instance = await createVeltrand(Object.assign({
        wasmBinary: await compiledEngine(),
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
export function withTexts(instance, texts, use) {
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
// an editor), the report's format, the time unit and the width to draw the
// chart for. Answers what the driver printed, its exit status and its chart
// (none when the run failed), with draw(width), which draws the chart again
// at another width; or what failed.
export async function playScenario(job, extra = {}) {
    try {
        const { instance, said } = await withModule(job.files, extra);
        const status = withTexts(instance, [job.names.ini, job.names.ats, job.names.scenario],
            (ini, ats, scenario) => instance._veltrand_replay(job.format, job.unit, ini, ats, scenario));
        const draw = (width) => instance.UTF8ToString(instance._veltrand_replay_chart(width, job.unit));
        const done = status === PageInterface.exit.done;
        return { said, status, svg: done ? draw(job.width) : null, width: job.width, draw };
    } catch (failure) {
        return { failed: String(failure) };
    }
}

// In the worker: a replay for a message with files (the first with the
// engine's code), with its progress as it goes; for a message with only a
// width, the last replay's chart drawn for it.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
    let drawChart = null;
    self.onmessage = async ({ data }) => {
        if ('engine' in data)
            engineCode = Promise.resolve(data.engine);
        if (!('files' in data)) {
            self.postMessage({ redrawn: drawChart(data.width), width: data.width });
            return;
        }
        const { draw, ...run } = await playScenario(data, { onProgress: (share) => self.postMessage({ progress: share }) });
        drawChart = draw;
        self.postMessage(run);
    };
}
