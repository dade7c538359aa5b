/*
 * Culls lists of scene nodes down to the indices a camera can see. CullRendererLists makes one job
 * record per usable list and splits the nodes into blocks; each block job writes the passing
 * indices into its own slice of the list's output, and a combine step closes the gaps between
 * slices, sets the final size and frees the record. Blocks share the record and the caller's
 * parameters without locks, because each writes only its own slice and count. IsSceneNodeVisible
 * applies the same rules to one node, and the two list filters shrink an existing index list in
 * place.
 */
#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SceneCullingCpp
{
// Fewer nodes per block cost more in scheduling than the test of the nodes saves.
constexpr size_t kMinimumNodesPerBlock = 256;

// Planes as columns of four: a group tests one box against four planes at once. The last group is
// padded by repeating the last plane, which changes no answer.
struct alignas(16) PlaneGroups
{
    // With ten planes at most this gives (10 + 3) / 4 = 3 groups, the fixed size of each array
    // below.
    static constexpr int kMaxGroups = (kMaxCullingPlanes + 3) / 4;
    alignas(16) float nx[kMaxGroups][4];
    alignas(16) float ny[kMaxGroups][4];
    alignas(16) float nz[kMaxGroups][4];
    alignas(16) float d[kMaxGroups][4];
    // Absolute values of the normal, stored so that the box test need not recompute them for every
    // node.
    alignas(16) float ax[kMaxGroups][4];
    alignas(16) float ay[kMaxGroups][4];
    alignas(16) float az[kMaxGroups][4];
    int32_t groupCount = 0;
};

// Transposes the planes into lanes. Six planes give two groups, and lanes 6 and 7 repeat plane 5.
// Zero planes give zero groups, which every box then passes. The count must not exceed
// kMaxCullingPlanes, since the arrays are fixed.
void BuildPlaneGroups(const Vector4f* planes, int32_t planeCount, PlaneGroups& out)
{
    out.groupCount = (planeCount + 3) / 4;
    for (int32_t g = 0; g < out.groupCount; ++g)
    {
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            int32_t source = g * 4 + lane;
            if (source >= planeCount)
                source = planeCount - 1;
            const Vector4f& plane = planes[source];
            out.nx[g][lane] = plane.x;
            out.ny[g][lane] = plane.y;
            out.nz[g][lane] = plane.z;
            out.d[g][lane] = plane.w;
            out.ax[g][lane] = std::fabs(plane.x);
            out.ay[g][lane] = std::fabs(plane.y);
            out.az[g][lane] = std::fabs(plane.z);
        }
    }
}

// The sum is taken in one fixed order (n.c + d + |n|.e), which every caller of the plane test shares;
// the vector form adds in the same order, so both give the same answer bit for bit.
inline bool InsidePlaneGroups(const AABB& box, const PlaneGroups& groups)
{
    // The term |n|.e is the box's reach towards the inside of the plane, so the sum is the signed
    // value at its most inward corner. For the plane x >= 0 and a centre at x = -2, an extent of 3
    // gives 1 and passes, while an extent of 1 gives -1 and fails.
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
    const __m128 ex = _mm_set1_ps(e.x), ey = _mm_set1_ps(e.y), ez = _mm_set1_ps(e.z);
    for (int32_t g = 0; g < groups.groupCount; ++g)
    {
        __m128 distance = _mm_mul_ps(_mm_load_ps(groups.nx[g]), cx);
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(groups.ny[g]), cy));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(groups.nz[g]), cz));
        distance = _mm_add_ps(distance, _mm_load_ps(groups.d[g]));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(groups.ax[g]), ex));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(groups.ay[g]), ey));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(groups.az[g]), ez));
        // One negative lane rejects the box. Zero is not below zero, so a touching box stays, and
        // a NaN compares false and stays too, as in the scalar branch.
        if (_mm_movemask_ps(_mm_cmplt_ps(distance, _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
#else
    for (int32_t g = 0; g < groups.groupCount; ++g)
    {
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float distance = groups.nx[g][lane] * c.x + groups.ny[g][lane] * c.y + groups.nz[g][lane] * c.z +
                                   groups.d[g][lane] + groups.ax[g][lane] * e.x + groups.ay[g][lane] * e.y +
                                   groups.az[g][lane] * e.z;
            outside |= distance < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
#endif
}

// Compacts without a branch: every index is written at the kept position, which moves on only when
// the box passes, so a rejected index is overwritten by the next. With {4, 7, 9} and 7 outside,
// the result is {4, 9} and size 2. Working in place is sound because kept never passes i, and the
// order is preserved.
void FilterByPlaneGroups(const AABB* bounds, const PlaneGroups& groups, int32_t* indices, int32_t& size)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < size; ++i)
    {
        const int32_t index = indices[i];
        indices[kept] = index;
        kept += InsidePlaneGroups(bounds[index], groups) ? 1 : 0;
    }
    size = kept;
}

// The casting mode fills the top two bits of flags, so the shift yields 0 to 3 and only the value
// 3 hides the node.
inline bool IsShadowsOnly(const SceneNode& node)
{
    return ((node.flags & SceneNodeFlags::kShadowCastingMask) >> SceneNodeFlags::kShadowCastingShift) ==
           SceneNodeFlags::kShadowsOnly;
}

inline bool PassesDistance(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    const float distance = parameters.layerCullDistances[node.layer & 31];
    switch (parameters.layerCullMode)
    {
    case LayerCullMode::Spherical: {
        // Zero means no limit for this layer, not a sphere of radius zero.
        if (distance == 0.0f)
            return true;
        const Vector3f delta = box.m_Center - parameters.position;
        // Compares squares to avoid a root, and measures to the box centre, so the box's size
        // plays no part. A limit of 50 and an offset of (30, 40, 0) give 2500 <= 2500, which
        // passes.
        return delta.x * delta.x + delta.y * delta.y + delta.z * delta.z <= distance * distance;
    }
    case LayerCullMode::Planar: {
        // Read whatever cullingPlaneCount says, so this mode needs the far plane's normal filled
        // in at its fixed index.
        const Vector4f& far = parameters.cullingPlanes[kCameraFarPlane];
        const Vector4f plane(far.x, far.y, far.z, distance);
        return IsAABBInsidePlanes(box, &plane, 1);
    }
    case LayerCullMode::None:
        break;
    }
    return true;
}

// Shared by all blocks of one list. Planes and ranges are written before scheduling and only read
// afterwards; the combine step is the last user and releases the record.
struct ListJob
{
    const SceneCullingParameters* parameters;
    RendererCullList list;
    VisibleIndexList* output;
    PlaneGroups planes;
    BlockRange blocks[kMaxBlockRanges];
    int32_t blockCounts[kMaxBlockRanges];
    size_t blockCount;
};

void CullBlockJob(void* userData, unsigned block)
{
    ListJob& job = *static_cast<ListJob*>(userData);
    const SceneCullingParameters& parameters = *job.parameters;
    const BlockRange& range = job.blocks[block];
    // The slice starts at the block's first node index and a block writes at most one index per
    // node, so it can't run into the next slice.
    int32_t* indices = job.output->indices + range.m_StartIndex;
    int32_t size = 0;
    const size_t end = range.m_StartIndex + range.m_RangeSize;
    // One pass over the block: each node is read once, tested in the order of the rules, and its
    // index written only when it passes them all.
    for (size_t i = range.m_StartIndex; i < end; ++i)
    {
        const SceneNode& node = job.list.nodes[i];
        // The cheap flag, layer and LOD tests come first, so a node they reject never has its
        // bounds read.
        if (IsShadowsOnly(node) || !SceneNodePassesLayerAndLOD(node, parameters))
            continue;
        const AABB& box = job.list.bounds[i];
        if (InsidePlaneGroups(box, job.planes) && PassesDistance(node, box, parameters))
            indices[size++] = static_cast<int32_t>(i);
    }
    // Called once per block on a job worker, even when nothing passed, so a callback must cope
    // with concurrent calls and a size of zero. The indices refer to the whole list's nodes and
    // bounds, not to the block.
    if (parameters.customCullCallback != nullptr)
        parameters.customCullCallback(job.list.nodes, job.list.bounds, indices, size, parameters.customCullUserData);
    job.blockCounts[block] = size;
}

// Packs the slices towards the front in block order, so indices stay ascending unless a callback
// reordered them. If blocks start at 0 and 256 and keep 100 and 50, entries 256 to 305 move to 100
// to 149 and the size becomes 150.
void CombineListJob(void* userData)
{
    ListJob* job = static_cast<ListJob*>(userData);
    int32_t* indices = job->output->indices;
    // Block 0 already sits at the front. It always exists, because empty lists are never
    // scheduled.
    int32_t total = job->blockCounts[0];
    for (size_t block = 1; block < job->blockCount; ++block)
    {
        const int32_t count = job->blockCounts[block];
        // When every earlier block kept all its nodes the slice is already in place. Otherwise
        // source and destination may overlap, which memmove allows and memcpy does not.
        if (count > 0 && static_cast<size_t>(total) != job->blocks[block].m_StartIndex)
            std::memmove(indices + total, indices + job->blocks[block].m_StartIndex, sizeof(int32_t) * count);
        total += count;
    }
    job->output->size = total;
    FreeWithLabel(job, kMemTempJobAlloc);
}
} // namespace SceneCullingCpp

bool SceneNodePassesLayerAndLOD(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // The mask with 31 keeps the shift inside the 32-bit word; layer 35 would test bit 3.
    if ((parameters.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr ||
        (node.flags & SceneNodeFlags::kDisabled) != 0)
        return false;
    const uint32_t group = node.flags & SceneNodeFlags::kLODGroupIndexMask;
    if (group == 0)
        return true;
    // A node that belongs to a LOD group but has no data record for it is hidden, not shown at
    // some default level.
    if (parameters.lodData == nullptr || node.lodDataIndex >= parameters.lodDataCount)
        return false;
    const LODDataRecord& record = parameters.lodData[node.lodDataIndex];
    // The node passes when it shares at least one level with the group's current mask: levels
    // 0b011 meet a current mask of 0b010 but not 0b100.
    return group < record.count && (record.masks[group] & node.lodMask) != 0;
}

bool IsAABBInsidePlanes(const AABB& bounds, const Vector4f* planes, int32_t planeCount)
{
    return Geometry::AABBVersusPlanes(bounds, planes, planeCount);
}

void FrustumCullVisibleList(const AABB* bounds, const Vector4f* planes, int32_t planeCount, int32_t* indices,
                            int32_t& size)
{
    // No planes means no frustum limit, so the list is left as it is.
    if (planeCount <= 0)
        return;
    SceneCullingCpp::PlaneGroups groups;
    SceneCullingCpp::BuildPlaneGroups(planes, planeCount, groups);
    SceneCullingCpp::FilterByPlaneGroups(bounds, groups, indices, size);
}

// Same in-place compaction as the plane filter. Indices must address both arrays, and survivors
// keep their order.
void DistanceCullVisibleList(const SceneNode* nodes, const AABB* bounds, const SceneCullingParameters& parameters,
                             int32_t* indices, int32_t& size)
{
    if (parameters.layerCullMode == LayerCullMode::None)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < size; ++i)
    {
        const int32_t index = indices[i];
        indices[kept] = index;
        kept += SceneCullingCpp::PassesDistance(nodes[index], bounds[index], parameters) ? 1 : 0;
    }
    size = kept;
}

// Keeps the rule order of the block job, so the callback is asked only about a node that passed
// everything else.
bool IsSceneNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    if (SceneCullingCpp::IsShadowsOnly(node) || !SceneNodePassesLayerAndLOD(node, parameters))
        return false;
    if (parameters.cullingPlaneCount > 0 && !IsAABBInsidePlanes(bounds, parameters.cullingPlanes, parameters.cullingPlaneCount))
        return false;
    if (!SceneCullingCpp::PassesDistance(node, bounds, parameters))
        return false;
    if (parameters.customCullCallback != nullptr)
    {
        // The callback sees arrays of one element, so the node's index is 0, and it rejects the
        // node by reducing the size.
        int32_t index = 0;
        int32_t size = 1;
        parameters.customCullCallback(&node, &bounds, &index, size, parameters.customCullUserData);
        return size == 1;
    }
    return true;
}

// Returns before the culling is done. The jobs hold pointers to the parameters and to the visible
// lists, so these, and the node and bounds arrays, must stay alive and unchanged until the fence
// completes.
void CullRendererLists(JobFence& fence, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                       CullingOutput& output)
{
    using namespace SceneCullingCpp;
    dynamic_array<JobFence> listFences(kMemTempJobAlloc);
    // Reserving for every list keeps push_back from reallocating and moving fences that already
    // belong to scheduled jobs.
    listFences.reserve(parameters.rendererListCount > 0 ? parameters.rendererListCount : 1);
    JobBatchDispatcher dispatcher;
    const int32_t listCount = parameters.rendererListCount < output.listCount ? parameters.rendererListCount
                                                                               : output.listCount;
    for (int32_t listIndex = 0; listIndex < listCount; ++listIndex)
    {
        const RendererCullList& list = parameters.renderers[listIndex];
        VisibleIndexList& visible = output.visible[listIndex];
        // Reset before the checks below, so a skipped list reads as empty instead of keeping its
        // last result.
        visible.size = 0;
        if (list.count == 0 || visible.indices == nullptr || static_cast<size_t>(visible.capacity) < list.count)
            continue;
        // Raw memory: no default member initialisers run, so every field that the jobs read has to
        // be assigned before scheduling.
        ListJob* job = static_cast<ListJob*>(
            AllocateWithLabel(sizeof(ListJob), kMemTempJobAlloc, alignof(ListJob), __FILE__, __LINE__));
        job->parameters = &parameters;
        job->list = list;
        job->output = &visible;
        BuildPlaneGroups(parameters.cullingPlanes, parameters.cullingPlaneCount, job->planes);
        job->blockCount = SplitIntoBlockRangesForWorkers(job->blocks, list.count, kMinimumNodesPerBlock);
        for (size_t block = 0; block < job->blockCount; ++block)
            job->blockCounts[block] = 0;
        listFences.push_back(JobFence());
        JobFence& listFence = listFences.back();
        dispatcher.ScheduleJobForEach(listFence, &CullBlockJob, job, static_cast<uint32_t>(job->blockCount),
                                      &CombineListJob, dependsOn);
    }
    CombineDependencies(fence, dispatcher, listFences.data(), static_cast<uint32_t>(listFences.size()), kMemTempJobAlloc);
    dispatcher.KickJobs();
}
