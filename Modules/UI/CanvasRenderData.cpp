/*
 * Builds and tears down the flat element list of a canvas and the index links that tie renderers
 * to it. Appending records the new positions in the link, and releasing one link keeps the others'
 * indices valid. The mesh data pointer is the one counted field of an element, so copies, moves
 * and releases go through SetMeshData. The full releases wait for the batch fence themselves;
 * ReleaseLink does not, so its caller must wait first.
 */
#include "Modules/UI/CanvasRenderData.h"

#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CanvasRenderDataCpp
{
// Every field but the mesh data, which is counted separately.
void CopyFields(CanvasElement& to, const CanvasElement& from)
{
    // The old pointer survives the raw copy so that SetMeshData can still release it; overwriting
    // it here would leak that reference.
    SharedMeshData* const kept = to.meshData;
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(CanvasElement));
    to.meshData = kept;
}
} // namespace CanvasRenderDataCpp

CanvasElement& CanvasElement::operator=(const CanvasElement& other)
{
    if (this == &other)
        return *this;
    CanvasRenderDataCpp::CopyFields(*this, other);
    SetMeshData(other.meshData);
    return *this;
}

CanvasElement& CanvasElement::operator=(CanvasElement&& other) noexcept
{
    if (this == &other)
        return *this;
    // The held reference goes before the copy; the source's reference is then taken over without
    // touching its count.
    SetMeshData(nullptr);
    CanvasRenderDataCpp::CopyFields(*this, other);
    meshData = other.meshData;
    other.meshData = nullptr;
    return *this;
}

void CanvasElement::SetMeshData(SharedMeshData* data)
{
    // Acquire comes before Release, so setting the data already held cannot drop its last
    // reference.
    if (data != nullptr)
        data->Acquire();
    if (meshData != nullptr)
        meshData->Release();
    meshData = data;
}

CanvasRenderData::CanvasRenderData(MemLabelId label) : links(label), elements(label) {}

CanvasRenderData::~CanvasRenderData()
{
    for (CanvasRendererLink* link : links)
    {
        // A link that has since been attached to other render data is left alone.
        if (link != nullptr && link->renderData == this)
            link->Reset();
    }
}

void WaitForBatchFence(JobFence& fence)
{
    if (fence.HasJob())
        SyncFence(fence);
    fence.Clear();
}

void AddElementForLink(CanvasRendererLink& link, CanvasRenderData& renderData)
{
    link.renderData = &renderData;
    // Both indices are read before the append. They can differ, because placeholders take no link
    // slot: after two placeholders and one link, the next link gets element 3 and slot 1.
    link.elementIndex = static_cast<int32_t>(renderData.elements.size());
    link.slotIndex = static_cast<int32_t>(renderData.links.size());
    renderData.elements.emplace_back();
    renderData.links.push_back(&link);
    renderData.Mark(CanvasChange::kRebuildAll);
}

CanvasElement& AddPlaceholderElement(CanvasRenderData& renderData)
{
    return renderData.elements.emplace_back();
}

void ReleaseLink(CanvasRendererLink& link, CanvasRenderData& renderData)
{
    if (link.IsLinked())
    {
        if (link.elementIndex >= 0 && static_cast<size_t>(link.elementIndex) < renderData.elements.size())
            renderData.elements[link.elementIndex].SetMeshData(nullptr);
        if (link.slotIndex >= 0 && static_cast<size_t>(link.slotIndex) < renderData.links.size())
            renderData.links[link.slotIndex] = nullptr;
        link.Reset();
    }
    renderData.Mark(CanvasChange::kRebuildAll);
}

namespace CanvasRenderDataCpp
{
void UnlinkEverything(CanvasRenderData& renderData, JobFence& fence)
{
    // The wait comes first, since the callers empty the arrays a batch job may be reading.
    WaitForBatchFence(fence);
    for (CanvasRendererLink* link : renderData.links)
    {
        if (link != nullptr && link->renderData == &renderData)
            link->Reset();
    }
}
} // namespace CanvasRenderDataCpp

void ReleaseAllLinks(CanvasRenderData& renderData, JobFence& fence)
{
    CanvasRenderDataCpp::UnlinkEverything(renderData, fence);
    renderData.links.clear();
    renderData.elements.clear();
    renderData.vertexTotal = 0;
    renderData.indexTotal = 0;
    renderData.changeFlags = 0;
}

void FreeAllLinks(CanvasRenderData& renderData, JobFence& fence)
{
    CanvasRenderDataCpp::UnlinkEverything(renderData, fence);
    renderData.links.clear_dealloc();
    renderData.elements.clear_dealloc();
}

void PlaceElementInCanvas(CanvasElement& element)
{
    constexpr float kFlatTolerance = 0.001f;
    const MinMaxAABB& local = element.localBounds;
    MinMaxAABB bounds;
    // A box with equal minimum and maximum, such as a flat mesh's z range, is not empty.
    const bool empty = local.m_Min.x > local.m_Max.x || local.m_Min.y > local.m_Max.y || local.m_Min.z > local.m_Max.z;
    for (int corner = 0; corner < 8 && !empty; ++corner)
    {
        // Bits 0, 1 and 2 of the corner pick the maximum of x, y and z: corner 5 is maximum x,
        // minimum y, maximum z.
        const Vector3f p((corner & 1) ? local.m_Max.x : local.m_Min.x, (corner & 2) ? local.m_Max.y : local.m_Min.y,
                         (corner & 4) ? local.m_Max.z : local.m_Min.z);
        const Vector3f q = element.transform.MultiplyPoint3(p);
        bounds.m_Min = Vector3f(std::fmin(bounds.m_Min.x, q.x), std::fmin(bounds.m_Min.y, q.y), std::fmin(bounds.m_Min.z, q.z));
        bounds.m_Max = Vector3f(std::fmax(bounds.m_Max.x, q.x), std::fmax(bounds.m_Max.y, q.y), std::fmax(bounds.m_Max.z, q.z));
    }
    element.canvasBounds = bounds;
    // With the signs flipped, two rectangles overlap when the first four values of one are each at
    // most the last four of the other. Bounds from (1, 2) to (10, 5) give 1, 2, -10, -5, 10, 5,
    // -1, -2.
    const float packed[8] = {bounds.m_Min.x, bounds.m_Min.y, -bounds.m_Max.x, -bounds.m_Max.y,
                             bounds.m_Max.x, bounds.m_Max.y, -bounds.m_Min.x, -bounds.m_Min.y};
    std::copy(packed, packed + 8, element.packedRect);
    element.flat = std::fabs(bounds.m_Min.z) <= kFlatTolerance && std::fabs(bounds.m_Max.z) <= kFlatTolerance ? 1 : 0;
}
