/*
 * Stores the records that streaming shares between the main thread and its job, and manages their
 * lifetime. Objects start with a count of one; the main thread passes its pointer through
 * MakeUnique before a change, and Release frees the object when the last holder lets go. Freed
 * texture records and small link blocks form free lists threaded through the arrays by index, so a
 * plain copy of the arrays keeps the lists intact. Compact packs links that have become scattered.
 * The results side sizes its batch and texture arrays to given counts.
 */
#include "Runtime/Streaming/TextureStreamingData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace TextureStreamingDataCpp
{
// Growth keeps reallocation rare while renderers and textures stream in one by one.
constexpr size_t kMinimumCapacity = 100;

// Grows to the largest of the need, 100 and twice the old capacity: a full array of 100 asked for
// 101 goes to 200. The size of the array does not change.
template <class T> void ReserveFor(dynamic_array<T>& array, size_t needed)
{
    if (needed <= array.capacity())
        return;
    array.reserve(std::max({needed, kMinimumCapacity, array.capacity() * 2}));
}

// The record doubles as a free-list node. memcpy writes the float's bits into the int without
// breaking the aliasing rules; read as an int they are a large negative number, so m_Valid has to
// be checked before texelCount is used.
void MarkFreed(StreamingTexture& record, int32_t nextFree)
{
    const float freed = -1.0f;
    std::memcpy(&record.texelCount, &freed, sizeof(freed));
    record.sizes[0] = nextFree;
}

template <class T> void Delete(T* object)
{
    // The label is stored inside the object, so it is copied out before the object goes away.
    const MemLabelId label = object->m_Label;
    QUARN_DELETE(object, label);
}
} // namespace TextureStreamingDataCpp

TextureStreamingData* CreateTextureStreamingData()
{
    return QUARN_NEW_ARGS(TextureStreamingData, kMemTextureStreaming, kMemTextureStreaming);
}

TextureStreamingResults* CreateTextureStreamingResults()
{
    return QUARN_NEW_ARGS(TextureStreamingResults, kMemTextureStreaming, kMemTextureStreaming);
}

// --- TextureStreamingData ---

TextureStreamingData::TextureStreamingData(MemLabelId label)
    : m_Label(label), m_Textures(label), m_Valid(label), m_Renderers(label), m_Links(label)
{
    // Index 0 is a real link, so an empty list needs -1; the array has no initializer of its own.
    std::fill(std::begin(m_FreeLinkHeads), std::end(m_FreeLinkHeads), -1);
}

TextureStreamingData::TextureStreamingData(const TextureStreamingData& other)
    : m_Label(other.m_Label), m_Textures(other.m_Textures, other.m_Label), m_Valid(other.m_Valid, other.m_Label),
      m_FreeTextureHead(other.m_FreeTextureHead), m_TextureCount(other.m_TextureCount),
      m_FreeTextureCount(other.m_FreeTextureCount), m_Renderers(other.m_Renderers, other.m_Label),
      m_Links(other.m_Links, other.m_Label), m_UsedLinks(other.m_UsedLinks), m_FreeLinks(other.m_FreeLinks)
{
    std::copy(std::begin(other.m_FreeLinkHeads), std::end(other.m_FreeLinkHeads), std::begin(m_FreeLinkHeads));
}

void TextureStreamingData::Release()
{
    // Acquire too: the last holder sees every write the others made before they let go.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    TextureStreamingDataCpp::Delete(this);
}

void TextureStreamingData::MakeUnique(TextureStreamingData*& data)
{
    // A count of 1 cannot rise unnoticed, since a new reference has to come from an existing
    // holder. If the job lets go just after this test, the copy is merely unneeded and the Release
    // below frees the original.
    if (data->GetRefCount() <= 1)
        return;
    TextureStreamingData* copy = QUARN_NEW_ARGS(TextureStreamingData, data->m_Label, *data);
    data->Release();
    data = copy;
}

int32_t TextureStreamingData::AllocateTexture()
{
    int32_t index;
    if (m_FreeTextureHead >= 0)
    {
        index = m_FreeTextureHead;
        // Read before the record is reset below. After freeing 3 and then 5, the head is 5 and its
        // sizes[0] is 3, so the next two calls return 5 and 3.
        m_FreeTextureHead = m_Textures[index].sizes[0];
        --m_FreeTextureCount;
    }
    else
    {
        index = static_cast<int32_t>(m_Textures.size());
        TextureStreamingDataCpp::ReserveFor(m_Textures, m_Textures.size() + 1);
        TextureStreamingDataCpp::ReserveFor(m_Valid, m_Valid.size() + 1);
        m_Textures.emplace_back();
        m_Valid.push_back(0);
    }
    m_Textures[index] = StreamingTexture();
    m_Valid[index] = 1;
    ++m_TextureCount;
    return index;
}

void TextureStreamingData::FreeTexture(int32_t index)
{
    // Also stops a second free of the same index, which could turn the free list into a loop.
    if (!IsValidTexture(index))
        return;
    TextureStreamingDataCpp::MarkFreed(m_Textures[index], m_FreeTextureHead);
    m_Valid[index] = 0;
    m_FreeTextureHead = index;
    ++m_FreeTextureCount;
    --m_TextureCount;
}

int32_t TextureStreamingData::AllocateLinks(int32_t count)
{
    if (count <= 0)
        return -1;
    int32_t first;
    if (count < kStreamingLinkFreeListCount && m_FreeLinkHeads[count] >= 0)
    {
        first = m_FreeLinkHeads[count];
        // Lists match exact sizes and blocks are not split. Reused links keep their old contents,
        // the first one a list index, so the caller has to fill in each of them.
        m_FreeLinkHeads[count] = m_Links[first].textureIndex;
        m_FreeLinks -= count;
    }
    else
    {
        first = static_cast<int32_t>(m_Links.size());
        TextureStreamingDataCpp::ReserveFor(m_Links, m_Links.size() + count);
        m_Links.resize(m_Links.size() + count);
    }
    m_UsedLinks += count;
    return first;
}

void TextureStreamingData::FreeLinks(int32_t first, int32_t count)
{
    if (first < 0 || count <= 0)
        return;
    // Blocks of 32 or more links stay where they are until the next compaction.
    if (count < kStreamingLinkFreeListCount)
    {
        m_Links[first].textureIndex = m_FreeLinkHeads[count];
        m_FreeLinkHeads[count] = first;
    }
    // Counted for large blocks as well, so m_UsedLinks + m_FreeLinks stays equal to m_Links.size()
    // and HasFreeLinksAbove sees their space.
    m_UsedLinks -= count;
    m_FreeLinks += count;
}

bool TextureStreamingData::HasFreeLinksAbove(float fraction) const
{
    const int32_t total = m_UsedLinks + m_FreeLinks;
    return total > 0 && static_cast<float>(m_FreeLinks) > fraction * static_cast<float>(total);
}

TextureStreamingData* TextureStreamingData::Compact() const
{
    // Texture records keep their indices, free ones included, so the texture indices in links stay
    // right and just firstLink changes. Blocks at 10 (2 links) and 40 (3 links) end up at 0 and 2.
    // The source is untouched and keeps its count; the caller owns the new object as well.
    TextureStreamingData* fresh = QUARN_NEW_ARGS(TextureStreamingData, m_Label, m_Label);
    fresh->m_Textures = m_Textures;
    fresh->m_Valid = m_Valid;
    fresh->m_FreeTextureHead = m_FreeTextureHead;
    fresh->m_TextureCount = m_TextureCount;
    fresh->m_FreeTextureCount = m_FreeTextureCount;
    fresh->m_Renderers = m_Renderers;
    fresh->m_Links.reserve(static_cast<size_t>(m_UsedLinks));
    for (StreamingRenderer& renderer : fresh->m_Renderers)
    {
        const int32_t count = renderer.GetLinkCount();
        if (renderer.firstLink < 0 || count == 0)
        {
            renderer.firstLink = -1;
            continue;
        }
        const int32_t first = static_cast<int32_t>(fresh->m_Links.size());
        for (int32_t i = 0; i < count; ++i)
            fresh->m_Links.push_back(m_Links[renderer.firstLink + i]);
        renderer.firstLink = first;
    }
    fresh->m_UsedLinks = static_cast<int32_t>(fresh->m_Links.size());
    return fresh;
}

// --- TextureStreamingResults ---

TextureStreamingResults::TextureStreamingResults(MemLabelId label)
    : m_Label(label), m_Batches(label), m_PriorityOrder(label), m_Textures(label), m_ChangeList(label)
{
    m_Batches.emplace_back(label);
}

void TextureStreamingResults::Release()
{
    // Acquire too: the last holder sees every write the others made before they let go.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    TextureStreamingDataCpp::Delete(this);
}

void TextureStreamingResults::MakeUnique(TextureStreamingResults*& results)
{
    if (results->GetRefCount() <= 1)
        return;
    // Fields are copied one by one, so a new field has to be added here too, or the copy would
    // fall back to its default.
    TextureStreamingResults* copy = QUARN_NEW_ARGS(TextureStreamingResults, results->m_Label, results->m_Label);
    copy->m_MaxReduction = results->m_MaxReduction;
    copy->m_MipmapLimit = results->m_MipmapLimit;
    copy->m_Batches = results->m_Batches;
    copy->m_PriorityOrder = results->m_PriorityOrder;
    copy->m_Textures = results->m_Textures;
    copy->m_ChangeList = results->m_ChangeList;
    copy->m_RendererCount = results->m_RendererCount;
    copy->m_RenderersPerBatch = results->m_RenderersPerBatch;
    copy->m_BatchCount = results->m_BatchCount;
    copy->m_ChangeCount = results->m_ChangeCount;
    results->Release();
    results = copy;
}

void TextureStreamingResults::ResizeBatches(int32_t textureCount)
{
    // Applies to added textures and batches; entries already there keep what earlier jobs
    // computed.
    const StreamingBatchEntry fresh{FLT_MAX, m_MaxReduction};
    while (static_cast<int32_t>(m_Batches.size()) < m_BatchCount)
        m_Batches.emplace_back(m_Label);
    m_Batches.resize(static_cast<size_t>(m_BatchCount));
    for (dynamic_array<StreamingBatchEntry>& batch : m_Batches)
    {
        TextureStreamingDataCpp::ReserveFor(batch, static_cast<size_t>(textureCount));
        batch.resize(static_cast<size_t>(textureCount), fresh);
    }
}

void TextureStreamingResults::Resize(int32_t textureCount, int32_t rendererCount)
{
    m_RendererCount = rendererCount;
    // 1300 renderers at 512 per batch give (1300 + 511) / 512 = 3 batches; no renderers still give
    // 1.
    m_BatchCount = std::max(1, (rendererCount + m_RenderersPerBatch - 1) / m_RenderersPerBatch);
    ResizeBatches(textureCount);
    TextureStreamingDataCpp::ReserveFor(m_Textures, static_cast<size_t>(textureCount));
    m_Textures.resize(static_cast<size_t>(textureCount), StreamingTextureResult{FLT_MAX, m_MaxReduction, m_MaxReduction, 0});
    TextureStreamingDataCpp::ReserveFor(m_PriorityOrder, static_cast<size_t>(textureCount));
    m_PriorityOrder.resize(static_cast<size_t>(textureCount), 0);
    TextureStreamingDataCpp::ReserveFor(m_ChangeList, static_cast<size_t>(textureCount));
    m_ChangeList.resize(static_cast<size_t>(textureCount), 0);
    m_ChangeCount = std::min(m_ChangeCount, textureCount);
}

void TextureStreamingResults::SetRenderersPerBatch(int32_t count)
{
    if (count <= 0 || count == m_RenderersPerBatch)
        return;
    m_RenderersPerBatch = count;
    // The old batch arrays describe other renderer ranges: every batch starts afresh.
    m_Batches.clear();
    m_BatchCount = std::max(1, (m_RendererCount + m_RenderersPerBatch - 1) / m_RenderersPerBatch);
    ResizeBatches(static_cast<int32_t>(m_Textures.size()));
}

bool TextureStreamingResults::HasSpareAbove(float fraction) const
{
    // Resize brings the other per-texture arrays to the same count, so m_Textures speaks for them.
    // With 90 textures in a capacity of 400, 310 are spare, which is above a fraction of 0.5
    // (200).
    const size_t capacity = m_Textures.capacity();
    return capacity > TextureStreamingDataCpp::kMinimumCapacity &&
           static_cast<float>(capacity - m_Textures.size()) > fraction * static_cast<float>(capacity);
}

void TextureStreamingResults::ShrinkToFit()
{
    m_Textures.shrink_to_fit();
    m_PriorityOrder.shrink_to_fit();
    m_ChangeList.shrink_to_fit();
    for (dynamic_array<StreamingBatchEntry>& batch : m_Batches)
        batch.shrink_to_fit();
}
