/*
 * Tests bounding spheres against camera planes and distance limits in parallel jobs, then reports
 * each sphere's state changes to the script side. CullForCamera drives it:
 * ScheduleCullingGroupJobs flattens the listed groups into one temporary block, CullingGroupJob
 * writes the groups' state bytes bucket by bucket, and after the sync the groups aimed at the
 * camera send what differs from the last report. The manager holds plain pointers to groups while
 * each group stores its own slot, so list and slot must change together.
 */
#include "Runtime/Camera/CullingGroup.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace CullingGroupCpp
{
// Divisor for the job count: up to 256 spheres make one job, 257 are enough for two.
constexpr int32_t kCullingGroupMinSpheresPerJob = 256;
constexpr int32_t kCullingGroupMaxJobs = 16;

namespace CullingGroupTestKind
{
constexpr uint8_t kVisibility = 1;
constexpr uint8_t kDistance = 2;
} // namespace CullingGroupTestKind

constinit RuntimeStatic<CullingGroupManager, RuntimeStaticCreation::AtStartup> s_CullingGroupManager(kMemCulling);

// The default receiver. The events lie in a temporary array that ends with SendEventsWhere, so a
// receiver must finish with them during the call.
void SendCullingGroupEventsToScript(CullingGroup& group, const SphereStateChange* events, int32_t count)
{
    Scripting::QuarnEngine::CullingGroupProxy::SendEvents(group.GetScriptObjectHandle().Resolve(),
                                                          const_cast<SphereStateChange*>(events), count);
}

// One group's settings as they were at scheduling, so the jobs do not touch the CullingGroup
// itself. The pointers still lead into the group's live arrays and the caller's spheres.
struct CullingGroupRecord
{
    const CullingBoundingSphere* spheres;
    int32_t firstChunk;
    int32_t chunkCount;
    Vector3f referencePoint;
    const CullingDistanceLimit* limits;
    uint8_t testKind;
    int32_t limitCount;
    bool clearBeyondLastLimit;
    uint8_t* states;
};

// A run of spheres of one group inside one bucket. Chunks of a group do not overlap, which lets
// several jobs write into the same state array without a lock.
struct CullingGroupChunk
{
    int32_t firstSphere; // within its group
    int32_t count;
};

struct CullingGroupBucket
{
    int32_t firstChunk;
    int32_t chunkCount;
};

// One block per camera cull: the header, then the group records, the chunks and their groups' indices.
struct CullingGroupJobData
{
    Geometry::PlaneBlock planes[(kMaxCullingPlanes + 3) / 4];
    int32_t packedPlaneCount;
    uint8_t* occlusionActive;
    CullingGroupRecord* groups;
    CullingGroupChunk* chunks;
    int32_t* chunkGroups;
    int32_t chunkCount;
    CullingGroupBucket buckets[kCullingGroupMaxJobs];
};

// Changes bit 7 and keeps the band bits already in the byte, so in a combined test it must follow
// the distance test. A sphere in band 2 becomes 0x82 inside the planes and 0x02 outside them.
void CullingGroupVisibilityTest(const CullingGroupJobData& data, const CullingGroupRecord& group, const CullingGroupChunk& chunk)
{
    for (int32_t i = chunk.firstSphere, end = chunk.firstSphere + chunk.count; i < end; ++i)
    {
        const CullingBoundingSphere& s = group.spheres[i];
        const Geometry::Sphere sphere{Vector3f(s.x, s.y, s.z), s.radius};
        const bool visible = SphereInsidePackedPlanes(sphere, data.planes, data.packedPlaneCount);
        group.states[i] = visible ? static_cast<uint8_t>(group.states[i] | CullingGroupState::kVisible)
                                  : static_cast<uint8_t>(group.states[i] & CullingGroupState::kBandMask);
    }
}

// Four spheres a step, each limit against all four; the last 1 to 3 go through a padded block and
// write back only their own bytes.
void CullingGroupDistanceTest(const CullingGroupRecord& group, const CullingGroupChunk& chunk)
{
    const Vector3f p = group.referencePoint;
    for (int32_t base = chunk.firstSphere, end = chunk.firstSphere + chunk.count; base < end; base += 4)
    {
        const int32_t lanes = std::min(4, end - base);
        alignas(16) float x[4] = {}, y[4] = {}, z[4] = {}, r[4] = {};
        for (int32_t lane = 0; lane < lanes; ++lane)
        {
            const CullingBoundingSphere& s = group.spheres[base + lane];
            x[lane] = s.x;
            y[lane] = s.y;
            z[lane] = s.z;
            r[lane] = s.radius;
        }
        alignas(16) float v[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const float dx = x[lane] - p.x, dy = y[lane] - p.y, dz = z[lane] - p.z;
            // Needs no square root. A centre 5 units away with radius 3 gives 25 - 9 = 16, which
            // exceeds a limit of 9 but not one of 16, since the comparison below is strict.
            v[lane] = dx * dx + dy * dy + dz * dz - r[lane] * r[lane];
        }
        // The band is the number of limits exceeded, so it names an interval only while the limits
        // ascend. With limits 9, 16 and 100 and a value of 16, the band is 1.
        int32_t band[4] = {0, 0, 0, 0};
        for (int32_t l = 0; l < group.limitCount; ++l)
        {
            const float* limit = group.limits[l].lanes;
            for (int lane = 0; lane < 4; ++lane)
                band[lane] += v[lane] > limit[lane] ? 1 : 0;
        }
        // The count fits bits 0 to 6 because SetBoundingDistances refuses more than 127 limits.
        // The store also wipes the visible bit, which stays clear unless the visibility test runs
        // afterwards.
        for (int32_t lane = 0; lane < lanes; ++lane)
            group.states[base + lane] = static_cast<uint8_t>(band[lane]);
    }
}
} // namespace CullingGroupCpp
using namespace CullingGroupCpp;

// --- CullingGroup -------------------------------------------------------------------------------------

CullingGroup* CullingGroup::Create()
{
    return QUARN_NEW(CullingGroup, kMemCulling);
}

void CullingGroup::Destroy(CullingGroup* group)
{
    QUARN_DELETE(group, kMemCulling);
}

CullingGroup::CullingGroup()
    : m_States(kMemCulling), m_PreviousStates(kMemCulling), m_BoundingDistances(kMemCulling)
{
}

// Leaves the list first, because the manager would otherwise keep a pointer to freed memory for
// the next cull. If the manager goes first, its destructor has already set kNotListed and this
// step is skipped.
CullingGroup::~CullingGroup()
{
    if (m_ManagerIndex != kNotListed)
    {
        if (CullingGroupManager* manager = GetCullingGroupManagerIfExists())
            manager->RemoveCullingGroup(*this);
        m_ManagerIndex = kNotListed;
    }
    m_SphereArrayHandle.Release();
    m_ScriptObject.Release();
}

void CullingGroup::SetScriptObject(ScriptingObjectPtr object, ScriptingGCHandleKind kind)
{
    m_ScriptObject.Release();
    m_ScriptObject.Acquire(object, kind);
}

// Only keeps the array alive. The address the jobs read is set separately by SetBoundingSpheres,
// and the caller must keep the two in step.
void CullingGroup::SetSphereArrayObject(ScriptingObjectPtr array)
{
    m_SphereArrayHandle.Release();
    m_SphereArrayHandle.AcquireStrong(array);
}

void CullingGroup::SetBoundingSpheres(const CullingBoundingSphere* spheres)
{
    m_BoundingSpheres = spheres;
}

// Both arrays are resized together because the event pass reads them with one index. A new sphere
// is 0 in both, so it causes no event until a cull gives it another state.
void CullingGroup::SetBoundingSphereCount(int32_t count)
{
    QUARN_FAIL_RETURN_VOID_IF(count < 0, "Culling group sphere count must not be negative.");
    m_BoundingSphereCount = count;
    m_States.resize_initialized(static_cast<size_t>(count), 0);
    m_PreviousStates.resize_initialized(static_cast<size_t>(count), 0);
}

// A refused count leaves the old limits in force. Values are neither squared nor sorted here: to
// split at 10 units for spheres of radius 0, the caller passes 100, which is stored as four lanes
// of 100.
void CullingGroup::SetBoundingDistances(const float* limits, int32_t count)
{
    QUARN_FAIL_RETURN_VOID_IF(count < 0 || count > CullingGroupState::kMaxDistanceLimits,
                              "Culling group distance bands must be between 0 and 127.");
    m_BoundingDistances.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        std::fill(m_BoundingDistances[i].lanes, m_BoundingDistances[i].lanes + 4, limits[i]);
}

void CullingGroup::SetReferenceTransform(Transform* transform)
{
    m_ReferenceTransform = transform;
}

Vector3f CullingGroup::GetReferencePoint() const
{
    if (Transform* transform = m_ReferenceTransform.Resolve())
        return transform->GetPosition();
    return m_ReferencePoint;
}

// Gathers the spheres whose state differs from the last one reported and passes the filter. A
// change the filter rejects keeps its old previous state and so stays pending for a later call:
// 0x00 to 0x81 goes out with the visible batch, while 0x81 to 0x01 waits for the remaining one.
template <class Keep> void CullingGroup::SendEventsWhere(Keep keep)
{
    dynamic_array<SphereStateChange> events(kMemTempAlloc);
    for (int32_t i = 0; i < m_BoundingSphereCount; ++i)
    {
        const uint8_t current = m_States[i];
        const uint8_t previous = m_PreviousStates[i];
        if (current == previous || !keep(current))
            continue;
        SphereStateChange& change = events.emplace_back();
        change.index = i;
        change.previous = previous;
        change.current = current;
        m_PreviousStates[i] = current;
    }
    InvokeSendEvents(events.data(), static_cast<int32_t>(events.size()));
}

// A band change of a sphere that stays visible, such as 0x81 to 0x82, belongs to this batch too.
void CullingGroup::SendVisibleEvents()
{
    SendEventsWhere([](uint8_t state) { return (state & CullingGroupState::kVisible) != 0; });
}

// Accepts every change, so it must run after SendVisibleEvents, which has by then marked the
// visible changes as reported.
void CullingGroup::SendRemainingEvents()
{
    SendEventsWhere([](uint8_t) { return true; });
}

void CullingGroup::InvokeSendEvents(const SphereStateChange* events, int32_t count)
{
    GetCullingGroupManager().GetEventReceiver()(*this, events, count);
}

// --- CullingGroupManager ------------------------------------------------------------------------------

CullingGroupManager::CullingGroupManager() : m_Groups(kMemCulling), m_EventReceiver(&SendCullingGroupEventsToScript)
{
}

CullingGroupManager::~CullingGroupManager()
{
    // The groups belong to their script objects; they only stop being listed.
    for (CullingGroup* group : m_Groups)
        group->SetManagerIndex(CullingGroup::kNotListed);
}

void CullingGroupManager::AddCullingGroup(CullingGroup& group)
{
    if (group.GetManagerIndex() != CullingGroup::kNotListed)
        return;
    group.SetManagerIndex(static_cast<int32_t>(m_Groups.size()));
    m_Groups.push_back(&group);
}

void CullingGroupManager::RemoveCullingGroup(CullingGroup& group)
{
    const int32_t index = group.GetManagerIndex();
    // The last test checks that the slot really holds this group, so an outdated index cannot
    // remove another one.
    if (index == CullingGroup::kNotListed || index >= GetCullingGroupCount() || m_Groups[index] != &group)
        return;
    CullingGroup* last = m_Groups.back();
    m_Groups[index] = last;
    last->SetManagerIndex(index);
    m_Groups.pop_back();
    // Has to come last: when the group is itself the last entry, the line that renumbers the moved
    // group has just written the old index back into it.
    group.SetManagerIndex(CullingGroup::kNotListed);
}

// Null restores the script receiver, so m_EventReceiver always holds a function and
// InvokeSendEvents can call it unchecked.
void CullingGroupManager::SetEventReceiver(CullingGroupEventReceiver receiver)
{
    m_EventReceiver = receiver != nullptr ? receiver : &SendCullingGroupEventsToScript;
}

void CullingGroupManager::CullForCamera(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                                        uint8_t occlusionActive, const JobFence& dependsOn)
{
    JobFence fence;
    ScheduleCullingGroupJobs(fence, parameters, cameraInstanceID, occlusionActive, *this, dependsOn);
    // The event pass reads the bytes the jobs write, so it must wait for them. Without any sphere
    // nothing is scheduled and the fence stays empty, yet the loop below still sends its empty
    // batches.
    if (fence.HasJob())
        SyncFence(fence);
    // An event handler may dispose groups: the count is read again after each one.
    for (int32_t i = 0; i < GetCullingGroupCount(); ++i)
    {
        CullingGroup& group = *m_Groups[i];
        // Groups of other cameras were evaluated as well, but their previous states stay as last
        // reported until their own camera is culled.
        if (group.GetTargetCamera() != cameraInstanceID)
            continue;
        group.SendVisibleEvents();
        group.SendRemainingEvents();
    }
}

CullingGroupManager& GetCullingGroupManager()
{
    return *s_CullingGroupManager;
}

CullingGroupManager* GetCullingGroupManagerIfExists()
{
    return s_CullingGroupManager.GetIfCreated();
}

void RegisterCullingGroupManager()
{
    s_CullingGroupManager.SetAllocationNames("Culling", "CullingGroupManager");
    s_CullingGroupManager.Register();
}

// --- Jobs -----------------------------------------------------------------------------------------------

CullingGroupJobPlan PlanCullingGroupJobs(int32_t totalSpheres, int32_t workerCount)
{
    CullingGroupJobPlan plan;
    if (totalSpheres <= 0)
        return plan;
    // Rounds up, so a remainder counts as a job: 1001 spheres give (1001 + 255) / 256 = 4.
    const int32_t byCount = (totalSpheres + kCullingGroupMinSpheresPerJob - 1) / kCullingGroupMinSpheresPerJob;
    // With 3 workers the cap is 2 * 3 + 2 = 8: 10000 spheres would fill 40 jobs by count but get
    // 8. The limit of 16 is also the length of the bucket array.
    plan.jobCount = workerCount <= 0 ? 1 : std::min({2 * workerCount + 2, byCount, kCullingGroupMaxJobs});
    // Rounded up because 1001 spheres in 4 jobs at 250 each would leave one over; at 251 the last
    // job takes 248.
    plan.spheresPerJob =
        static_cast<int32_t>(std::ceil(static_cast<float>(totalSpheres) / static_cast<float>(plan.jobCount)));
    return plan;
}

// Treats the spheres of all listed groups as one sequence and cuts it into evenly filled buckets.
// Groups of other cameras take part too, which clears their visible bits and refreshes their
// bands.
void ScheduleCullingGroupJobs(JobFence& fence, const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                              uint8_t occlusionActive, const CullingGroupManager& manager, const JobFence& dependsOn)
{
    // No occlusion module registers a sphere query on this host: the plane test serves every cull, and
    // the occlusion byte is kept only for such a module.
    static_cast<void>(occlusionActive);
    const int32_t groupCount = manager.GetCullingGroupCount();
    if (groupCount == 0)
        return;
    int32_t total = 0;
    for (int32_t g = 0; g < groupCount; ++g)
        total += manager.GetCullingGroup(g)->GetBoundingSphereCount();
    if (total == 0)
        return;
    const CullingGroupJobPlan plan = PlanCullingGroupJobs(total, GetJobWorkerCount());

    // A group splits at most once per bucket boundary, so chunks <= groups + buckets.
    const int32_t maxChunks = groupCount + plan.jobCount;
    // Rounds up to a multiple of 16, so a 200-byte header would put the records at 208. The later
    // sections follow without padding, which works because they run from pointer-holding records
    // down to plain int32_t data.
    const size_t groupsOffset = (sizeof(CullingGroupJobData) + 15) & ~size_t(15);
    const size_t chunksOffset = groupsOffset + sizeof(CullingGroupRecord) * static_cast<size_t>(groupCount);
    const size_t chunkGroupsOffset = chunksOffset + sizeof(CullingGroupChunk) * static_cast<size_t>(maxChunks);
    const size_t size = chunkGroupsOffset + sizeof(int32_t) * static_cast<size_t>(maxChunks);
    char* block = static_cast<char*>(AllocateWithLabel(size, kMemTempJobAlloc, 16, __FILE__, __LINE__));
    CullingGroupJobData* data = new (block) CullingGroupJobData();
    data->groups = reinterpret_cast<CullingGroupRecord*>(block + groupsOffset);
    data->chunks = reinterpret_cast<CullingGroupChunk*>(block + chunksOffset);
    data->chunkGroups = reinterpret_cast<int32_t*>(block + chunkGroupsOffset);
    data->packedPlaneCount = Geometry::PackPlanesForSimd(parameters.cullingPlanes, parameters.cullingPlaneCount, data->planes);
    data->occlusionActive = nullptr;

    // Bucket and fill carry over between groups, so small groups share a job. Groups of 200 and
    // 500 spheres in 3 jobs of 234 give the chunks {0, 200}, {0, 34}, {34, 234} and {268, 232},
    // and the buckets hold 2, 1 and 1 of them.
    int32_t bucket = 0;
    int32_t bucketFill = 0;
    int32_t chunkCount = 0;
    data->buckets[0] = CullingGroupBucket{0, 0};
    for (int32_t g = 0; g < groupCount; ++g)
    {
        CullingGroup& group = *manager.GetCullingGroup(g);
        CullingGroupRecord& record = *new (&data->groups[g]) CullingGroupRecord();
        uint8_t kind = group.GetDistanceLimitCount() > 0 ? (CullingGroupTestKind::kVisibility | CullingGroupTestKind::kDistance)
                                                         : CullingGroupTestKind::kVisibility;
        // Drops the plane test for a group of another camera: 3 becomes 2 and 1 becomes 0. Kind 0
        // still means work, as the job then clears the visible bits.
        if (group.GetTargetCamera() != cameraInstanceID)
            kind &= CullingGroupTestKind::kDistance;
        record.testKind = kind;
        record.spheres = group.GetBoundingSpheres();
        record.states = group.GetStates();
        record.limits = nullptr;
        record.limitCount = 0;
        // Must stay false without limits: every band is >= a limit count of 0, so the job would
        // hide all the group's spheres.
        record.clearBeyondLastLimit = false;
        if ((kind & CullingGroupTestKind::kDistance) != 0)
        {
            record.referencePoint = group.GetReferencePoint();
            record.limits = group.GetDistanceLimits();
            record.limitCount = group.GetDistanceLimitCount();
            record.clearBeyondLastLimit = !group.GetVisibleBeyondLastDistance();
        }
        record.firstChunk = chunkCount;
        int32_t offset = 0;
        const int32_t count = group.GetBoundingSphereCount();
        while (offset < count)
        {
            // Checked only while a sphere is waiting, so a last bucket that is filled exactly does
            // not open one beyond the planned count.
            if (bucketFill == plan.spheresPerJob)
            {
                ++bucket;
                bucketFill = 0;
                data->buckets[bucket] = CullingGroupBucket{chunkCount, 0};
            }
            const int32_t length = std::min(count - offset, plan.spheresPerJob - bucketFill);
            data->chunks[chunkCount] = CullingGroupChunk{offset, length};
            data->chunkGroups[chunkCount] = g;
            ++chunkCount;
            ++data->buckets[bucket].chunkCount;
            bucketFill += length;
            offset += length;
        }
        record.chunkCount = chunkCount - record.firstChunk;
    }
    // A job runs for each planned bucket, so one that received no chunk needs an empty range.
    for (int32_t b = bucket + 1; b < plan.jobCount; ++b)
        data->buckets[b] = CullingGroupBucket{chunkCount, 0};
    data->chunkCount = chunkCount;
    ScheduleJobForEachDepends(fence, &CullingGroupJob, data, static_cast<uint32_t>(plan.jobCount),
                              &CullingGroupJobCleanup, dependsOn);
}

// Handles one bucket. It reads the shared data and writes only the state bytes of its own chunks,
// so buckets may run at the same time and in any order.
void CullingGroupJob(void* jobData, unsigned bucketIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(jobData);
    const CullingGroupBucket& bucket = data.buckets[bucketIndex];
    for (int32_t c = bucket.firstChunk, end = bucket.firstChunk + bucket.chunkCount; c < end; ++c)
    {
        const CullingGroupChunk& chunk = data.chunks[c];
        const CullingGroupRecord& group = data.groups[data.chunkGroups[c]];
        uint8_t* states = group.states + chunk.firstSphere;
        switch (group.testKind)
        {
        case 0:
            for (int32_t i = 0; i < chunk.count; ++i)
                states[i] &= CullingGroupState::kBandMask;
            break;
        case CullingGroupTestKind::kVisibility:
            CullingGroupVisibilityTest(data, group, chunk);
            break;
        case CullingGroupTestKind::kDistance:
            CullingGroupDistanceTest(group, chunk);
            break;
        // Both tests, distance first: it overwrites the whole byte, so in the reverse order every
        // visible bit would be lost.
        default:
            CullingGroupDistanceTest(group, chunk);
            CullingGroupVisibilityTest(data, group, chunk);
            break;
        }
        if (!group.clearBeyondLastLimit)
            continue;
        for (int32_t i = 0; i < chunk.count; ++i)
        {
            const uint8_t band = states[i] & CullingGroupState::kBandMask;
            // A band equal to the limit count lies past every limit, and storing the bare band
            // clears bit 7. With two limits 0x82 becomes 0x02, while 0x81 stays visible.
            if (band >= group.limitCount)
                states[i] = band;
        }
    }
}

// Header, records, chunks and indices share one block, so one call frees them all. No destructor
// runs, so these types must not own anything.
void CullingGroupJobCleanup(void* jobData)
{
    FreeWithLabel(jobData, kMemTempJobAlloc);
}
