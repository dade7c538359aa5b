/*
 * Turns a canvas's channel settings into a vertex layout, and manages the lifetime of what a batch
 * build leaves behind. The mask computed from the settings determines the stride, and the geometry
 * fill writes its vertices by both. The geometry record is reference counted, so its buffers can
 * outlive the batch data that gave up its own reference. The bounds and colour helpers hold no
 * state.
 */
#include "Modules/UI/CanvasBatchTypes.h"

#include "Modules/UI/CanvasBatchBuild.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>

uint32_t GetCanvasVertexChannelMask(int32_t additionalChannels)
{
    // The two sets of bits are numbered differently, so each is translated: 9 (UV1 and normal)
    // gives 25 | 32 | 2 = 59.
    uint32_t mask = CanvasVertexChannel::kAlwaysPresent;
    if ((additionalChannels & CanvasAdditionalChannel::kNormal) != 0)
        mask |= CanvasVertexChannel::kNormal;
    if ((additionalChannels & CanvasAdditionalChannel::kTangent) != 0)
        mask |= CanvasVertexChannel::kTangent;
    if ((additionalChannels & CanvasAdditionalChannel::kUV1) != 0)
        mask |= CanvasVertexChannel::kUV1;
    if ((additionalChannels & CanvasAdditionalChannel::kUV2) != 0)
        mask |= CanvasVertexChannel::kUV2;
    if ((additionalChannels & CanvasAdditionalChannel::kUV3) != 0)
        mask |= CanvasVertexChannel::kUV3;
    return mask;
}

uint32_t GetCanvasVertexStride(uint32_t channelMask)
{
    // Must equal the bytes FillCanvasItems writes per vertex: normal, tangent and UV1 give 24 + 12
    // + 16 + 8 = 60.
    uint32_t stride = 24;
    if ((channelMask & CanvasVertexChannel::kNormal) != 0)
        stride += 12;
    if ((channelMask & CanvasVertexChannel::kTangent) != 0)
        stride += 16;
    for (uint32_t bit : {CanvasVertexChannel::kUV1, CanvasVertexChannel::kUV2, CanvasVertexChannel::kUV3})
        if ((channelMask & bit) != 0)
            stride += 8;
    return stride;
}

CanvasGeometry* CreateCanvasGeometry(GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer)
{
    // The count starts at 1, and that reference belongs to the caller.
    CanvasGeometry* geometry = QUARN_NEW(CanvasGeometry, kMemGeometry);
    geometry->label = kMemGeometry;
    geometry->vertexBuffer = vertexBuffer;
    geometry->indexBuffer = indexBuffer;
    return geometry;
}

void RetainCanvasGeometry(CanvasGeometry& geometry)
{
    ++geometry.refCount;
}

void ReleaseCanvasGeometry(CanvasGeometry* geometry)
{
    if (geometry == nullptr || --geometry->refCount > 0)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        QUARN_DELETE(geometry, geometry->label); // the device took its buffers with it
        return;
    }
    if (geometry->vertexBuffer != nullptr)
        device->ReleaseBuffer(geometry->vertexBuffer);
    geometry->vertexBuffer = nullptr;
    if (geometry->indexBuffer != nullptr)
        device->ReleaseBuffer(geometry->indexBuffer);
    geometry->indexBuffer = nullptr;
    QUARN_DELETE(geometry, geometry->label);
}

void ReleaseCanvasBatchResources(CanvasBatchData& data)
{
    // The batch job writes these arrays, so nothing may be freed before it ends.
    WaitForBatchBuild(data);
    for (CanvasSubBatch& subBatch : data.subBatches)
    {
        if (subBatch.sheet != nullptr)
            subBatch.sheet->Release();
        subBatch.sheet = nullptr;
        // Not a counted reference; left set, it could match a later sheet allocated at the same
        // address and pass it off as filled.
        subBatch.filledSheet = nullptr;
    }
    data.subBatchesUsed = 0;
    data.batches.clear_dealloc();
    data.sortedInputs.clear_dealloc();
    data.sortedOrder.clear_dealloc();
    data.sortedCellSize = 0;
    ReleaseCanvasGeometry(data.geometry);
    data.geometry = nullptr;
}

CanvasBatchData::~CanvasBatchData()
{
    // After an earlier release the sheets and geometry are null, so nothing is released twice.
    ReleaseCanvasBatchResources(*this);
}

void MergeBounds(MinMaxAABB& box, const MinMaxAABB& other)
{
    // An inverted box would still stretch the result: x from 5 to 2 merged into 0 to 1 would give
    // 0 to 2.
    if (IsEmptyBounds(other))
        return;
    box.m_Min = Vector3f(std::min(box.m_Min.x, other.m_Min.x), std::min(box.m_Min.y, other.m_Min.y),
                         std::min(box.m_Min.z, other.m_Min.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, other.m_Max.x), std::max(box.m_Max.y, other.m_Max.y),
                         std::max(box.m_Max.z, other.m_Max.z));
}

bool IsEmptyBounds(const MinMaxAABB& box)
{
    // One inverted axis is enough; equal ends, as in a flat element's z, don't count as empty.
    return box.m_Min.x > box.m_Max.x || box.m_Min.y > box.m_Max.y || box.m_Min.z > box.m_Max.z;
}

float CanvasGammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    // Values above 1 follow a plain power curve and are not clamped: 2 gives about 4.59.
    return std::pow(value, 2.2f);
}
