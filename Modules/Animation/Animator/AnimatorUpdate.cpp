#include "Modules/Animation/Animator/AnimatorUpdate.h"

#include "Modules/Animation/Animator/AnimationEvents.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Animator/AnimatorBindingRecords.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationOutputEvaluation.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/AvatarEvaluation.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/StateMachine.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/ScriptingMessages.h"

#include <algorithm>
#include <cmath>

// The animator's state that the batch update reads and writes.
struct AnimatorBatchAccess
{
    static AnimationPassInput& PassInput(Animator& animator) { return animator.m_PassInput; }
    static AnimatorAvatarData* AvatarData(Animator& animator) { return animator.m_AvatarData; }
    static bool FiresEvents(const Animator& animator) { return animator.m_HasEvents && animator.m_FireEvents; }
    static bool ShouldFireEvents(const Animator& animator) { return animator.m_FireEvents; }
    static int32_t IKPassCount(const Animator& animator) { return animator.m_IKPassCount; }
    static void SetRootMotion(Animator& animator, const Vector3f& position, const Quaternionf& rotation)
    {
        animator.m_DeltaPosition = position;
        animator.m_DeltaRotation = rotation;
    }
};

namespace AnimatorUpdateCpp
{
// While scripts run inside the batch, objects are not destroyed immediately.
constexpr int32_t kDisallowImmediateDestroy = 1;
constexpr float kSmallestRotationLength = 1e-30f;
// The state behaviours' enter, exit and update after the prepare pass, for every layer.
constexpr int32_t kStateMessages =
    kinetra::kMessageStateEnter | kinetra::kMessageStateExit | kinetra::kMessageStateUpdate;
constexpr int32_t kAllLayers = -1;

// One animator's part in one pass; plain data the jobs read without locks.
struct AnimatorJob
{
    Animator* animator = nullptr;
    int32_t instanceID = 0;
    Transform* transform = nullptr;
    TransformAccess access;
    uint64_t changeSystems = 0;
    float deltaTime = 0.0f;
    // The first input lies in the record itself (inputs wraps it), so a record of one output takes
    // no block of its own; a further output moves the list into one.
    AnimationOutputEntry firstInput;
    dynamic_array<AnimationOutputEntry> inputs{kMemTempAlloc};
    dynamic_array<AnimationClipEventInfo> events{kMemTempJobAlloc}; // filled by the prepare job
    bool fireEvents = false;
    bool human = false;
    bool rootMotion = false;
    bool evaluated = false;
    bool playback = false; // the pose comes from a recorded frame: the transform is not read
    // The registry's unregister count when the animator was last found live: while it has not
    // moved, no object went, and the animator is not looked up again.
    uint64_t liveAt = 0;
};

// The batch's records with the pass's setting that the jobs need.
struct JobPhase
{
    dynamic_array<AnimatorJob>* jobs = nullptr;
    const dynamic_array<size_t>* order = nullptr; // record indices, or all records in order when null
    BlockRange ranges[kMaxBlockRanges];
    void (*run)(AnimatorJob& job) = nullptr;
};

// The look-up once an object went: whether the record's animator is among the live objects.
bool FoundLive(AnimatorJob& job, uint64_t unregistered)
{
    if (FindLiveObject(job.instanceID) != job.animator)
        return false;
    job.liveAt = unregistered;
    return true;
}

// Whether the record's animator is still live; callbacks between the checks may destroy it. Checked
// about ten times a record a frame: kept in line, the look-up out of it.
[[gnu::always_inline]] inline bool IsLive(AnimatorJob& job)
{
    const uint64_t unregistered = GetUnregisterCount();
    return unregistered == job.liveAt || FoundLive(job, unregistered);
}

// Whether a live record's animator still has its avatar data and controller bindings.
[[gnu::always_inline]] inline bool HasBoundData(const AnimatorJob& job)
{
    const AnimatorAvatarData* data = job.animator->GetAvatarData();
    return data != nullptr && data->valid && job.animator->GetControllerBindings() != nullptr;
}

[[gnu::always_inline]] inline bool IsValid(AnimatorJob& job)
{
    return IsLive(job) && HasBoundData(job);
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    return Dot(q, q) > kSmallestRotationLength ? Normalize(q) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

// The world position, rotation and lossy scale of a slot, read through its ancestors (jobs: the
// hierarchy is only read while the phase runs).
void ReadWorldTransform(const TransformAccess& access, kinetra::xform& x)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    int32_t slot = static_cast<int32_t>(access.index);
    const TransformTRS& own = hierarchy.localTRS[slot];
    Vector3f position(own.position.x, own.position.y, own.position.z);
    Quaternionf rotation = own.rotation;
    Vector3f scale(own.scale.x, own.scale.y, own.scale.z);
    for (slot = hierarchy.parentSlot[slot]; slot >= 0; slot = hierarchy.parentSlot[slot])
    {
        const TransformTRS& parent = hierarchy.localTRS[slot];
        const Vector3f parentScale(parent.scale.x, parent.scale.y, parent.scale.z);
        position = RotateVectorByQuaternion(parent.rotation, Scale(position, parentScale)) +
                   Vector3f(parent.position.x, parent.position.y, parent.position.z);
        rotation = parent.rotation * rotation;
        scale = Scale(scale, parentScale);
    }
    x.t = kinetra::float4{position.x, position.y, position.z, 0.0f};
    x.q = kinetra::float4{rotation.x, rotation.y, rotation.z, rotation.w};
    x.s = kinetra::float4{scale.x, scale.y, scale.z, 1.0f};
}

kinetra::AnimationPassResult AvatarOutputResult(kinetra::AvatarOutput& output)
{
    kinetra::AnimationPassResult result;
    result.m_Values = output.m_Values;
    result.m_Mask = output.m_Mask;
    result.m_Motion = output.m_Motion;
    result.m_HumanPose = output.m_HumanPoses[0];
    result.m_SecondHumanPose = output.m_HumanPoses[1];
    return result;
}

void RunRange(void* userData, unsigned index)
{
    JobPhase& phase = *static_cast<JobPhase*>(userData);
    const BlockRange& range = phase.ranges[index];
    for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
        phase.run((*phase.jobs)[phase.order != nullptr ? (*phase.order)[i] : i]);
}

// One job phase over the records (or the listed ones), split into block ranges; the main thread
// helps until all are done.
void RunJobPhase(dynamic_array<AnimatorJob>& jobs, const dynamic_array<size_t>* order, void (*run)(AnimatorJob&))
{
    const size_t count = order != nullptr ? order->size() : jobs.size();
    if (count == 0)
        return;
    JobPhase phase;
    phase.jobs = &jobs;
    phase.order = order;
    phase.run = run;
    const size_t ranges = SplitIntoBlockRangesForWorkers(phase.ranges, count, GetAnimatorJobMinimumBlockLength(count));
    JobFence fence;
    ScheduleJobForEach(fence, &RunRange, &phase, static_cast<uint32_t>(ranges));
    SyncFence(fence);
}

// The group phase: one job per run of records that share a hierarchy (order is sorted by it).
struct GroupPhase
{
    dynamic_array<AnimatorJob>* jobs = nullptr;
    const dynamic_array<size_t>* order = nullptr;
    dynamic_array<size_t> groupStarts{kMemTempAlloc}; // plus one past the end
    void (*run)(AnimatorJob& job) = nullptr;
};

void RunGroup(void* userData, unsigned index)
{
    GroupPhase& phase = *static_cast<GroupPhase*>(userData);
    for (size_t i = phase.groupStarts[index]; i < phase.groupStarts[index + 1]; ++i)
        phase.run((*phase.jobs)[(*phase.order)[i]]);
}

void RunGroupPhase(dynamic_array<AnimatorJob>& jobs, const dynamic_array<size_t>& order, void (*run)(AnimatorJob&))
{
    if (order.empty())
        return;
    GroupPhase phase;
    phase.jobs = &jobs;
    phase.order = &order;
    phase.run = run;
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || jobs[order[i]].access.hierarchy != jobs[order[i - 1]].access.hierarchy)
            phase.groupStarts.push_back(i);
    phase.groupStarts.push_back(order.size());
    JobFence fence;
    ScheduleJobForEach(fence, &RunGroup, &phase, static_cast<uint32_t>(phase.groupStarts.size() - 1));
    SyncFence(fence);
}

// Records sorted by hierarchy address, list order kept within one hierarchy.
dynamic_array<size_t> WriteGroups(const dynamic_array<AnimatorJob>& jobs, bool humanOnly)
{
    dynamic_array<size_t> order(kMemTempAlloc);
    for (size_t i = 0; i < jobs.size(); ++i)
        if (!humanOnly || jobs[i].human)
            order.push_back(i);
    const auto before = [&](size_t a, size_t b)
    { return std::less<const TransformHierarchy*>()(jobs[a].access.hierarchy, jobs[b].access.hierarchy); };
    // Records made in hierarchy order (each animator its own hierarchy, made one after another) need
    // only the check.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    return order;
}

float AnimatorDeltaTime(const Animator& animator, float batchDelta)
{
    const TimeManager* time = GetTimeManagerIfExists();
    if (animator.GetUpdateMode() == AnimatorUpdateTiming::kUpdateUnscaledTime && IsPlaying() && time != nullptr)
        return time->GetUnscaledDeltaTime();
    return batchDelta;
}

uint64_t ChangeSystems(const Animator& animator)
{
    const TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (animator.GetUpdateMode() != AnimatorUpdateTiming::kAnimatePhysics || dispatch == nullptr)
        return 0;
    return dispatch->GetSystemsInterestedIn(TransformChangeKind::kAnimatedChange);
}

bool IsOwnOutput(const Animator& animator, AnimationPlayableOutput& output)
{
    return animator.GetOutputHandle() == output.GetHandle();
}

// The records of one pass, in output order; an animator's further outputs join its record.
void CollectRecords(AnimationPlayableOutput* const* outputs, size_t count, bool prepare, bool force, float batchDelta,
                    dynamic_array<AnimatorJob>& jobs)
{
    // At most a record an output: the records are not moved while the list grows.
    jobs.reserve(count);
    for (size_t o = 0; o < count; ++o)
    {
        AnimationPlayableOutput& output = *outputs[o];
        AnimationPlayable* root = output.GetAnimationRoot();
        Animator* animator = static_cast<Animator*>(output.GetTarget());
        if (root == nullptr || animator == nullptr)
            continue;
        if (!force && !animator->GetEnabled())
            continue;
        if (!animator->EnsureInitialized())
            continue;
        const kinetra::AvatarMemory* memory = animator->GetAvatarData()->memory;
        if (!animator->IsVisible() &&
            (!prepare || (animator->GetCullingMode() == AnimatorCulling::kCullWholeUpdate && !memory->m_Pending)))
            continue;
        const AnimationOutputEntry entry{output.GetWeight(), root, 0};
        if (animator->GetBoundOutputs().size() > 1)
        {
            auto existing = std::find_if(jobs.begin(), jobs.end(),
                                         [&](const AnimatorJob& job) { return job.animator == animator; });
            if (existing != jobs.end())
            {
                if (IsOwnOutput(*animator, output))
                    existing->inputs.insert(existing->inputs.begin(), entry);
                else
                    existing->inputs.push_back(entry);
                continue;
            }
        }
        Transform* transform = animator->GetGameObject().QueryTransform();
        if (transform == nullptr)
            continue;
        AnimatorJob& job = jobs.emplace_back();
        job.animator = animator;
        job.instanceID = animator->GetInstanceID();
        job.liveAt = GetUnregisterCount();
        job.transform = transform;
        job.access = transform->GetTransformAccess();
        job.changeSystems = ChangeSystems(*animator);
        job.deltaTime = AnimatorDeltaTime(*animator, batchDelta);
        job.firstInput = entry;
        job.inputs.wrap_external(&job.firstInput, &job.firstInput + 1);
        job.fireEvents = AnimatorBatchAccess::FiresEvents(*animator);
        job.human = animator->IsHuman();
        animator->GetStreamHandles().RefreshSceneTransforms();
        AnimationPassInput& input = AnimatorBatchAccess::PassInput(*animator);
        input.sceneTransforms = job.access.hierarchy;
        input.rootTransformIndex = static_cast<int32_t>(job.access.index);
    }
}

// --- prepare pass ---

// The human root motion: the delta corrected about the pivot between the feet, the root moved by it
// at the human's scale.
void MoveHumanRoot(AnimatorAvatarData& data, Vector3f& deltaPosition, Quaternionf& deltaRotation)
{
    kinetra::AvatarMemory& memory = *data.memory;
    kinetra::AvatarWorkspace& workspace = *data.workspace;
    kinetra::EvaluateHumanRootMotion(*data.constant, *data.input, memory, workspace, *data.output);
    const kinetra::xform& root = memory.m_AvatarX;
    const kinetra::xform& moved = workspace.m_X;
    deltaPosition = Vector3f(moved.t.x - root.t.x, moved.t.y - root.t.y, moved.t.z - root.t.z);
    const kinetra::xform& motion = data.output->m_Motion->m_DeltaX;
    deltaRotation = NormalizedOrIdentity(Quaternionf(motion.q.x, motion.q.y, motion.q.z, motion.q.w));
    const Quaternionf next = NormalizedOrIdentity(Quaternionf(moved.q.x, moved.q.y, moved.q.z, moved.q.w));
    memory.m_AvatarX.t = moved.t;
    memory.m_AvatarX.q = kinetra::float4{next.x, next.y, next.z, next.w};
}

// Whether a bound clip's curve drives one of the controller's parameters (the root-motion pass writes
// them); read from the controller's map, which its bindings rebuild.
bool CurvesDriveParameters(const AnimatorControllerPlayable& controller)
{
    const int32_t* bindings = controller.GetParameterCurveBindings();
    const kinetra::ControllerConstant* constant = controller.GetControllerConstant();
    if (bindings == nullptr || constant == nullptr || constant->m_Values.IsNull())
        return false;
    for (uint32_t p = 0; p < constant->m_Values->m_Count; ++p)
        if (bindings[p] >= 0)
            return true;
    return false;
}

// Whether the root-motion pass, asked for no motion, would leave nothing but a reset motion: the
// animator's own controller alone at full weight, no root or generic value requested of the pass, no
// parameter driven by a curve, no pose to capture. Its clips are then sampled by the animation pass,
// which samples any clip the root pass has not.
bool RootPassIdle(const Animator& animator, const AnimationBindingContext& context, const AnimationPassInput& input,
                  const dynamic_array<AnimationOutputEntry>& entries)
{
    if (context.hasRootBindings || input.genericValuesWanted || entries.size() != 1)
        return false;
    const AnimationOutputEntry& entry = entries[0];
    const AnimatorControllerPlayable* controller = animator.GetControllerPlayable();
    return controller != nullptr && entry.root == controller && entry.weight == 1.0f && entry.streamMode == 0 &&
           !CurvesDriveParameters(*controller) && !controller->GetCaptureRequested();
}

void PrepareJob(AnimatorJob& job)
{
    Animator& animator = *job.animator;
    AnimatorAvatarData& data = *AnimatorBatchAccess::AvatarData(animator);
    kinetra::AvatarMemory& memory = *data.memory;
    if (!job.playback)
        ReadWorldTransform(job.access, memory.m_AvatarX);
    AnimationPassInput& input = AnimatorBatchAccess::PassInput(animator);
    const AnimationBindingContext& context = animator.GetBindingContext();
    InitializePassInput(AnimationPass::kRootMotion, context, data.input, true, input);
    input.sceneTransforms = job.access.hierarchy;
    input.rootTransformIndex = static_cast<int32_t>(job.access.index);
    kinetra::AnimationPassResult result = AvatarOutputResult(*data.output);
    AnimationPassOutput output;
    output.result = &result;
    Vector3f deltaPosition(0.0f, 0.0f, 0.0f);
    Quaternionf deltaRotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (result.m_Values != nullptr && result.m_Mask != nullptr && result.m_Motion != nullptr)
    {
        // Where nothing reads a motion the graph cannot give (the root not moved by it, no target to
        // match, no recording played back), the pass skips the motion's evaluation and blending.
        const bool motionRead = job.playback || animator.GetApplyRootMotion() ||
                                (data.input != nullptr && data.input->m_TargetMatchKind != kinetra::kNoTargetMatch);
        if (!motionRead && !OutputsMayMoveRoot(context, job.inputs))
            input.rootMotionWanted = false;
        if (!input.rootMotionWanted && RootPassIdle(animator, context, input, job.inputs))
            kinetra::ResetAnimationPassMotion(result);
        else
            EvaluateAnimationOutputs(AnimationPass::kRootMotion, context, input, output, job.inputs);
        job.rootMotion = result.m_RootMotion;
    }
    if (job.rootMotion && job.human)
        MoveHumanRoot(data, deltaPosition, deltaRotation);
    else if (job.rootMotion)
    {
        const kinetra::xform& motion = result.m_Motion->m_DeltaX;
        const Quaternionf rootRotation(memory.m_AvatarX.q.x, memory.m_AvatarX.q.y, memory.m_AvatarX.q.z,
                                       memory.m_AvatarX.q.w);
        const Vector3f scaled(motion.t.x * memory.m_AvatarX.s.x, motion.t.y * memory.m_AvatarX.s.y,
                              motion.t.z * memory.m_AvatarX.s.z);
        deltaPosition = RotateVectorByQuaternion(rootRotation, scaled);
        deltaRotation = NormalizedOrIdentity(Quaternionf(motion.q.x, motion.q.y, motion.q.z, motion.q.w));
        const Quaternionf next = NormalizedOrIdentity(rootRotation * deltaRotation);
        memory.m_AvatarX.t =
            kinetra::float4{memory.m_AvatarX.t.x + deltaPosition.x, memory.m_AvatarX.t.y + deltaPosition.y,
                            memory.m_AvatarX.t.z + deltaPosition.z, 0.0f};
        memory.m_AvatarX.q = kinetra::float4{next.x, next.y, next.z, next.w};
    }
    AnimatorBatchAccess::SetRootMotion(animator, deltaPosition, deltaRotation);
    if ((animator.GetCallbackFlags() & AnimatorCallbackFlag::kFiringEvents) != 0)
        return;
    for (const AnimationOutputEntry& entry : job.inputs)
        if (entry.root != nullptr)
            entry.root->CollectAnimationEvents(job.events, 1.0f);
}

struct EventDelivery
{
    AnimatorJob* job = nullptr;
    const AnimationClipEventInfo* info = nullptr;
};

void DeliverEvent(const AnimationEvent& event, void* context)
{
    const EventDelivery& delivery = *static_cast<EventDelivery*>(context);
    AnimatorJob& job = *delivery.job;
    if (!IsValid(job))
        return;
    const AnimatorClipInfo clipInfo{delivery.info->instanceID, delivery.info->weight};
    FireAnimationEvent(*job.animator, event, &delivery.info->stateInfo, &clipInfo);
}

void FireCollectedEvents(AnimatorJob& job)
{
    Animator& animator = *job.animator;
    if ((animator.GetCallbackFlags() & AnimatorCallbackFlag::kFiringEvents) != 0)
        return;
    animator.SetCallbackFlag(AnimatorCallbackFlag::kFiringEvents, true);
    if (AnimatorBatchAccess::ShouldFireEvents(animator))
    {
        EventDelivery delivery{&job};
        for (const AnimationClipEventInfo& info : job.events)
        {
            if (!IsValid(job))
                break;
            if (info.clip == nullptr || FindLiveObject(info.instanceID) != info.clip)
                continue;
            delivery.info = &info;
            AnimationEventWindow window;
            window.currentTime = info.time;
            window.previousTime = info.previousTime;
            window.speed = info.speed;
            window.fireEventsAtZeroInLastPass = info.fire;
            AnimationClip::FireEvents(*info.clip, window, &DeliverEvent, &delivery);
        }
    }
    if (IsLive(job))
        animator.SetCallbackFlag(AnimatorCallbackFlag::kFiringEvents, false);
    job.events.clear();
}

// A world position and rotation stored into the transform; whether anything changed.
bool WriteRootTransform(Transform& transform, const Vector3f& position, const Quaternionf& rotation)
{
    Vector3f oldPosition;
    Quaternionf oldRotation;
    transform.GetPositionAndRotation(oldPosition, oldRotation);
    const Quaternionf normalized = NormalizedOrIdentity(rotation);
    if (oldPosition == position && oldRotation == normalized)
        return false;
    transform.SetPositionAndRotation(position, normalized);
    return true;
}

// The recorded root placed on the transform (with root motion applied), then the root values.
void ApplyRecordedRoot(AnimatorJob& job)
{
    Animator& animator = *job.animator;
    const AnimatorAvatarData& data = *AnimatorBatchAccess::AvatarData(animator);
    const bool applied = animator.GetApplyRootMotion();
    if (applied)
    {
        const kinetra::xform& root = data.memory->m_AvatarX;
        WriteRootTransform(*job.transform, Vector3f(root.t.x, root.t.y, root.t.z),
                           Quaternionf(root.q.x, root.q.y, root.q.z, root.q.w));
    }
    if (data.output->m_Values != nullptr)
    {
        const AnimationBindingContext& context = animator.GetBindingContext();
        WriteRootTransformValues(context.rootPositionIndex, context.rootRotationIndex, context.rootScaleIndex,
                                 *data.output->m_Values, job.transform->GetTransformAccess(), applied,
                                 job.changeSystems);
    }
}

void ApplyRootMotion(AnimatorJob& job)
{
    Animator& animator = *job.animator;
    if (job.playback)
    {
        animator.SetCallbackFlag(AnimatorCallbackFlag::kOnAnimatorMove, true);
        ApplyRecordedRoot(job);
        animator.SetCallbackFlag(AnimatorCallbackFlag::kOnAnimatorMove, false);
        return;
    }
    GameObject& gameObject = animator.GetGameObject();
    animator.SetCallbackFlag(AnimatorCallbackFlag::kOnAnimatorMove, true);
    // A script that handles the message owns root motion. The message goes to every animator every
    // frame: its name is resolved once (main thread only).
    static LazyScriptCache::NameLookup s_OnAnimatorMove("OnAnimatorMove");
    const bool taken = Scripting::SendScriptingMessage(gameObject, s_OnAnimatorMove, nullptr);
    if (!IsValid(job))
        return;
    const bool applied = animator.GetApplyRootMotion();
    if (!taken && applied)
    {
        const kinetra::xform& root = AnimatorBatchAccess::AvatarData(animator)->memory->m_AvatarX;
        WriteRootTransform(*job.transform, Vector3f(root.t.x, root.t.y, root.t.z),
                           Quaternionf(root.q.x, root.q.y, root.q.z, root.q.w));
        if (!IsValid(job))
            return;
    }
    const AnimationBindingContext& context = animator.GetBindingContext();
    const kinetra::ValueArray* values = AnimatorBatchAccess::AvatarData(animator)->output->m_Values;
    if (values != nullptr)
        WriteRootTransformValues(context.rootPositionIndex, context.rootRotationIndex, context.rootScaleIndex, *values,
                                 job.transform->GetTransformAccess(), taken || applied, job.changeSystems);
    animator.SetCallbackFlag(AnimatorCallbackFlag::kOnAnimatorMove, false);
}

void PreparePass(dynamic_array<AnimatorJob>& jobs)
{
    for (AnimatorJob& job : jobs)
    {
        Animator& animator = *job.animator;
        AnimatorAvatarData& data = *AnimatorBatchAccess::AvatarData(animator);
        job.playback = animator.IsInPlayback();
        // In playback the recorded frame stands for the state machines' advance: they step only by
        // what the frame falls short of the playback time.
        const float evaluationDelta = job.playback ? animator.RestorePlaybackFrame(job.deltaTime) : job.deltaTime;
        data.input->m_DeltaTime = evaluationDelta;
        data.input->m_LinearVelocityBlending = animator.GetLinearVelocityBlending();
        data.memory->m_Written = false;
        if (job.playback)
            if (AnimatorControllerPlayable* playable = animator.GetControllerPlayable())
                playable->UpdateFromRecording(evaluationDelta, !animator.GetEnabled());
    }
    RunJobPhase(jobs, nullptr, &PrepareJob);
    const int32_t flags = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
    for (AnimatorJob& job : jobs)
    {
        if (job.fireEvents && IsValid(job))
            FireCollectedEvents(job);
        if (IsValid(job))
            job.animator->SendStateMachineBehaviourMessages(kStateMessages, kAllLayers);
    }
    SetDisallowedCallFlags(flags);
    for (AnimatorJob& job : jobs)
    {
        if (!IsValid(job))
            continue;
        job.animator->MarkControllerPlayablesAdvanced();
        ApplyRootMotion(job);
        if (IsValid(job) && !job.animator->IsVisible())
            kinetra::ClearAvatarMemoryPending(*AnimatorBatchAccess::AvatarData(*job.animator)->memory, job.deltaTime);
    }
}

// --- write pass ---

// After the animation pass of a human avatar: its pose with the foot goals, the goals and IK, and the
// human skeleton carried onto the avatar skeleton.
void EvaluateHumanSteps(AnimatorAvatarData& data, bool singleLayer)
{
    if (data.constant == nullptr || data.workspace == nullptr)
        return;
    kinetra::AvatarWorkspace& workspace = *data.workspace;
    kinetra::EvaluateAvatarHumanPose(*data.constant, *data.input, *data.output, *data.memory, workspace, singleLayer);
    workspace.m_HumanPass = true;
    kinetra::EvaluateAvatarGoals(*data.constant, *data.input, *data.output, *data.memory, workspace,
                                 workspace.m_GoalFlag);
    kinetra::HumanPoseToAvatarSkeleton(*data.constant, *data.input, *data.output, data.memory->m_AvatarX, workspace);
}

// The avatar skeleton pose the human steps made, onto the bound transforms below the root (main thread).
void WriteHumanSkeleton(const AnimatorJob& job)
{
    const AnimatorAvatarData& data = *AnimatorBatchAccess::AvatarData(*job.animator);
    const kinetra::SkeletonPose* pose = data.output->m_SkeletonPose;
    const AvatarTransformBindings* bindings = data.skeletonBindings;
    if (pose == nullptr || bindings == nullptr || bindings->nodeTransforms == nullptr)
        return;
    for (uint32_t node = 1; node < pose->m_Count && node < bindings->nodeCount; ++node)
    {
        Transform* transform = bindings->nodeTransforms[node];
        if (transform == nullptr || transform == job.transform)
            continue;
        const kinetra::xform& x = pose->m_X[node];
        transform->SetLocalPosition(Vector3f(x.t.x, x.t.y, x.t.z));
        transform->SetLocalRotation(NormalizedOrIdentity(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w)));
    }
}

void EvaluateJob(AnimatorJob& job)
{
    Animator& animator = *job.animator;
    AnimatorAvatarData& data = *AnimatorBatchAccess::AvatarData(animator);
    ReadWorldTransform(job.access, data.memory->m_AvatarX);
    kinetra::AnimationPassResult result = AvatarOutputResult(*data.output);
    if (result.m_Values == nullptr || result.m_Mask == nullptr)
        return;
    AnimationPassInput& input = AnimatorBatchAccess::PassInput(animator);
    const AnimationBindingContext& context = animator.GetBindingContext();
    InitializePassInput(AnimationPass::kAnimation, context, data.input, false, input);
    input.sceneTransforms = job.access.hierarchy;
    input.rootTransformIndex = static_cast<int32_t>(job.access.index);
    AnimationPassOutput output;
    output.result = &result;
    EvaluateAnimationOutputs(AnimationPass::kAnimation, context, input, output, job.inputs);
    if (context.human)
    {
        data.input->m_FootIK = output.footIK;
        data.input->m_PlayableIK = output.playableIK;
        EvaluateHumanSteps(data, context.singleHumanPose);
    }
    job.evaluated = true;
}

void WriteJob(AnimatorJob& job)
{
    if (!job.evaluated)
        return;
    job.evaluated = false;
    Animator& animator = *job.animator;
    const AnimatorControllerBindings* bindings = animator.GetControllerBindings();
    const kinetra::ValueArray* values = AnimatorBatchAccess::AvatarData(animator)->output->m_Values;
    if (bindings->bound == nullptr || values == nullptr)
        return;
    if (animator.GetHasTransformHierarchy())
    {
        constexpr bool kQueuedByTheMainThread = false;
        WriteBoundTransformValues(*bindings->bound, *values, job.transform, job.changeSystems, kQueuedByTheMainThread);
    }
    else
        AnimatorBatchAccess::AvatarData(animator)->memory->m_Written = true;
}

void EndOfUpdate(AnimatorJob& job, float batchDelta)
{
    Animator& animator = *job.animator;
    if (!animator.IsActive() || !animator.IsInitialized())
        return;
    animator.SetCallbackFlag(AnimatorCallbackFlag::kEndOfUpdate, true);
    const AnimationSetBindingConstant* bound = animator.GetControllerBindings()->bound;
    const kinetra::ValueArray* values = AnimatorBatchAccess::AvatarData(animator)->output->m_Values;
    if (bound != nullptr && values != nullptr)
    {
        ApplyFloatBindings(*bound, *values);
        if (IsValid(job) && animator.IsInitialized())
        {
            ApplyReferenceBindings(*bound, *values);
            if (IsValid(job))
                ApplyDiscreteBindings(*bound, *values);
        }
    }
    if (!IsLive(job))
        return;
    animator.SetCallbackFlag(AnimatorCallbackFlag::kEndOfUpdate, false);
    if (!HasBoundData(job) || !animator.IsInitialized())
        return;
    if (animator.IsRecording())
        animator.RecordPlaybackFrame(job.deltaTime);
    kinetra::ClearAvatarMemoryPending(*AnimatorBatchAccess::AvatarData(animator)->memory, batchDelta);
}

void WritePass(dynamic_array<AnimatorJob>& jobs, float batchDelta)
{
    RunJobPhase(jobs, nullptr, &EvaluateJob);
    const dynamic_array<size_t> groups = WriteGroups(jobs, false);
    RunGroupPhase(jobs, groups, &WriteJob);
    // The jobs marked what they wrote; the change dispatch's list is the main thread's.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        for (size_t i = 0; i < groups.size(); ++i)
            if (TransformHierarchy* hierarchy = jobs[groups[i]].access.hierarchy;
                hierarchy != nullptr && (i == 0 || hierarchy != jobs[groups[i - 1]].access.hierarchy))
                dispatch->QueueHierarchy(*hierarchy);
    for (AnimatorJob& job : jobs)
        if (job.human && IsValid(job) && job.animator->GetHasTransformHierarchy())
            WriteHumanSkeleton(job);
    const int32_t flags = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
    for (AnimatorJob& job : jobs)
        if (IsValid(job))
            EndOfUpdate(job, batchDelta);
    SetDisallowedCallFlags(flags);
}

// Which passes a batch runs and whether it takes disabled animators in.
struct BatchRequest
{
    bool prepare = false;
    bool write = false;
    bool force = false;
};

void RunBatch(AnimationPlayableOutput* const* outputs, size_t count, const BatchRequest& request, float batchDelta)
{
    const bool force = request.force;
    if (request.prepare)
    {
        for (size_t o = 0; o < count; ++o)
        {
            Animator* animator = static_cast<Animator*>(outputs[o]->GetTarget());
            if (animator != nullptr && outputs[o]->GetValidSource() == nullptr)
                animator->EnsureInitialized();
        }
        dynamic_array<AnimatorJob> jobs(kMemTempAlloc);
        CollectRecords(outputs, count, true, force, batchDelta, jobs);
        PreparePass(jobs);
    }
    if (request.write)
    {
        dynamic_array<AnimatorJob> jobs(kMemTempAlloc);
        CollectRecords(outputs, count, false, force, batchDelta, jobs);
        WritePass(jobs, batchDelta);
    }
}

float BatchDelta(AnimationPlayableOutput* const* outputs, size_t count)
{
    return count == 0 ? 0.0f : static_cast<float>(outputs[0]->GetGraph().GetLastDelta());
}

AnimationPlayableOutput* const* AsAnimationOutputs(PlayableOutput* const* outputs)
{
    // Only animation outputs register these steps.
    return reinterpret_cast<AnimationPlayableOutput* const*>(outputs);
}

// The prepare step: the graphs' prepare traversal has advanced the controller playables' state
// machines already.
void PrepareStep(PlayableOutput* const* outputs, size_t count)
{
    AnimationPlayableOutput* const* animationOutputs = AsAnimationOutputs(outputs);
    RunBatch(animationOutputs, count, BatchRequest{.prepare = true}, BatchDelta(animationOutputs, count));
}

void WriteStep(PlayableOutput* const* outputs, size_t count)
{
    AnimationPlayableOutput* const* animationOutputs = AsAnimationOutputs(outputs);
    RunBatch(animationOutputs, count, BatchRequest{.write = true}, BatchDelta(animationOutputs, count));
}

dynamic_array<AnimationPlayableOutput*> BoundOutputs(const Animator& animator)
{
    dynamic_array<AnimationPlayableOutput*> outputs(kMemTempAlloc);
    for (const AnimatorBoundOutput& entry : animator.GetBoundOutputs())
        if (ResolvePlayableOutput(entry.output) != nullptr)
            outputs.push_back(entry.outputObject);
    return outputs;
}

void ImmediateUpdate(Animator& animator, bool prepare, bool write)
{
    const dynamic_array<AnimationPlayableOutput*> outputs = BoundOutputs(animator);
    RunBatch(outputs.data(), outputs.size(), BatchRequest{prepare, write, true},
             BatchDelta(outputs.data(), outputs.size()));
}
} // namespace AnimatorUpdateCpp

void UpdateAnimators(AnimationPlayableOutput* const* outputs, size_t count, bool prepare, bool write, bool force)
{
    using namespace AnimatorUpdateCpp;
    RunBatch(outputs, count, BatchRequest{prepare, write, force}, BatchDelta(outputs, count));
}

void UpdateAnimatorNow(Animator& animator, float deltaTime)
{
    using namespace AnimatorUpdateCpp;
    if (!animator.IsActive())
        return;
    const dynamic_array<AnimationPlayableOutput*> outputs = BoundOutputs(animator);
    RunBatch(outputs.data(), outputs.size(), BatchRequest{.prepare = true, .write = true, .force = true}, deltaTime);
}

uint32_t GetAnimatorJobMinimumBlockLength(size_t items)
{
    const float root = static_cast<float>(std::sqrt(static_cast<double>(items)));
    return static_cast<uint32_t>(root + 0.99999994f);
}

void StartAnimatorBatchUpdate()
{
    using namespace AnimatorUpdateCpp;
    AnimationPlayableOutput::SetBatchSteps(&PrepareStep, &WriteStep);
    Animator::SetImmediateUpdate(&ImmediateUpdate);
}

void StopAnimatorBatchUpdate()
{
    using namespace AnimatorUpdateCpp;
    AnimationPlayableOutput::SetBatchSteps(nullptr, nullptr);
    Animator::SetImmediateUpdate(nullptr);
}
