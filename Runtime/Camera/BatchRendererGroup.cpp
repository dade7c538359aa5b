#include "Runtime/Camera/BatchRendererGroup.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cstring>

namespace BatchRendererGroupCpp
{
std::vector<BatchRendererGroup*>& GetList()
{
    static std::vector<BatchRendererGroup*> list;
    return list;
}

BatchScriptCullingFunction s_ScriptCulling = nullptr;

template <class T> T* AllocateArray(size_t count)
{
    if (count == 0)
        return nullptr;
    T* values = static_cast<T*>(AllocateWithLabel(sizeof(T) * count, kMemTempJobAlloc, alignof(T), __FILE__, __LINE__));
    std::fill(values, values + count, T());
    return values;
}

void FreeArray(void* values)
{
    if (values != nullptr)
        FreeWithLabel(values, kMemTempJobAlloc);
}
} // namespace BatchRendererGroupCpp

void SetBatchScriptCullingFunction(BatchScriptCullingFunction function)
{
    BatchRendererGroupCpp::s_ScriptCulling = function;
}

BatchRendererGroup::BatchRendererGroup(BatchCullingFunction culling, int32_t scriptObjectHandle)
    : m_Culling(culling), m_ScriptObjectHandle(scriptObjectHandle)
{
    std::vector<BatchRendererGroup*>& list = BatchRendererGroupCpp::GetList();
    // A removed group's slot is taken again only at the end, so the other groups keep their lists.
    m_ListIndex = static_cast<int32_t>(list.size());
    list.push_back(this);
}

BatchRendererGroup::~BatchRendererGroup()
{
    std::vector<BatchRendererGroup*>& list = BatchRendererGroupCpp::GetList();
    if (m_ListIndex >= 0 && static_cast<size_t>(m_ListIndex) < list.size())
        list[m_ListIndex] = nullptr;
    // The list shrinks back over trailing removed groups; with none left culling has six lists again.
    while (!list.empty() && list.back() == nullptr)
        list.pop_back();
}

int32_t BatchRendererGroup::AddBatch(int32_t meshInstanceID, int32_t instanceCount, const AABB& bounds, uint32_t layer)
{
    auto renderer = std::make_unique<InstancedMeshRenderer>();
    renderer->meshInstanceID = meshInstanceID;
    renderer->groupIndex = m_ListIndex;
    renderer->batchIndex = static_cast<int32_t>(m_Batches.size());
    renderer->SetLayer(layer);
    renderer->SetWorldBounds(bounds);
    SceneNode node;
    node.renderer = renderer.get();
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_InstanceCounts.push_back(std::max(instanceCount, 0));
    m_Batches.push_back(std::move(renderer));
    return static_cast<int32_t>(m_Batches.size()) - 1;
}

RendererCullList BatchRendererGroup::GetCullList() const
{
    return RendererCullList{m_Bounds.data(), m_Nodes.data(), m_Nodes.size()};
}

int32_t GetBatchRendererGroupListSize()
{
    return static_cast<int32_t>(BatchRendererGroupCpp::GetList().size());
}

BatchRendererGroup* GetBatchRendererGroup(int32_t index)
{
    const std::vector<BatchRendererGroup*>& list = BatchRendererGroupCpp::GetList();
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : nullptr;
}

BatchCullingContextSet* CullBatchRendererGroups(int32_t planeCount, const Vector4f* planes, const LODParameters& lod,
                                                uint64_t sceneCullingMask)
{
    using namespace BatchRendererGroupCpp;
    const std::vector<BatchRendererGroup*>& list = GetList();
    if (list.empty())
        return nullptr;
    BatchCullingContextSet* context = QUARN_NEW(BatchCullingContextSet, kMemRenderer);
    context->records.resize(list.size());
    for (size_t g = 0; g < list.size(); ++g)
    {
        BatchRendererGroup* group = list[g];
        if (group == nullptr)
            continue;
        BatchCullingContext& record = context->records[g];
        record.batchCount = group->GetBatchCount();
        record.planeCount = std::max(planeCount, 0);
        record.batchVisibility = AllocateArray<BatchVisibility>(static_cast<size_t>(record.batchCount));
        int32_t offset = 0;
        for (int32_t b = 0; b < record.batchCount; ++b)
        {
            record.batchVisibility[b] = BatchVisibility{offset, group->GetInstanceCount(b), -1};
            offset += group->GetInstanceCount(b);
        }
        record.totalInstanceCount = offset;
        record.visibleIndices = AllocateArray<int32_t>(static_cast<size_t>(offset));
        record.cullingPlanes = AllocateArray<Vector4f>(static_cast<size_t>(record.planeCount));
        if (record.planeCount > 0 && planes != nullptr)
            std::copy(planes, planes + record.planeCount, record.cullingPlanes);
        if (BatchCullingFunction culling = group->GetCullingFunction())
        {
            // A native callback is called only with something to cull.
            if (record.batchCount > 0 && record.totalInstanceCount > 0)
                record.fence = culling(*group, record, lod);
        }
        else if (s_ScriptCulling != nullptr)
            s_ScriptCulling(group->GetScriptObjectHandle(), &record, &lod);
    }
    return context;
}

void SyncBatchRendererGroupCulling(BatchCullingContextSet* context)
{
    if (context == nullptr)
        return;
    for (BatchCullingContext& record : context->records)
        SyncFence(record.fence);
}

void RetainBatchCullingContext(BatchCullingContextSet* context)
{
    if (context != nullptr)
        context->refCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseBatchCullingContext(BatchCullingContextSet* context)
{
    using namespace BatchRendererGroupCpp;
    if (context == nullptr || context->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The last holder waits for the callbacks' jobs before their arrays go.
    SyncBatchRendererGroupCulling(context);
    for (BatchCullingContext& record : context->records)
    {
        FreeArray(record.cullingPlanes);
        FreeArray(record.batchVisibility);
        FreeArray(record.visibleIndices);
    }
    QUARN_DELETE(context, kMemRenderer);
}

int32_t GetVisibleBatchInstances(const BatchCullingContextSet& context, int32_t group, int32_t batch,
                                 const int32_t** indices)
{
    *indices = nullptr;
    if (group < 0 || static_cast<size_t>(group) >= context.records.size())
        return 0;
    const BatchCullingContext& record = context.records[group];
    if (batch < 0 || batch >= record.batchCount)
        return 0;
    const BatchVisibility& visibility = record.batchVisibility[batch];
    if (visibility.visibleCount < 1)
        return 0;
    *indices = record.visibleIndices + visibility.offset;
    return std::min(visibility.visibleCount, visibility.instancesCount);
}
