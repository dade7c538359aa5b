#pragma once
// Two pools of graphics buffers kept mapped for writing, so the particle renderer writes each system's
// geometry straight into mapped memory: pool 0 for vertex requests, pool 1 for the other kinds. A request
// takes a free mapped buffer large enough or gets an empty answer and falls back to its ordinary path;
// the pool grows at the next maintenance (the device's frame callback), which also remaps last frame's
// buffers. Requests from any thread (shared lock, entries claimed by atomic exchange); maintenance on the
// device's thread (exclusive lock); init and shutdown on the main thread.
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class GfxBufferCache;
class GfxDevice;

// Request kind of vertex geometry; every other kind is served from the index pool.
constexpr int32_t kPreMappedVertexKind = 1;

// A claimed buffer, or all zero when none could be handed out.
struct PreMappedBuffer
{
    GfxBuffer* buffer = nullptr;
    int32_t valid = 0;
    int32_t kind = 0;
    uint32_t offset = 0;
    void* mapped = nullptr;
};

class PreMappedBufferPools
{
public:
    static constexpr uint32_t kDefaultSize[2] = {32768, 8192};

    PreMappedBufferPools();
    ~PreMappedBufferPools();
    PreMappedBufferPools(const PreMappedBufferPools&) = delete;
    PreMappedBufferPools& operator=(const PreMappedBufferPools&) = delete;

    PreMappedBuffer GetPreMappedBuffer(GfxDevice& device, int32_t kind, uint32_t size);
    // The device's frame callback: event 0 flips the producers' parity; any other event runs the
    // maintenance (release, resize, grow, remap).
    void Maintenance(GfxDevice& device, int32_t event);
    void InitPools(GfxDevice& device);
    // Unmaps and releases every buffer; the pools can be made again afterwards.
    void ShutdownPools(GfxDevice& device);
    // Back to the default sizes at the next maintenance; entry counts stay.
    void ResetPreMappedBufferMemory();

    // --- observers (tests and diagnostics) ---
    bool IsInitialised() const { return m_Initialised; }
    size_t GetEntryCount(int pool) const { return m_Pools[pool].size(); }
    GfxBuffer* GetBuffer(int pool, size_t index) const { return m_Pools[pool][index].buffer; }
    uint32_t GetDesiredSize(int pool) const { return m_DesiredSize[pool].load(std::memory_order_relaxed); }
    uint32_t GetDesiredCount(int pool) const { return m_DesiredCount[pool].load(std::memory_order_relaxed); }
    size_t GetPendingReleaseCount() const { return m_PendingRelease.size(); }

private:
    struct Entry
    {
        GfxBuffer* buffer;
        void* mapped;  // null while unmapped; read and written atomically
        bool inUse[2]; // one per frame parity; claimed atomically
    };
    struct PendingRelease
    {
        GfxBuffer* buffer;
        bool mapped; // still mapped by a producer when it was retired
    };

    GfxBuffer* CreatePoolBuffer(GfxDevice& device, int pool) const;
    void RetirePool(GfxDevice& device, int pool);
    static void MaintenanceCallback(void* self, GfxDevice& device, int32_t event);
    static void ShutdownCallback(void* self, GfxDevice& device);
    static void RunShutdownMaintenance(GfxDevice& device, bool onRenderThread);

    dynamic_array<Entry> m_Pools[2]; // guarded by m_Lock
    std::atomic<uint32_t> m_DesiredSize[2];
    std::atomic<uint32_t> m_DesiredCount[2];
    dynamic_array<PendingRelease> m_PendingRelease; // device thread only
    std::atomic<int> m_ProducerParity{0};
    int m_MaintenanceParity = 0; // device thread only
    std::atomic<bool> m_UnmapAll{false};
    std::atomic<bool> m_ResizeRequested{false};
    bool m_Initialised = false;
    GfxDevice* m_CallbackDevice = nullptr; // the device whose frame callbacks run Maintenance
    GfxDevice* m_ShutdownDevice = nullptr; // the device whose shutdown runs ShutdownPools
    GfxBufferCache* m_Cache = nullptr;     // owned while the pools exist, under kMemParticles
    ReadWriteLock m_Lock;
};

// The pools the particle renderer uses (created on first use, never destroyed).
PreMappedBufferPools& GetPreMappedBufferPools();
PreMappedBuffer GetPreMappedBuffer(GfxDevice& device, int32_t kind, uint32_t size);
void ResetPreMappedBufferMemory();
