#pragma once
// The queue of fence release lists whose superseded versions wait for the GPU: each pass releases
// what the GPU has passed and lets go of a list once its owner abandoned it or only its current
// version is left. Also the two pools the instanced and indirect mesh batches take their one-frame
// renderers from.
//
// Threads: lists are queued from any thread (a lock-free stack); passes run on one thread at a time.
#include <cstddef>
#include <cstdint>

class FenceReleaseList;
class MemoryPool;

// The queue takes a reference of its own.
void QueueFenceReleaseList(FenceReleaseList* list);
// One pass at the last completed fence; kReleaseAllFences lets every list go (the device's end).
constexpr uint64_t kReleaseAllFences = ~uint64_t{0};
void ProcessDeferredReleases(uint64_t completedFence);
// The last pass, at the device's end: every list let go and the queue's nodes freed.
void ShutdownDeferredReleases();
size_t GetQueuedFenceReleaseListCount();

// Fixed 328-byte elements, 16 to a block.
constexpr uint32_t kIntermediateRendererSize = 328;
constexpr uint32_t kIntermediateRenderersPerBlock = 16;
MemoryPool& GetInstancedMeshIntermediateRendererPool();
MemoryPool& GetIndirectMeshIntermediateRendererPool();
