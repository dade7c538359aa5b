#pragma once
// The sorts of the render loops: qsort_internal, the introsort every loop sort uses (ranges of more
// than 31 elements are partitioned around a median of three, or of three medians of three for more
// than 64; a depth budget that halves and a quarter at each partition falls back to heap sort;
// small ranges are insertion-sorted), the records the loops sort, their five orders, and the sort
// job that sorts one list on a job worker behind a fence.
//
// Threads: a sort job reads its loop's records and nodes and writes only the array it sorts.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/RenderLoops/RenderObjectData.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/Shader.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class ShaderPass;
class SharedMaterialData;

namespace RenderLoopSortDetail
{
constexpr ptrdiff_t kInsertionSortLimit = 31;
constexpr ptrdiff_t kNintherLimit = 64;

template <class T, class Less> T* MedianOfThree(T* a, T* b, T* c, Less& less)
{
    if (less(*a, *b))
    {
        if (less(*b, *c))
            return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c))
        return a;
    return less(*b, *c) ? c : b;
}

template <class T, class Less> void InsertionSort(T* begin, T* end, Less& less)
{
    for (T* i = begin + 1; i < end; ++i)
    {
        T value = std::move(*i);
        T* j = i;
        for (; j > begin && less(value, *(j - 1)); --j)
            *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}

template <class T, class Less> void SiftDown(T* heap, ptrdiff_t root, ptrdiff_t count, Less& less)
{
    T value = std::move(heap[root]);
    for (ptrdiff_t child = 2 * root + 1; child < count; child = 2 * root + 1)
    {
        if (child + 1 < count && less(heap[child], heap[child + 1]))
            ++child;
        if (!less(value, heap[child]))
            break;
        heap[root] = std::move(heap[child]);
        root = child;
    }
    heap[root] = std::move(value);
}

template <class T, class Less> void HeapSort(T* begin, T* end, Less& less)
{
    const ptrdiff_t count = end - begin;
    for (ptrdiff_t root = count / 2 - 1; root >= 0; --root)
        SiftDown(begin, root, count, less);
    for (ptrdiff_t last = count - 1; last > 0; --last)
    {
        std::swap(begin[0], begin[last]);
        SiftDown(begin, 0, last, less);
    }
}

// Moves the pivot to the front and partitions; returns the pivot's final place.
template <class T, class Less> T* Partition(T* begin, T* end, Less& less)
{
    const ptrdiff_t n = end - begin;
    T* first = begin;
    T* middle = begin + n / 2;
    T* last = end - 1;
    T* pivot;
    if (n > kNintherLimit)
    {
        const ptrdiff_t step = n / 8;
        T* a = MedianOfThree(first, first + step, first + 2 * step, less);
        T* b = MedianOfThree(middle - step, middle, middle + step, less);
        T* c = MedianOfThree(last - 2 * step, last - step, last, less);
        pivot = MedianOfThree(a, b, c, less);
    }
    else
        pivot = MedianOfThree(first, middle, last, less);
    std::swap(*begin, *pivot);
    T* i = begin + 1;
    T* j = end - 1;
    for (;;)
    {
        while (i <= j && less(*i, *begin))
            ++i;
        while (i <= j && less(*begin, *j))
            --j;
        if (i >= j)
            break;
        std::swap(*i, *j);
        ++i;
        --j;
    }
    std::swap(*begin, *j);
    return j;
}
} // namespace RenderLoopSortDetail

// Sorts [begin, end) by less with the given depth budget (the element count for a full sort).
template <class T, class Less> void qsort_internal(T* begin, T* end, ptrdiff_t budget, Less less)
{
    using namespace RenderLoopSortDetail;
    while (budget > 0 && end - begin > kInsertionSortLimit)
    {
        T* pivot = Partition(begin, end, less);
        budget = budget / 2 + budget / 4;
        if (pivot - begin < end - (pivot + 1))
        {
            qsort_internal(begin, pivot, budget, less);
            begin = pivot + 1;
        }
        else
        {
            qsort_internal(pivot + 1, end, budget, less);
            end = pivot;
        }
    }
    if (end - begin > kInsertionSortLimit)
        HeapSort(begin, end, less);
    else if (end - begin > 1)
        InsertionSort(begin, end, less);
}

// One entry of a forward pass list: the render object and the pass it draws.
struct ForwardPassEntry
{
    uint32_t objectIndex = 0;
    uint32_t passFlags = 0; // bits 0-7 pass index; bit 24 the object's first pass
};
constexpr uint32_t kForwardPassIndexMask = 0xFFu;
constexpr uint32_t kForwardFirstPassBit = 1u << 24;

// A motion-vector loop record: its render object, what it draws with and copies of the matrices its
// job sets, so a job reads nothing of the camera.
struct MotionVectorRecord
{
    uint32_t objectIndex = 0;
    const SharedMaterialData* materialData = nullptr;
    const Shader* shader = nullptr;
    ShaderPass* pass = nullptr;
    int32_t passIndex = 0;
    Matrix4x4f previousVP{};
    Matrix4x4f previousM{};
    Matrix4x4f nonJitteredVP{};
};
// The depth and replacement passes' records: what one node's material slot draws, with the pass's
// 64-bit sort key (ReplacementRenderLoop.h) and, for the replacement pass, the node's sorting words.
struct ReplacementRecord
{
    uint64_t m_SortKey = 0;
    int32_t m_NodeIndex = 0;
    int32_t m_SubShaderIndex = 0;
    const Shader* m_Shader = nullptr;
    int32_t m_MaterialIndex = 0;
    uint32_t m_SortingKey = 0;
    uint32_t m_SortingGroup = 0;
    uint16_t m_TieValue = 0;
};
struct DepthRecord
{
    uint64_t m_SortKey = 0;
    int32_t m_NodeIndex = 0;
    int32_t m_SubShaderIndex = 0;
    const Shader* m_Shader = nullptr;
    int32_t m_MaterialIndex = 0;
};

// What the forward and motion-vector orders read besides their entries.
struct RenderLoopSortContext
{
    const RenderObjectData* objects = nullptr;
    const RenderNode* nodes = nullptr;
    bool distanceSort = false;
};

namespace RenderLoopSortDetail
{
// -1, 0 or 1 for a before, equal to, after b.
template <class K> int Compare(K a, K b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
inline uint32_t DistanceBucket(float distance)
{
    return std::bit_cast<uint32_t>(distance) >> 24;
}
inline uint32_t LightmapWord(const RenderNode& node)
{
    return static_cast<uint32_t>(node.lightmapIndex) | (static_cast<uint32_t>(node.realtimeLightmapIndex) << 16);
}
inline int32_t ShaderID(const RenderObjectData& object)
{
    return object.shader != nullptr ? object.shader->GetInstanceID() : 0;
}
// Static-batch members first, by material, mesh and first sub-mesh; 0 when neither or both are
// equal on those keys; sets handled when at least one is batched.
inline int CompareStaticBatch(const RenderObjectData& a, const RenderNode& na, const RenderObjectData& b,
                              const RenderNode& nb, bool& handled)
{
    const bool batchedA = na.staticBatchSubMeshCount != 0;
    const bool batchedB = nb.staticBatchSubMeshCount != 0;
    handled = batchedA || batchedB;
    if (batchedA != batchedB)
        return batchedA ? -1 : 1;
    if (!batchedA)
        return 0;
    if (int c = Compare(a.materialKey, b.materialKey))
        return c;
    if (int c = Compare(static_cast<int32_t>(na.meshWord), static_cast<int32_t>(nb.meshWord)))
        return c;
    return Compare(na.staticBatchFirstSubMesh, nb.staticBatchFirstSubMesh);
}
inline int CompareFirstPass(uint32_t a, uint32_t b)
{
    return Compare((b & kForwardFirstPassBit) != 0, (a & kForwardFirstPassBit) != 0);
}
// The layer and queue every forward and motion order starts with.
inline int CompareLayerAndQueue(const RenderObjectData& a, const RenderObjectData& b)
{
    if (int c = Compare(a.sortingKey, b.sortingKey))
        return c;
    return Compare(a.queue, b.queue);
}
// The static-batch rule; outside batches the lightmaps, the shader, the material and the pass.
inline int CompareBatchingKeys(const ForwardPassEntry& ea, const RenderObjectData& a, const RenderNode& na,
                               const ForwardPassEntry& eb, const RenderObjectData& b, const RenderNode& nb,
                               bool& batched)
{
    if (int c = CompareStaticBatch(a, na, b, nb, batched))
        return c;
    if (batched)
        return 0;
    if (int c = Compare(LightmapWord(na), LightmapWord(nb)))
        return c;
    if (int c = Compare(ShaderID(a), ShaderID(b)))
        return c;
    if (int c = Compare(a.materialKey, b.materialKey))
        return c;
    return Compare(ea.passFlags & kForwardPassIndexMask, eb.passFlags & kForwardPassIndexMask);
}
} // namespace RenderLoopSortDetail

struct ForwardOpaqueLess
{
    const RenderLoopSortContext* context;
    bool operator()(const ForwardPassEntry& ea, const ForwardPassEntry& eb) const
    {
        using namespace RenderLoopSortDetail;
        const RenderObjectData& a = context->objects[ea.objectIndex];
        const RenderObjectData& b = context->objects[eb.objectIndex];
        const RenderNode& na = context->nodes[a.nodeIndex];
        const RenderNode& nb = context->nodes[b.nodeIndex];
        if (int c = CompareLayerAndQueue(a, b))
            return c < 0;
        if (int c = CompareFirstPass(ea.passFlags, eb.passFlags))
            return c < 0;
        if (context->distanceSort)
            if (int c = Compare(DistanceBucket(a.sortDistance), DistanceBucket(b.sortDistance)))
                return c < 0;
        bool batched = false;
        if (int c = CompareBatchingKeys(ea, a, na, eb, b, nb, batched))
            return c < 0;
        if (batched)
            return ea.objectIndex < eb.objectIndex;
        if (int c = Compare(b.instancingKey, a.instancingKey))
            return c < 0;
        if (int c = Compare(b.sortDistance, a.sortDistance))
            return c < 0;
        if (int c = Compare(nb.tieValue, na.tieValue))
            return c < 0;
        return ea.objectIndex < eb.objectIndex;
    }
};

struct ForwardTransparentLess
{
    const RenderLoopSortContext* context;
    bool operator()(const ForwardPassEntry& ea, const ForwardPassEntry& eb) const
    {
        using namespace RenderLoopSortDetail;
        const RenderObjectData& a = context->objects[ea.objectIndex];
        const RenderObjectData& b = context->objects[eb.objectIndex];
        const RenderNode& na = context->nodes[a.nodeIndex];
        const RenderNode& nb = context->nodes[b.nodeIndex];
        if (int c = CompareLayerAndQueue(a, b))
            return c < 0;
        if (int c = Compare(a.sortDistance, b.sortDistance))
            return c < 0;
        if ((a.sortingGroup < kNoSortingGroup || b.sortingGroup < kNoSortingGroup) && a.sortingGroup != b.sortingGroup)
            return a.sortingGroup < b.sortingGroup;
        if (int c = Compare(na.tieValue, nb.tieValue))
            return c < 0;
        if (a.nodeIndex == b.nodeIndex && a.materialKey != b.materialKey)
            if (int c = Compare(a.GetMaterialSlot(), b.GetMaterialSlot()))
                return c < 0;
        if (int c = CompareFirstPass(ea.passFlags, eb.passFlags))
            return c < 0;
        bool batched = false;
        if (int c = CompareBatchingKeys(ea, a, na, eb, b, nb, batched))
            return c < 0;
        return ea.objectIndex < eb.objectIndex;
    }
};

struct MotionVectorLess
{
    const RenderLoopSortContext* context;
    bool operator()(const MotionVectorRecord& ra, const MotionVectorRecord& rb) const
    {
        using namespace RenderLoopSortDetail;
        const RenderObjectData& a = context->objects[ra.objectIndex];
        const RenderObjectData& b = context->objects[rb.objectIndex];
        if (int c = CompareLayerAndQueue(a, b))
            return c < 0;
        if (int c = Compare(DistanceBucket(a.sortDistance), DistanceBucket(b.sortDistance)))
            return c < 0;
        if (int c = Compare(b.instancingKey, a.instancingKey))
            return c < 0;
        if (int c = Compare(b.sortDistance, a.sortDistance))
            return c < 0;
        if (int c = Compare(context->nodes[b.nodeIndex].tieValue, context->nodes[a.nodeIndex].tieValue))
            return c < 0;
        return ra.objectIndex < rb.objectIndex;
    }
};

struct ReplacementLess
{
    bool operator()(const ReplacementRecord& a, const ReplacementRecord& b) const
    {
        using namespace RenderLoopSortDetail;
        if (int c = Compare(a.m_SortingKey, b.m_SortingKey))
            return c < 0;
        if (int c = Compare(a.m_SortKey, b.m_SortKey))
            return c < 0;
        return b.m_TieValue < a.m_TieValue;
    }
};

struct DepthLess
{
    bool operator()(const DepthRecord& a, const DepthRecord& b) const
    {
        if (a.m_SortKey != b.m_SortKey)
            return a.m_SortKey < b.m_SortKey;
        return a.m_MaterialIndex < b.m_MaterialIndex;
    }
};

namespace RenderLoopSortDetail
{
template <class T, class Less> struct SortJob
{
    T* m_Begin;
    T* m_End;
    ptrdiff_t m_Budget;
    Less m_Less;

    static void Run(void* userData)
    {
        auto* job = static_cast<SortJob*>(userData);
        qsort_internal(job->m_Begin, job->m_End, job->m_Budget, job->m_Less);
        job->~SortJob();
        FreeWithLabel(job, kMemTempJobAlloc);
    }
};
} // namespace RenderLoopSortDetail

// Sorts [begin, begin + count) on a job; the records must stay put until the fence completes.
template <class T, class Less> JobFence ScheduleSortJob(T* begin, size_t count, Less less)
{
    using Job = RenderLoopSortDetail::SortJob<T, Less>;
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(Job), alignof(Job));
    Job* job = new (memory) Job{begin, begin + count, static_cast<ptrdiff_t>(count), less};
    JobFence fence;
    ScheduleJobDepends(fence, &Job::Run, job, JobFence());
    return fence;
}
