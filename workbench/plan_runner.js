// Carrying out a write plan of the engine's (check/write_plan.h) in a
// folder the browser gives the page by its handle, as the program carries
// out its own through platform/ (drive/plan_runner.cpp): each file's steps
// in order, and where one fails, the undo of each step made, newest first;
// the first file that fails ends the plan. The browser's errors are told in
// the author's words here; the plan, and the words of how it went, are the
// engine's.
/* global PageInterface, withEach, bytesOfHandle, bytesIn, Refused, nameTaken, problemOf */
'use strict';

const { actions, noStep } = PageInterface;

function sameBytes(a, b) {
    return a === null || b === null ? a === b : a.length === b.length && a.every((byte, i) => byte === b[i]);
}


// Writes bytes over a file: the browser writes them beside it and puts them
// in its place when the writer closes.
async function writeOver(handle, bytes) {
    const writable = await handle.createWritable();
    try {
        await writable.write(bytes);
        await writable.close();
    } catch (failure) {
        await writable.abort().catch(() => {});
        throw failure;
    }
}

// Removes a file the page made. The browser may hold it a moment after its
// writer is given up, so a refusal is tried again for a while before it
// counts.
async function removeMade(directory, name) {
    const Tries = 20;
    const Pause = 50;  // milliseconds
    for (let tried = 1; ; ++tried) {
        try {
            return await directory.removeEntry(name);
        } catch (failure) {
            if (tried === Tries || failure.name === 'NotFoundError')
                throw failure;
            await new Promise((resolve) => setTimeout(resolve, Pause));
        }
    }
}

// After a failure, removes a file the step made, then throws the failure;
// where even the removal fails, the failure says so.
async function failedAfter(directory, made, failure) {
    await removeMade(directory, made).catch((left) => {
        throw new Refused(problemOf(failure) + ', and the file ' + made + ' it made could not be removed (' +
            problemOf(left) + ')');
    });
    throw failure;
}

// Writes a file under a name that must be free, never over another; where
// the write fails, the file it made goes.
async function writeNewFile(directory, name, bytes) {
    if (await bytesIn(directory, name) !== null)
        throw nameTaken();
    await writeOver(await directory.getFileHandle(name, { create: true }), bytes)
        .catch((failure) => failedAfter(directory, name, failure));
}

// The steps of a plan but Expect, as the browser makes them: each throws
// where it fails, having removed only what it made itself.
const makers = {
    [actions.writeNew]: (directory, { name }, bytes) => writeNewFile(directory, name, bytes),
    // By the browser's own move where it has one, else by writing the new
    // name and then removing the old.
    [actions.rename]: async (directory, { name, to }) => {
        if (await bytesIn(directory, to) !== null)
            throw nameTaken();
        const handle = await directory.getFileHandle(name);
        if (handle.move)
            return handle.move(to);
        await writeNewFile(directory, to, await bytesOfHandle(handle));
        await directory.removeEntry(name).catch((failure) => failedAfter(directory, to, failure));
    },
    // The browser cannot move a file aside and another into its place at
    // once: the name would be missing in between, and the simulator would
    // make a fresh file there. So the file's bytes are copied to the backup
    // and the new ones written over it, which the browser puts in its place
    // when the writer closes. Just before, the new file goes (the undo of its
    // write finds it gone), and the file is read again: where another
    // program wrote into it meanwhile, nothing is replaced.
    [actions.replace]: async (directory, { name, to, backup }) => {
        const handle = await directory.getFileHandle(name);
        const old = await bytesOfHandle(handle);
        const replacement = await bytesOfHandle(await directory.getFileHandle(to));
        await writeNewFile(directory, backup, old);
        let writable = null;
        try {
            writable = await handle.createWritable();
            await writable.write(replacement);
            await directory.removeEntry(to);
            if (!sameBytes(await bytesOfHandle(handle), old))
                throw new Refused('another program wrote into it meanwhile');
            await writable.close();
        } catch (failure) {
            await writable?.abort().catch(() => {});
            await failedAfter(directory, backup, failure);
        }
    },
    [actions.moveOver]: async (directory, { name, to }) => {
        await writeOver(await directory.getFileHandle(to, { create: true }),
            await bytesOfHandle(await directory.getFileHandle(name)));
        await directory.removeEntry(name);
    },
    // A name gone already is removed: a replace took the new file over.
    [actions.remove]: (directory, { name }) => removeMade(directory, name).catch((failure) => {
        if (failure.name !== 'NotFoundError')
            throw failure;
    }),
};

// Makes a step: answers whether it failed, the problem, and for an Expect
// the bytes it found.
async function make(engine, directory, step) {
    try {
        const at = step.bytes === null ? 0 : engine._veltrand_plan_bytes(step.bytes);
        const bytes = step.bytes === null ? null :
            engine.HEAPU8.slice(at, at + engine._veltrand_plan_bytes_size(step.bytes));
        if (step.action !== actions.expect) {
            await makers[step.action](directory, step, bytes);
            return { failed: false, problem: '', disk: null };
        }
        const disk = await bytesIn(directory, step.name);
        const failed = step.absent ? disk !== null : disk === null || (bytes !== null && !sameBytes(disk, bytes));
        return { failed, problem: '', disk };
    } catch (failure) {
        return { failed: true, problem: problemOf(failure), disk: null };
    }
}

// Carries out a file of the plan: its steps in order; where one fails, the
// undo of each step made, newest first, until one of those fails. Answers
// how it went, as the engine takes it.
async function runFile(engine, directory, file) {
    const fared = { failedStep: noStep, problem: '', disk: null, undoOf: noStep, undoIndex: noStep, undoProblem: '' };
    for (let at = 0; at < file.steps.length && fared.failedStep === noStep; ++at) {
        const { failed, problem, disk } = await make(engine, directory, file.steps[at]);
        if (failed)
            Object.assign(fared, { failedStep: at, problem, disk });
    }
    for (let at = fared.failedStep - 1; at >= 0 && fared.undoOf === noStep; --at) {
        for (const [index, undo] of file.steps[at].undo.entries()) {
            const { failed, problem } = await make(engine, directory, undo);
            if (failed) {
                Object.assign(fared, { undoOf: at, undoIndex: index, undoProblem: problem });
                break;
            }
        }
    }
    return fared;
}

// Carries out the plan file by file, until one fails. Answers the words of
// the files made, how many, and the one that failed, with how.
async function runPlan(engine, directory, plan) {
    const said = [];
    for (const [index, file] of plan.files.entries()) {
        const fared = await runFile(engine, directory, file);
        const outcome = JSON.parse(withEach(engine, [fared.problem, fared.undoProblem], (problem, undoProblem) =>
            engine.UTF8ToString(engine._veltrand_plan_outcome(index, fared.failedStep, problem, fared.undoOf,
                fared.undoIndex, undoProblem))));
        if (fared.failedStep !== noStep)
            return { said, made: index, failed: { file, disk: fared.disk, ...outcome } };
        said.push(outcome.said);
    }
    return { said, made: plan.files.length, failed: null };
}

// One write at a time: the engine holds one plan, whose steps' bytes and
// words the page asks for as it goes, so a plan is made (makePlan answers
// it) and carried out only once the one before is done. Answers the plan
// and how it went.
let writing = Promise.resolve();
function planAndRun(engine, directory, makePlan) {
    const turn = writing.then(async () => {
        const plan = await makePlan();
        return { plan, ...await runPlan(engine, directory, plan) };
    });
    writing = turn.catch(() => {});
    return turn;
}
