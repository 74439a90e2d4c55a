#pragma once

// What veltrand-drive answers when it ends; the same for every command.
enum ExitStatus : int {
    // The run completed, or the check found nothing to warn about.
    ExitDone = 0,
    // A problem with the module or its settings: the check found something
    // to warn about, or the module could not be loaded, lacks an entry
    // point, or wrote into the sound array.
    ExitProblems = 1,
    // The command could not be carried out: a usage error, or a file that
    // cannot be read, parsed or written.
    ExitCannotRun = 2,
};
