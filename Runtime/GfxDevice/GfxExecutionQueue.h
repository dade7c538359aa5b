#pragma once
// The queue a device's commands go to. Only the graphics queue exists on the devices of this
// platform; another queue is remembered so that callers that switch queues around a piece of work
// (command-buffer execution) can be observed, and the device's own work is unaffected by it.
//
// Threads: the thread that owns the device (the main thread).
#include <cstdint>

class GfxDevice;

// The graphics queue, every device's queue unless switched.
constexpr int32_t kGfxExecutionQueueGraphics = 3;

void SetExecutionQueue(GfxDevice& device, int32_t queueType);
int32_t GetExecutionQueue(const GfxDevice& device);
