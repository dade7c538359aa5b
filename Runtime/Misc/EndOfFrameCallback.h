#pragma once
// Work that must wait for the end of a frame: freeing memory that other threads may still read
// during the frame (tables retired by the concurrent caches), deferred releases. Two lock-free
// queues alternate by frame: the current one runs at the end of this frame, the other at the end
// of the next; each frame end runs the current queue in order and then makes the other current.
// Threads: QueueEndOfFrameCallback from any thread; TriggerEndOfFrameCallbacks on the main thread.

// One queued piece of work. Run is called once, on the main thread, at a frame end; the object owns
// itself from then on and frees itself in Run when it was allocated for the queue.
class EndOfFrameCallback
{
public:
    virtual ~EndOfFrameCallback() = default;
    virtual void Run() = 0;
};

// Queues the callback for the end of the current frame (nextFrame false; a callback queued after
// this frame's trigger runs at the end of the next frame) or of the following frame (nextFrame
// true). False, with nothing queued, when the queues do not exist (before start-up, after shutdown).
bool QueueEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame);

// The player loop's end-of-frame step: runs every callback of the current queue, including those
// queued for the current frame while it runs, then makes the other queue current.
void TriggerEndOfFrameCallbacks();

// The queues are a runtime static created by the start-up pass (RegisterEndOfFrameCallbackQueue)
// and drained twice, then destroyed, by the shutdown pass. While they exist they also serve the
// serialization layer's retirement hook (Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h).
//
// Enters the queues into the start-up and shut-down registry (order -1000: they exist before, and
// outlive, the caches that retire tables through them). Called from RegisterRuntimeStatics.
void RegisterEndOfFrameCallbackQueue();
