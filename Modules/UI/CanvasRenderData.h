#pragma once
// What a canvas draws, as a flat list the batch build reads on job workers without touching any
// component: one element per linked canvas renderer (two with a pop instruction) and one placeholder
// per nested canvas, in the order of the canvas's element walk. Each renderer owns links to its
// elements; a released link leaves a null entry in the link table and its element in place until the
// next full release. Elements keep a counted reference to their mesh's shared data, so the vertex and
// index data outlive a mesh change while a job still reads them.
//
// Threads: main thread; every change first waits for the canvas's batch fence.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct CanvasRenderData;

// The canvas's change flags.
namespace CanvasChange
{
constexpr uint16_t kRebuildBatches = 2;
constexpr uint16_t kRebuildOrder = 4;
constexpr uint16_t kRebuildAll = kRebuildBatches | kRebuildOrder;
} // namespace CanvasChange

// What the last step of an element's sync changed.
namespace CanvasElementChange
{
constexpr uint16_t kGeometry = 2;
constexpr uint16_t kColour = 4;
} // namespace CanvasElementChange

struct CanvasRendererLink
{
    CanvasRenderData* renderData = nullptr;
    int32_t elementIndex = -1;
    int32_t slotIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsLinked() const { return renderData != nullptr; }
    void Reset() { *this = CanvasRendererLink(); }
};

struct alignas(16) CanvasElement
{
    static constexpr int kMaxSubBatches = 8;

    CanvasElement() = default;
    CanvasElement(const CanvasElement& other) { *this = other; }
    CanvasElement(CanvasElement&& other) noexcept { *this = static_cast<CanvasElement&&>(other); }
    CanvasElement& operator=(const CanvasElement& other);
    CanvasElement& operator=(CanvasElement&& other) noexcept;
    ~CanvasElement() { SetMeshData(nullptr); }

    // Takes a reference on `data` (null for none) and drops the one held.
    void SetMeshData(SharedMeshData* data);

    int32_t materials[kMaxSubBatches] = {};
    SubMesh subMeshes[kMaxSubBatches] = {};
    int32_t subBatchCount = 0;
    int32_t texture = 0;
    int32_t alphaTexture = 0;
    float textureInfo[4] = {};
    SharedMeshData* meshData = nullptr;
    int32_t elementIndex = 0;
    Matrix4x4f transform = Matrix4x4f::Identity;
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    float packedRect[8] = {};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float inheritedAlpha = 1.0f;
    float clipRect[4] = {};
    uint16_t changeKind = 0;
    uint8_t alphaOnlyTexture = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvas = 0;
    uint8_t flat = 1;
    uint8_t cull = 0;
    uint8_t cullTransparentMesh = 0;
};

struct CanvasRenderData
{
    explicit CanvasRenderData(MemLabelId label);
    CanvasRenderData(const CanvasRenderData&) = delete;
    CanvasRenderData& operator=(const CanvasRenderData&) = delete;
    // The links still pointing here are reset, so no renderer keeps a dangling link.
    ~CanvasRenderData();

    void Mark(uint16_t flags) { changeFlags = static_cast<uint16_t>(changeFlags | flags); }
    bool HasElements() const { return !elements.empty(); }

    Matrix4x4f canvasSpaceMatrix = Matrix4x4f::Identity;
    dynamic_array<CanvasRendererLink*> links;
    dynamic_array<CanvasElement> elements;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint16_t changeFlags = 0;
};

// Appends a default element and the link to the table; marks the render data 6.
void AddElementForLink(CanvasRendererLink& link, CanvasRenderData& renderData);
// Appends a default element without a link and returns it.
CanvasElement& AddPlaceholderElement(CanvasRenderData& renderData);
// Drops the element's mesh data, clears the link's table entry and resets the link (when linked);
// always marks the render data 6.
void ReleaseLink(CanvasRendererLink& link, CanvasRenderData& renderData);
// Waits for and clears the fence, resets every link in the table, empties both arrays, zeroes the
// totals and flags.
void ReleaseAllLinks(CanvasRenderData& renderData, JobFence& fence);
// The same, but frees both arrays' memory and keeps the totals and flags.
void FreeAllLinks(CanvasRenderData& renderData, JobFence& fence);
// The element's canvas bounds (its local bounds through its transform; an empty box stays empty), its
// packed rectangle and its flat flag (the bounds within 0.001 of z = 0).
void PlaceElementInCanvas(CanvasElement& element);
// Waits for a canvas's pending batch job and clears its fence.
void WaitForBatchFence(JobFence& fence);
