// The physics manager's step: the fixed-step simulation of a scene with the poses written back, and the
// interpolated or extrapolated poses shown between steps.
#include "Modules/Physics/Public/PhysicsManager.h"

#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace PhysicsManagerCpp
{
// Passed to LogWithMode as the source line of each Simulate warning, so the log shows this number
// and not the place of the call.
constexpr int32_t kSimulateLine = 123;
// Interpolation records sorted on the stack below this size.
constexpr size_t kStackSortBytes = 2000;
// InterpolateBody uses this for two guards: a rotation speed at or below it turns nothing, and a
// quaternion shorter than it is not divided by its length.
constexpr float kSmallAngularSpeed = 0.00001f;

// Shared with the manager's set-up.
bool KitExists();
uint64_t SystemBit(int32_t system);

void LogSimulateWarning(const char* message)
{
    LogWithMode(kModeWarning, message, kPhysicsManagerSourceFile, kSimulateLine);
}

// Null when the context holds no time manager. Callers pick their own answer to that: Simulate
// records a start time of 0, FixedUpdate steps by 0.02 and ResetInterpolationStep does nothing.
TimeManager* GetTimeManagerOrNull()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(kTimeManagerSlot));
}

// The written-back or displayed poses must not reach the kit again.
void ClearBodyAndColliderChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return;
    const PhysicsStatics& statics = GetPhysicsStatics();
    // Collider and body changes are cleared in one call. That also drops changes other code made
    // earlier, which is why the interpolation methods call SyncTransforms before they write any
    // pose.
    const uint64_t systems = SystemBit(statics.m_ColliderChangeHandleS) | SystemBit(statics.m_ColliderChangeHandleTR) |
                             SystemBit(statics.m_BodyChangeHandleT) | SystemBit(statics.m_BodyChangeHandleR);
    if (systems != 0)
        dispatch->AnyChangedAndClear(systems);
}

// The record's previous pose is the body's pose before the step; a body moved since the last step
// takes part again.
void CaptureInterpolation(PhysicsScene& scene)
{
    const List<RigidbodyInterpolation>& records = scene.GetInterpolatedBodies();
    for (ListNode<RigidbodyInterpolation>* node = records.Front(); node != nullptr; node = records.Next(*node))
    {
        RigidbodyInterpolation& record = *node->GetData();
        if (record.m_Body == nullptr)
            continue;
        // Has to run before the kit steps: afterwards GetPose would return the end of the step,
        // and both ends of the blend would be the same pose.
        record.m_Body->GetPose(record.m_PreviousPosition, record.m_PreviousRotation);
        // The record now holds a real previous pose, so InterpolateBody no longer skips it.
        record.m_Reset = 0;
    }
}

// Goes through the depth lists from 0 upwards so that a parent's transform is set before its
// children's. Setting a parent carries the transforms below it along, so a child written first
// would be dragged off its own pose.
void WriteBack(PhysicsScene& scene)
{
    for (int depth = 0; depth < PhysicsScene::kDepthListCount; ++depth)
    {
        List<Rigidbody>& bodies = scene.GetBodiesAtDepth(depth);
        for (ListNode<Rigidbody>* node = bodies.Front(); node != nullptr; node = bodies.Next(*node))
        {
            Rigidbody& body = *node->GetData();
            const Rigidbody* parent = body.GetParentBody();
            // A sleeping body has not moved in the kit, but an awake parent body still drags its
            // transform. Such a child is therefore written again, and it is skipped just when the
            // parent is missing or asleep too.
            if (body.IsSleeping() && (parent == nullptr || parent->IsSleeping()))
                continue;
            // For these bodies the transform leads and the actor follows, so no kit pose is
            // written over the transform.
            if (body.IsKinematicFromTransform() && body.GetIsKinematic())
            {
                body.TransformChanged(true);
                continue;
            }
            // Must come before the pose is read: ApplyConstraints moves the actor back on its
            // frozen axes, measured against the transform, which still holds the pose from before
            // this write.
            if (body.GetConstraints() != 0)
                body.ApplyConstraints();
            physx::PxRigidDynamic* actor = body.GetActor();
            GameObject* gameObject = body.GetGameObjectPtr();
            Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
            if (actor == nullptr || transform == nullptr)
                continue;
            const physx::PxTransform pose = actor->getGlobalPose();
            transform->SetPositionAndRotation(Vector3f(pose.p.x, pose.p.y, pose.p.z),
                                              Quaternionf(pose.q.x, pose.q.y, pose.q.z, pose.q.w));
            if (MessageSupported(gameObject->GetSupportedMessages(), kOnDidVelocityChange))
            {
                const physx::PxVec3 kitVelocity = actor->getLinearVelocity();
                Vector3f velocity(kitVelocity.x, kitVelocity.y, kitVelocity.z);
                // The parameter is larger than a message's value: it travels by address.
                MessageData data;
                // The address is that of a local variable, valid until SendMessageAny returns, so
                // a receiver has to copy the velocity if it wants to keep it.
                data.SetData(&velocity, kOnDidVelocityChange.parameterType);
                gameObject->SendMessageAny(kOnDidVelocityChange, data);
            }
        }
    }
}

void WriteKitPose(Rigidbody& body, Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    body.GetPose(position, rotation);
    transform.SetPositionAndRotation(position, rotation);
}

Transform* TransformOf(const Rigidbody& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}
} // namespace PhysicsManagerCpp

// Runs one blocking step: pending transform changes go to the kit, the previous poses are
// captured, the kit steps, the new poses are written back and the reports are delivered. The
// refusals come first, so a refused call leaves the scene's step time and interpolation records as
// they were.
void PhysicsManager::Simulate(int32_t handle, float step)
{
    using namespace PhysicsManagerCpp;
    PhysicsScene* scene = GetPhysicsScene(handle);
    if (scene == nullptr)
    {
        LogSimulateWarning("Physics.Simulate(...) was called with an invalid scene handle therefore the simulation "
                           "was not run.");
        return;
    }
    // The negated comparison refuses NaN as well as zero and negative steps.
    if (!(step > 0.0f))
    {
        LogSimulateWarning("Physics.Simulate(...) was called with a negative time. This is not supported therefore "
                           "the simulation was not run.");
        return;
    }
    // The flag stays set through WriteBack and ProcessReports, so a message handler that calls
    // Simulate on the same scene ends up here.
    if (scene->m_IsSimulating)
    {
        LogSimulateWarning("Physics.Simulate(...) was called from a physics callback. This is not supported as it "
                           "can cause many side effects therefore the simulation was not run.");
        return;
    }
    ReportPendingColliderMessages();
    physx::PxScene* kitScene = scene->GetKitScene();
    if (!KitExists() || kitScene == nullptr)
        return;
    SyncTransforms();
    WaitForPendingJobs();

    physx::PxSimulationStatistics statistics;
    kitScene->getSimulationStatistics(statistics);
    // With no bodies there is nothing to step, and the return comes before the flag and the step
    // times are touched.
    if (statistics.nbStaticBodies == 0 && statistics.nbDynamicBodies == 0)
        return;

    CaptureInterpolation(*scene);
    scene->m_IsSimulating = true;
    const TimeManager* time = GetTimeManagerOrNull();
    scene->m_StepStartTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene->m_StepTime = step;

    CompletionTask& completion = GetPhysicsStatics().m_CompletionTask;
    // The order matters. The task is armed before simulate receives it, and the reference held on
    // this side is dropped afterwards; a PhysX task runs when its reference count reaches zero, so
    // Wait would not be released while that reference remained.
    completion.Arm(*kitScene);
    const bool started = kitScene->simulate(step, &completion, nullptr, 0, true);
    completion.removeReference();
    completion.Wait();
    // Results may be fetched just for a step that began. If simulate returned false, the code
    // below still runs, on the unchanged kit poses.
    if (started)
        kitScene->fetchResults(true);

    WriteBack(*scene);
    ClearBodyAndColliderChanges();
    // Comes after the write-back, so handlers find the new poses on the transforms, and after the
    // clearing, so transform changes made by these handlers stay marked for the next sync.
    scene->ProcessReports();
    scene->m_IsSimulating = false;
}

void PhysicsManager::FixedUpdate()
{
    if (!m_AutoSimulation)
        return;
    const TimeManager* time = PhysicsManagerCpp::GetTimeManagerOrNull();
    Simulate(GetDefaultPhysicsSceneHandle(), time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
}

// Shows poses for the current frame time without touching the kit bodies. Transform changes are
// synced first because the clearing at the end would lose them.
void PhysicsManager::InterpolateBodies()
{
    using namespace PhysicsManagerCpp;
    PhysicsScene* scene = GetDefaultPhysicsScene();
    if (!m_InterpolationEnabled || scene == nullptr || scene->GetInterpolatedBodies().IsEmpty())
        return;
    SyncTransforms();
    const TimeManager* time = GetTimeManagerOrNull();
    const double elapsed = (time != nullptr ? time->GetCurTime() : 0.0) - scene->m_StepStartTime;
    // With a step started at 1.00 s, a step time of 0.02 and a current time of 1.015, elapsed is
    // 0.015 and the factor 0.75. Before any step the step time may be 0, and the factor 1 then
    // selects the body's own pose.
    float factor = scene->m_StepTime > 0.0f ? static_cast<float>(elapsed / scene->m_StepTime) : 1.0f;
    factor = std::clamp(factor, 0.0f, 1.0f);

    struct Entry
    {
        RigidbodyInterpolation* record;
        int64_t depth;
    };
    static_assert(sizeof(Entry) == 16);
    const List<RigidbodyInterpolation>& records = scene->GetInterpolatedBodies();
    const size_t count = records.Count();
    Entry stackEntries[kStackSortBytes / sizeof(Entry)];
    dynamic_array<Entry> heapEntries(kMemTempAlloc);
    Entry* entries = stackEntries;
    // An entry has 16 bytes, so 2000 bytes hold 125. With 124 records (1984 bytes) the stack array
    // is used, and from 125 on the heap array.
    if (count * sizeof(Entry) >= kStackSortBytes)
    {
        heapEntries.resize_uninitialized(count);
        entries = heapEntries.data();
    }
    size_t filled = 0;
    for (ListNode<RigidbodyInterpolation>* node = records.Front(); node != nullptr; node = records.Next(*node))
    {
        RigidbodyInterpolation& record = *node->GetData();
        Transform* transform = record.m_Body != nullptr ? TransformOf(*record.m_Body) : nullptr;
        if (transform != nullptr)
            entries[filled++] = Entry{&record, transform->GetDepth()};
    }
    // Shallow transforms first, for the same reason as in WriteBack: a parent set later would move
    // a child that is already placed.
    std::sort(entries, entries + filled, [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    for (size_t i = 0; i < filled; ++i)
        InterpolateBody(*entries[i].record, factor, static_cast<float>(elapsed));
    ClearBodyAndColliderChanges();
}

void PhysicsManager::InterpolateBody(RigidbodyInterpolation& record, float factor, float elapsed)
{
    Rigidbody* body = record.m_Body;
    // A nonzero m_Reset means that no step has captured a previous pose yet, so there is nothing
    // to blend from.
    if (body == nullptr || record.m_Reset != 0 || body->IsSleeping())
        return;
    Transform* transform = PhysicsManagerCpp::TransformOf(*body);
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    body->GetPose(position, rotation);
    switch (body->GetInterpolation())
    {
        case RigidbodyInterpolationMode::Interpolate:
            // The shown pose trails the simulation, between the last two kit poses: from x = 1 to
            // x = 2 with a factor of 0.25 it gives 2 * 0.25 + 1 * 0.75 = 1.25.
            position = position * factor + record.m_PreviousPosition * (1.0f - factor);
            rotation = Slerp(record.m_PreviousRotation, rotation, factor);
            break;
        case RigidbodyInterpolationMode::Extrapolate:
        {
            // Runs ahead of the last kit pose by the elapsed seconds, which are not clamped as the
            // factor is.
            position += body->GetVelocity() * elapsed;
            const Vector3f w = body->GetAngularVelocity();
            const float r = Magnitude(w);
            Quaternionf delta = Quaternionf::Identity();
            if (r > PhysicsManagerCpp::kSmallAngularSpeed)
            {
                const float half = r * elapsed * 0.5f;
                // Dividing by r makes w a unit axis, scaled here by the sine of the half angle.
                // For w = (0, 2, 0) and 0.01 s, half is 0.01 and delta is about (0, 0.01, 0,
                // 0.99995). The speed guard above keeps r away from zero.
                const Vector3f axis = w * (std::sin(half) / r);
                const Quaternionf d(axis.x, axis.y, axis.z, std::cos(half));
                const float length = Magnitude(d);
                if (!(length < PhysicsManagerCpp::kSmallAngularSpeed))
                    delta = d / length;
            }
            // The angular velocity is in world space, so the turn is applied on the left.
            rotation = delta * rotation;
            break;
        }
        default:
            return;
    }
    transform->SetPositionAndRotation(position, rotation);
}

// Puts the true kit poses back on the transforms before a fixed step, so code running in that step
// does not read a blended pose.
void PhysicsManager::ResetInterpolatedTransformPosition()
{
    using namespace PhysicsManagerCpp;
    PhysicsScene* scene = GetDefaultPhysicsScene();
    if (scene == nullptr || scene->GetInterpolatedBodies().IsEmpty())
        return;
    SyncTransforms();
    const List<RigidbodyInterpolation>& records = scene->GetInterpolatedBodies();
    for (ListNode<RigidbodyInterpolation>* node = records.Front(); node != nullptr; node = records.Next(*node))
    {
        const RigidbodyInterpolation& record = *node->GetData();
        if (record.m_Body == nullptr || record.m_Body->IsSleeping())
            continue;
        if (Transform* transform = TransformOf(*record.m_Body))
            WriteKitPose(*record.m_Body, *transform);
    }
    ClearBodyAndColliderChanges();
}

void PhysicsManager::FixedUpdateStep()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // Outside play nothing is simulated, but transform edits still have to reach the kit.
    if (WasPlayingAtFrameStart())
        manager->FixedUpdate();
    else
        manager->SyncTransforms();
}

void PhysicsManager::UpdateStep()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && WasPlayingAtFrameStart())
        manager->InterpolateBodies();
}

void PhysicsManager::ResetInterpolationStep()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const TimeManager* time = PhysicsManagerCpp::GetTimeManagerOrNull();
    // Without a pending fixed step the interpolated poses are left in place.
    if (manager != nullptr && time != nullptr && WasPlayingAtFrameStart() && time->IsFixedStepPending())
        manager->ResetInterpolatedTransformPosition();
}
