#pragma once
// The render nodes of one camera (or one shadow pass) for one frame: the node array, the pages for the
// nodes' side data (material arrays, property-sheet arrays, per-kind data), records whose release waits for
// the queue's clear, the counts of nodes made by the preparation and appended by projectors, and for each
// renderer type 7 cleanup slots {function, data}.
// Threads: one preparing thread owns the queue; preparation jobs write disjoint node ranges and take
// side data through cursors of their own (RenderNodeDataCursor).
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct SharedGfxData;

// Counts the references one thread's nodes take or drop of the same few shared objects (a mesh or
// material thousands of renderers share) and applies each object's count in one step at Flush:
// preparation jobs taking them one at a time would all contend for the object's counter, and a queue's
// clear dropping them one at a time would wait on each counter's atomic step in turn. Until Flush the
// objects live through their owners' own references (taken ones; nobody drops those while preparation
// runs) or through the pending ones (dropped ones). Up to kMaxObjects objects are counted at once, found
// by their address in an open table, so that a scene's materials interleaved from renderer to renderer
// each stay counted; one more object flushes them all first. A batch either takes or drops. One thread.
class RenderNodeReferenceBatch
{
public:
    // When an object's first reference is applied: at Flush with the rest (its owners keep it alive
    // until then, as in a preparation job), or at once, so that the batch itself keeps it alive and the
    // rest wait for Flush (a thread whose owners may drop theirs before the batch flushes).
    enum class FirstReference : uint8_t
    {
        AtFlush,
        AtOnce,
    };
    // Applies count references of object: adds them (AddSharedObjectReferences) or drops them
    // (ReleaseSharedObjectReferences).
    using CountFunction = void (*)(const void* object, int32_t count);
    static constexpr int kMaxObjects = 32;

    RenderNodeReferenceBatch() = default;
    explicit RenderNodeReferenceBatch(FirstReference first) : m_First(first) {}
    ~RenderNodeReferenceBatch() { Flush(); }
    RenderNodeReferenceBatch(const RenderNodeReferenceBatch&) = delete;
    RenderNodeReferenceBatch& operator=(const RenderNodeReferenceBatch&) = delete;

    // One reference of object, applied through apply(object, count) at the latest at Flush. An object
    // already counted in its first slot (most, the table being at most half full) is counted inline.
    void Add(const void* object, CountFunction apply)
    {
        Slot& first = m_Slots[FirstSlot(object)];
        if (first.object == object)
            ++first.count;
        else
            AddSearching(object, apply);
    }
    // One reference of object counted in batch when there is one, else applied at once; null counts
    // nothing.
    static void AddTo(RenderNodeReferenceBatch* batch, const void* object, CountFunction apply)
    {
        if (object == nullptr)
            return;
        if (batch != nullptr)
            batch->Add(object, apply);
        else
            apply(object, 1);
    }
    // Applies every pending count and empties the batch.
    void Flush();

private:
    // Twice the objects held, so that a search stops at an empty slot after a few steps.
    static constexpr int kSlotBits = 6;
    static constexpr int kSlots = 1 << kSlotBits;
    static_assert(kSlots == 2 * kMaxObjects, "the table stays at most half full");
    struct Slot
    {
        const void* object = nullptr;
        CountFunction apply = nullptr;
        int32_t count = 0;
    };

    // Allocations are at least 16-byte aligned: the low bits say nothing; a multiplicative hash spreads
    // neighbouring objects over the table.
    static int FirstSlot(const void* object)
    {
        const uint64_t hash = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<int>(hash >> (64 - kSlotBits));
    }
    void AddSearching(const void* object, CountFunction apply);

    Slot m_Slots[kSlots];
    int m_Held = 0;
    FirstReference m_First = FirstReference::AtFlush;
};

// The reference adder of a shared object (SharedObject's AddRef with a count) for a batch.
template <class T> void AddSharedObjectReferences(const void* object, int32_t count)
{
    static_cast<const T*>(object)->AddRef(count);
}
// The reference dropper of a shared object (SharedObject's Release with a count) for a batch.
template <class T> void ReleaseSharedObjectReferences(const void* object, int32_t count)
{
    static_cast<const T*>(object)->Release(count);
}

// A thread's run of side data in the queue's pages: 16-byte aligned pieces, a new 32 KB page when
// the current one is full, a page of the request's own size when it is larger. One thread.
class RenderNodeDataCursor
{
public:
    static constexpr size_t kAlignment = 16;

    RenderNodeDataCursor() = default;
    explicit RenderNodeDataCursor(PageAllocator& pages) : m_Pages(&pages) {}

    void* Allocate(size_t size);
    void Reset() { m_Current = PageAllocatedArray(); }

    // The node's reference of object: counted in the cursor's batch when it has one (a preparation
    // job's, flushed at the job's end), added at once otherwise. Null takes nothing.
    void TakeReference(const void* object, RenderNodeReferenceBatch::CountFunction add)
    {
        RenderNodeReferenceBatch::AddTo(m_References, object, add);
    }
    template <class T> void TakeSharedReference(const T* object)
    {
        TakeReference(object, &AddSharedObjectReferences<T>);
    }
    // The batch TakeReference counts in (null: none); its owner flushes it before the nodes are read
    // elsewhere.
    void SetReferenceBatch(RenderNodeReferenceBatch* batch) { m_References = batch; }

private:
    PageAllocator* m_Pages = nullptr;
    PageAllocatedArray m_Current;
    RenderNodeReferenceBatch* m_References = nullptr;
};

class RenderNodeQueue
{
public:
    static constexpr size_t kNodeDataAlignment = RenderNodeDataCursor::kAlignment;
    static constexpr int kCleanupSlotsPerType = 7;
    static constexpr int kRendererTypeSlots = 16;

    // Called once by Clear with the data it was registered with.
    using CleanupFunction = void (*)(void* data);
    struct CleanupSlot
    {
        CleanupFunction function = nullptr;
        void* data = nullptr;
    };

    // The side data's 32 KB pages come from a PageAllocator named "RenderNodeQueue" under the label's
    // shareable form (a thread's temporary label becomes the job temporary one, as jobs take pages).
    explicit RenderNodeQueue(MemLabelId label);
    // Clears, then frees the node array.
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // size bytes, 16-byte aligned, alive until Clear, from the queue's own cursor.
    void* AllocateNodeData(size_t size) { return m_Cursor.Allocate(size); }
    // The queue's own cursor, for the main thread's fill operations.
    RenderNodeDataCursor& GetDataCursor() { return m_Cursor; }
    // A batch for the main thread's fills of nodes that share a few objects (the cursor's, set for the
    // length of a fill): it holds one reference of each object at once and counts the nodes' others
    // until the next Clear, so thousands of nodes step an object's counter once.
    RenderNodeReferenceBatch& GetSharedReferences() { return m_SharedReferences; }
    PageAllocator& GetPageAllocator() { return m_Pages; }
    int GetPageCount() const { return m_Pages.GetPageCount(); }

    // Releases every node's references (their kind's clean-up callback, their property sheets, their
    // materials' shared data) and the slots' data, then every page, so nothing a node points at is freed
    // while the node can still be read. keepMemory keeps the node array's capacity for the next frame.
    void Clear(bool keepMemory = false);
    // Clear(true), then count nodes: the first of them (up to the old count) are the released records
    // left as they are (no references, no clean-up callback, stale bytes otherwise), the rest new. For a
    // preparation that writes every node it keeps before anything reads it: it spares writing the
    // array twice.
    void ClearForRefill(size_t count);

    size_t GetNodeCount() const { return m_Nodes.size(); }
    RenderNode* GetNodes() { return m_Nodes.data(); }
    const RenderNode* GetNodes() const { return m_Nodes.data(); }
    RenderNode& GetNode(size_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(size_t index) const { return m_Nodes[index]; }
    dynamic_array<RenderNode>& GetNodeArray() { return m_Nodes; }

    // Nodes made by the last preparation (the main part), and those projectors appended after them.
    uint32_t GetPreparedNodeCount() const { return m_PreparedNodeCount; }
    void SetPreparedNodeCount(uint32_t count) { m_PreparedNodeCount = count; }
    uint32_t GetProjectorNodeCount() const { return m_ProjectorNodeCount; }
    void SetProjectorNodeCount(uint32_t count) { m_ProjectorNodeCount = count; }

    // Runs the function with the data at the next Clear. False, after logging, when the type's 7
    // slots are taken or the type is out of range.
    bool AddCleanupSlot(int rendererType, CleanupFunction function, void* data);
    // A node's clean-up callback drops its kind's reference of object (null: none) through drop:
    // counted with the clear's other drops during a clear, so that nodes sharing an object step its
    // counter once; at once outside a clear.
    void DropNodeReference(const void* object, RenderNodeReferenceBatch::CountFunction drop)
    {
        RenderNodeReferenceBatch::AddTo(m_ClearReleases, object, drop);
    }
    // A record (one reference held) that the next Clear releases through the device.
    void AddDeferredRelease(SharedGfxData* data);
    // A job that reads the nodes (an instancing fill): the next Clear waits for it before it releases
    // anything. Any thread that draws the queue (render jobs add theirs under a lock).
    void AddJobFence(const JobFence& fence) const;
    size_t GetJobFenceCount() const { return m_JobFences.size(); }

private:
    // Everything Clear does but sizing the node array.
    void ReleaseContent();

    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_Pages;
    RenderNodeDataCursor m_Cursor;
    dynamic_array<SharedGfxData*> m_DeferredReleases;
    // Added by drawing code, which sees the queue as const: the list belongs to the queue's lifetime,
    // not to the nodes' contents.
    mutable dynamic_array<JobFence> m_JobFences;
    mutable Mutex m_JobFencesLock; // render jobs of one queue add their fences from several threads
    uint32_t m_PreparedNodeCount = 0;
    uint32_t m_ProjectorNodeCount = 0;
    RenderNodeReferenceBatch* m_ClearReleases = nullptr; // the clear's drops while it runs the clean-ups
    RenderNodeReferenceBatch m_SharedReferences{RenderNodeReferenceBatch::FirstReference::AtOnce};
    CleanupSlot m_CleanupSlots[kRendererTypeSlots][kCleanupSlotsPerType];
};

// Drops one reference of a record shared with render jobs: through the device on the main thread,
// directly without a device or on any other thread. Any thread.
void ReleaseSharedGfxData(SharedGfxData* data);
// Drops the references a node's property sheets and material slots hold (not its kind's own data).
void ReleaseRenderNodeReferences(RenderNode& node);
// The same counted in releases, which drops them at its Flush (a clear of many nodes).
void ReleaseRenderNodeReferences(RenderNode& node, RenderNodeReferenceBatch& releases);
