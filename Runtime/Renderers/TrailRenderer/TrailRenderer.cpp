/*
 * Records a moving transform's path as a ring of timed points and turns the ring into strip
 * vertices. The renderer update calls UpdateTrailTransformInfo, which adds and expires points and
 * refreshes the bounds and matrices. When trails are visible, OnTrailsVisible leads to
 * PrepareForRendering, which expires points again, snapshots each trail into a job record and
 * schedules the jobs; AddAsRenderNode then draws from the strip slot filled there. Jobs hold
 * references to the ring and parameters, so both must be changed only through WritablePoints and
 * GetWritableParameters. The add-point system has to be registered before a trail can ask the
 * transform dispatch for changes.
 */
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"

#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/MatrixInverse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

QUARN_IMPLEMENT_OBJECT(TrailRenderer, 96, "", TypeFlags::None)

namespace TrailRendererCpp
{
constexpr const char* kAddPointSystemName = "gTrailRendererAddPointSystem";
// Position, rotation and scale changes.
constexpr uint32_t kAddPointInterest = TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
                                       TransformChangeKind::kScaleChanged;
// Due at once whatever the clock: the destroy runs in the delayed calls' next pass.
constexpr float kDestroyAtOnce = -100.0f;
// Job positions and factors of trails up to this many points stay on the stack.
constexpr int32_t kStackPoints = 128;

// The handle doubles as a bit position in the change masks: handle 3 gives the mask 1 << 3 = 8. It
// is -1 while unregistered, and then the mask is left 0, because a shift by a negative count is
// undefined.
TransformChangeSystemHandle s_AddPointSystem = -1;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Five colours of version 1 data, stored as "m_Color[0]" to "m_Color[4]".
struct DeprecatedColors
{
    ColorRGBA32 colors[5];
    static const char* GetTypeString() { return "DeprecatedColors"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

// Without a time manager the clock reads 0.
float CurrentGameTime()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

TrailRenderer* RendererOfTransform(Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<TrailRenderer>() : nullptr;
}

// Runs once per batch of changed transforms. Each mask tells which systems saw a change: the
// add-point bit asks for emission, the update's own bit for bounds. Transforms without a game
// object or a trail are passed over.
void UpdateJob(void* jobData, uint32_t, const TransformAccess* transforms, const uint64_t* masks, uint32_t count)
{
    const auto* data = static_cast<const RendererFrameUpdateData*>(jobData);
    const uint64_t addPointBit = s_AddPointSystem >= 0 ? uint64_t(1) << s_AddPointSystem : 0;
    // Read once, so all trails of the batch share the same time.
    const float now = CurrentGameTime();
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        if (TrailRenderer* renderer = RendererOfTransform(access.hierarchy->slotTransform[access.index]))
            renderer->UpdateTrailTransformInfo((masks[i] & addPointBit) != 0, (masks[i] & data->header.systemBit) != 0,
                                               now, data->frame);
    }
}

void OnTrailsVisible(BaseRenderer* const* renderers, size_t count, const RendererTypeVisibilityView& view)
{
    // The light's view takes the same path as a camera's; fromLight only marks the pass so that
    // the shadow bias is applied.
    LineViewContext context;
    context.worldToView = view.worldToCameraMatrix;
    context.orthographic = view.orthographic != 0;
    context.nearPlane = view.nearClip;
    context.shadowCasterPass = view.fromLight != 0;
    dynamic_array<TrailRenderer*> trails(kMemTempAlloc);
    trails.reserve(count);
    for (size_t i = 0; i < count; ++i)
        trails.push_back(static_cast<TrailRenderer*>(static_cast<Renderer*>(renderers[i])));
    TrailRenderer::PrepareForRendering(trails.data(), trails.size(), context, CurrentGameTime());
}

// The batch block: this header, the descriptors, then the job data, each 16-byte aligned.
struct alignas(16) TrailGeometryBatch
{
    DynamicVBOGeometryJobDescriptor* descriptors = nullptr;
    TrailGeometryJobData* jobs = nullptr;
    uint32_t count = 0;
};

// Rounds up to a multiple of 16: 20 becomes 35 & ~15 = 32, while 32 stays 32.
constexpr size_t AlignTo16(size_t bytes)
{
    return (bytes + 15) & ~size_t{15};
}

// Jobs and the free callback receive only the descriptor array, so the header is found by stepping
// back over its rounded size. This depends on AllocateBatch placing the descriptors directly
// behind the header.
TrailGeometryBatch* BatchOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return reinterpret_cast<TrailGeometryBatch*>(reinterpret_cast<uint8_t*>(descriptors) -
                                                 AlignTo16(sizeof(TrailGeometryBatch)));
}

void ReleaseJobReferences(TrailGeometryJobData& job)
{
    if (job.points != nullptr)
        job.points->Release();
    if (job.parameters != nullptr)
        job.parameters->Release();
    // Cleared so that a second call does nothing: the job releases its references when it ends,
    // and FreeTrailGeometryBatch then goes over the same records again.
    job.points = nullptr;
    job.parameters = nullptr;
}

void TrailGeometryJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    TrailGeometryJobData& job = BatchOf(descriptors)->jobs[index];
    // Without vertex memory nothing is built, but the references below are still released.
    if (descriptors[index].vertexData != nullptr)
    {
        const int32_t n = job.positionCount;
        Vector3f stackPositions[kStackPoints];
        float stackFactors[kStackPoints];
        dynamic_array<Vector3f> heapPositions(kMemTempJobAlloc);
        dynamic_array<float> heapFactors(kMemTempJobAlloc);
        Vector3f* positions = stackPositions;
        float* factors = stackFactors;
        // n counts the emitter too, so 127 stored points (n = 128) still fit on the stack and 128
        // stored points (n = 129) go to the heap.
        if (n > kStackPoints)
        {
            heapPositions.resize_uninitialized(static_cast<size_t>(n));
            heapFactors.resize_uninitialized(static_cast<size_t>(n));
            positions = heapPositions.data();
            factors = heapFactors.data();
        }
        TrailRenderer::GatherJobPoints(job, positions, factors);
        BuildLineStrip(descriptors[index].vertexData, *job.parameters, job.worldToView, job.viewToWorld, positions,
                       factors, n, false, job.shadowBias);
    }
    ReleaseJobReferences(job);
}

void FreeTrailGeometryBatch(DynamicVBOGeometryJobDescriptor* descriptors)
{
    TrailGeometryBatch* batch = BatchOf(descriptors);
    // A job the device never ran still holds its references.
    for (uint32_t i = 0; i < batch->count; ++i)
        ReleaseJobReferences(batch->jobs[i]);
    QUARN_FREE(kMemTempJobAlloc, batch);
}

// Makes one allocation for all three parts, sized for the case that every trail is drawn. Only the
// header is constructed here; descriptors and jobs are constructed in place as they are taken, and
// count starts at 0 so that freeing never touches an unused slot.
TrailGeometryBatch* AllocateBatch(size_t count)
{
    const size_t header = AlignTo16(sizeof(TrailGeometryBatch));
    const size_t descriptorBytes = AlignTo16(sizeof(DynamicVBOGeometryJobDescriptor) * count);
    void* memory =
        QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, header + descriptorBytes + sizeof(TrailGeometryJobData) * count, 16);
    auto* batch = new (memory) TrailGeometryBatch();
    batch->descriptors = reinterpret_cast<DynamicVBOGeometryJobDescriptor*>(static_cast<uint8_t*>(memory) + header);
    batch->jobs = reinterpret_cast<TrailGeometryJobData*>(static_cast<uint8_t*>(memory) + header + descriptorBytes);
    return batch;
}

Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

int32_t DestroyGameObjectCall(Object* object, void*)
{
    // The call runs later and was scheduled by instance ID, so the object may be gone by then.
    if (object != nullptr)
        DestroyObjectHighLevel(object);
    return 0;
}
} // namespace TrailRendererCpp
using namespace TrailRendererCpp;

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    // Reading writes into the parameters in place, so the trail first needs a block of its own;
    // otherwise a geometry job still holding the block would see it change.
    if constexpr (TransferFunction::IsReadingAny())
        m_Parameters = m_Parameters->Unshare();
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Transfer(m_Emitting, "m_Emitting");
    transfer.Align();
    // With autodestruct off, the memory of earlier points is dropped. If it is switched on later,
    // the trail must be seen holding points again before it may destroy its object.
    if constexpr (TransferFunction::IsReadingAny())
        if (!m_Autodestruct)
            m_HasHadPoints = false;
    // Runs after the current fields are read, because it overwrites the width curve and gradient
    // inside the parameters.
    if constexpr (TransferFunction::IsSafeReading())
        if (transfer.IsVersionAtMost(1))
            UpgradeVersion1(transfer);
}

template <class TransferFunction> void TrailRenderer::UpgradeVersion1(TransferFunction& transfer)
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    DeprecatedColors colors;
    for (ColorRGBA32& color : colors.colors)
        color = ColorRGBA32(255, 255, 255, 255);
    transfer.Transfer(startWidth, "m_StartWidth");
    transfer.Transfer(endWidth, "m_EndWidth");
    transfer.Transfer(colors, "m_Colors");
    LineParameters& parameters = *m_Parameters;
    const float larger = std::max(startWidth, endWidth);
    // The multiplier is the larger width but at least 1, so the curve keys never exceed it. Widths
    // 0.5 and 2 give multiplier 2 and keys 0.25 and 1; widths 0.2 and 0.5 give multiplier 1 and
    // keep their values as keys.
    parameters.widthMultiplier = larger > 1.0f ? larger : 1.0f;
    // Existing keys go first, so the curve ends up with just the start and end widths.
    parameters.widthCurve.RemoveKeys(0, parameters.widthCurve.GetKeyCount());
    parameters.widthCurve.AddKey(AnimationCurve::Key(0.0f, startWidth / parameters.widthMultiplier));
    parameters.widthCurve.AddKey(AnimationCurve::Key(1.0f, endWidth / parameters.widthMultiplier));
    Gradient& gradient = parameters.colorGradient;
    for (int i = 0; i < 5; ++i)
    {
        const ColorRGBA32& c = colors.colors[i];
        gradient.m_Keys[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        // Five keys spread evenly over the trail: 0, 0.25, 0.5, 0.75 and 1. Alpha uses the same
        // times, as each old colour carried its own alpha.
        gradient.m_ColorKeyTimes[i] = Gradient::TimeToKeyTime(static_cast<float>(i) * 0.25f);
        gradient.m_AlphaKeyTimes[i] = gradient.m_ColorKeyTimes[i];
    }
    gradient.m_NumColorKeys = 5;
    gradient.m_NumAlphaKeys = 5;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(TrailRenderer)

SharedTrailPoints* SharedTrailPoints::Create(MemLabelId label)
{
    return QUARN_NEW_ARGS(SharedTrailPoints, label, label);
}

// The point bounds start inverted, minimum at +infinity and maximum at -infinity, so the first
// point merged in replaces both. The ring starts with no storage.
TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::TrailRenderer), m_Points(SharedTrailPoints::Create(label)),
      m_PointBoundsMin(kInfinity, kInfinity, kInfinity), m_PointBoundsMax(-kInfinity, -kInfinity, -kInfinity),
      m_Parameters(LineParameters::Create(label))
{
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

// Releases instead of deleting: a geometry job may still hold the ring or the parameters, and the
// last holder frees them.
TrailRenderer::~TrailRenderer()
{
    m_Parameters->Release();
    m_Points->Release();
}

void TrailRenderer::InitializeClass()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        if (s_AddPointSystem < 0)
            s_AddPointSystem = dispatch->RegisterSystem(kAddPointSystemName, kAddPointInterest);
    GetRendererTypeVisibilityCallbacks(RendererType::TrailRenderer).Register(&OnTrailsVisible);
    RendererAnimationBindings::CreateTrailWidthBindingForClass();
}

void TrailRenderer::CleanupClass()
{
    GetRendererTypeVisibilityCallbacks(RendererType::TrailRenderer).Unregister(&OnTrailsVisible);
    RendererAnimationBindings::DestroyTrailWidthBindingForClass();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(s_AddPointSystem);
    // Resetting the handle lets a later InitializeClass or RegisterUpdateCallbacks register the
    // system again.
    s_AddPointSystem = -1;
}

void TrailRenderer::RegisterUpdateCallbacks()
{
    // The dispatch may come after the class's start-up: the system is registered once both exist.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        if (s_AddPointSystem < 0)
            s_AddPointSystem = dispatch->RegisterSystem(kAddPointSystemName, kAddPointInterest);
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    // AwakeFromLoad calls this for every trail, so a type that is already registered must be left
    // alone.
    if (manager == nullptr || manager->IsRegistered(RendererType::TrailRenderer))
        return;
    // Computed after the registration above; taken earlier, the bit could still be 0 and the
    // manager would be given no add-point system.
    const uint64_t addPointBit = s_AddPointSystem >= 0 ? uint64_t(1) << s_AddPointSystem : 0;
    manager->RegisterType(RendererType::TrailRenderer, addPointBit, &TrailRendererCpp::UpdateJob,
                          &CreateRendererFrameUpdateData, &CreateSingleRendererFrameUpdateData,
                          &FinishRendererFrameUpdateData);
}

int32_t TrailRenderer::GetAddPointSystem()
{
    return s_AddPointSystem;
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    GetWritableParameters().Reset();
    EmptyPoints();
}

void TrailRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Comes before the base class's awake because SetAddPointInterest gives up silently while the
    // system has no handle.
    RegisterUpdateCallbacks();
    Super::AwakeFromLoad(mode);
}

void TrailRenderer::CheckConsistency()
{
    GetWritableParameters().ClampValues();
}

// May replace the block, so a reference obtained earlier from GetParameters can be stale after
// this call.
LineParameters& TrailRenderer::GetWritableParameters()
{
    m_Parameters = m_Parameters->Unshare();
    return *m_Parameters;
}

// Call this before writing to the ring. Moving the indices alone does not need it, since a job
// keeps its own copies of the oldest index and the count.
SharedTrailPoints& TrailRenderer::WritablePoints()
{
    m_Points = m_Points->Unshare();
    return *m_Points;
}

void TrailRenderer::EmptyPoints()
{
    dynamic_array<TrailPoint>& points = WritablePoints().points;
    // The storage goes too: a long trail's ring is not kept once it is cleared.
    dynamic_array<TrailPoint> none(points.get_memory_label());
    points.swap(none);
    // Count 0 now equals capacity 0, so the next AddPoint takes its growing branch and never
    // computes a remainder by zero.
    m_NewestIndex = 0;
    m_OldestIndex = 0;
    m_PointCount = 0;
    m_PointBoundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
    m_PointBoundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

void TrailRenderer::Clear()
{
    // A pending move is handled first, so the points it records are dropped with the rest instead
    // of turning up after the clear.
    UpdateTransformInfo();
    EmptyPoints();
}

void TrailRenderer::AddPoint(const Vector3f& position, float time)
{
    dynamic_array<TrailPoint>& points = WritablePoints().points;
    const int32_t capacity = static_cast<int32_t>(points.size());
    if (m_PointCount == capacity)
    {
        // Full: lay the ring out oldest first and grow it by one element.
        dynamic_array<TrailPoint> ordered(kMemTempAlloc);
        ordered.reserve(static_cast<size_t>(m_PointCount));
        for (int32_t i = 0; i < m_PointCount; ++i)
            ordered.push_back(points[static_cast<size_t>((m_OldestIndex + i) % capacity)]);
        points.push_back(TrailPoint{});
        std::copy(ordered.begin(), ordered.end(), points.begin());
        m_OldestIndex = 0;
        m_NewestIndex = m_PointCount;
    }
    else
        m_NewestIndex = (m_NewestIndex + 1) % capacity;
    ++m_PointCount;
    // The emitting flag is stored per point. A point recorded while not emitting still takes its
    // place in the strip, with width factor 0.
    points[static_cast<size_t>(m_NewestIndex)] = TrailPoint{position, time, m_Emitting};
}

void TrailRenderer::AddPointIfFar(const Vector3f& position, float time)
{
    if (m_PointCount > 0)
    {
        const Vector3f d = position - m_Points->points[static_cast<size_t>(m_NewestIndex)].position;
        // Compares squares, which avoids a square root. The distance must be strictly greater:
        // with a minimum of 5, a move of (3, 4, 0) gives 25 > 25 and records nothing. The negated
        // form also rejects a NaN position.
        if (!(d.x * d.x + d.y * d.y + d.z * d.z > m_MinVertexDistance * m_MinVertexDistance))
            return;
    }
    AddPoint(position, time);
}

// Moves only the index and the count and leaves the ring's storage alone, so no private copy is
// needed even while a job reads it.
void TrailRenderer::RemoveExpiredPoints(float now, bool allowDestroy)
{
    const dynamic_array<TrailPoint>& points = m_Points->points;
    while (m_PointCount > 0)
    {
        const int32_t capacity = static_cast<int32_t>(points.size());
        // With m_Time 5 and points recorded at 1 and 2, the oldest is kept until the clock passes
        // 7. From 6 to 7 GatherJobPoints slides it towards the second point, so the tail shrinks
        // smoothly instead of jumping. A single point goes by its own time.
        const float deciding = m_PointCount >= 2
                                   ? points[static_cast<size_t>((m_OldestIndex + 1) % capacity)].time + m_Time
                                   : points[static_cast<size_t>(m_OldestIndex)].time + m_Time;
        // The oldest point stays until the point after it has expired too.
        if (!(deciding < now))
            break;
        m_OldestIndex = (m_OldestIndex + 1) % capacity;
        --m_PointCount;
        // Bounds can be widened point by point but not shrunk, so a removal calls for a full
        // recount at the next emission.
        m_BoundsDirty = true;
    }
    if (m_PointCount > 0)
    {
        m_HasHadPoints = true;
        return;
    }
    // The destroy is put off through the delayed calls because PrepareForRendering is still
    // walking the array that contains this trail. m_HasHadPoints keeps a new trail, which is empty
    // too, from destroying its object before it has moved.
    if (allowDestroy && m_Autodestruct && m_HasHadPoints && IsPlaying() && GetGameObjectPtr() != nullptr)
        if (DelayedCallManager* calls = GetDelayedCallManagerIfExists())
            calls->ScheduleCall(&DestroyGameObjectCall, GetGameObject().GetInstanceID(), nullptr, nullptr,
                                DelayedCallManager::kDelayedFrame, kDestroyAtOnce, 0.0f);
}

void TrailRenderer::UpdateTrailTransformInfo(bool addPoints, bool bounds, float now, int32_t frame)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (Transform* transform = GetRenderTransform())
        matrix = transform->GetLocalToWorldMatrix();
    const Vector3f position = matrix.GetPosition();
    if (addPoints)
    {
        if (m_PointCount == 0 && m_UpdatedInScene)
            AddPoint(GetDataBlock().localToWorld.GetPosition(), now);
        AddPointIfFar(position, now);
        // Destruction is not allowed here, since this step runs on job workers.
        RemoveExpiredPoints(now, false);
        const dynamic_array<TrailPoint>& points = m_Points->points;
        if (m_BoundsDirty)
        {
            if (m_PointCount == 0)
            {
                m_PointBoundsMin = position;
                m_PointBoundsMax = position;
            }
            else
            {
                const int32_t capacity = static_cast<int32_t>(points.size());
                m_PointBoundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
                m_PointBoundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
                for (int32_t i = 0; i < m_PointCount; ++i)
                {
                    const Vector3f& p = points[static_cast<size_t>((m_OldestIndex + i) % capacity)].position;
                    m_PointBoundsMin = Min(m_PointBoundsMin, p);
                    m_PointBoundsMax = Max(m_PointBoundsMax, p);
                }
            }
            m_BoundsDirty = false;
        }
        else if (m_PointCount > 0)
        {
            const Vector3f& newest = points[static_cast<size_t>(m_NewestIndex)].position;
            m_PointBoundsMin = Min(m_PointBoundsMin, newest);
            m_PointBoundsMax = Max(m_PointBoundsMax, newest);
        }
    }
    if (bounds)
    {
        // Empty point bounds count as the origin, which the box then includes.
        const bool empty = m_PointBoundsMin.x > m_PointBoundsMax.x;
        // The emitter's position is merged in because the strip starts at the transform, which can
        // be ahead of the newest point by up to the minimum vertex distance.
        const Vector3f low = Min(empty ? Vector3f(0.0f, 0.0f, 0.0f) : m_PointBoundsMin, position);
        const Vector3f high = Max(empty ? Vector3f(0.0f, 0.0f, 0.0f) : m_PointBoundsMax, position);
        // Points mark the middle of the strip, so half the width is added on every side: a
        // multiplier of 2 widens the box by 1.
        const float widen = 0.5f * m_Parameters->widthMultiplier;
        const AABB box((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(widen, widen, widen));
        Matrix4x4f inverse;
        // The cheaper affine inverse is tried first; the full inverse serves the matrices it
        // refuses.
        if (!InvertAffineMatrix(matrix, &inverse))
            InvertMatrix4x4Full(matrix, &inverse);
        GetDataBlock().localAABB = TransformAABB(box, inverse);
        ApplyWorldMatrix(matrix, frame);
        SetWorldBounds(box);
    }
    else if (addPoints)
        ApplyWorldMatrix(matrix, frame);
    // An update made outside the scene does not count, so the flag stays false until one happens
    // inside it.
    m_UpdatedInScene = IsInScene();
}

LineVertexCounts TrailRenderer::GetVertexCounts() const
{
    // Takes the stored points only, whereas the job's positionCount is one higher for the emitter.
    return CalculateTrailVertexCounts(m_PointCount, m_Parameters->numCornerVertices, m_Parameters->numCapVertices);
}

// Copies everything that may change on the main thread while the job runs. The ring and parameters
// are stored as plain pointers, so the caller must add a reference to each before scheduling.
void TrailRenderer::SetupJobData(TrailGeometryJobData& job, const LineViewMatrices& view, bool shadowPass, float now)
{
    Matrix4x4f localToWorld;
    localToWorld.SetIdentity();
    if (Transform* transform = GetRenderTransform())
        localToWorld = transform->GetLocalToWorldMatrix();
    LineViewMatrices matrices = view;
    if (m_Parameters->alignment != static_cast<int32_t>(LineAlignment::View))
    {
        // The line renderers' transform-Z frame, sized by the trail's world box.
        const Vector3f& e = GetDataBlock().worldAABB.m_Extent;
        matrices = CalculateTransformZMatrices(localToWorld, std::max(e.x, std::max(e.y, e.z)));
    }
    job.worldToView = matrices.worldToView;
    job.viewToWorld = matrices.viewToWorld;
    job.positionCount = m_PointCount + 1;
    job.oldestIndex = m_OldestIndex;
    job.emitterPosition = localToWorld.GetPosition();
    job.now = now;
    job.trailTime = m_Time;
    job.shadowBias = shadowPass ? m_Parameters->shadowBias : 0.0f;
    job.emitting = m_Emitting;
    job.points = m_Points;
    job.parameters = m_Parameters;
}

// Positions run from the emitter at 0 to the oldest point at n - 1. With n = 4, ring steps 0, 1, 2
// from the oldest are written to slots 3, 2, 1.
void TrailRenderer::GatherJobPoints(const TrailGeometryJobData& job, Vector3f* positions, float* widthFactors)
{
    const int32_t n = job.positionCount;
    const dynamic_array<TrailPoint>& ring = job.points->points;
    const int32_t capacity = static_cast<int32_t>(ring.size());
    positions[0] = job.emitterPosition;
    widthFactors[0] = job.emitting ? 1.0f : 0.0f;
    // From the oldest forwards, written from the end backwards: newest first after the emitter.
    for (int32_t i = 0; i + 1 < n; ++i)
    {
        const TrailPoint& point = ring[static_cast<size_t>((job.oldestIndex + i) % capacity)];
        positions[n - 1 - i] = point.position;
        widthFactors[n - 1 - i] = point.emitting ? 1.0f : 0.0f;
    }
    // Sliding needs two stored points, hence three positions; a lone point stays where it is.
    if (n >= 3)
    {
        const float oldestTime = ring[static_cast<size_t>(job.oldestIndex)].time;
        const float secondTime = ring[static_cast<size_t>((job.oldestIndex + 1) % capacity)].time;
        // With trail time 5, points at 1 and 2 and now at 6.5, the slide is (6.5 - 5 - 1) / 1 =
        // 0.5, halfway to the second point. The lower limit on the divisor prevents a division by
        // zero when both points carry the same time.
        const float slide = (job.now - job.trailTime - oldestTime) / std::max(secondTime - oldestTime, 1e-9f);
        const float x = std::min(std::max(slide, 0.0f), 1.0f);
        positions[n - 1] = positions[n - 1] + (positions[n - 2] - positions[n - 1]) * x;
    }
}

void TrailRenderer::PrepareForRendering(TrailRenderer* const* renderers, size_t count, const LineViewContext& view,
                                        float now)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    TrailGeometryBatch* batch = TrailRendererCpp::AllocateBatch(count);
    dynamic_array<StripGeometrySlot*> scheduled(kMemTempAlloc);
    scheduled.reserve(count);
    // The view matrices are worked out once for all trails; SetupJobData swaps them for a trail
    // that is not aligned to the view.
    const LineViewMatrices frame = CalculateLineViewMatrices(view.worldToView, view.orthographic, view.nearPlane);
    uint64_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        TrailRenderer& trail = *renderers[i];
        // Cleared before any skip, so that AddAsRenderNode refuses a trail that gets no geometry
        // this time instead of drawing its earlier strip.
        trail.m_Strip.vertexCount = 0;
        trail.RemoveExpiredPoints(now, true);
        const LineVertexCounts counts = trail.GetVertexCounts();
        if (trail.m_PointCount == 0 || counts.vertexCount == 0)
            continue;
        const uint32_t stride = GetLineVertexStride(trail.m_Parameters->generateLightingData);
        // Indices count only the trails that are drawn, which keeps the records contiguous: if the
        // second of three trails is empty, the first and third take 0 and 1.
        const uint32_t index = batch->count++;
        TrailGeometryJobData& job = *new (&batch->jobs[index]) TrailGeometryJobData();
        trail.SetupJobData(job, frame, view.shadowCasterPass, now);
        // These references keep the ring and parameters alive and make the main thread copy them
        // before any change; the job gives them back through ReleaseJobReferences.
        trail.m_Points->AddRef();
        trail.m_Parameters->AddRef();
        DynamicVBOGeometryJobDescriptor& descriptor = *new (&batch->descriptors[index]) DynamicVBOGeometryJobDescriptor();
        PlaceStripGeometry(trail.m_Strip, descriptor, counts.vertexCount, stride, trail.m_Parameters->generateLightingData,
                           offset);
        scheduled.push_back(&trail.m_Strip);
    }
    ScheduleStripGeometryJobs(device, scheduled, offset, &TrailGeometryJob, &FreeTrailGeometryBatch, batch->descriptors,
                              batch->count);
}

int32_t TrailRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    // Relies on PrepareForRendering having run for this view; -1 reports that there is nothing to
    // draw.
    if (m_Strip.vertexCount == 0)
        return -1;
    const int32_t index = FillCommonRenderNode(queue, request);
    SetupStripRenderNode(queue.GetDataCursor(), queue.GetNode(request.outputIndex), m_Strip, kTrailStripBatchKey);
    return index;
}

// Does nothing without a dispatch, a transform or a registered system. The interest belongs to the
// transform's slot in its hierarchy, not to the trail.
void TrailRenderer::SetAddPointInterest(bool interested)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (dispatch == nullptr || transform == nullptr || s_AddPointSystem < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy != nullptr)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_AddPointSystem, interested);
}

void TrailRenderer::OnAddedToScene()
{
    Super::OnAddedToScene();
    // The matrix kept from an earlier stay in a scene must not become the start of the new trail,
    // so the flag is cleared before changes are asked for.
    m_UpdatedInScene = false;
    SetAddPointInterest(true);
}

void TrailRenderer::OnRemovedFromScene()
{
    Super::OnRemovedFromScene();
    SetAddPointInterest(false);
}
