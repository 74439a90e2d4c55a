// Carrying out a write plan of the engine's (check/writes/write_plan.h) in a
// folder the browser gives the page by its handle, as the program carries
// out its own through platform/ (drive/plan_runner.cpp): each file's steps
// in order, and where one fails, the undo of each step made, newest first;
// the first file that fails ends the plan. The browser's errors are told in
// the author's words here; the plan, and the words of how it went, are the
// engine's.
import { PageInterface } from 'page-interface';
import { withEach, sameBytes } from './page_common.js';
import { bytesOfHandle, bytesIn, Refused, nameTaken, problemOf } from './folder_listing.js';

const { actions, noStep } = PageInterface;

const nothing = new Uint8Array(0);

// Another program's file under a name where the page's own was: an undo
// leaves it as it is.
const changedMeanwhile = () => new Refused('another program changed the file there meanwhile, so it is left as it is');

// The files the page made or moved while it carries out a file of the
// plan: each by the handle it holds (which follows its file through a move)
// and, where the page wrote it, the bytes it wrote. An undo removes or moves
// only these, and only while the file under the name is still the same
// entry holding the same bytes: never by the name alone.
class Owned {
    constructor(directory) {
        this.directory = directory;
        this.files = [];
    }

    add(handle, bytes = null) {
        const file = { handle, bytes };
        this.files.push(file);
        return file;
    }

    drop(file) {
        this.files = this.files.filter((held) => held !== file);
    }

    // The page's own file under a name now: null where none of the page's
    // is there (it moved on, or is gone); throws where another program's
    // file took its place or was written into it. A file of the page's that
    // the folder says is gone is looked for once more before it counts as
    // gone, so that the page says it left nothing only where it saw so twice.
    async at(name) {
        const file = this.files.findLast(({ handle }) => handle.name === name);
        if (file === undefined)
            return null;
        const look = () => this.directory.getFileHandle(name).catch((failure) => {
            if (failure.name !== 'NotFoundError')
                throw failure;
            return null;
        });
        const there = await look() ?? await look();
        if (there === null)
            return null;
        if (!await file.handle.isSameEntry(there) ||
            (file.bytes !== null && !sameBytes(await bytesOfHandle(there), file.bytes)))
            throw changedMeanwhile();
        return file;
    }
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

// Removes the page's own file under a name, if it is still there as the
// page left it; where another program's file is there, it stays, and the
// removal fails.
async function removeOwn(owned, name) {
    const file = await owned.at(name);
    if (file === null)
        return;
    await removeMade(owned.directory, name);
    owned.drop(file);
}

// A step that failed and could not put back what it did itself: the
// failure, and the problem putting back met. Where that is what the step's
// first undo step does (undone), the plan's words of that undo say it;
// else these words.
class NotPutBack extends Refused {
    constructor(failure, left, words, undone) {
        super(problemOf(failure) + ', and ' + words + ' (' + problemOf(left) + ')');
        Object.assign(this, { failure, left, undone });
    }
}

// After a failure, removes the file the step made under a name, then throws
// the failure; where even the removal fails, the failure says so. undone:
// the removal is what the step's first undo step does.
async function failedAfter(owned, name, failure, undone = false) {
    await removeOwn(owned, name).catch((left) => {
        throw new NotPutBack(failure, left, 'the file ' + name + ' it made could not be removed', undone);
    });
    throw failure;
}

// Takes a name that must be free: an empty file of the page's holds it
// until the page writes it or moves a file onto it, so that a file another
// program makes there meanwhile is found rather than replaced. (The browser
// has no write or move that refuses a taken name.)
async function claim(owned, name) {
    if (await bytesIn(owned.directory, name) !== null)
        throw nameTaken();
    const held = owned.add(await owned.directory.getFileHandle(name, { create: true }), nothing);
    const size = await held.handle.getFile().then((file) => file.size, (failure) => failedAfter(owned, name, failure));
    if (size !== 0) {
        owned.drop(held);
        throw nameTaken();
    }
    return held;
}

// Writes a file under a name that must be free, never over another; where
// the write fails, the file it made goes.
async function writeNewFile(owned, name, bytes, undone = false) {
    const held = await claim(owned, name);
    await writeOver(held.handle, bytes).catch((failure) => failedAfter(owned, name, failure, undone));
    held.bytes = bytes;
    return held;
}

// Moves a file (by its handle) to a name that must be free.
async function moveInto(owned, handle, to) {
    const held = await claim(owned, to);
    await handle.move(to).catch((failure) => failedAfter(owned, to, failure));
    owned.drop(held);
}

// The page's own file under a name, for a step to move or remove: where
// none of the page's is there, the failure says what is.
async function ownFile(owned, name) {
    const file = await owned.at(name);
    if (file !== null)
        return file;
    await owned.directory.getFileHandle(name);  // NotFoundError where nothing is there
    throw changedMeanwhile();
}

// Where the browser has no move: the old file's bytes copied to the backup
// and the new ones written over it, which the browser puts in its place
// when the writer closes. Just before, the new file goes (the undo of its
// write finds it gone), and the file is read again: where another program
// wrote into it meanwhile, nothing is replaced and the failure says so. (A
// write in the moment between that reading and the close would still be
// written over: only a move keeps it, in the backup.) own: the page's entry
// of the file, where a step before moved it there.
async function replaceInPlace(owned, handle, own, fresh, backup) {
    const old = await bytesOfHandle(handle);
    await writeNewFile(owned, backup, old);
    let writable = null;
    try {
        writable = await handle.createWritable();
        await writable.write(fresh.bytes);
        await removeOwn(owned, fresh.handle.name);
        if (!sameBytes(await bytesOfHandle(handle), old))
            throw new Refused('another program wrote into it meanwhile');
        await writable.close();
    } catch (failure) {
        await writable?.abort().catch(() => {});
        await failedAfter(owned, backup, failure);
    }
    if (own)
        own.bytes = fresh.bytes;
    else
        owned.add(handle, fresh.bytes);
}

// The steps of a plan but Expect, as the browser makes them: each throws
// where it fails, having put back what it did itself. undoing: the step
// puts back one made before, and so acts only on the page's own files.
const makers = {
    [actions.writeNew]: (owned, { name }, bytes) => writeNewFile(owned, name, bytes, true),
    // By the browser's own move where it has one, else by writing the new
    // name and then removing the old.
    [actions.rename]: async (owned, { name, to }, bytes, undoing) => {
        const own = undoing ? await ownFile(owned, name) : await owned.at(name);
        const handle = own?.handle ?? await owned.directory.getFileHandle(name);
        if (handle.move) {
            await moveInto(owned, handle, to);
            if (!own)
                owned.add(handle);
            return;
        }
        await writeNewFile(owned, to, own?.bytes ?? await bytesOfHandle(handle));
        await owned.directory.removeEntry(name).catch((failure) => failedAfter(owned, to, failure));
        if (own)
            owned.drop(own);
    },
    // The old file moved aside under the backup name and the new one
    // (written by the plan's WriteNew before) moved into its place, as the
    // program does: a program that writes into the old file meanwhile writes
    // into the backup, which the plan's next step reads. Where the new one
    // cannot be moved in, the old one is moved back.
    [actions.replace]: async (owned, { name, to, backup }) => {
        const fresh = await ownFile(owned, to);
        const own = await owned.at(name);
        const handle = own?.handle ?? await owned.directory.getFileHandle(name);
        if (!handle.move)
            return replaceInPlace(owned, handle, own, fresh, backup);
        await moveInto(owned, handle, backup);
        const kept = own ?? owned.add(handle);
        await moveInto(owned, fresh.handle, name).catch(async (failure) => {
            await moveInto(owned, handle, name).catch((left) => {
                throw new NotPutBack(failure, left, 'the file as it was could not be put back: it is kept as ' + backup,
                    true);
            });
            if (!own)
                owned.drop(kept);
            throw failure;
        });
    },
    // Puts the backup back in the file's place, over the page's new file
    // there (or, where that is gone, under the free name).
    [actions.moveOver]: async (owned, { name, to }) => {
        const kept = await ownFile(owned, name);
        const fresh = await owned.at(to);
        if (!kept.handle.move) {
            const there = fresh ?? await claim(owned, to);
            await writeOver(there.handle, kept.bytes)
                .catch((failure) => (fresh ? Promise.reject(failure) : failedAfter(owned, to, failure)));
            there.bytes = kept.bytes;
            return removeOwn(owned, name);
        }
        if (fresh === null)
            return moveInto(owned, kept.handle, to);
        await kept.handle.move(to);
        owned.drop(fresh);
    },
    [actions.remove]: (owned, { name }) => removeOwn(owned, name),
};

// Makes a step: answers whether it failed, the problem, and for an Expect
// the bytes it found; where the step could not put back what it did itself
// as its first undo step would, that undo's problem.
async function make(engine, owned, step, undoing = false) {
    try {
        const at = step.bytes === null ? 0 : engine._veltrand_plan_bytes(step.bytes);
        const bytes = step.bytes === null ? null :
            engine.HEAPU8.slice(at, at + engine._veltrand_plan_bytes_size(step.bytes));
        if (step.action !== actions.expect) {
            await makers[step.action](owned, step, bytes, undoing);
            return { failed: false, problem: '', disk: null };
        }
        const disk = await bytesIn(owned.directory, step.name);
        const failed = step.absent ? disk !== null : disk === null || (bytes !== null && !sameBytes(disk, bytes));
        return { failed, problem: '', disk };
    } catch (failure) {
        if (failure instanceof NotPutBack && failure.undone && !undoing)
            return { failed: true, problem: problemOf(failure.failure), disk: null, undoProblem: problemOf(failure.left) };
        return { failed: true, problem: problemOf(failure), disk: null };
    }
}

// Carries out a file of the plan: its steps in order; where one fails, the
// undo of each step made, newest first. Each undo puts back only what the
// page made, so where one fails the others still go on; the first failure
// is said. Answers how it went, as the engine takes it.
async function runFile(engine, directory, file) {
    const owned = new Owned(directory);
    const fared = { failedStep: noStep, problem: '', disk: null, undoOf: noStep, undoIndex: noStep, undoProblem: '' };
    for (let at = 0; at < file.steps.length && fared.failedStep === noStep; ++at) {
        const { failed, problem, disk, undoProblem } = await make(engine, owned, file.steps[at]);
        if (failed)
            Object.assign(fared, { failedStep: at, problem, disk });
        if (undoProblem !== undefined)
            Object.assign(fared, { undoOf: at, undoIndex: 0, undoProblem });
    }
    for (let at = fared.failedStep - 1; at >= 0; --at) {
        for (const [index, undo] of file.steps[at].undo.entries()) {
            const { failed, problem } = await make(engine, owned, undo, true);
            if (failed && fared.undoOf === noStep)
                Object.assign(fared, { undoOf: at, undoIndex: index, undoProblem: problem });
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
// The plans asked for and not yet done: closing or reloading the page
// meanwhile asks first, as a write cut short leaves its new files behind.
let plansUnderway = 0;
export function planAndRun(engine, directory, makePlan) {
    ++plansUnderway;
    const turn = writing.then(async () => {
        const plan = await makePlan();
        return { plan, ...await runPlan(engine, directory, plan) };
    }).finally(() => { --plansUnderway; });
    writing = turn.catch(() => {});
    return turn;
}

// Whether the page is writing in the folder now.
export function writingNow() {
    return plansUnderway > 0;
}
