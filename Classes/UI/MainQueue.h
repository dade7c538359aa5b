#pragma once
// The main thread's queue (the platform's main dispatch queue and run-loop calls with no delay):
// blocks posted from any thread run on the main thread at the shell's next turn, before the frame,
// in the order they were posted. A block posted while the queue runs waits for the following turn.
#include <cstddef>
#include <functional>

// Any thread.
void PostToMainQueue(std::function<void()> block);
// Main thread: runs the blocks posted before the call; answers how many ran.
size_t RunMainQueue();
size_t GetMainQueueCount();
