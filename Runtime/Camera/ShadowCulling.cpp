/*
 * Picks the renderers that cast shadows for the lights of a camera view and leaves them in the
 * cull results as index arrays, one per renderer list. SetupShadowCullData fills the view data
 * first; CullShadowCasters then schedules the directional records, waits for light culling and
 * does the same for positional lights. Scheduling a record derives its caster planes, then queues
 * block jobs that filter nodes, a combine job per list that closes the gaps between blocks, and an
 * optional bounds job. The jobs write into the record, so its fence must complete before its lists
 * are read.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/ActiveLights.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ShadowCullingCpp
{
using ShadowCulling::NormalizeOrZero;
using ShadowCulling::PlaneNormal;

// Stands for "no sphere limit" when stable fit is off. Its square, 1e30, still fits in a float, so
// sphereRadiusSquared stays finite.
constexpr float kNoSphereRadius = 1e15f;
// A perspective projection needs a near distance above zero; this one is small so that casters
// close to a spot light stay inside its clip volume.
constexpr float kSpotNearPlane = 0.0001f;
// Nodes of this list are culled like the others, but InvokeShadowCasterCullingCallbacks passes
// over them.
constexpr int kAuxiliaryCasterList = kCullListAuxiliary1;
// Planes are packed in groups of four, so the count is rounded up: ten planes need (10 + 3) / 4 =
// 3 blocks.
constexpr int kMaxPackedPlanes = (kMaxShadowCasterPlanes + 3) / 4;

// The six planes of a clip matrix (left, right, bottom, top, near, far).
void ClipMatrixPlanes(const Matrix4x4f& clip, Vector4f (&planes)[6])
{
    ExtractProjectionPlanes(clip, planes);
}

// The plane moved into the space the matrix maps from: a local box tested against it answers for the
// box the matrix places in the world (an oriented box).
Vector4f PlaneToLocal(const Vector4f& plane, const Matrix4x4f& localToWorld)
{
    const Vector3f n = PlaneNormal(plane);
    const Vector3f x = localToWorld.GetAxis(0), y = localToWorld.GetAxis(1), z = localToWorld.GetAxis(2);
    // Puts world = M * local into n.p + w. With plane (1, 0, 0, -2) and a matrix that scales x by
    // 2 and moves it by 5, the result is (2, 0, 0, 3): local x = -1.5 gives 0, as does its world
    // position 2. Under scale the normal is no longer of unit length, so the result serves
    // inside/outside tests, not distances.
    return Vector4f(Dot(n, x), Dot(n, y), Dot(n, z), Dot(n, localToWorld.GetPosition()) + plane.w);
}

// Bounds hold a centre and a half size, so centre 5 with extent 2 widens the box to take in 3 to
// 7.
void AddToBox(MinMaxAABB& box, const AABB& bounds)
{
    const Vector3f low = bounds.m_Center - bounds.m_Extent, high = bounds.m_Center + bounds.m_Extent;
    box.m_Min = Vector3f(std::min(box.m_Min.x, low.x), std::min(box.m_Min.y, low.y), std::min(box.m_Min.z, low.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, high.x), std::max(box.m_Max.y, high.y), std::max(box.m_Max.z, high.z));
}

// Blocks and lists without casters hand in a default MinMaxAABB, so that default has to leave the
// minimum and maximum of the other box unchanged.
void MergeBox(MinMaxAABB& box, const MinMaxAABB& other)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, other.m_Min.x), std::min(box.m_Min.y, other.m_Min.y),
                         std::min(box.m_Min.z, other.m_Min.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, other.m_Max.x), std::max(box.m_Max.y, other.m_Max.y),
                         std::max(box.m_Max.z, other.m_Max.z));
}

// A comparison with NaN is false, so whether a broken box passed a later test would depend on how
// that test is written, and an infinite box would stretch the merged caster bounds without limit.
inline bool IsFiniteBox(const AABB& box)
{
    return std::isfinite(box.m_Center.x) && std::isfinite(box.m_Center.y) && std::isfinite(box.m_Center.z) &&
           std::isfinite(box.m_Extent.x) && std::isfinite(box.m_Extent.y) && std::isfinite(box.m_Extent.z);
}

// What the local-light kernels test beyond the caster planes.
struct LocalLightVolume
{
    LightType type = LightType::kPoint;
    Vector3f position;
    float rangeSquared = 0.0f;
    // Tells whether clipPlanes were filled, which happens for an override matrix or a spot light;
    // otherwise they must not be read.
    bool hasClip = false;
    Vector4f clipPlanes[6];
};

// State shared by the block jobs of one record and one renderer list. The blocks read the common
// fields and write to their own slots of the block arrays and their own stretch of the output, so
// they need no lock. CombineListJob joins the slots and frees the whole object.
struct ListJob
{
    const ShadowCasterCullResult* record;
    const ShadowCullData* data;
    RendererCullList list;
    VisibleIndexList* output;
    MinMaxAABB* listBox; // null without bounds
    Geometry::PlaneBlock planes[kMaxPackedPlanes];
    int packedPlaneCount;
    bool directional;
    bool skipLightmapped;
    LocalLightVolume volume;
    // Indexed by layer; zero means the layer has no distance limit.
    float layerDistances[32];
    BlockRange blocks[kMaxBlockRanges];
    int32_t blockCounts[kMaxBlockRanges];
    MinMaxAABB blockBoxes[kMaxBlockRanges];
    int32_t blockInvalidNode[kMaxBlockRanges]; // the first node with non-finite bounds, or -1
    size_t blockCount;
};

// Narrows the casters of a non-directional light after the caster planes have passed them. Exactly
// one of three cases applies: range sphere, no further test, or clip planes.
bool PassesLocalVolume(const ListJob& job, const SceneNode& node, const AABB& box)
{
    const LocalLightVolume& volume = job.volume;
    // Compares squares to avoid a root: with range 10, a box whose nearest point is 9 away passes,
    // as 81 < 100, while one at exactly 10 fails. An override matrix replaces this sphere by its
    // clip planes, even for a point light.
    if (volume.type == LightType::kPoint && !volume.hasClip)
        return Geometry::SqrDistancePointAABB(volume.position, box) < volume.rangeSquared;
    // Light types with neither a sphere nor clip planes rely on the caster planes alone.
    if (!volume.hasClip)
        return true;
    // The world box is tested first because it is at hand and spares the matrix work for nodes
    // clearly outside.
    if (!Geometry::AABBVersusPlanes(box, volume.clipPlanes))
        return false;
    // The world box of a rotated renderer can reach into the volume where the renderer itself does
    // not. Moving the planes into local space tests the tighter oriented box instead.
    const RendererDataBlock& block = node.renderer->GetDataBlock();
    Vector4f local[6];
    for (int i = 0; i < 6; ++i)
        local[i] = PlaneToLocal(volume.clipPlanes[i], block.localToWorld);
    return Geometry::AABBVersusPlanes(block.localAABB, local);
}

// Filters one block of nodes and writes the survivors, in node order, from the start of the
// block's own range in the shared index array. Several blocks may run at once, so anything written
// here must belong to blockIndex.
void CullBlockJob(void* userData, unsigned blockIndex)
{
    ListJob& job = *static_cast<ListJob*>(userData);
    const ShadowCasterCullResult& record = *job.record;
    const ShadowCullData& data = *job.data;
    const BlockRange& range = job.blocks[blockIndex];
    // The output array has room for one index per node, so a block whose nodes all pass still ends
    // before the next block's range.
    int32_t* indices = job.output->indices + range.m_StartIndex;
    int32_t size = 0;
    int32_t invalid = -1;
    const uint32_t lightMask = record.light->m_CullingMask;
    const size_t end = range.m_StartIndex + range.m_RangeSize;
    for (size_t i = range.m_StartIndex; i < end; ++i)
    {
        const SceneNode& node = job.list.nodes[i];
        // Comes before the bounds check, so a node dropped by layer or LOD is not reported for
        // broken bounds.
        if (!SceneNodePassesLayerAndLOD(node, record.parameters))
            continue;
        const AABB& box = job.list.bounds[i];
        if (!IsFiniteBox(box))
        {
            // Keeps the first offender and goes on; CombineListJob does the reporting, which gives
            // at most one message per list instead of one per broken renderer.
            if (invalid < 0)
                invalid = static_cast<int32_t>(i);
            continue;
        }
        if (!Geometry::IntersectAABBPlanesSoA(box, job.planes, job.packedPlaneCount))
            continue;
        if (!ShadowCulling::IsShadowCaster(node, box, lightMask, job.skipLightmapped, data, job.layerDistances))
            continue;
        // A directional light has no position or range to test, and its volume is left at the
        // defaults.
        if (!job.directional && !PassesLocalVolume(job, node, box))
            continue;
        // The stored value is the index in the whole list, not in the block, so it stays valid
        // when CombineListJob moves it.
        indices[size++] = static_cast<int32_t>(i);
    }
    // Runs on the job's thread, once per block and even when nothing survived, so the callback has
    // to cope with concurrent calls and an empty index list.
    if (record.parameters.customCullCallback != nullptr)
        record.parameters.customCullCallback(job.list.nodes, job.list.bounds, indices, size,
                                             record.parameters.customCullUserData);
    MinMaxAABB box;
    // Follows the custom callback so that the box is built from the index list as it stands after
    // that call.
    if (job.listBox != nullptr)
        for (int32_t k = 0; k < size; ++k)
            AddToBox(box, job.list.bounds[indices[k]]);
    job.blockBoxes[blockIndex] = box;
    job.blockCounts[blockIndex] = size;
    job.blockInvalidNode[blockIndex] = invalid;
}

// Runs after the blocks of a list and packs their survivors into one gapless run. With blocks
// starting at 0 and 100 that kept 30 and 12 nodes, entries 100 to 111 move to 30 to 41 and the
// size becomes 42.
void CombineListJob(void* userData)
{
    ListJob* job = static_cast<ListJob*>(userData);
    int32_t* indices = job->output->indices;
    // Block 0 already sits at the front of the array, so it only seeds the totals. Reading it
    // needs at least one block, which holds because ScheduleRecord creates no job for an empty
    // list.
    int32_t total = job->blockCounts[0];
    MinMaxAABB box = job->blockBoxes[0];
    int32_t invalid = job->blockInvalidNode[0];
    for (size_t block = 1; block < job->blockCount; ++block)
    {
        const int32_t count = job->blockCounts[block];
        // Source and target can overlap: with 90 kept so far, 50 entries move from 100 to 90,
        // hence memmove. Going through the blocks in ascending order keeps the target from
        // reaching entries not yet moved. If the blocks before it were completely full, the block
        // is already in place.
        if (count > 0 && static_cast<size_t>(total) != job->blocks[block].m_StartIndex)
            std::memmove(indices + total, indices + job->blocks[block].m_StartIndex, sizeof(int32_t) * count);
        total += count;
        MergeBox(box, job->blockBoxes[block]);
        // Blocks are visited in order, so the first one found is the lowest broken node index of
        // the list.
        if (invalid < 0)
            invalid = job->blockInvalidNode[block];
    }
    job->output->size = total;
    if (job->listBox != nullptr)
        *job->listBox = box;
    if (invalid >= 0)
    {
        const BaseRenderer* renderer = job->list.nodes[invalid].renderer;
        const GameObject* gameObject = renderer->GetRendererGameObject();
        ErrorStringObject("Shadow caster culling: a renderer's bounds are not finite numbers; it casts no shadows",
                          gameObject != nullptr ? gameObject->GetInstanceID() : 0);
    }
    // The job data is used for the last time here; nothing may hold a pointer to it past this job.
    FreeWithLabel(job, kMemTempJobAlloc);
}

// Small separate allocation, since the ListJob objects are already freed when MergeBoundsJob runs.
struct BoundsJob
{
    ShadowCasterCullResult* record;
};

// Depends on the combine jobs of the record's lists, because those write listBounds. Lists without
// nodes had no job and still hold the default box set by ScheduleRecord.
void MergeBoundsJob(void* userData)
{
    BoundsJob* job = static_cast<BoundsJob*>(userData);
    ShadowCasterCullResult& record = *job->record;
    MinMaxAABB box;
    for (int32_t list = 0; list < record.listCount; ++list)
        MergeBox(box, record.listBounds[list]);
    record.casterBounds = box;
    FreeWithLabel(job, kMemTempJobAlloc);
}

// Derives the volume that PassesLocalVolume tests. An override matrix wins over the light's own
// shape; without one, only a spot light gets clip planes.
void SetupLocalVolume(const SharedLightData& light, LocalLightVolume& volume)
{
    volume.type = light.GetType();
    volume.position = light.GetPosition();
    volume.rangeSquared = light.m_Range * light.m_Range;
    Matrix4x4f clip;
    if (light.m_Shadows.m_UseCullingMatrixOverride)
    {
        clip = light.m_Shadows.m_CullingMatrixOverride;
        volume.hasClip = true;
    }
    else if (volume.type == LightType::kSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.m_CotanHalfSpotAngle, kSpotNearPlane, light.m_Range);
        Matrix4x4f flip;
        // The projection looks down negative z while the light's space has its forward on positive
        // z, so z is negated between the two: a point at light z = 5 enters the projection at -5.
        // Without the flip the volume would lie behind the light.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f view;
        MultiplyMatrices4x4(flip, light.m_WorldToLight, &view);
        MultiplyMatrices4x4(projection, view, &clip);
        volume.hasClip = true;
    }
    // For the remaining lights the matrix was not set, so no planes may be taken from it.
    if (volume.hasClip)
        ClipMatrixPlanes(clip, volume.clipPlanes);
}

// Steps 3 and 4 of a record: its planes, its lists and its jobs.
void ScheduleRecord(CullResults& results, ShadowCasterCullResult& record, const JobFence& dependsOn,
                    JobBatchDispatcher& dispatcher)
{
    ShadowCullData& data = *results.shadowCullData;
    const SharedLightData& light = *record.light;
    const bool directional = light.GetType() == LightType::kDirectional;
    const uint8_t noSkip[6] = {0, 0, 0, 0, 0, 0};
    Vector4f planes[kMaxShadowCasterPlanes];
    // The frustum corners may reach further than shadows do. With a shadow distance of 50 and a
    // frustum far of 200 the fraction is 0.25; for an implicit projection both values are the same
    // and it is 1.
    const float farFraction = data.shadowFrustumFar > 0.0f ? data.shadowDistance / data.shadowFrustumFar : 1.0f;
    // The light argument has two meanings: a direction for directional lights, a position for the
    // others.
    const int32_t planeCount = ShadowCulling::CalculateShadowCasterCullingPlanes(
        data.orthographic, data.frustumPlanes, data.shadowClipToWorld, data.cameraPosition, directional,
        directional ? light.GetForward() : light.GetPosition(), planes, noSkip, 1.0f, farFraction);

    // The record keeps its own copy because the planes differ per light. The block jobs read this
    // copy later, so it must be complete before they are scheduled.
    record.parameters = results.parameters;
    for (int32_t p = 0; p < planeCount; ++p)
        record.parameters.cullingPlanes[p] = planes[p];
    record.parameters.cullingPlaneCount = planeCount;
    record.parameters.worldToClipMatrix = data.cullingMatrix;
    record.parameters.position = data.cameraPosition;
    // Layer distances are tested by IsShadowCaster with the merged table, not through these
    // parameters.
    record.parameters.layerCullMode = LayerCullMode::None;
    data.wholeFrustumPlanes.count = planeCount;
    for (int32_t p = 0; p < planeCount; ++p)
        data.wholeFrustumPlanes.planes[p] = planes[p];

    // The groups answer for the light's planes; the queue of its casters keeps a reference of its own.
    record.batchCulling = CullBatchRendererGroups(planeCount, planes, results.parameters.lodParameters,
                                                  results.parameters.sceneCullingMask);
    const int32_t listCount = results.parameters.rendererListCount;
    record.listCount = listCount;
    // Asks for at least one element so that a record without lists still gets a valid array.
    record.visible = static_cast<VisibleIndexList*>(AllocateWithLabel(
        sizeof(VisibleIndexList) * (listCount > 0 ? listCount : 1), kMemTempJobAlloc, alignof(VisibleIndexList),
        __FILE__, __LINE__));
    bool anyNodes = false;
    for (int32_t list = 0; list < listCount; ++list)
    {
        VisibleIndexList& visible = record.visible[list];
        // The memory is raw, so each entry is set before the skip below; empty lists then keep
        // their default state and readers can still visit them.
        visible = VisibleIndexList();
        const size_t count = results.parameters.renderers[list].count;
        if (count == 0)
            continue;
        anyNodes = true;
        // Sized for the case that each node casts a shadow, which also lets the blocks write at
        // their own start index without knowing the other blocks' counts.
        visible.indices = static_cast<int32_t*>(
            AllocateWithLabel(sizeof(int32_t) * count, kMemTempJobAlloc, alignof(int32_t), __FILE__, __LINE__));
        visible.capacity = static_cast<int32_t>(count);
    }
    const bool wantBounds = results.parameters.computeShadowCasterBounds;
    if (wantBounds)
    {
        record.listBounds = static_cast<MinMaxAABB*>(AllocateWithLabel(
            sizeof(MinMaxAABB) * (listCount > 0 ? listCount : 1), kMemTempJobAlloc, alignof(MinMaxAABB), __FILE__,
            __LINE__));
        // Lists that get no job are merged as well, so they need a defined box.
        for (int32_t list = 0; list < listCount; ++list)
            record.listBounds[list] = MinMaxAABB();
    }
    // With nothing to test, the record is done when its dependency is. No bounds job runs either,
    // so casterBounds keeps its initial value.
    if (!anyNodes)
    {
        record.fence = dependsOn;
        return;
    }

    LocalLightVolume volume;
    if (!directional)
        SetupLocalVolume(light, volume);
    const bool skipLightmapped = ShadowCulling::LightSkipsLightmappedCasters(light, results.parameters.useShadowmask);

    // The fixed array serves the usual number of lists without an allocation; the dynamic one
    // takes over when listCount exceeds it.
    JobFence listFences[kCullListBuiltinCount + 16];
    dynamic_array<JobFence> manyFences(kMemTempJobAlloc);
    JobFence* fences = listFences;
    if (listCount > static_cast<int32_t>(sizeof(listFences) / sizeof(listFences[0])))
    {
        manyFences.resize_initialized(listCount, JobFence());
        // The pointer stays valid because the array gets its full size at once and is not grown
        // afterwards.
        fences = manyFences.data();
    }
    uint32_t fenceCount = 0;
    for (int32_t list = 0; list < listCount; ++list)
    {
        const RendererCullList& cullList = results.parameters.renderers[list];
        if (cullList.count == 0)
            continue;
        // This memory is raw and no constructor runs, so a field added to ListJob has to be
        // assigned here too.
        ListJob* job = static_cast<ListJob*>(
            AllocateWithLabel(sizeof(ListJob), kMemTempJobAlloc, alignof(ListJob), __FILE__, __LINE__));
        job->record = &record;
        // The jobs keep pointers to the record and the cull data, so both must stay alive and in
        // place until the record's fence completes.
        job->data = &data;
        job->list = cullList;
        job->output = &record.visible[list];
        job->listBox = wantBounds ? &record.listBounds[list] : nullptr;
        job->packedPlaneCount = Geometry::PackPlanesForSimd(planes, planeCount, job->planes);
        job->directional = directional;
        job->skipLightmapped = skipLightmapped;
        job->volume = volume;
        // No light distances are passed, so the camera's table goes through unchanged.
        ShadowCulling::MergeLayerCullDistances(data.layerCullDistances, nullptr, job->layerDistances);
        job->blockCount = SplitIntoBlockRangesForWorkers(job->blocks, cullList.count, kMinimumShadowCastersPerBlock);
        // Gives each block a valid empty result before any job can run.
        for (size_t block = 0; block < job->blockCount; ++block)
        {
            job->blockCounts[block] = 0;
            job->blockBoxes[block] = MinMaxAABB();
            job->blockInvalidNode[block] = -1;
        }
        fences[fenceCount] = JobFence();
        // The block jobs wait for dependsOn, and the combine job runs after the last of them; the
        // fence stored here is the one later merged into the record's.
        dispatcher.ScheduleJobForEach(fences[fenceCount], &CullBlockJob, job, static_cast<uint32_t>(job->blockCount),
                                      &CombineListJob, dependsOn);
        ++fenceCount;
    }
    JobFence listsDone;
    CombineDependencies(listsDone, dispatcher, fences, fenceCount, kMemTempJobAlloc);
    if (wantBounds)
    {
        BoundsJob* job = static_cast<BoundsJob*>(
            AllocateWithLabel(sizeof(BoundsJob), kMemTempJobAlloc, alignof(BoundsJob), __FILE__, __LINE__));
        job->record = &record;
        // With bounds wanted, the record's fence covers the merge as well, so whoever waits on it
        // may read both the index lists and casterBounds.
        dispatcher.ScheduleJobDepends(record.fence, &MergeBoundsJob, job, listsDone);
    }
    else
    {
        record.fence = listsDone;
    }
}

// Handles the records in [first, end), cut to the number that exist. One dispatcher takes the jobs
// of the whole range, and KickJobs comes after the last record.
void ScheduleRecords(CullResults& results, int32_t first, int32_t end, const JobFence& dependsOn)
{
    if (!results.parameters.shadowsInLightJob)
        return;
    JobBatchDispatcher dispatcher;
    for (int32_t i = first; i < end && i < static_cast<int32_t>(results.shadowCasters.size()); ++i)
        ScheduleRecord(results, *results.shadowCasters[i], dependsOn, dispatcher);
    dispatcher.KickJobs();
}

// The light may cast visible shadows in this view (positional lights, light culling's rule).
bool PositionalLightCastsShadows(const ActiveLight& light, const ShadowCullData& data)
{
    // The depth test is written as a negated "less than", so a depth that is NaN counts as too
    // far. When the shadow distance does not exceed the near clip, no visible surface can receive
    // shadows.
    if (!light.isOnScreen || !(light.shadowDepth < data.shadowDistance) || !(data.shadowDistance > data.nearClip))
        return false;
    if (!data.useSphere)
        return true;
    const Vector3f c(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z);
    const Vector3f toSphere = c - data.sphereCentre;
    // Rejects spheres that do not touch: with a shadow sphere of radius 75 and a light sphere of
    // radius 10, a centre distance above 85 fails.
    const float reach = light.boundingSphere.w + data.sphereRadius;
    if (Dot(toSphere, toSphere) > reach * reach)
        return false;
    // A box whose centre lies inside the shadow sphere surely meets it, which spares the full box
    // test below.
    const Vector3f boxToSphere = light.bounds.m_Center - data.sphereCentre;
    if (data.sphereRadiusSquared > Dot(boxToSphere, boxToSphere))
        return true;
    Geometry::Sphere sphere;
    sphere.center = data.sphereCentre;
    sphere.radius = data.sphereRadius;
    return Geometry::IntersectAABBSphere(light.bounds, sphere);
}

bool LightHasShadowByte(const SharedLightData& light)
{
    return light.m_Shadows.m_Type != kLightShadowsNone && light.m_Shadows.m_Strength >= 1.0f;
}

// Stops at the first light that satisfies the predicate. A missing manager counts as having no
// lights.
template <typename Predicate>
bool AnyManagedLight(Predicate&& predicate)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return false;
    const List<Light>& lights = manager->GetLights();
    for (ListNode<Light>* node = lights.Front(); node != nullptr; node = lights.Next(*node))
        if (predicate(node->GetData()->GetLightData()))
            return true;
    return false;
}

// Whether any light of the manager may need a local shadow record (spares the wait for light culling).
bool AnyLocalLightCastsShadows()
{
    return AnyManagedLight([](const SharedLightData& data) {
        return data.GetType() != LightType::kDirectional && data.GetType() != LightType::kRectangle &&
               LightHasShadowByte(data);
    });
}
} // namespace ShadowCullingCpp

// Asks for the shadow type alone and takes lights of any type, so it can be true where
// AnyLocalLightCastsShadows is false.
bool ShadowCulling::AnyLightCastsShadows()
{
    return ShadowCullingCpp::AnyManagedLight(
        [](const SharedLightData& data) { return data.m_Shadows.m_Type != kLightShadowsNone; });
}

// Gathers the per-view values that the later culling steps read. Order matters inside: position
// and forward come before the layer offset, and the copied planes before the far plane is moved.
void ShadowCulling::SetupShadowCullData(const ShadowCameraInput& camera, const SceneCullingParameters& parameters,
                                        bool useStableFit, ShadowCullData& out, float shadowDistance)
{
    using namespace ShadowCullingCpp;
    out = ShadowCullData();
    out.cameraToWorld = camera.cameraToWorld;
    out.cameraWorldToClip = parameters.worldToClipMatrix;
    InvertMatrix4x4Full(parameters.worldToClipMatrix, &out.cameraClipToWorld);
    out.standardProjection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
    MultiplyMatrices4x4(out.standardProjection, camera.worldToCamera, &out.standardWorldToClip);
    out.cullingMatrix = parameters.worldToClipMatrix;
    out.cullingMask = parameters.cullingMask;
    out.cameraPosition = camera.cameraToWorld.GetPosition();
    // The camera looks along its negative z axis.
    out.cameraForward = NormalizeOrZero(camera.cameraToWorld.GetAxis(2) * -1.0f, 1e-5f);
    out.pixelWidth = camera.pixelWidth;
    out.pixelHeight = camera.pixelHeight;
    out.stereo = parameters.stereo;
    out.orthographic = camera.orthographic;
    // These two terms let x and y influence clip depth, which tilts the near plane away from the
    // view axis.
    out.obliqueProjection = camera.projection.Get(2, 0) != 0.0f || camera.projection.Get(2, 1) != 0.0f;
    out.implicitProjection = camera.implicitProjection;
    out.orthographicSize = camera.orthographicSize;
    out.fieldOfView = camera.fieldOfView;
    out.aspect = camera.aspect;
    out.shadowDistance = shadowDistance;
    out.nearClip = camera.nearClip;
    out.farClip = camera.farClip;
    out.customCullCallback = parameters.customCullCallback;
    out.customCullUserData = parameters.customCullUserData;
    // Only the address is kept, so the parameters must outlive the shadow cull data.
    out.sceneCullingParameters = &parameters;

    // Depth of the camera position along its forward axis; adding a layer distance to it gives the
    // plane offset that IsShadowCaster uses.
    out.layerPlaneOffset = Dot(out.cameraPosition, out.cameraForward);
    for (int i = 0; i < kShadowFrustumPlaneCount && i < parameters.cullingPlaneCount; ++i)
        out.frustumPlanes[i] = parameters.cullingPlanes[i];
    // The far plane at the nearer of the culling far distance and the shadow distance.
    const Vector4f& far = parameters.cullingPlanes[kShadowPlaneFar];
    const Vector3f farNormal = PlaneNormal(far);
    // The planes face inward, so a usable far normal points against the view direction; otherwise
    // the copied plane stays as it is.
    if (Dot(farNormal, out.cameraForward) < 0.0f)
    {
        // Distance from the camera to the far plane. For a camera at the origin with a far plane
        // at 1000 and a shadow distance of 150, w goes from 1000 to 1000 - 1000 + 150 = 150. A
        // shadow distance beyond the far plane changes nothing.
        const float cullFar = far.w + Dot(farNormal, out.cameraPosition);
        out.frustumPlanes[kShadowPlaneFar].w = far.w - cullFar + std::min(cullFar, shadowDistance);
    }

    // An implicit projection can be rebuilt from its settings with the shadow distance as its far
    // end.
    if (camera.implicitProjection)
    {
        Matrix4x4f projection;
        if (camera.orthographic)
            projection.SetOrtho(-camera.orthographicSize * camera.aspect, camera.orthographicSize * camera.aspect,
                                -camera.orthographicSize, camera.orthographicSize, camera.nearClip, shadowDistance);
        else
            projection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, shadowDistance);
        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(projection, camera.worldToCamera, &worldToClip);
        InvertMatrix4x4Full(worldToClip, &out.shadowClipToWorld);
        out.shadowFrustumFar = shadowDistance;
    }
    else
    {
        // A custom matrix cannot be shortened that way, so the full frustum is kept and
        // ScheduleRecord scales it with the ratio of shadow distance to shadowFrustumFar.
        out.shadowClipToWorld = out.cameraClipToWorld;
        out.shadowFrustumFar = camera.farClip;
    }

    if (useStableFit)
    {
        const float g = CalculateShadowSphereOffset(camera.orthographic, camera.fieldOfView);
        // The sphere's centre lies on the view axis and its far side touches the shadow distance:
        // with g = 0.25 and a distance of 100, the centre is 25 ahead and the radius 75, together
        // 100.
        out.sphereCentre = camera.cameraToWorld.MultiplyPoint3(Vector3f(0.0f, 0.0f, -g * shadowDistance));
        out.sphereRadius = (1.0f - g) * shadowDistance;
        out.useSphere = true;
    }
    else
    {
        out.sphereCentre = Vector3f(0.0f, 0.0f, 0.0f);
        out.sphereRadius = kNoSphereRadius;
        out.useSphere = false;
    }
    out.sphereRadiusSquared = out.sphereRadius * out.sphereRadius;
    if (camera.layerCullDistances != nullptr)
        for (int layer = 0; layer < 32; ++layer)
            out.layerCullDistances[layer] = camera.layerCullDistances[layer];
    out.layerCullSpherical = camera.layerCullSpherical;
}

void ShadowCulling::MergeLayerCullDistances(const float* camera, const float* light, float* out)
{
    for (int layer = 0; layer < 32; ++layer)
    {
        const float a = camera != nullptr ? camera[layer] : 0.0f;
        const float b = light != nullptr ? light[layer] : 0.0f;
        // Zero means no limit, so it must not win the minimum: 0 and 40 give 40, 30 and 40 give
        // 30, and two zeros stay 0.
        out[layer] = a == 0.0f ? b : (b == 0.0f ? a : std::min(a, b));
    }
}

// Decides per light whether renderers with a lightmap are left out. Baked output skips them and
// realtime keeps them; mixed skips them in subtractive mode alone, and any other bake type follows
// useShadowmask.
bool ShadowCulling::LightSkipsLightmappedCasters(const SharedLightData& light, bool useShadowmask)
{
    const LightBakingOutput& output = light.m_BakingOutput;
    if (output.isBaked)
        return true;
    const LightmapBakeMode& mode = output.lightmapBakeMode;
    if (mode.lightmapBakeType == LightBakeType::kRealtime)
        return false;
    if (mode.lightmapBakeType == LightBakeType::kMixed)
        return mode.mixedLightingMode == MixedLightingMode::kSubtractive;
    return useShadowmask;
}

// Applies the tests that do not depend on the light's shape: casting flag, lightmap, layer masks
// and layer distance. CullBlockJob calls it after the plane test, with bounds already known to be
// finite.
bool ShadowCulling::IsShadowCaster(const SceneNode& node, const AABB& bounds, uint32_t lightCullingMask,
                                   bool skipLightmapped, const ShadowCullData& data, const float* layerDistances)
{
    if ((node.flags & SceneNodeFlags::kShadowCastingMask) == 0)
        return false;
    if (skipLightmapped && node.renderer != nullptr && node.renderer->GetDataBlock().lightmapIndex != kNoLightmapIndex)
        return false;
    // Keeps the shift below within 0 to 31. The layer must be set in both the light's and the
    // camera's mask.
    const uint32_t layer = node.layer & 31;
    if (((lightCullingMask & data.cullingMask) & (1u << layer)) == 0)
        return false;
    const float distance = layerDistances[layer];
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
    {
        // The spherical mode measures to the centre of the bounds, so a large renderer drops out
        // although its near side is still within the distance.
        const Vector3f delta = bounds.m_Center - data.cameraPosition;
        return !(Dot(delta, delta) > distance * distance);
    }
    // Beyond the plane parallel to the far plane at that distance from the camera.
    const Vector4f plane(-data.cameraForward.x, -data.cameraForward.y, -data.cameraForward.z,
                         data.layerPlaneOffset + distance);
    return Geometry::AABBVersusPlanes(bounds, &plane, 1);
}

// Links both ways: the record holds the light's index and the light holds the record's. Records
// are allocated one by one and the array stores pointers, so its growth does not move a record
// that running jobs refer to.
ShadowCasterCullResult& ShadowCulling::AddShadowCasterRecord(CullResults& results, int32_t lightIndex)
{
    ShadowCasterCullResult* record = QUARN_NEW(ShadowCasterCullResult, kMemTempJobAlloc);
    ActiveLight& light = results.activeLights.lights[lightIndex];
    record->lightIndex = lightIndex;
    record->light = light.light;
    // Must be read before the push, while the size still equals the index the new record will get.
    light.shadowIndex = static_cast<int32_t>(results.shadowCasters.size());
    results.shadowCasters.push_back(record);
    return *record;
}

// These jobs may be scheduled while scene culling is still running, since they depend on its
// fence.
void ShadowCulling::CullDirectionalShadowCasters(int32_t count, CullResults& results)
{
    ShadowCullingCpp::ScheduleRecords(results, 0, count, results.sceneCullingFence);
}

void ShadowCulling::CullLocalLightShadowCasters(int32_t first, int32_t end, CullResults& results,
                                                const JobFence& dependsOn)
{
    ShadowCullingCpp::ScheduleRecords(results, first, end, dependsOn);
}

// Sets bit f of a caster's mask when its box may touch cube face f, so a caster reaching faces 0
// and 2 gets 1 + 4 = 5. A caster touching no face gets 0. The planes are also stored as split
// planes, one set of six per face.
void ShadowCulling::ComputeCubeFaceCasterMasks(uint8_t* masks, const AABB* casterBounds, size_t casterCount,
                                               const Matrix4x4f (&views)[6], const Matrix4x4f (&projections)[6],
                                               ShadowCullData& data)
{
    Vector4f facePlanes[6][6];
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f clip;
        MultiplyMatrices4x4(projections[face], views[face], &clip);
        ExtractProjectionPlanes(clip, facePlanes[face]);
        ShadowPlaneSet& set = data.splitPlanes[face];
        set.count = 6;
        for (int p = 0; p < 6; ++p)
            set.planes[p] = facePlanes[face][p];
    }
    for (size_t i = 0; i < casterCount; ++i)
    {
        uint8_t mask = 0;
        // Tests just the four side planes; near and far do not affect the mask.
        for (int face = 0; face < 6; ++face)
            if (Geometry::AABBVersusPlanes(casterBounds[i], facePlanes[face], 4))
                mask = static_cast<uint8_t>(mask | (1u << face));
        masks[i] = mask;
    }
}

// Reads the finished index lists, so the record's fence must have completed before this call.
void ShadowCulling::InvokeShadowCasterCullingCallbacks(const CullResults& results, const ShadowCasterCullResult& record,
                                                       const ShadowCullData& data)
{
    dynamic_array<BaseRenderer*> byType[kRendererTypeCount];
    bool typeHasCallbacks[kRendererTypeCount];
    bool any = false;
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        byType[type].set_memory_label(kMemTempAlloc);
        typeHasCallbacks[type] = GetRendererTypeVisibilityCallbacks(static_cast<RendererType>(type)).GetCount() != 0;
        any |= typeHasCallbacks[type];
    }
    // Without a registered callback the walk over the casters would have no use.
    if (!any)
        return;
    for (int32_t list = 0; list < record.listCount && list < results.parameters.rendererListCount; ++list)
    {
        if (list == ShadowCullingCpp::kAuxiliaryCasterList)
            continue;
        const RendererCullList& cullList = results.parameters.renderers[list];
        const VisibleIndexList& visible = record.visible[list];
        for (int32_t i = 0; i < visible.size; ++i)
        {
            // Visible indices refer to the node array of the same list, so both must come from the
            // same position.
            BaseRenderer* renderer = cullList.nodes[visible.indices[i]].renderer;
            const int type = static_cast<int>(renderer->GetRendererType()) & 63;
            // The type is checked against the array size before it is used as an index.
            if (type < kRendererTypeCount && typeHasCallbacks[type])
                byType[type].push_back(renderer);
        }
    }
    const SharedLightData& light = *record.light;
    RendererTypeVisibilityView view;
    view.viewMatrix = light.m_WorldToLight;
    view.worldToCameraMatrix = light.m_WorldToLight;
    view.cullingMatrix = data.cullingMatrix;
    view.nearClip = data.nearClip;
    // The view handed to callbacks ends at the shadow distance rather than at the camera's far
    // clip.
    view.farClip = data.shadowDistance;
    view.orthographic = light.GetType() == LightType::kDirectional ? 1 : 0;
    view.fromLight = 1;
    InvokeRendererTypeVisibilityCallbacks(byType, view);
}

// Directional records are scheduled before the wait on light culling, so their jobs can run in the
// meantime. The record array therefore holds the directional records first and the positional ones
// from directionalRecords on.
void ShadowCulling::CullShadowCasters(CullResults& results)
{
    using namespace ShadowCullingCpp;
    if (!results.shadowCullData.has_value() || !results.parameters.shadowsInLightJob)
        return;
    ActiveLights& lights = results.activeLights;
    const ShadowCullData& data = *results.shadowCullData;
    // Directional records come first: light culling appended them on this thread.
    const int32_t directionalCount = lights.directionalCount;
    for (int32_t i = 0; i < directionalCount; ++i)
    {
        ActiveLight& light = lights.lights[i];
        light.castsShadows = true;
        if (light.isOnScreen && light.light->m_Shadows.m_Type != kLightShadowsNone)
        {
            AddShadowCasterRecord(results, i);
            // The camera's depth texture serves the screen-space collection of such a light.
            lights.directionalCastsShadows = true;
        }
    }
    const int32_t directionalRecords = static_cast<int32_t>(results.shadowCasters.size());
    if (directionalRecords > 0)
        CullDirectionalShadowCasters(directionalRecords, results);

    if (results.parameters.renderingPath == 0 || !AnyLocalLightCastsShadows())
        return;
    // The positional records exist once light culling has finished.
    SyncFence(results.activeLightsFence);
    // The on-screen positional lights follow the directional ones without a gap. With 2
    // directional lights, 3 spots, 4 points and 1 area light, the loop covers indices 2 to 9. The
    // counts come from light culling, so they are read after the sync.
    const int32_t onScreenEnd = lights.directionalCount + lights.onScreenCounts[kActiveLightSpot] +
                                lights.onScreenCounts[kActiveLightPoint] + lights.onScreenCounts[kActiveLightArea];
    for (int32_t i = lights.directionalCount; i < onScreenEnd && i < static_cast<int32_t>(lights.lights.size()); ++i)
    {
        ActiveLight& light = lights.lights[i];
        light.castsShadows = light.type != LightType::kRectangle && LightHasShadowByte(*light.light) &&
                             PositionalLightCastsShadows(light, data);
        if (light.castsShadows)
            AddShadowCasterRecord(results, i);
    }
    const int32_t end = static_cast<int32_t>(results.shadowCasters.size());
    // Passes an empty fence, as the light culling these records need was already waited for above.
    if (end > directionalRecords)
        CullLocalLightShadowCasters(directionalRecords, end, results, JobFence());
}

void ShadowCulling::InstallCullingHook()
{
    GetCullingHooks().cullShadowCasters = &ShadowCulling::CullShadowCasters;
}

void ShadowCulling::UninstallCullingHook()
{
    // Clears the hook only while it still points here, so a function installed later by other code
    // stays in place.
    if (GetCullingHooks().cullShadowCasters == &ShadowCulling::CullShadowCasters)
        GetCullingHooks().cullShadowCasters = nullptr;
}
