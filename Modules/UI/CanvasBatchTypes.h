#pragma once
// The records of a canvas's batch build: what every build leaves in the canvas (batches, sub-batches
// with their property sheets, the geometry buffers, the fences) and what lives only in the build's
// temporary job memory (render instructions, the shared build state, draw items).
//
// Threads: CanvasBatchData is written by the batch job and read by the main thread after it waited for
// the batch fence; the geometry record's count changes on the main thread only.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class ShaderPropertySheet;

// Bits of the canvas vertex buffer's channel mask.
namespace CanvasVertexChannel
{
constexpr uint32_t kPosition = 1u << 0;
constexpr uint32_t kNormal = 1u << 1;
constexpr uint32_t kTangent = 1u << 2;
constexpr uint32_t kColor = 1u << 3;
constexpr uint32_t kUV0 = 1u << 4;
constexpr uint32_t kUV1 = 1u << 5;
constexpr uint32_t kUV2 = 1u << 6;
constexpr uint32_t kUV3 = 1u << 7;
constexpr uint32_t kAlwaysPresent = kPosition | kColor | kUV0;
} // namespace CanvasVertexChannel

// The canvas's additional shader channels value, as set on the component.
namespace CanvasAdditionalChannel
{
constexpr int32_t kUV1 = 1;
constexpr int32_t kUV2 = 2;
constexpr int32_t kUV3 = 4;
constexpr int32_t kNormal = 8;
constexpr int32_t kTangent = 16;
} // namespace CanvasAdditionalChannel

uint32_t GetCanvasVertexChannelMask(int32_t additionalChannels);
// 24 bytes of position, colour and first coordinates, plus what the mask adds.
uint32_t GetCanvasVertexStride(uint32_t channelMask);

// What one build needs from its canvas besides the elements.
struct CanvasBatchSettings
{
    int32_t additionalChannels = 0;
    bool screenSpace = true; // overlay and camera canvases reject empty rectangles
    float bucketSize = 0.1f;
    int32_t minCellSize = 1;
};

// The vertex and index buffers of a canvas, shared with whatever still draws them.
struct CanvasGeometry
{
    MemLabelId label;
    int32_t refCount = 1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
};
CanvasGeometry* CreateCanvasGeometry(GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer);
void RetainCanvasGeometry(CanvasGeometry& geometry);
// Drops one reference; the last releases both buffers through the device and frees the record.
void ReleaseCanvasGeometry(CanvasGeometry* geometry);

struct CanvasBatch
{
    int32_t nestedCanvas = 0; // the batch stands for the next nested canvas; the rest is then 0
    int32_t material = 0;
    int32_t firstSubBatch = 0;
    int32_t subBatchCount = 0;
};

// The instruction values a sub-batch's sheet is filled from.
struct CanvasSheetValues
{
    int32_t texture = 0;
    int32_t alphaTexture = 0;
    float textureInfo[4] = {};
    float clipRect[4] = {};
    uint8_t alphaOnlyTexture = 0;
    uint8_t rectClipping = 0;
};

struct CanvasSubBatch
{
    ShaderPropertySheet* sheet = nullptr; // counted; shared with whatever draws it
    DrawBuffersRange range;
    int32_t primitiveType = -1; // -1 until a build used the record, then 0 (triangles)
    // The sheet the last build filled and what from: a build that fills the same sheet from the same
    // values leaves it as it is.
    const ShaderPropertySheet* filledSheet = nullptr;
    CanvasSheetValues filledFrom;
};

// What the sort reads of an instruction, apart from the instruction's 240-byte record: the depth pass
// walks these 48 bytes an instruction. Every byte is set (the clip rectangle zero without clipping, as
// the compatibility test then ignores it), so two inputs that sort alike compare equal as bytes.
struct alignas(16) BatchSortInput
{
    // The overlap test's part of the packed rectangle: min x, min y, -max x, -max y.
    float packedRect[4] = {};
    int32_t material = 0;
    int32_t texture = 0;
    uint8_t barrier = 0; // not flat, or a nested-canvas placeholder: nothing sorts across it
    uint8_t rectClipping = 0;
    uint8_t alphaOnlyTexture = 0;
    uint8_t unused[5] = {};
    float clipRect[4] = {};
};
static_assert(sizeof(BatchSortInput) == 48, "no padding: the inputs compare as bytes");

struct CanvasBatchData
{
    CanvasBatchData() = default;
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;
    ~CanvasBatchData(); // ReleaseCanvasBatchResources

    dynamic_array<CanvasBatch> batches;
    dynamic_array<CanvasSubBatch> subBatches;
    int32_t subBatchesUsed = 0;
    MinMaxAABB bounds;
    CanvasGeometry* geometry = nullptr;
    int32_t vertexChannelMask = 0;
    JobFence batchFence;
    GeometryJobFence geometryJob = kNoGeometryJob;
    // The last sort's inputs, cell size and order of positions: a build whose instructions give the
    // same inputs at the same cell size takes that order again (the sort depends on nothing else).
    dynamic_array<BatchSortInput> sortedInputs;
    dynamic_array<uint32_t> sortedOrder;
    int32_t sortedCellSize = 0;
};

// Waits for the build, then hands back the sheets and the geometry's buffers and forgets the batches.
// The owner calls it on the main thread before it is deleted: the device takes commands from that
// thread only, and a destroyed object is deleted on the batch-delete thread.
void ReleaseCanvasBatchResources(CanvasBatchData& data);

struct alignas(16) RenderInstruction
{
    int32_t material = 0;
    int32_t texture = 0;
    int32_t alphaTexture = 0;
    float textureInfo[4] = {};
    SharedMeshData* meshData = nullptr; // one counted reference, except on a nested-canvas placeholder
    SubMesh subMesh;
    int32_t position = 0;
    Matrix4x4f transform = Matrix4x4f::Identity;
    float packedRect[8] = {};
    MinMaxAABB canvasBounds;
    float colour[4] = {};
    float inheritedAlpha = 0.0f;
    float clipRect[4] = {};
    uint8_t alphaOnlyTexture = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvas = 0;
    uint8_t flat = 0;
    uint8_t used = 0;
};

struct alignas(16) CanvasDrawItem
{
    SharedMeshData* meshData = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t indexStart = 0; // bytes
    uint32_t indexCount = 0;
    Matrix4x4f transform = Matrix4x4f::Identity;
    float colour[4] = {};
    int32_t baseVertex = 0;
    uint8_t active = 0;
};

struct BatchBuildState
{
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint32_t instructionCount = 0;
    RenderInstruction* combined = nullptr;
    BatchSortInput* sortInputs = nullptr; // one a combined instruction, in the same order
    uint32_t* order = nullptr; // the combined instructions' positions in sorted order
    CanvasDrawItem* drawItems = nullptr;
    MinMaxAABB bounds;
};

// Clip rectangles closer than this in every component batch together.
constexpr float kCanvasClipRectTolerance = 0.000001f;
// The largest depth-grid cell, the largest float below 2^31 that converts exactly.
constexpr float kCanvasMaxCellSize = 2147483520.0f;

// Grows box to take in other (nothing for an empty other).
void MergeBounds(MinMaxAABB& box, const MinMaxAABB& other);
bool IsEmptyBounds(const MinMaxAABB& box);
// Gamma to linear of one colour component, as the canvas's colours are converted.
float CanvasGammaToLinear(float value);
