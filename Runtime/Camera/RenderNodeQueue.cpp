/*
 * Hands out and takes back what a frame's render nodes hold: side data in pages, counted
 * references, deferred releases and clean-up slots. References to shared objects gather in small
 * hash tables, so an object's counter moves once per flush instead of once per node. Every way of
 * emptying a queue, the destructor included, goes through ReleaseContent, whose order matters:
 * reading jobs finish, taken references are applied, nodes drop theirs, and only then do the pages
 * go.
 */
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
    // A request of 20 bytes takes 32, so the next piece starts aligned again.
    if (void* data = m_Current.Append(rounded))
        return data;
    // The rest of the old page stays unused. A request of 40000 bytes, above the 32 KB default,
    // gets a page of exactly that size.
    m_Current.Begin(*m_Pages, rounded > PageAllocator::kDefaultPageSize ? rounded : PageAllocator::kDefaultPageSize);
    return m_Current.Append(rounded);
}

// Linear probing from the object's hash slot. It ends because at most 32 of the 64 slots are
// taken, so an empty one always turns up.
void RenderNodeReferenceBatch::AddSearching(const void* object, CountFunction apply)
{
    for (;;)
    {
        // The mask wraps the search: slot 63 is followed by slot 0.
        for (int i = FirstSlot(object);; i = (i + 1) & (kSlots - 1))
        {
            Slot& slot = m_Slots[i];
            if (slot.object == object)
            {
                ++slot.count;
                return;
            }
            if (slot.object != nullptr)
                continue;
            // Full: leaves the probe for the Flush below, after which the outer loop probes the
            // emptied table and finds room at once.
            if (m_Held == kMaxObjects)
                break;
            int32_t pending = 1;
            // With AtOnce the first reference is already applied and must not be counted again:
            // five adds apply 1 here and 4 at Flush.
            if (m_First == FirstReference::AtOnce)
            {
                apply(object, 1);
                pending = 0;
            }
            slot = Slot{object, apply, pending};
            ++m_Held;
            return;
        }
        Flush();
    }
}

void RenderNodeReferenceBatch::Flush()
{
    if (m_Held == 0)
        return;
    for (Slot& slot : m_Slots)
    {
        // The count is zero for an AtOnce object that was added only once.
        if (slot.object != nullptr && slot.count != 0)
            slot.apply(slot.object, slot.count);
        // The slot must forget the address: a later object allocated there would otherwise match
        // it.
        slot = Slot();
    }
    m_Held = 0;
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
    // The batch's destructor flushes on return, so the references are dropped before the caller
    // goes on.
    RenderNodeReferenceBatch releases;
    ReleaseRenderNodeReferences(node, releases);
}

void ReleaseRenderNodeReferences(RenderNode& node, RenderNodeReferenceBatch& releases)
{
    if ((node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0)
    {
        RenderNodeCustomProperties* entries = static_cast<RenderNodeCustomProperties*>(node.customProperties);
        for (int32_t i = 0; i < node.materialCount; ++i)
            if (entries[i].sheet != nullptr)
                releases.Add(entries[i].sheet, &ReleaseSharedObjectReferences<ShaderPropertySheet>);
    }
    else if (node.customProperties != nullptr)
        releases.Add(node.customProperties, &ReleaseSharedObjectReferences<ShaderPropertySheet>);
    // Cleared so that a second release of the same record drops nothing. The arrays themselves
    // belong to the queue's pages and are not freed here.
    node.customProperties = nullptr;
    node.customPropertiesFlags = 0;
    if (node.materials != nullptr)
        for (int32_t i = 0; i < node.materialCount; ++i)
            if (node.materials[i].sharedMaterialData != nullptr)
                releases.Add(node.materials[i].sharedMaterialData, &ReleaseSharedObjectReferences<SharedMaterialData>);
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
    // Must come before the resize, since it walks the old nodes to drop what they hold.
    ReleaseContent();
    if (keepMemory)
        m_Nodes.resize_uninitialized(0);
    else
        m_Nodes.clear_dealloc();
}

void RenderNodeQueue::ClearForRefill(size_t count)
{
    ReleaseContent();
    m_Nodes.resize_uninitialized(count);
}

void RenderNodeQueue::ReleaseContent()
{
    // Jobs still reading the nodes finish before anything they read goes.
    if (!m_JobFences.empty())
    {
        SyncFences(m_JobFences.data(), static_cast<uint32_t>(m_JobFences.size()));
        m_JobFences.clear();
    }
    // The nodes' counted references are all applied before any is dropped.
    m_SharedReferences.Flush();
    {
        // The inner scope flushes this batch at its closing brace, while the pages still exist.
        // Clean-up callbacks reach it through DropNodeReference.
        RenderNodeReferenceBatch releases;
        m_ClearReleases = &releases;
        for (size_t i = 0; i < m_Nodes.size(); ++i)
        {
            RenderNode& node = m_Nodes[i];
            // Runs before the node's own references are dropped, so the callback still sees its
            // materials and property sheets.
            if (node.cleanupCallback != nullptr)
                node.cleanupCallback(*this, static_cast<uint32_t>(i));
            // A record kept for a refill is released once only.
            node.cleanupCallback = nullptr;
            ReleaseRenderNodeReferences(node, releases);
        }
        // Reset before the batch is destroyed, so that later drops are applied directly.
        m_ClearReleases = nullptr;
    }
    for (SharedGfxData* data : m_DeferredReleases)
        ReleaseSharedGfxData(data);
    m_DeferredReleases.clear();
    // The cursor lets go of its page before the pages are freed, so the next allocation begins a
    // new one.
    m_Cursor.Reset();
    m_Pages.FreeAllPages();
    m_PreparedNodeCount = 0;
    m_ProjectorNodeCount = 0;
    // These functions run last, when the nodes' side data is already gone, so their data must not
    // lie in the queue's pages.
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
    // Keeps the first free slot; a null function marks a slot as free.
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
    // The queue takes over the caller's reference; null is ignored.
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
