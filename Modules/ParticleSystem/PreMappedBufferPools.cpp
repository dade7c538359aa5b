/*
 * Lends out mapped graphics buffers and keeps them mapped from frame to frame. A request searches
 * one pool under the shared lock and claims an entry by setting its in-use flag for the producers'
 * parity; a miss changes no buffer, it only raises the desired size or count. Maintenance acts on
 * those wishes later: it replaces or adds buffers under the exclusive lock, then remaps the
 * entries used under its own parity and clears their flags. ShutdownPools runs one last
 * maintenance that unmaps instead of remapping, then gives the buffers to the cache.
 */
#include "Modules/ParticleSystem/PreMappedBufferPools.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxBufferCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace PreMappedBufferPoolsDetail
{
const uint32_t kTarget[2] = {kGfxBufferTargetVertex, kGfxBufferTargetIndex};

int PoolOfKind(int32_t kind)
{
    return kind == kPreMappedVertexKind ? 0 : 1;
}

// The smallest power of 1.5 holding size bytes, found in float as the pools always have; the
// result is raised by further factors of 1.5 where float rounding left it below size (sizes just
// past a power), and capped at the 32-bit range.
uint32_t GrownSize(uint32_t size)
{
    if (size == 0)
        return 0;
    // A request of 40000 gives 26.13, rounded up to 27, and 1.5^27 is about 56815.1; the 26th
    // power, about 37876.8, would have been too small.
    const float exponent = std::ceil(std::log(static_cast<float>(size)) / std::log(1.5f));
    double grown = static_cast<double>(std::pow(1.5f, exponent));
    // Compared after rounding down because the result is cut to a whole number on return: 38.44
    // counts as 38, which is enough for 38 bytes but not for 39.
    while (std::floor(grown) < static_cast<double>(size))
        grown *= 1.5;
    // Tested before the cast, since converting a double beyond the 32-bit range is undefined.
    if (grown >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(grown);
}

// Raises value to at least wanted and never lowers it. A failed exchange reloads current, so when
// another thread has stored something larger in the meantime the loop ends and that larger value
// stays.
void RaiseTo(std::atomic<uint32_t>& value, uint32_t wanted)
{
    uint32_t current = value.load(std::memory_order_relaxed);
    while (current < wanted && !value.compare_exchange_weak(current, wanted, std::memory_order_relaxed))
    {
    }
}

// Acquire pairs with the release in StoreMapped, so a thread that sees the pointer also sees what
// was written before it was stored. The field is a plain pointer; outside the exclusive lock it is
// reached through these two helpers.
void* LoadMapped(void*& mapped)
{
    return std::atomic_ref<void*>(mapped).load(std::memory_order_acquire);
}

void StoreMapped(void*& mapped, void* value)
{
    std::atomic_ref<void*>(mapped).store(value, std::memory_order_release);
}

// The pools whose last maintenance RunOnRenderThread runs (main thread, during ShutdownPools).
PreMappedBufferPools* s_ShuttingDown = nullptr;

bool IsInUse(bool& flag)
{
    return std::atomic_ref<bool>(flag).load(std::memory_order_acquire);
}
} // namespace PreMappedBufferPoolsDetail

PreMappedBufferPools::PreMappedBufferPools()
    : m_Pools{dynamic_array<Entry>(kMemParticles), dynamic_array<Entry>(kMemParticles)}, m_PendingRelease(kMemParticles)
{
    for (int pool = 0; pool < 2; ++pool)
    {
        m_DesiredSize[pool].store(kDefaultSize[pool], std::memory_order_relaxed);
        m_DesiredCount[pool].store(1, std::memory_order_relaxed);
    }
}

PreMappedBufferPools::~PreMappedBufferPools()
{
    // Pools dropped before their device hand their buffers back while the device is still there.
    if (m_Initialised && m_ShutdownDevice != nullptr)
        ShutdownPools(*m_ShutdownDevice);
    if (m_CallbackDevice != nullptr)
        m_CallbackDevice->GetFrameCallbacks().Unregister(&MaintenanceCallback, this);
    if (m_ShutdownDevice != nullptr)
        m_ShutdownDevice->GetShutdownCallbacks().Unregister(&ShutdownCallback, this);
}

// Reads the desired size at the moment of the call. The result may be null; callers store it as it
// is, and requests and the remap pass skip such an entry.
GfxBuffer* PreMappedBufferPools::CreatePoolBuffer(GfxDevice& device, int pool) const
{
    GfxBufferDesc desc;
    desc.size = m_DesiredSize[pool].load(std::memory_order_relaxed);
    desc.target = PreMappedBufferPoolsDetail::kTarget[pool];
    desc.mode = kGfxBufferModeDynamic;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, nullptr);
    return buffer;
}

PreMappedBuffer PreMappedBufferPools::GetPreMappedBuffer(GfxDevice& device, int32_t kind, uint32_t size)
{
    using namespace PreMappedBufferPoolsDetail;
    if (m_CallbackDevice != &device)
    {
        if (m_CallbackDevice != nullptr)
            m_CallbackDevice->GetFrameCallbacks().Unregister(&MaintenanceCallback, this);
        device.GetFrameCallbacks().Register(&MaintenanceCallback, this);
        m_CallbackDevice = &device;
    }
    if (!device.AllowsPreMappedBuffers())
        return PreMappedBuffer();
    if (!m_Initialised)
        InitPools(device);

    const int pool = PoolOfKind(kind);
    // Read once, so the test and the claim below use the same flag even if a new frame flips the
    // parity in between.
    const int parity = m_ProducerParity.load(std::memory_order_acquire);
    ReadWriteLock::AutoReadLock lock(m_Lock);
    dynamic_array<Entry>& entries = m_Pools[pool];
    // Stays true only if the in-use test turned away every entry. An entry that is free but
    // unmapped, too small or just taken by another thread clears it, and the desired count is then
    // left alone.
    bool allInUse = true;
    for (Entry& entry : entries)
    {
        if (IsInUse(entry.inUse[parity]))
            continue;
        allInUse = false;
        void* mapped = LoadMapped(entry.mapped);
        if (mapped == nullptr || entry.buffer == nullptr || entry.buffer->GetSize() < size)
            continue;
        // Claimed with an exchange: a request on another thread may have taken it since the check.
        if (std::atomic_ref<bool>(entry.inUse[parity]).exchange(true, std::memory_order_acq_rel))
            continue;
        PreMappedBuffer result;
        result.buffer = entry.buffer;
        result.valid = 1;
        result.kind = kind;
        result.offset = 0;
        result.mapped = mapped;
        return result;
    }
    // Each such miss asks for one more entry: with a single entry in use, three failed requests
    // raise the count from 1 to 4 and the next maintenance adds three.
    if (allInUse)
        m_DesiredCount[pool].fetch_add(1, std::memory_order_relaxed);
    // The first entry stands for the whole pool. With vertex buffers of 32768 bytes, a request for
    // 40000 raises the desired size to 56815, and Maintenance then finds the pool too small.
    if (!entries.empty() && entries[0].buffer != nullptr && entries[0].buffer->GetSize() < size)
        RaiseTo(m_DesiredSize[pool], GrownSize(size));
    return PreMappedBuffer();
}

// Needs m_Lock held exclusively. Buffers are swapped in place, so the entry count and the in-use
// flags stay as they were, while the old buffers wait in m_PendingRelease for the next
// maintenance.
void PreMappedBufferPools::RetirePool(GfxDevice& device, int pool)
{
    for (Entry& entry : m_Pools[pool])
    {
        void* mapped = entry.mapped;
        bool stillMapped = false;
        if (mapped != nullptr)
        {
            // A buffer a producer may still be writing this frame stays mapped until its release.
            if (!entry.inUse[m_MaintenanceParity])
                device.EndBufferWrite(entry.buffer, entry.buffer->GetSize());
            else
                stillMapped = true;
        }
        if (entry.buffer != nullptr)
            m_PendingRelease.push_back(PendingRelease{entry.buffer, stillMapped});
        entry.buffer = CreatePoolBuffer(device, pool);
        // Null makes the remap pass of the same maintenance map the new buffer, unless everything
        // is being unmapped.
        entry.mapped = nullptr;
    }
}

void PreMappedBufferPools::Maintenance(GfxDevice& device, int32_t event)
{
    if (event == kGfxFrameEventBeginFrame)
    {
        // Producers move to the other flag of each entry here; m_MaintenanceParity is flipped
        // separately, at the end of a full pass.
        m_ProducerParity.fetch_xor(1, std::memory_order_acq_rel);
        return;
    }
    // Nothing to keep before the pools are made (or after they are shut down).
    if (!m_Initialised)
        return;

    // Retired one maintenance ago, so no queued work still reads them.
    for (const PendingRelease& pending : m_PendingRelease)
    {
        if (pending.mapped)
            device.EndBufferWrite(pending.buffer, pending.buffer->GetSize());
        device.ReleaseBuffer(pending.buffer);
    }
    // Emptied before any pool is retired below, so buffers retired in this pass are kept until the
    // next one.
    m_PendingRelease.clear();

    // Reading and clearing the request is one step, so a reset asked for after it is kept for the
    // next pass. The size test below notices buffers that are too small but not ones that are too
    // large, hence the separate request.
    const bool resizeAll = m_ResizeRequested.exchange(false, std::memory_order_acq_rel);
    for (int pool = 0; pool < 2; ++pool)
    {
        const dynamic_array<Entry>& entries = m_Pools[pool];
        const bool tooSmall = !entries.empty() && entries[0].buffer != nullptr &&
                              entries[0].buffer->GetSize() < m_DesiredSize[pool].load(std::memory_order_relaxed);
        if (tooSmall || resizeAll)
        {
            ReadWriteLock::AutoWriteLock lock(m_Lock);
            RetirePool(device, pool);
        }
    }

    for (int pool = 0; pool < 2; ++pool)
    {
        const uint32_t desired = m_DesiredCount[pool].load(std::memory_order_relaxed);
        if (m_Pools[pool].size() >= desired)
            continue;
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        const size_t first = m_Pools[pool].size();
        m_Pools[pool].resize(desired, Entry{nullptr, nullptr, {false, false}});
        for (size_t i = first; i < m_Pools[pool].size(); ++i)
            m_Pools[pool][i].buffer = CreatePoolBuffer(device, pool);
    }

    {
        using namespace PreMappedBufferPoolsDetail;
        // The shared lock is enough here: the arrays keep their shape, and the fields that change
        // are written atomically, so requests can go on meanwhile.
        ReadWriteLock::AutoReadLock lock(m_Lock);
        const bool unmapAll = m_UnmapAll.load(std::memory_order_acquire);
        for (dynamic_array<Entry>& entries : m_Pools)
        {
            for (Entry& entry : entries)
            {
                if (entry.buffer == nullptr)
                    continue;
                bool& inUse = entry.inUse[m_MaintenanceParity];
                void* mapped = LoadMapped(entry.mapped);
                if (unmapAll)
                {
                    if (mapped != nullptr && !IsInUse(inUse))
                    {
                        device.EndBufferWrite(entry.buffer, entry.buffer->GetSize());
                        StoreMapped(entry.mapped, nullptr);
                    }
                }
                else if (IsInUse(inUse) || mapped == nullptr)
                {
                    // A used buffer is unmapped first: that hands its written contents to the
                    // device, and a mapped buffer cannot be mapped again.
                    if (mapped != nullptr)
                        device.EndBufferWrite(entry.buffer, entry.buffer->GetSize());
                    StoreMapped(entry.mapped, device.BeginBufferWrite(entry.buffer, 0, entry.buffer->GetSize()));
                    // Cleared after the new pointer is stored. In the other order a request could
                    // claim the entry and take the mapping that has just ended.
                    std::atomic_ref<bool>(inUse).store(false, std::memory_order_release);
                }
            }
        }
    }
    m_MaintenanceParity ^= 1;
    // The unmapping applies to one pass, so pools made again later are mapped as usual.
    m_UnmapAll.store(false, std::memory_order_release);
}

void PreMappedBufferPools::InitPools(GfxDevice& device)
{
    if (m_Initialised)
        return;
    m_Cache = QUARN_NEW_ARGS(GfxBufferCache, kMemParticles, device);
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        for (int pool = 0; pool < 2; ++pool)
        {
            m_DesiredSize[pool].store(kDefaultSize[pool], std::memory_order_relaxed);
            m_DesiredCount[pool].store(1, std::memory_order_relaxed);
            GfxBufferDesc desc;
            desc.size = kDefaultSize[pool];
            desc.target = PreMappedBufferPoolsDetail::kTarget[pool];
            desc.mode = kGfxBufferModeDynamic;
            m_Pools[pool].clear();
            // The entry starts unmapped, so requests get the empty answer until a maintenance has
            // mapped it.
            m_Pools[pool].push_back(Entry{m_Cache->Acquire(desc), nullptr, {false, false}});
        }
    }
    m_Initialised = true;
    // m_ShutdownDevice survives a direct ShutdownPools call, so making the pools again on the same
    // device does not register the callback twice.
    if (m_ShutdownDevice != &device)
    {
        if (m_ShutdownDevice != nullptr)
            m_ShutdownDevice->GetShutdownCallbacks().Unregister(&ShutdownCallback, this);
        device.GetShutdownCallbacks().Register(&ShutdownCallback, this);
        m_ShutdownDevice = &device;
    }
}

void PreMappedBufferPools::RunShutdownMaintenance(GfxDevice& device, bool onRenderThread)
{
    // The device's own thread unmaps; a client's call on the recording thread only records.
    if (onRenderThread && PreMappedBufferPoolsDetail::s_ShuttingDown != nullptr)
        PreMappedBufferPoolsDetail::s_ShuttingDown->Maintenance(device, kGfxFrameEventShutdown);
}

void PreMappedBufferPools::ShutdownPools(GfxDevice& device)
{
    if (!m_Initialised)
        return;
    m_UnmapAll.store(true, std::memory_order_release);
    PreMappedBufferPoolsDetail::s_ShuttingDown = this;
    // The callback takes no user pointer and finds the pools through s_ShuttingDown, which is set
    // around this call only, so the maintenance has to run within it.
    device.RunOnRenderThread(&RunShutdownMaintenance);
    PreMappedBufferPoolsDetail::s_ShuttingDown = nullptr;
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        // Buffers a producer still held stay mapped through the last maintenance; none goes back
        // to the cache mapped.
        for (const PendingRelease& pending : m_PendingRelease)
        {
            if (pending.mapped)
                device.EndBufferWrite(pending.buffer, pending.buffer->GetSize());
            m_Cache->Release(pending.buffer);
        }
        m_PendingRelease.clear_dealloc();
        for (dynamic_array<Entry>& entries : m_Pools)
        {
            for (Entry& entry : entries)
            {
                if (entry.mapped != nullptr)
                    device.EndBufferWrite(entry.buffer, entry.buffer->GetSize());
                m_Cache->Release(entry.buffer);
            }
            entries.clear_dealloc();
        }
    }
    QUARN_DELETE(m_Cache, kMemParticles); // releases the cached buffers through the device
    m_Cache = nullptr;
    m_Initialised = false;
}

void PreMappedBufferPools::ResetPreMappedBufferMemory()
{
    for (int pool = 0; pool < 2; ++pool)
        m_DesiredSize[pool].store(kDefaultSize[pool], std::memory_order_relaxed);
    // Set after the sizes: the release here and the acquire in Maintenance make the default sizes
    // visible to the pass that takes the request.
    m_ResizeRequested.store(true, std::memory_order_release);
}

void PreMappedBufferPools::MaintenanceCallback(void* self, GfxDevice& device, int32_t event)
{
    static_cast<PreMappedBufferPools*>(self)->Maintenance(device, event);
}

void PreMappedBufferPools::ShutdownCallback(void* self, GfxDevice& device)
{
    PreMappedBufferPools& pools = *static_cast<PreMappedBufferPools*>(self);
    // Runs first, while the device can still end writes and release buffers.
    pools.ShutdownPools(device);
    // The device is going away: nothing of it may be called again.
    if (pools.m_CallbackDevice == &device)
    {
        device.GetFrameCallbacks().Unregister(&MaintenanceCallback, self);
        pools.m_CallbackDevice = nullptr;
    }
    device.GetShutdownCallbacks().Unregister(&ShutdownCallback, self);
    // Null makes a later InitPools register again and keeps the destructor from calling a device
    // that is gone.
    pools.m_ShutdownDevice = nullptr;
}

PreMappedBufferPools& GetPreMappedBufferPools()
{
    // Never destroyed: the device's callbacks may refer to it until the process ends.
    static PreMappedBufferPools* s_Pools = QUARN_NEW(PreMappedBufferPools, kMemParticles);
    return *s_Pools;
}

PreMappedBuffer GetPreMappedBuffer(GfxDevice& device, int32_t kind, uint32_t size)
{
    return GetPreMappedBufferPools().GetPreMappedBuffer(device, kind, size);
}

void ResetPreMappedBufferMemory()
{
    GetPreMappedBufferPools().ResetPreMappedBufferMemory();
}
