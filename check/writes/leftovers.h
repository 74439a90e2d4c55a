#pragma once

#include "plugin_install.h"
#include "vehicle_folder.h"
#include "write_plan.h"

// What a run of the program or the page that was stopped midway (a kill, a
// power cut) left in a folder, and the plan that finishes or undoes it. A
// write plan's steps leave at most one name of its own behind at any
// moment: the new file, "NAME.new" (or "NAME.new2", ...), written before it
// takes the place of NAME. Such a file is told apart from an author's file
// by what the plan that made it would hold there, never by its name alone:
//   - the bytes (or the first bytes, where the write stopped) of what a
//     plan writes over NAME as it stands now (its sure fixes, one of the
//     check's choices, the release's DLL over an older one): a write that
//     never took its place, removed;
//   - the old file a replace swapped out, whose fixes, a choice of the
//     check's or update give NAME's bytes as they are now: kept, under the backup's name the finished
//     plan would have given it;
//   - without a NAME but beside its backup ("NAME.bak"), what a plan writes
//     over the backup's bytes: a replace stopped between moving the old file
//     aside and the new one in, finished (it takes NAME);
//   - without a NAME, the first bytes of a file an install writes (the
//     release's DLL of either width, the settings file with every output
//     off): removed.
// An empty one is said, and left; one that both the first and the second
// fit is kept.
// Any other file of such a name is left as it is, and not said.
WritePlan PlanLeftovers(const FolderView& folder, const ReleaseDlls& release);
