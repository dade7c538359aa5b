#include "Runtime/Camera/RenderNodeQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/SharedGfxData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"

void* RenderNodeDataCursor::Allocate(size_t size)
{
    // Every piece keeps the page's 16-byte alignment for the next one.
    const size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (void* data = m_Current.Append(rounded))
        return data;
    m_Current.Begin(*m_Pages, rounded > PageAllocator::kDefaultPageSize ? rounded : PageAllocator::kDefaultPageSize);
    return m_Current.Append(rounded);
}

void RenderNodeReferenceBatch::Add(const void* object, AddFunction add)
{
    Slot* free = nullptr;
    for (Slot& slot : m_Slots)
    {
        if (slot.object == object)
        {
            ++slot.count;
            return;
        }
        if (free == nullptr && slot.object == nullptr)
            free = &slot;
    }
    if (free == nullptr)
    {
        free = &m_Slots[m_Oldest];
        FlushSlot(*free);
        m_Oldest = (m_Oldest + 1) % kSlots;
    }
    *free = Slot{object, add, 1};
}

void RenderNodeReferenceBatch::FlushSlot(Slot& slot)
{
    if (slot.object != nullptr)
        slot.add(slot.object, slot.count);
    slot = Slot();
}

void RenderNodeReferenceBatch::Flush()
{
    for (Slot& slot : m_Slots)
        FlushSlot(slot);
    m_Oldest = 0;
}

void ReleaseSharedGfxData(SharedGfxData* data)
{
    if (data == nullptr)
        return;
    // Only the main thread speaks to the device; a job worker's reference is never the one a
    // threaded device waits on, so it is dropped at once.
    GfxDevice* device = Thread::CurrentThreadIsMainThread() ? GetUncheckedGfxDevice() : nullptr;
    if (device != nullptr)
        device->ReleaseSharedData(data);
    else
        data->Release();
}

void ReleaseRenderNodeReferences(RenderNode& node)
{
    if ((node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0)
    {
        RenderNodeCustomProperties* entries = static_cast<RenderNodeCustomProperties*>(node.customProperties);
        for (int32_t i = 0; i < node.materialCount; ++i)
            if (entries[i].sheet != nullptr)
                entries[i].sheet->Release();
    }
    else if (node.customProperties != nullptr)
        static_cast<ShaderPropertySheet*>(node.customProperties)->Release();
    node.customProperties = nullptr;
    node.customPropertiesFlags = 0;
    if (node.materials != nullptr)
        for (int32_t i = 0; i < node.materialCount; ++i)
            if (node.materials[i].sharedMaterialData != nullptr)
                node.materials[i].sharedMaterialData->Release();
    node.materials = nullptr;
}

// The pages go to preparation jobs, which take them on the workers, while the owner gives them back
// on its own thread: a thread's temporary label becomes the one whose memory may cross threads.
RenderNodeQueue::RenderNodeQueue(MemLabelId label)
    : m_Nodes(label), m_Pages("RenderNodeQueue", GetMemoryManager().GetShareableLabel(label)), m_Cursor(m_Pages),
      m_DeferredReleases(label), m_JobFences(label)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    Clear(false);
}

void RenderNodeQueue::Clear(bool keepMemory)
{
    // Jobs still reading the nodes finish before anything they read goes.
    if (!m_JobFences.empty())
    {
        SyncFences(m_JobFences.data(), static_cast<uint32_t>(m_JobFences.size()));
        m_JobFences.clear();
    }
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        if (node.cleanupCallback != nullptr)
            node.cleanupCallback(*this, static_cast<uint32_t>(i));
        ReleaseRenderNodeReferences(node);
    }
    if (keepMemory)
        m_Nodes.resize_uninitialized(0);
    else
        m_Nodes.clear_dealloc();
    for (SharedGfxData* data : m_DeferredReleases)
        ReleaseSharedGfxData(data);
    m_DeferredReleases.clear();
    m_Cursor.Reset();
    m_Pages.FreeAllPages();
    m_PreparedNodeCount = 0;
    m_ProjectorNodeCount = 0;
    for (CleanupSlot(&slots)[kCleanupSlotsPerType] : m_CleanupSlots)
        for (CleanupSlot& slot : slots)
        {
            if (slot.function != nullptr)
                slot.function(slot.data);
            slot = CleanupSlot();
        }
}

bool RenderNodeQueue::AddCleanupSlot(int rendererType, CleanupFunction function, void* data)
{
    QUARN_FAIL_RETURN_IF(rendererType < 0 || rendererType >= kRendererTypeSlots, false,
                         "Render node queue clean-up slot for an unknown renderer type");
    CleanupSlot* free = nullptr;
    for (CleanupSlot& slot : m_CleanupSlots[rendererType])
        if (free == nullptr && slot.function == nullptr)
            free = &slot;
    QUARN_FAIL_RETURN_IF(free == nullptr, false, "Render node queue clean-up slots of the renderer type are all taken");
    free->function = function;
    free->data = data;
    return true;
}

void RenderNodeQueue::AddDeferredRelease(SharedGfxData* data)
{
    if (data != nullptr)
        m_DeferredReleases.push_back(data);
}

void RenderNodeQueue::AddJobFence(const JobFence& fence) const
{
    if (!fence.HasJob())
        return;
    Mutex::AutoLock lock(m_JobFencesLock);
    m_JobFences.push_back(fence);
}
