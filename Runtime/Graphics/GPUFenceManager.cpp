/*
 * Recycles GPU fence records between per-kind pools and a pair of pending stacks. A created record
 * goes onto the current pending stack; an update swaps the stacks, drains the old one, and either
 * bumps a passed record's version and drops a reference or carries the record over. When the last
 * reference goes, the record returns to its pool. The hooks tie the manager's life to the device
 * and send the poll to the render thread.
 */
#include "Runtime/Graphics/GPUFenceManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <cstddef>

namespace GPUFenceManagerCpp
{
std::atomic<GPUFenceManager*> s_Manager{nullptr};

void CreateManager()
{
    if (s_Manager.load(std::memory_order_acquire) == nullptr)
        s_Manager.store(QUARN_NEW(GPUFenceManager, kMemGfxDevice), std::memory_order_release);
}

void DestroyManager()
{
    // The pointer is cleared before the delete, so a later lookup finds null and not a dying
    // manager.
    GPUFenceManager* manager = s_Manager.exchange(nullptr, std::memory_order_acq_rel);
    if (manager != nullptr)
        QUARN_DELETE(manager, kMemGfxDevice);
}

void AddReference(GPUFence* fence)
{
    if (fence != nullptr)
        fence->refCount.fetch_add(1, std::memory_order_acq_rel);
}

void ReleaseReference(GPUFence* fence, GfxDevice& device)
{
    // Without a manager there is no pool to return to, so only the count drops.
    if (GPUFenceManager* manager = s_Manager.load(std::memory_order_acquire))
        manager->Release(fence, &device);
    else if (fence != nullptr)
        fence->refCount.fetch_sub(1, std::memory_order_acq_rel);
}

void PollOnRenderThread(GfxDevice& device, bool onRenderThread)
{
    if (!onRenderThread)
        return;
    if (GPUFenceManager* manager = s_Manager.load(std::memory_order_acquire))
        manager->Update(device);
}

// Nothing is handed to the render thread while no fence waits, so a frame without fences records no
// command.
void RetirePassedFences(GfxDevice& device)
{
    GPUFenceManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager != nullptr && manager->HasPendingFences())
        device.RunOnRenderThread(&PollOnRenderThread);
}
} // namespace GPUFenceManagerCpp

GPUFence* GPUFenceManager::FenceOf(AtomicNode* node)
{
    // Steps back from the embedded link to the record that holds it; null passes through, which
    // ends the Pop loops on an empty stack.
    return node == nullptr ? nullptr
                           : reinterpret_cast<GPUFence*>(reinterpret_cast<char*>(node) - offsetof(GPUFence, link));
}

GPUFence* GPUFenceManager::NewFence()
{
    return QUARN_NEW(GPUFence, kMemGfxDevice);
}

void GPUFenceManager::FreeAll(AtomicStack& stack)
{
    while (GPUFence* fence = FenceOf(stack.Pop()))
        QUARN_DELETE(fence, kMemGfxDevice);
}

GPUFenceManager::GPUFenceManager()
{
    for (int kind = 0; kind < kGPUFenceKindCount; ++kind)
    {
        for (int i = 0; i < kInitialPoolSize; ++i)
            m_Pools[kind].Push(&NewFence()->link);
        m_PooledCounts[kind].store(kInitialPoolSize, std::memory_order_relaxed);
    }
}

GPUFenceManager::~GPUFenceManager()
{
    // Pending fences are dropped with the device: nothing polls them any more.
    for (AtomicStack& stack : m_Pending)
        FreeAll(stack);
    for (AtomicStack& pool : m_Pools)
        FreeAll(pool);
}

GPUFence* GPUFenceManager::CreateFence(GPUFenceKind kind)
{
    // Anything but the two pooled kinds, Unused included, falls back to Kind0, which keeps the
    // index into the pool arrays in range.
    if (kind != GPUFenceKind::Kind0 && kind != GPUFenceKind::Kind1)
        kind = GPUFenceKind::Kind0;
    GPUFence* fence = FenceOf(Pool(kind).Pop());
    if (fence != nullptr)
        m_PooledCounts[static_cast<int>(kind)].fetch_sub(1, std::memory_order_relaxed);
    else
        fence = NewFence();
    // The kind is set at the first hand-out only. Release files the record by it, so a record
    // stays with one pool for life.
    if (fence->kind == GPUFenceKind::Unused)
        fence->kind = kind;
    // This is the reference Update drops once the GPU has passed the fence; it is taken before the
    // push, because from then on an update may see the record.
    fence->refCount.fetch_add(1, std::memory_order_acq_rel);
    m_Pending[m_CurrentPending.load(std::memory_order_acquire)].Push(&fence->link);
    return fence;
}

void GPUFenceManager::Release(GPUFence* fence)
{
    Release(fence, GetUncheckedGfxDevice());
}

void GPUFenceManager::Release(GPUFence* fence, GfxDevice* device)
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference; with two references the first call sees 2 and stops here.
    if (fence == nullptr || fence->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (device != nullptr)
        device->ReleaseGPUFence(fence->deviceFence.load(std::memory_order_acquire));
    // The handle is cleared before the record enters the pool, so its next user starts from 0 and
    // not from an old fence.
    fence->deviceFence.store(0, std::memory_order_release);
    Pool(fence->kind).Push(&fence->link);
    m_PooledCounts[static_cast<int>(fence->kind)].fetch_add(1, std::memory_order_relaxed);
}

void GPUFenceManager::Update()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        Update(*device);
}

void GPUFenceManager::Update(GfxDevice& device)
{
    // Two updates at once would each switch the stacks and feed the other's stack forever.
    if (m_Updating.exchange(true, std::memory_order_acquire))
        return;
    const int32_t current = m_CurrentPending.load(std::memory_order_acquire);
    const int32_t next = 1 - current;
    // New fences go onto the other stack from here on; the ones taken below are polled once.
    m_CurrentPending.store(next, std::memory_order_release);
    while (GPUFence* fence = FenceOf(m_Pending[current].Pop()))
    {
        if (device.HasGPUFencePassed(fence->deviceFence.load(std::memory_order_acquire)))
        {
            // The version changes before the release, because the release may put the record in
            // its pool for another caller; a holder that saw version 1 then reads 2.
            fence->version.fetch_add(1, std::memory_order_acq_rel);
            Release(fence, &device);
        }
        else
        {
            m_Pending[next].Push(&fence->link);
        }
    }
    m_Updating.store(false, std::memory_order_release);
}

bool GPUFenceManager::HasPendingFences() const
{
    return !m_Pending[0].IsEmpty() || !m_Pending[1].IsEmpty();
}

int32_t GPUFenceManager::GetPooledCount(GPUFenceKind kind) const
{
    return m_PooledCounts[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

GPUFenceManager* GetGPUFenceManager()
{
    return GPUFenceManagerCpp::s_Manager.load(std::memory_order_acquire);
}

void InstallGPUFenceManagerHooks()
{
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    hooks.createGPUFenceManager = &GPUFenceManagerCpp::CreateManager;
    hooks.destroyGPUFenceManager = &GPUFenceManagerCpp::DestroyManager;
    hooks.retirePassedGPUFences = &GPUFenceManagerCpp::RetirePassedFences;
    hooks.addGPUFenceReference = &GPUFenceManagerCpp::AddReference;
    hooks.releaseGPUFenceReference = &GPUFenceManagerCpp::ReleaseReference;
}
