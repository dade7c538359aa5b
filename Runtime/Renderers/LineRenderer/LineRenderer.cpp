/*
 * Keeps a line's positions, appearance and bounds, and turns them into strip geometry for each
 * view. Setters write to blocks that are first unshared, because geometry jobs may still be
 * reading the old ones through their own references. Transform updates recompute the boxes;
 * culling then reports the visible lines, and one batch of jobs is prepared for the view. That
 * preparation fills each line's strip slot, which AddAsRenderNode reads afterwards, so it has to
 * run first. A slot with a vertex count of 0 means the line is not drawn.
 */
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"

#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cmath>
#include <limits>

QUARN_IMPLEMENT_OBJECT(LineRenderer, 120, "", TypeFlags::None)

template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReadingAny())
    {
        // Reading overwrites the blocks in place, so both are made exclusive first; a job that
        // holds the old ones keeps unchanged data. Writing out leaves them shared.
        m_Positions = m_Positions->Unshare();
        m_Parameters = m_Parameters->Unshare();
    }
    transfer.Transfer(m_Positions->positions, "m_Positions");
    transfer.Align();
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
    // The positions are new, so a non-finite one among them may be reported again.
    if constexpr (TransferFunction::IsReadingAny())
        m_ReportedBadPosition = false;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(LineRenderer)

namespace LineRendererCpp
{
constexpr const char* kNegativeCount = "LineRenderer.SetPositionsCount: Vertex count can't be set to negative value!";
constexpr const char* kIndexOutOfBounds = "LineRenderer.SetPosition index out of bounds!";
constexpr const char* kTooManyVertices =
    "Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner vertex count.";
constexpr const char* kNotFinite = "LineRenderer: a position is not finite; the line is not drawn";
constexpr const char* kBadWidth = "LineRenderer.widthMultiplier must be a finite value not below 0";
constexpr const char* kBadExtraVertices = "LineRenderer: corner and cap vertex counts must lie within 0..90";

LineRenderer* RendererOfTransform(Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<LineRenderer>() : nullptr;
}

// Maps each transform back to its line renderer through the hierarchy's slot table and refreshes
// its boxes for the frame in the job data. A transform without a game object or a line renderer is
// passed over.
void UpdateJob(void* jobData, uint32_t, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    const auto* data = static_cast<const RendererFrameUpdateData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        if (LineRenderer* renderer = LineRendererCpp::RendererOfTransform(access.hierarchy->slotTransform[access.index]))
            renderer->UpdateLineTransformInfo(data->frame);
    }
}

// Culling hands over the visible line renderers of each view.
void OnLinesVisible(BaseRenderer* const* renderers, size_t count, const RendererTypeVisibilityView& view)
{
    LineViewContext context;
    context.worldToView = view.worldToCameraMatrix;
    context.orthographic = view.orthographic != 0;
    context.nearPlane = view.nearClip;
    // The shadow bias is applied in views drawn from a light and is 0 in others.
    context.shadowCasterPass = view.fromLight != 0;
    dynamic_array<LineRenderer*> lines(kMemTempAlloc);
    lines.reserve(count);
    // The pointers are cast one at a time, since a step down the class hierarchy may move an
    // address. The callback is registered for the line renderer type alone, which is what makes
    // the downcast valid.
    for (size_t i = 0; i < count; ++i)
        lines.push_back(static_cast<LineRenderer*>(static_cast<Renderer*>(renderers[i])));
    LineRenderer::PrepareForRendering(lines.data(), lines.size(), context);
}

// An empty list counts as finite. The test also rejects infinities, not just NaN.
bool AllFinite(const dynamic_array<Vector3f>& positions)
{
    for (const Vector3f& p : positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// One renderer's job: what it reads, each block held by one reference until the job ends.
struct alignas(16) LineGeometryJobData
{
    const LineParameters* parameters = nullptr;
    const SharedLinePositions* positions = nullptr;
    Matrix4x4f worldToView;
    Matrix4x4f viewToWorld;
    int32_t positionCount = 0;
    float shadowBias = 0.0f;
    bool loop = false;
};

// The batch block: this header, the descriptors, then the job data, each 16-byte aligned.
struct alignas(16) LineGeometryBatch
{
    // Both pointers lead into the batch's own allocation and are not freed separately.
    DynamicVBOGeometryJobDescriptor* descriptors = nullptr;
    LineGeometryJobData* jobs = nullptr;
    uint32_t count = 0;
};

// Adding 15 and clearing the low four bits rounds up: 1 becomes 16, 16 stays 16, 17 becomes 32.
size_t AlignTo16(size_t bytes)
{
    return (bytes + 15) & ~size_t{15};
}

// Steps back from the descriptor array to the header in front of it. This works only for the
// array's first element, and only while AllocateBatch places the descriptors at the same rounded
// header size.
LineGeometryBatch* BatchOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return reinterpret_cast<LineGeometryBatch*>(reinterpret_cast<uint8_t*>(descriptors) -
                                                AlignTo16(sizeof(LineGeometryBatch)));
}

void LineGeometryJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    LineGeometryJobData& job = BatchOf(descriptors)->jobs[index];
    // Without a vertex buffer nothing is built, but the references below are still given back.
    if (descriptors[index].vertexData != nullptr)
        BuildLineStrip(descriptors[index].vertexData, *job.parameters, job.worldToView, job.viewToWorld,
                       job.positions->positions.data(), nullptr, job.positionCount, job.loop, job.shadowBias);
    job.positions->Release();
    job.parameters->Release();
    // The cleared pointers tell FreeLineGeometryBatch that this job has released its blocks, so
    // they are not released twice.
    job.positions = nullptr;
    job.parameters = nullptr;
}

void FreeLineGeometryBatch(DynamicVBOGeometryJobDescriptor* descriptors)
{
    LineGeometryBatch* batch = BatchOf(descriptors);
    // A job the device never ran still holds its references.
    for (uint32_t i = 0; i < batch->count; ++i)
    {
        if (batch->jobs[i].positions != nullptr)
            batch->jobs[i].positions->Release();
        if (batch->jobs[i].parameters != nullptr)
            batch->jobs[i].parameters->Release();
    }
    // Header, descriptors and job data came from one allocation, so one free returns them all.
    QUARN_FREE(kMemTempJobAlloc, batch);
}

// Reserves room for every visible line but constructs the header alone. PrepareForRendering
// constructs a descriptor and a job entry when it accepts a line, so entries from batch->count
// onwards are raw memory and must not be read.
LineGeometryBatch* AllocateBatch(size_t count)
{
    const size_t header = AlignTo16(sizeof(LineGeometryBatch));
    const size_t descriptorBytes = AlignTo16(sizeof(DynamicVBOGeometryJobDescriptor) * count);
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, header + descriptorBytes + sizeof(LineGeometryJobData) * count, 16);
    auto* batch = new (memory) LineGeometryBatch();
    batch->descriptors = reinterpret_cast<DynamicVBOGeometryJobDescriptor*>(static_cast<uint8_t*>(memory) + header);
    batch->jobs = reinterpret_cast<LineGeometryJobData*>(static_cast<uint8_t*>(memory) + header + descriptorBytes);
    return batch;
}

// The box of the positions widened by half the width, or an empty box at the fallback centre.
AABB PositionsBox(const dynamic_array<Vector3f>& positions, float widthMultiplier, const Vector3f& emptyCentre)
{
    if (positions.empty())
        return AABB(emptyCentre, Vector3f(0.0f, 0.0f, 0.0f));
    Vector3f low = positions[0];
    Vector3f high = positions[0];
    for (const Vector3f& p : positions)
    {
        low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // The ribbon reaches half its width to either side of the line. Points (0,0,0) and (0,0,1)
    // with width 1 give centre (0,0,0.5) and extent (0.5,0.5,1).
    const float widen = 0.5f * widthMultiplier;
    return AABB((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(widen, widen, widen));
}
} // namespace LineRendererCpp
using namespace LineRendererCpp;

SharedLinePositions* SharedLinePositions::Create(MemLabelId label)
{
    return QUARN_NEW_ARGS(SharedLinePositions, label, label);
}

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::LineRenderer), m_Parameters(LineParameters::Create(label)),
      m_Positions(SharedLinePositions::Create(label))
{
    SetMotionVectors(0);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

// Gives up the renderer's own references; a block that a job is still reading lives until that job
// releases it.
LineRenderer::~LineRenderer()
{
    m_Parameters->Release();
    m_Positions->Release();
}

void LineRenderer::InitializeClass()
{
    GetRendererTypeVisibilityCallbacks(RendererType::LineRenderer).Register(&OnLinesVisible);
    RendererAnimationBindings::CreateLineWidthBindingForClass();
}

void LineRenderer::CleanupClass()
{
    GetRendererTypeVisibilityCallbacks(RendererType::LineRenderer).Unregister(&OnLinesVisible);
    RendererAnimationBindings::DestroyLineWidthBindingForClass();
}

// Runs on each load of a renderer, so the registration test keeps the type from being registered
// twice. If there is no manager yet, a later load tries again.
void LineRenderer::RegisterUpdateCallbacks()
{
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    if (manager == nullptr || manager->IsRegistered(RendererType::LineRenderer))
        return;
    manager->RegisterType(RendererType::LineRenderer, 0, &LineRendererCpp::UpdateJob, &CreateRendererFrameUpdateData,
                          &CreateSingleRendererFrameUpdateData, &FinishRendererFrameUpdateData);
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Loop = false;
    SharedLinePositions& positions = WritablePositions();
    positions.positions.clear();
    positions.positions.reserve(2);
    positions.positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    positions.positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    GetWritableParameters().Reset();
    // Comes after the writes because, outside a scene, it computes the boxes at once from the
    // current values.
    MarkBoundsDirty();
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The update job has to be registered before MarkBoundsDirty below, which in a scene relies on
    // it to recompute the boxes.
    RegisterUpdateCallbacks();
    Super::AwakeFromLoad(mode);
    MarkBoundsDirty();
}

void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    GetWritableParameters().ClampValues();
}

// Makes the position block exclusive and stores the block Unshare returns, which may be a
// different one. References taken earlier must not be used afterwards. Clearing the flag lets a
// bad position be reported once more after a change.
SharedLinePositions& LineRenderer::WritablePositions()
{
    m_Positions = m_Positions->Unshare();
    m_ReportedBadPosition = false;
    return *m_Positions;
}

LineParameters& LineRenderer::GetWritableParameters()
{
    m_Parameters = m_Parameters->Unshare();
    return *m_Parameters;
}

// A negative count is reported and then treated as 0, which empties the line. When the line grows,
// the existing points stay and the added ones are at the origin.
void LineRenderer::SetPositionsCount(int32_t count)
{
    if (count < 0)
    {
        ErrorStringObject(kNegativeCount, GetInstanceID());
        count = 0;
    }
    WritablePositions().positions.resize(static_cast<size_t>(count), Vector3f(0.0f, 0.0f, 0.0f));
    MarkBoundsDirty();
}

// An index out of range is reported and changes no point.
void LineRenderer::SetPosition(int32_t index, const Vector3f& position)
{
    SharedLinePositions& positions = WritablePositions();
    if (index < 0 || index >= static_cast<int32_t>(positions.positions.size()))
        ErrorStringObject(kIndexOutOfBounds, GetInstanceID());
    else
        positions.positions[static_cast<size_t>(index)] = position;
    MarkBoundsDirty();
}

// Unlike SetPosition, an index out of range gives the zero vector without a message.
Vector3f LineRenderer::GetPosition(int32_t index) const
{
    const dynamic_array<Vector3f>& positions = m_Positions->positions;
    return index >= 0 && index < static_cast<int32_t>(positions.size()) ? positions[static_cast<size_t>(index)]
                                                                         : Vector3f(0.0f, 0.0f, 0.0f);
}

// Overwrites points from the start and never changes their number. On a line of 5 points, a length
// of 3 replaces the first 3 and a length of 8 replaces 5, so a caller sets the count first. A null
// array or a length below 1 copies nothing.
void LineRenderer::SetPositions(const Vector3f* values, int32_t length)
{
    SharedLinePositions& positions = WritablePositions();
    const size_t count = std::min(positions.positions.size(), static_cast<size_t>(std::max(length, 0)));
    if (values != nullptr)
        std::copy(values, values + count, positions.positions.begin());
    MarkBoundsDirty();
}

void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    m_UseWorldSpace = worldSpace;
    MarkBoundsDirty();
}

void LineRenderer::SetWidthMultiplier(float multiplier)
{
    QUARN_FAIL_RETURN_VOID_IF(!std::isfinite(multiplier) || multiplier < 0.0f, kBadWidth, GetInstanceID());
    GetWritableParameters().widthMultiplier = multiplier;
    // The box is widened by half the multiplier, so a new width means new bounds.
    MarkBoundsDirty();
}

void LineRenderer::SetNumCornerVertices(int32_t count)
{
    QUARN_FAIL_RETURN_VOID_IF(count < 0 || count > LineParameters::kMaxExtraVertices, kBadExtraVertices, GetInstanceID());
    // Corner and cap counts play no part in PositionsBox, so the bounds stay valid here.
    GetWritableParameters().numCornerVertices = count;
}

void LineRenderer::SetNumCapVertices(int32_t count)
{
    QUARN_FAIL_RETURN_VOID_IF(count < 0 || count > LineParameters::kMaxExtraVertices, kBadExtraVertices, GetInstanceID());
    GetWritableParameters().numCapVertices = count;
}

// Entry 0 of the key array holds both the first colour key and the first alpha key, so one
// assignment sets the two.
void LineRenderer::SetStartColor(const ColorRGBAf& color)
{
    Gradient& gradient = GetWritableParameters().colorGradient;
    gradient.m_Keys[0] = ColorRGBAf(color.r, color.g, color.b, color.a);
}

// Colour and alpha keys share one array but have separate counts, so the last of each may sit in
// different entries. With 3 colour keys and 2 alpha keys, the colour goes to entry 2, whose alpha
// is kept, and the alpha to entry 1. A count of 0 falls back to entry 0.
void LineRenderer::SetEndColor(const ColorRGBAf& color)
{
    Gradient& gradient = GetWritableParameters().colorGradient;
    const int colorKey = std::max<int>(gradient.m_NumColorKeys, 1) - 1;
    const int alphaKey = std::max<int>(gradient.m_NumAlphaKeys, 1) - 1;
    gradient.m_Keys[colorKey] = ColorRGBAf(color.r, color.g, color.b, gradient.m_Keys[colorKey].a);
    gradient.m_Keys[alphaKey].a = color.a;
}

// For a loop the returned position count includes the closing repeat, so it can be one more than
// the stored points; the builder reads that last point as point 0 instead of going past the array.
LineVertexCounts LineRenderer::GetVertexCounts() const
{
    return CalculateLineVertexCounts(GetPositionsCount(), m_Loop, m_Parameters->numCornerVertices,
                                     m_Parameters->numCapVertices);
}

LineViewMatrices LineRenderer::GetJobMatrices(const LineViewMatrices& view)
{
    // The transform's matrix as it is now; the world box as the last bounds update left it.
    Matrix4x4f localToWorld;
    localToWorld.SetIdentity();
    if (Transform* transform = GetRenderTransform())
        localToWorld = transform->GetLocalToWorldMatrix();
    LineViewMatrices result = view;
    // Any value other than View selects the transform's frame, so an unknown stored alignment
    // still gets a defined one.
    if (m_Parameters->alignment != static_cast<int32_t>(LineAlignment::View))
    {
        const Vector3f& e = GetDataBlock().worldAABB.m_Extent;
        result = CalculateTransformZMatrices(localToWorld, std::max(e.x, std::max(e.y, e.z)));
    }
    // Local positions are taken to world space before the build frame. viewToWorld stays as it is,
    // so the vertices come out in world space either way.
    if (!m_UseWorldSpace)
        result.worldToView *= localToWorld;
    return result;
}

// Builds the strip on the calling thread from the same inputs a job would get. The output must
// have room for GetVertexCounts().vertexCount vertices of the parameters' layout.
void LineRenderer::BuildStripNow(void* output, const LineViewContext& view)
{
    const LineVertexCounts counts = GetVertexCounts();
    const LineViewMatrices matrices =
        GetJobMatrices(CalculateLineViewMatrices(view.worldToView, view.orthographic, view.nearPlane));
    BuildLineStrip(output, *m_Parameters, matrices.worldToView, matrices.viewToWorld, m_Positions->positions.data(),
                   nullptr, counts.positionCount, m_Loop, view.shadowCasterPass ? m_Parameters->shadowBias : 0.0f);
}

void LineRenderer::PrepareForRendering(LineRenderer* const* renderers, size_t count, const LineViewContext& view)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    LineGeometryBatch* batch = AllocateBatch(count);
    dynamic_array<StripGeometrySlot*> scheduled(kMemTempAlloc);
    scheduled.reserve(count);
    // The camera frame depends on the view alone, so it is computed once and shared by the lines.
    const LineViewMatrices frame = CalculateLineViewMatrices(view.worldToView, view.orthographic, view.nearPlane);
    uint64_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        LineRenderer& line = *renderers[i];
        // Cleared before the checks, so a line that fails one has no strip left over from an
        // earlier view.
        line.m_Strip.vertexCount = 0;
        const LineVertexCounts counts = line.GetVertexCounts();
        if (counts.positionCount < 2)
            continue;
        const uint32_t stride = GetLineVertexStride(line.m_Parameters->generateLightingData);
        // The 104857600-byte limit allows 4369066 plain vertices of 24 bytes, or 2016492 lit ones
        // of 52.
        if (!FitsLineVertexBound(counts.vertexCount, stride))
        {
            WarningStringObject(kTooManyVertices, line.GetInstanceID());
            continue;
        }
        if (!AllFinite(line.m_Positions->positions))
        {
            // The line is checked again for every view, so the flag keeps the same error from
            // repeating until the positions are next written or loaded.
            if (!line.m_ReportedBadPosition)
                ErrorStringObject(kNotFinite, line.GetInstanceID());
            line.m_ReportedBadPosition = true;
            continue;
        }
        // An index is taken only after all checks have passed, so jobs and descriptors are packed
        // without gaps and match the order of the scheduled slots.
        const uint32_t index = batch->count++;
        LineGeometryJobData& job = *new (&batch->jobs[index]) LineGeometryJobData();
        const LineViewMatrices matrices = line.GetJobMatrices(frame);
        job.worldToView = matrices.worldToView;
        job.viewToWorld = matrices.viewToWorld;
        job.positionCount = counts.positionCount;
        job.loop = line.m_Loop;
        job.shadowBias = view.shadowCasterPass ? line.m_Parameters->shadowBias : 0.0f;
        // The job's references are taken before it is scheduled. From here on a setter gets a copy
        // of the block, and the job goes on reading the values of this moment.
        line.m_Positions->AddRef();
        line.m_Parameters->AddRef();
        job.positions = line.m_Positions;
        job.parameters = line.m_Parameters;
        DynamicVBOGeometryJobDescriptor& descriptor = *new (&batch->descriptors[index]) DynamicVBOGeometryJobDescriptor();
        PlaceStripGeometry(line.m_Strip, descriptor, counts.vertexCount, stride, line.m_Parameters->generateLightingData,
                           offset);
        scheduled.push_back(&line.m_Strip);
    }
    // The batch is handed over even when no line was accepted, together with the function that
    // frees it.
    ScheduleStripGeometryJobs(device, scheduled, offset, &LineGeometryJob, &FreeLineGeometryBatch, batch->descriptors,
                              batch->count);
}

int32_t LineRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    // No strip was prepared for this view, and -1 reports that no node was written.
    if (m_Strip.vertexCount == 0)
        return -1;
    const int32_t index = FillCommonRenderNode(queue, request);
    SetupStripRenderNode(queue.GetDataCursor(), queue.GetNode(request.outputIndex), m_Strip, kLineStripBatchKey);
    return index;
}

// Recomputes the local and world boxes from the positions, which are in world or local space
// depending on m_UseWorldSpace. It runs in the update job, or directly from MarkBoundsDirty.
void LineRenderer::UpdateLineTransformInfo(int32_t frame)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (Transform* transform = GetRenderTransform())
        matrix = transform->GetLocalToWorldMatrix();
    const AABB box = PositionsBox(m_Positions->positions, m_Parameters->widthMultiplier, matrix.GetPosition());
    if (m_UseWorldSpace)
    {
        Matrix4x4f inverse;
        // The general inverse is the fallback for a matrix that the affine one reports it can't
        // invert.
        if (!InvertAffineMatrix(matrix, &inverse))
            InvertMatrix4x4Full(matrix, &inverse);
        GetDataBlock().localAABB = TransformAABB(box, inverse);
        ApplyWorldMatrix(matrix, frame);
        // Set after the matrix so that the world box is the positions' own box. Taking it from the
        // local box would pass it through two transforms, which loosens a box under rotation.
        SetWorldBounds(box);
    }
    else
    {
        GetDataBlock().localAABB = box;
        ApplyWorldMatrix(matrix, frame);
    }
}

// In a scene the work is left to the transform update, so several setter calls in a row can share
// one recomputation. Outside a scene, or without a manager, no such update would follow, so the
// boxes are computed at once. Setters therefore call this after storing their values.
void LineRenderer::MarkBoundsDirty()
{
    if (IsInScene() && GetRendererUpdateManagerPtr() != nullptr)
        MarkTransformDirty();
    else
        UpdateLineTransformInfo(GetRendererUpdateFrame());
}
