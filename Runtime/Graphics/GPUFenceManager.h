#pragma once
// Pooled GPU fence records and the per-frame poll that retires the ones the GPU has got past. A
// holder keeps (fence, version seen at creation): the fence has passed once the record's version
// differs, even after the record went back to its pool and was handed out again. One manager per
// process, made and destroyed with the graphics device (the device's start-up seam); fences may be
// created and released on any thread. Update polls on the thread that owns the real device: the
// device's sync point hands it there (through RunOnRenderThread, so the threaded client's worker polls
// in threading mode 2); one update runs at a time, a second caller meanwhile returns at once.
#include "Runtime/ThreadPrimitives/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

#include <atomic>
#include <cstdint>

class GfxDevice;

enum class GPUFenceKind : int32_t
{
    Kind0 = 0,
    Kind1 = 1,
    Unused = 2, // a fresh record that no pool has handed out
};
constexpr int kGPUFenceKindCount = 2;

struct GPUFence
{
    AtomicNode link; // the free list's and the pending stacks' link
    GPUFenceKind kind = GPUFenceKind::Unused;
    // Written by the device when it inserts the fence, which may be after the sync point's poll has
    // seen the record (it then reads 0, which has not passed).
    std::atomic<uint64_t> deviceFence{0};
    std::atomic<int32_t> refCount{0};
    std::atomic<int32_t> version{1};
};

class GPUFenceManager
{
public:
    static constexpr int kInitialPoolSize = 32;

    GPUFenceManager();
    ~GPUFenceManager();
    GPUFenceManager(const GPUFenceManager&) = delete;
    GPUFenceManager& operator=(const GPUFenceManager&) = delete;

    // A record of the kind's pool (a fresh one when the pool is empty) with one reference, pending
    // until the GPU passes it. The caller has the device insert it.
    GPUFence* CreateFence(GPUFenceKind kind);
    // Drops one reference; at zero the device releases its fence and the record returns to its pool.
    void Release(GPUFence* fence);
    // As Release, the device's fence released through the given device.
    void Release(GPUFence* fence, GfxDevice* device);
    // Polls every pending fence once through the device: passed ones get a new version and are
    // released, the others stay pending for the next update. Nothing while another update runs.
    void Update(GfxDevice& device);
    // As above through the main-thread device (nothing without one).
    void Update();
    // Some fence waits for a poll (any thread; a fence pushed meanwhile may be missed until the next).
    bool HasPendingFences() const;

    // Records in the kind's pool (tests).
    int32_t GetPooledCount(GPUFenceKind kind) const;

private:
    AtomicStack& Pool(GPUFenceKind kind) { return m_Pools[static_cast<int>(kind)]; }
    static GPUFence* FenceOf(AtomicNode* node);
    static GPUFence* NewFence();
    static void FreeAll(AtomicStack& stack);

    AtomicStack m_Pools[kGPUFenceKindCount];
    AtomicStack m_Pending[2];
    std::atomic<int32_t> m_CurrentPending{0};
    std::atomic<bool> m_Updating{false};
    std::atomic<int32_t> m_PooledCounts[kGPUFenceKindCount] = {};
};

// The process's manager; null outside the device's lifetime.
GPUFenceManager* GetGPUFenceManager();
// Fills the device's start-up seam: the manager made and destroyed with the device, polled at its
// geometry-job sync point on the thread that owns the real device; and the references a threaded
// client's recorded fence commands hold.
void InstallGPUFenceManagerHooks();
