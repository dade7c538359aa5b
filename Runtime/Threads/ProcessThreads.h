#pragma once
// The threads of this process as the system lists them, for the process's last steps. A check at the
// process's exit that stops every thread (the leak check of a sanitizer's runtime) meets each one still
// listed: a thread still running, and one a join already let go of that is still on the system's list,
// on its way out.
#include <cstddef>

struct ProcessThreadCount
{
    size_t running = 0; // the calling thread included
    size_t exiting = 0; // past its end, still listed
};

// The process's threads now; both zero where the system does not list them.
ProcessThreadCount CountProcessThreads();

// Waits until no thread of the process is on its way out, or maxSeconds passed: true when none is
// left. A thread's join returns as soon as the thread cleared its identifier, before the system
// finishes it, so on a busy processor a joined thread can stay listed a while.
bool WaitForExitingThreads(double maxSeconds);
