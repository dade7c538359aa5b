#pragma once
// Culling groups: script-owned arrays of bounding spheres that every camera cull evaluates in jobs,
// one state byte per sphere (bit 7: seen by the target camera; bits 0..6: the distance band). The
// groups that target the culled camera are then sent their changes in two batches: changes to a
// visible state, then changes to an invisible one, each in ascending sphere order.
// Threads: main thread, except the jobs, which read sphere arrays, limits and states through pointers
// taken when they are scheduled (none may be resized during a cull) and write disjoint state bytes.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
struct SceneCullingParameters;

namespace CullingGroupState
{
constexpr uint8_t kVisible = 0x80;
constexpr uint8_t kBandMask = 0x7F;
constexpr int32_t kMaxDistanceLimits = 127; // a band counts limits in bits 0..6
} // namespace CullingGroupState

// Centre x, y, z and radius.
struct CullingBoundingSphere
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
};

// One limit in all four lanes, so four spheres meet it in one step. A limit is compared with the squared
// distance from the reference point to the centre minus the squared radius.
struct alignas(16) CullingDistanceLimit
{
    float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// One change as the script side reads it: 8 bytes, the padding left unwritten.
struct SphereStateChange
{
    int32_t index;
    uint8_t previous;
    uint8_t current;
    uint8_t padding[2];
};
static_assert(sizeof(SphereStateChange) == 8, "the script side reads 8-byte change records");

class CullingGroup
{
public:
    static constexpr int32_t kNotListed = -1;

    // Groups live in culling memory: the script side creates them here and hands them back to Destroy.
    static CullingGroup* Create();
    static void Destroy(CullingGroup* group);

    CullingGroup();
    // Leaves the manager's list (the last group takes this one's slot) and releases both handles.
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // The script object the events go to, and the script-side sphere array the group keeps alive.
    void SetScriptObject(ScriptingObjectPtr object, ScriptingGCHandleKind kind);
    void SetSphereArrayObject(ScriptingObjectPtr array);
    const ScriptingGCHandle& GetScriptObjectHandle() const { return m_ScriptObject; }

    // The spheres stay owned by the caller. A count change resizes both state arrays; new spheres
    // start at state 0.
    void SetBoundingSpheres(const CullingBoundingSphere* spheres);
    void SetBoundingSphereCount(int32_t count);
    int32_t GetBoundingSphereCount() const { return m_BoundingSphereCount; }
    const CullingBoundingSphere* GetBoundingSpheres() const { return m_BoundingSpheres; }

    // Limits in compare units (squared distances), ascending; at most kMaxDistanceLimits, the rest
    // refused with an error. An empty list turns the distance bands off.
    void SetBoundingDistances(const float* limits, int32_t count);
    int32_t GetDistanceLimitCount() const { return static_cast<int32_t>(m_BoundingDistances.size()); }
    const CullingDistanceLimit* GetDistanceLimits() const { return m_BoundingDistances.data(); }

    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetReferenceTransform(Transform* transform);
    // The reference transform's world position while it resolves; else the fixed point.
    Vector3f GetReferencePoint() const;
    void SetVisibleBeyondLastDistance(bool visible) { m_VisibleBeyondLastDistance = visible; }
    bool GetVisibleBeyondLastDistance() const { return m_VisibleBeyondLastDistance; }

    uint8_t GetState(int32_t index) const { return m_States[index]; }
    uint8_t GetPreviousState(int32_t index) const { return m_PreviousStates[index]; }
    uint8_t* GetStates() { return m_States.data(); }

    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

    // The two event batches of one cull of the target camera; each calls InvokeSendEvents, also empty.
    void SendVisibleEvents();
    void SendRemainingEvents();
    // Hands the batch to the group's event receiver (the script method CullingGroup.SendEvents).
    void InvokeSendEvents(const SphereStateChange* events, int32_t count);

private:
    template <class Keep> void SendEventsWhere(Keep keep);

    ScriptingGCHandle m_ScriptObject;
    int32_t m_ManagerIndex = kNotListed;
    int32_t m_TargetCamera = 0;
    const CullingBoundingSphere* m_BoundingSpheres = nullptr;
    int32_t m_BoundingSphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint;
    PPtr<Transform> m_ReferenceTransform;
    dynamic_array<CullingDistanceLimit> m_BoundingDistances;
    bool m_VisibleBeyondLastDistance = false;
    ScriptingGCHandle m_SphereArrayHandle;
};

// Where a group's event batches go. The default calls the script method; a host without a script
// runtime (or a test) may observe the batches instead. Main thread.
using CullingGroupEventReceiver = void (*)(CullingGroup& group, const SphereStateChange* events, int32_t count);

class CullingGroupManager
{
public:
    CullingGroupManager();
    ~CullingGroupManager();

    // Appends a group that is not listed; a listed one stays where it is.
    void AddCullingGroup(CullingGroup& group);
    // The last group moves into the removed one's slot.
    void RemoveCullingGroup(CullingGroup& group);
    int32_t GetCullingGroupCount() const { return static_cast<int32_t>(m_Groups.size()); }
    CullingGroup* GetCullingGroup(int32_t index) const { return m_Groups[index]; }

    // One camera cull: every listed group evaluated in jobs (after dependsOn), then the events of the
    // groups that target this camera. occlusionActive is the cull results' occlusion-query byte.
    void CullForCamera(const SceneCullingParameters& parameters, int32_t cameraInstanceID, uint8_t occlusionActive,
                       const JobFence& dependsOn);

    void SetEventReceiver(CullingGroupEventReceiver receiver);
    CullingGroupEventReceiver GetEventReceiver() const { return m_EventReceiver; }

private:
    dynamic_array<CullingGroup*> m_Groups;
    CullingGroupEventReceiver m_EventReceiver;
};

CullingGroupManager& GetCullingGroupManager();
// Null before the first use and after the shutdown pass: a cull without groups creates nothing.
CullingGroupManager* GetCullingGroupManagerIfExists();
// Start-up registration of the manager with the init/cleanup registry.
void RegisterCullingGroupManager();

// The job split of one camera cull, exposed for its tests. Empty (K = 0) when no sphere is listed.
struct CullingGroupJobPlan
{
    int32_t jobCount = 0;      // K
    int32_t spheresPerJob = 0; // P
};
CullingGroupJobPlan PlanCullingGroupJobs(int32_t totalSpheres, int32_t workerCount);

// Builds the job data of one cull and schedules the jobs into fence; leaves fence empty when there is
// nothing to cull.
void ScheduleCullingGroupJobs(JobFence& fence, const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                              uint8_t occlusionActive, const CullingGroupManager& manager, const JobFence& dependsOn);
void CullingGroupJob(void* jobData, unsigned bucket);
void CullingGroupJobCleanup(void* jobData);
