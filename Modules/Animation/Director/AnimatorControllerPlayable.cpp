/*
 * Turns an animator controller's constant data into a small graph of playables and runs its state
 * machines over it. Below this playable sits one layer mixer, and below that, for each layer with
 * a state machine, a mixer over two blend trees and a pose. BuildGraph makes these along with the
 * requests, memory and workspace records. An update evaluates the machines against those records
 * and then hands the layer weights to the mixer. The passes carry parameters into the animated
 * values and back through a map that AllocateBindings fills, so a graph has to be built before
 * bindings are allocated.
 */
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Controllers/RuntimeAnimatorController.h"
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/Director/IPlayableAnimator.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"

#include <cmath>

using namespace kinetra;

namespace AnimatorControllerPlayableDetail
{
// Held by a layer that has no state machine. StateMachineAt turns it into null through its range
// test, while ResolveTarget tests for it by name to refuse such a layer without a warning.
constexpr uint32_t kNoStateMachine = 0xFFFFFFFFu;
// Negative, so that SetCurveFlags skips the parameter with the same test that rejects other bad
// entries.
constexpr int32_t kNoCurveBinding = -1;
// A playable's behaviour clones: hidden, never saved, not editable.
constexpr uint32_t kBehaviourCloneHideFlags = 61;

// Null stands both for an index past the end and for an empty entry, so callers need a single
// test.
const LayerConstant* LayerAt(const ControllerConstant& constant, uint32_t layer)
{
    return layer < constant.m_LayerCount ? constant.m_LayerArray[layer].Get() : nullptr;
}

// The range test also takes kNoStateMachine, so a layer's index can be passed in unchecked.
const StateMachineConstant* StateMachineAt(const ControllerConstant& constant, uint32_t index)
{
    return index < constant.m_StateMachineCount ? constant.m_StateMachineArray[index].Get() : nullptr;
}

// The entry of the values that holds float slot `slot`; -1 for none.
int32_t FindFloatEntry(const ValueArrayConstant& constant, uint32_t slot)
{
    // Slots are counted per type, so the slot number alone is ambiguous. With entries float, int,
    // float holding indices 0, 0, 1, slot 1 is found at entry 2, and slot 0 at entry 0 and not at
    // the int.
    for (uint32_t i = 0; i < constant.m_Count; ++i)
        if (static_cast<ValueType>(constant.m_ValueArray[i].m_Type) == ValueType::kFloat &&
            constant.m_ValueArray[i].m_Index == slot)
            return static_cast<int32_t>(i);
    return -1;
}

// Sets or clears the mask of the float values that curves tie to parameters, and leaves the rest
// of the mask alone. The path is parameter to entry to slot: with bindings[3] = 7 and entry 7
// holding index 2, parameter 3 changes m_FloatValues[2].
void SetCurveFlags(const ValueArrayConstant& constant, const ValueArrayConstant& parameters, const int32_t* bindings,
                   ValueArrayMask* mask, bool flag)
{
    if (mask == nullptr)
        return;
    for (uint32_t p = 0; p < parameters.m_Count; ++p)
    {
        const int32_t entry = bindings[p];
        // Parameters without a curve hold kNoCurveBinding and drop out here, before the entry is
        // used as an index.
        if (entry < 0 || static_cast<uint32_t>(entry) >= constant.m_Count)
            continue;
        const uint32_t slot = constant.m_ValueArray[entry].m_Index;
        if (slot < mask->m_FloatCount)
            mask->m_FloatValues[slot] = flag;
    }
}

template <class T> void Lock(T* playable, uint32_t restrictions)
{
    if (playable != nullptr)
        playable->SetPlayableRestrictions(restrictions);
}
} // namespace AnimatorControllerPlayableDetail

using namespace AnimatorControllerPlayableDetail;

// --- behaviour player ---

bool AnimatorControllerPlayable::BehaviourPlayer::IsActive() const
{
    // Without its records the owner has no state machine to speak for, so messages stop.
    if (!m_Owner.IsBound())
        return false;
    // With no animator there is no enabled flag and no controller to compare, so a bound owner is
    // enough.
    if (m_Animator == nullptr)
        return true;
    // A behaviour may have disabled the animator or given it another controller.
    return m_Animator->GetBehaviour().GetEnabled() && m_Animator->GetRuntimeAnimatorController() == m_Owner.m_Controller;
}

bool AnimatorControllerPlayable::BehaviourPlayer::SendsOnMainThread() const
{
    // False without a controller too, so the caller gets a definite answer while the owner is
    // empty.
    const RuntimeAnimatorController* controller = m_Owner.m_Controller;
    return controller != nullptr && !controller->GetMultiThreadedStateMachine();
}

void AnimatorControllerPlayable::BehaviourPlayer::SendStateMachineMessage(int32_t message, uint32_t fullPathID,
                                                                           int32_t layer)
{
    // The two interfaces order their arguments differently: message, path, layer comes in, and
    // path, layer, message goes out. All are integers, so a swapped pair would still compile.
    m_Owner.m_MessagePlayer.SendStateMachineMessage(fullPathID, layer, message);
}

// --- creation and teardown ---

AnimatorControllerPlayable::AnimatorControllerPlayable(PlayableGraph& graph)
    : AnimationPlayable(graph), m_Behaviours(kMemAnimation), m_BehaviourPlayer(*this), m_MessagePlayer(*this),
      m_StateMachineMixers(kMemAnimation), m_Clips(kMemAnimation), m_ClipLengths(kMemAnimation)
{
    SetPlayableRestrictions(kOwnRestrictions);
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // Only memory is released here; the inner playables and the behaviour clones are destroyed in
    // DestroyCleanup. Both calls leave null pointers behind, and both use m_Allocator, which as a
    // member outlives this body.
    DeallocateBindings();
    DestroyRecords();
}

AnimatorControllerPlayable* AnimatorControllerPlayable::Create(PlayableGraph& graph)
{
    AnimatorControllerPlayable* playable = NewPagedObject<AnimatorControllerPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

void AnimatorControllerPlayable::DestroyCleanup()
{
    // Disconnects the layer mixer from this playable's inputs, so it runs before the base class
    // cleans those up.
    DestroyGraph();
    DestroyBehaviours();
    DestroyRecords();
    AnimationPlayable::DestroyCleanup();
}

Object* AnimatorControllerPlayable::GetReferencedMotion() const
{
    return m_Controller;
}

void AnimatorControllerPlayable::DestroyGraph()
{
    // The layer mixer is the first playable BuildGraph makes, so a null one means that there is
    // nothing below to take down.
    if (m_LayerMixer != nullptr)
    {
        // The inner playables are unconnected once the mixer goes; the graph destroys them with it.
        const int32_t index = IndexOfInput(m_LayerMixer);
        if (index >= 0)
            DisconnectInput(index);
        // The table has null entries for synchronized layers that got no mixer.
        for (const auto& mixers : m_StateMachineMixers)
            for (StateMachineMixer* entry : mixers)
                if (AnimationStateMachineMixerPlayable* mixer = static_cast<AnimationStateMachineMixerPlayable*>(entry))
                {
                    // Goes bottom up, leaves before tree before mixer, because a parent's inputs
                    // are the path by which its children are found here. The pose input has the
                    // place of a tree in this loop.
                    for (int32_t i = 0; i < mixer->GetInputCount(); ++i)
                        if (Playable* tree = mixer->GetInput(i).m_Source)
                        {
                            for (int32_t j = 0; j < tree->GetInputCount(); ++j)
                                if (Playable* leaf = tree->GetInput(j).m_Source)
                                    GetGraph().DestroyPlayable(leaf->GetHandle());
                            GetGraph().DestroyPlayable(tree->GetHandle());
                        }
                    GetGraph().DestroyPlayable(mixer->GetHandle());
                }
        GetGraph().DestroyPlayable(m_LayerMixer->GetHandle());
        m_LayerMixer = nullptr;
    }
    // Done even without a layer mixer, so that BuildGraph starts from an empty table.
    m_StateMachineMixers.clear_dealloc();
}

void AnimatorControllerPlayable::DestroyRecords()
{
    // The three records come from m_Allocator and are given back to it.
    DestroyControllerStateRequests(m_StateRequests, m_Allocator);
    DestroyControllerMemory(m_ControllerMemory, m_Allocator);
    DestroyControllerWorkspace(m_Workspace, m_Allocator);
    // The pointers are cleared so that a second call, such as the destructor's after
    // DestroyCleanup, does not release the old records again.
    m_StateRequests = nullptr;
    m_ControllerMemory = nullptr;
    m_Workspace = nullptr;
    // The constant belongs to the controller, so it is only let go, not freed.
    m_ControllerConstant = nullptr;
}

// --- the controller ---

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again keeps the running state. Null is let through even when
    // nothing is set, so it still clears whatever is left.
    if (controller == m_Controller && controller != nullptr)
        return;
    // The old controller's behaviours would answer the new one's indices.
    DestroyBehaviours();
    m_Controller = controller;
    // The ID is kept beside the pointer because the warnings and errors name the controller by it.
    m_ControllerID = controller != nullptr ? controller->GetInstanceID() : 0;
    // The order matters: InstantiateBehaviours does nothing while the playable is unbound, and it
    // would also return early had the old behaviours not been cleared first.
    BuildGraph();
    InstantiateBehaviours();
    RequestRebind();
    // Behaviours that run script code in the update keep the graph on the main thread.
    SetThreadSafe(controller != nullptr && controller->GetMultiThreadedStateMachine());
}

void AnimatorControllerPlayable::Rebuild()
{
    // The state starts over, but existing behaviour clones live on: InstantiateBehaviours returns
    // early when m_Behaviours is not empty, so the scripts keep their fields across a rebuild.
    BuildGraph();
    InstantiateBehaviours();
}

void AnimatorControllerPlayable::ReplaceControllerKeepGraph(RuntimeAnimatorController* controller)
{
    // Only the pointer and the ID change. The records, the inner playables and the constant read
    // by the last BuildGraph stay in use, and the leaves keep their clips until RebindStateClips
    // reads the new controller's set.
    m_Controller = controller;
    m_ControllerID = controller != nullptr ? controller->GetInstanceID() : 0;
    RequestRebind();
}

void AnimatorControllerPlayable::BuildClipList()
{
    m_Clips.clear();
    m_ClipLengths.clear();
    m_ClipsHaveEvents = false;
    // Remembered so that CollectAnimationEvents can tell when m_ClipsHaveEvents may be out of date
    // because some clip's events changed after this point.
    m_ClipsEventsRevision = AnimationClip::GetEventsRevision();
    const AnimationSet* set = m_Controller != nullptr ? m_Controller->GetClipSet() : nullptr;
    if (set != nullptr)
        for (uint32_t i = 0; i < set->m_ClipCount; ++i)
        {
            AnimationClip* clip = set->m_Clips[i].m_Clip;
            // A null clip is kept, with length 0, because blend tree nodes name clips by their
            // index in this list. Dropping one would shift the clips behind it.
            m_Clips.push_back(clip);
            float length = 0.0f;
            if (clip != nullptr)
            {
                const auto [start, stop] = clip->GetRange();
                // A clip that runs from 0.5 to 2.0 has length 1.5; the start is not assumed to be
                // 0.
                length = stop - start;
                m_ClipsHaveEvents = m_ClipsHaveEvents || !clip->GetEvents().empty();
            }
            m_ClipLengths.push_back(length);
        }
    m_ClipList.m_Count = static_cast<uint32_t>(m_Clips.size());
    // The raw pointers are taken after the loop, since push_back may move the arrays. They hold
    // until the next BuildClipList.
    m_ClipList.m_Clips = m_Clips.data();
    m_ClipList.m_Lengths = BlendTreeClipLengths{static_cast<uint32_t>(m_ClipLengths.size()), m_ClipLengths.data()};
    // Goes up on each build, even if the same clips come out, so a holder of the list can tell
    // that the pointers were renewed.
    ++m_ClipList.m_Revision;
}

// Builds from nothing: the old playables and records go first, so with no controller, or with one
// whose constant is not valid, the playable is left unbound and without a graph.
void AnimatorControllerPlayable::BuildGraph()
{
    DestroyGraph();
    DestroyRecords();
    if (m_Controller == nullptr)
        return;
    const ControllerConstant* constant = m_Controller->GetControllerConstant(true);
    QUARN_WARN_RETURN_VOID_IF(
        constant == nullptr,
        Format("The Animator Controller (%s) you have used is not valid. Animations will not play", m_Controller->GetName())
            .c_str(),
        m_Controller->GetInstanceID());
    m_ControllerConstant = constant;
    // Comes before the machines are evaluated below, since their input points at m_ClipList.
    BuildClipList();
    m_StateRequests = CreateControllerStateRequests(*constant, m_Allocator);
    m_ControllerMemory = CreateControllerMemory(*constant, m_Allocator);
    m_Workspace = CreateControllerWorkspace(*constant, m_Allocator);

    PlayableGraph& graph = GetGraph();
    m_LayerMixer = AnimationLayerMixerPlayable::Create(graph);
    Lock(m_LayerMixer, kInnerRestrictions);
    // Takes input 0 again if an earlier graph left it there, and otherwise adds an input.
    // UpdateFromGraph looks for the mixer at input 0.
    ConnectInternal(m_LayerMixer, this, 0, GetInputCount() > 0 ? 0 : -1);

    // The table is indexed by state machine, then by synchronized layer. Two layers that share
    // machine 0 as its own layer and its first synchronized one get entries [0][0] and [0][1].
    m_StateMachineMixers.resize_initialized(constant->m_StateMachineCount,
                                            dynamic_array<StateMachineMixer*>(kMemAnimation));
    for (uint32_t j = 0; j < constant->m_StateMachineCount; ++j)
        if (const StateMachineConstant* machine = StateMachineAt(*constant, j))
            m_StateMachineMixers[j].resize_initialized(machine->m_SynchronizedLayerCount, nullptr);

    for (uint32_t i = 0; i < constant->m_LayerCount; ++i)
    {
        const LayerConstant* layer = LayerAt(*constant, i);
        // A missing layer is given the same index as a layer without a machine, so both take the
        // empty input path below.
        const uint32_t j = layer != nullptr ? layer->m_StateMachineIndex : kNoStateMachine;
        const StateMachineConstant* machine = StateMachineAt(*constant, j);
        const uint32_t k = layer != nullptr ? layer->m_StateMachineSynchronizedLayerIndex : 0;
        // A layer without a state machine keeps an empty input, so the inputs stay in layer order.
        if (machine == nullptr || k >= m_StateMachineMixers[j].size())
        {
            ConnectInternal(nullptr, m_LayerMixer, 0, -1);
            continue;
        }
        m_ControllerMemory->m_StateMachineMemory[j]->m_Interrupted = false;
        AnimationStateMachineMixerPlayable* mixer = AnimationStateMachineMixerPlayable::Create(graph);
        ConnectInternal(mixer, m_LayerMixer, 0, -1);
        // The first layer is held at full weight whatever the memory says; UpdateLayerWeights
        // keeps the same rule.
        m_LayerMixer->SetInputWeight(static_cast<int32_t>(i),
                                     i == 0 ? 1.0f : m_ControllerMemory->m_LayerWeights.Get()[i]);
        // The capacity comes from the workspace of the whole machine, so the inputs made here do
        // not have to grow when another state is played.
        const uint32_t leaves = m_Workspace->m_StateMachineWorkspace[j]->m_LeafCapacity;
        AnimationBlendTreePlayable* trees[2] = {AnimationBlendTreePlayable::Create(graph),
                                                AnimationBlendTreePlayable::Create(graph)};
        AnimationPosePlayable* pose = AnimationPosePlayable::Create(graph);
        // The order of these connections gives the inputs their numbers, which kCurrentInput,
        // kNextInput and kPoseInput have to match. Two trees let one state fade into another.
        ConnectInternal(trees[0], mixer, 0, -1);
        ConnectInternal(trees[1], mixer, 0, -1);
        ConnectInternal(pose, mixer, 0, -1);
        mixer->SetPoseSlot(AnimationStateMachineMixerPlayable::kPoseInput);
        // At the start only the current state is heard; the next state and the frozen pose are
        // silent until the machine brings them in.
        mixer->SetInputWeight(AnimationStateMachineMixerPlayable::kCurrentInput, 1.0f);
        mixer->SetInputWeight(AnimationStateMachineMixerPlayable::kNextInput, 0.0f);
        mixer->SetInputWeight(AnimationStateMachineMixerPlayable::kPoseInput, 0.0f);
        Lock(pose, kInnerRestrictions);
        for (AnimationBlendTreePlayable* tree : trees)
        {
            // The leaves take inputs 0 to leaves - 1, and the pose connected next takes the one
            // behind them. With a capacity of 4, clips use 0 to 3 and the pose is input 4, which
            // is the index that gets weight 0.
            tree->CreateBlendTreeInputs(static_cast<int32_t>(leaves));
            AnimationPosePlayable* treePose = AnimationPosePlayable::Create(graph);
            Lock(treePose, kInnerRestrictions);
            ConnectInternal(treePose, tree, 0, -1);
            tree->SetInputWeight(static_cast<int32_t>(leaves), 0.0f);
            Lock(tree, kInnerRestrictions);
        }
        mixer->ClearInputsChanged();
        Lock(mixer, kInnerRestrictions);
        m_StateMachineMixers[j][k] = mixer;
    }
    m_LayerMixer->ClearInputsChanged();

    // Brings each machine into its current state with no time passing, so the trees are filled
    // before the first update. It needs the full mixer table, which FillStateMachineInput hands to
    // the machine's output.
    for (uint32_t j = 0; j < constant->m_StateMachineCount; ++j)
    {
        const StateMachineConstant* machine = StateMachineAt(*constant, j);
        if (machine == nullptr || m_ControllerMemory->m_StateMachineMemory[j].IsNull())
            continue;
        StateMachineInput input;
        FillStateMachineInput(j, 0.0f, 1.0f, input);
        EvaluateCurrentState(*machine, input, *m_Workspace->m_StateMachineOutput[j],
                             *m_ControllerMemory->m_StateMachineMemory[j], *m_Workspace->m_StateMachineWorkspace[j]);
    }
    UpdateLayerWeights();
}

// Collects what one state machine needs for an evaluation. The timing weights and the trigger
// array are shared buffers of the workspace, so the input is good only until this is called for
// the next machine.
void AnimatorControllerPlayable::FillStateMachineInput(uint32_t j, float deltaTime, float speed, StateMachineInput& input)
{
    const ControllerConstant& constant = *m_ControllerConstant;
    float* weights = m_Workspace->m_SynchronizedLayerTimingWeights;
    // Stays 0 if no layer has the machine as its own.
    int32_t ownLayer = 0;
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = LayerAt(constant, i);
        if (layer == nullptr || layer->m_StateMachineIndex != j)
            continue;
        const uint32_t k = layer->m_StateMachineSynchronizedLayerIndex;
        // The layer at synchronized index 0 owns the machine: messages carry its number, and state
        // requests are read from its slot.
        if (k == 0)
            ownLayer = static_cast<int32_t>(i);
        if (k >= m_Workspace->m_SynchronizedLayerTimingWeightCount)
            continue;
        // The owner counts fully for the state's timing. A synchronized layer counts by its
        // weight, and only if it affects timing: at weight 0.25 it adds 0.25 with the option set
        // and 0 without.
        weights[k] = k == 0 ? 1.0f
                            : (layer->m_SyncedLayerAffectsTiming ? m_ControllerMemory->m_LayerWeights.Get()[i] : 0.0f);
    }
    input.m_DeltaTime = deltaTime;
    input.m_ClipList = &m_ClipList;
    input.m_Speed = speed;
    input.m_Values = m_ControllerMemory->m_Values.Get();
    input.m_LayerTimingWeights = weights;
    // The range test turns a layer without a request slot into a null request.
    input.m_StateRequest = static_cast<uint32_t>(ownLayer) < m_StateRequests->m_LayerCount
                               ? &m_StateRequests->m_Requests[ownLayer]
                               : nullptr;
    input.m_Advanced = m_ControllerMemory->m_Advanced;
    input.m_BehaviourPlayer = &m_BehaviourPlayer;
    input.m_LayerIndex = ownLayer;
    StateMachineWorkspace& workspace = *m_Workspace->m_StateMachineWorkspace[j];
    workspace.m_Parameters = constant.m_Values.Get();
    // One array serves all machines; they mark the triggers they used in it, and
    // UpdateStateMachines resets these after the last machine.
    workspace.m_TriggerResetArray = m_Workspace->m_TriggerResetArray;
    workspace.m_TriggerResetCount = m_Workspace->m_TriggerResetCount;
    // Points into m_StateMachineMixers, so it is set again before each evaluation and the table
    // must not be resized while a machine runs.
    m_Workspace->m_StateMachineOutput[j]->m_StatePlayables = m_StateMachineMixers[j].data();
}

void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    // The request is worked out anew in each update, so one from an earlier frame does not linger.
    SetCaptureRequested(false);
    if (!IsBound())
        return;
    const ControllerConstant& constant = *m_ControllerConstant;
    // Clears the marks of the previous update; a stale one would reset a trigger that no
    // transition has used.
    for (uint32_t i = 0; i < m_Workspace->m_TriggerResetCount; ++i)
        m_Workspace->m_TriggerResetArray[i] = false;
    for (uint32_t j = 0; j < constant.m_StateMachineCount; ++j)
    {
        const StateMachineConstant* machine = StateMachineAt(constant, j);
        if (machine == nullptr || m_ControllerMemory->m_StateMachineMemory[j].IsNull())
            continue;
        StateMachineInput input;
        FillStateMachineInput(j, deltaTime, m_StateRequests->m_Speed, input);
        StateMachineMemory& memory = *m_ControllerMemory->m_StateMachineMemory[j];
        StateMachineOutput& output = *m_Workspace->m_StateMachineOutput[j];
        EvaluateStateMachine(*machine, input, output, memory, *m_Workspace->m_StateMachineWorkspace[j]);
        // A machine that was interrupted, or whose pose input is active, blends from a frozen
        // pose, which has to be captured. One such machine is enough for the whole playable.
        if (memory.m_Interrupted || output.m_PoseInputActive)
            SetCaptureRequested(true);
        memory.m_RebindPlayables = false;
        // An aborted evaluation ends the update here, so the remaining machines, the trigger reset
        // and the layer weights are left out.
        if (IsEvaluationAborted(input) || !IsBound())
            return;
    }
    // Comes after the loop and not inside it, so that a trigger used by one machine can still be
    // seen by the others in the same update.
    ResetConsumedTriggers(m_Workspace->m_TriggerResetArray, m_Workspace->m_TriggerResetCount,
                          *m_ControllerMemory->m_Values);
    UpdateLayerWeights();
}

// Passes two weights per layer to the mixer: the layer's weight times the state machine's
// automatic weight, and the layer's weight alone. With 0.5 and an automatic weight of 0.8 these
// are 0.4 and 0.5. The first layer gets 1 for both.
void AnimatorControllerPlayable::UpdateLayerWeights()
{
    if (m_LayerMixer == nullptr || !IsBound())
        return;
    const ControllerConstant& constant = *m_ControllerConstant;
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = LayerAt(constant, i);
        if (layer == nullptr)
            continue;
        const float w = m_ControllerMemory->m_LayerWeights.Get()[i];
        // Stays 1 where the machine has no automatic weight for this layer, so the set weight
        // passes unchanged.
        float automatic = 1.0f;
        if (const StateMachineMemory* memory = GetLayerStateMachineMemory(static_cast<int32_t>(i)))
        {
            const uint32_t k = layer->m_StateMachineSynchronizedLayerIndex;
            if (k < memory->m_SynchronizedLayerAutoWeightCount)
                automatic = memory->m_SynchronizedLayerAutoWeightArray.Get()[k];
        }
        m_LayerMixer->SetLayerSettings(static_cast<int32_t>(i),
                                       {i == 0 ? 1.0f : w * automatic, i == 0 ? 1.0f : w, layer->IsAdditive()});
    }
}

void AnimatorControllerPlayable::PrepareFrame(const PlayableVisitContext& context)
{
    AnimationPlayable::PrepareFrame(context);
    // The base class prepares first. Passing false leaves a playable that a recording drives
    // untouched.
    UpdateFromGraph(context.m_Delta, false);
}

void AnimatorControllerPlayable::UpdateFromGraph(double deltaTime, bool forced)
{
    // Without the layer mixer at input 0 nothing could show the result, so the state is not
    // advanced either.
    if (!IsBound() || GetInputCount() < 1 || GetInput(0).m_Source == nullptr)
        return;
    // Set while a recording supplies the state; advancing here as well would move the restored
    // memory on.
    if (!forced && m_ControllerMemory->m_SkipUpdate)
        return;
    // m_Advanced is 0 until time first moves and 1 from that update on, until MarkAdvanced makes
    // it 2. An update with a delta of 0 leaves it at 0.
    if (m_ControllerMemory->m_Advanced == 0 && deltaTime != 0.0)
        m_ControllerMemory->m_Advanced = 1;
    UpdateStateMachines(static_cast<float>(deltaTime));
    // The machines may have changed clips or inputs below this playable. The root does the
    // rebinding and the capture, so the requests are handed up to it; a playable that is its own
    // root already holds them.
    if (AnimationPlayable* root = FindRebindRoot(this))
    {
        if (root != this && (GetRebindRequested() || GetDescendantRebindRequested() || !GetBindingsAllocated()))
            root->RequestRebind();
        if (GetCaptureRequested())
            root->SetCaptureRequested(true);
    }
}

void AnimatorControllerPlayable::MarkAdvanced()
{
    // Moves on only from 1, so a playable whose time has not started yet stays at 0 and a repeated
    // call changes nothing.
    if (IsBound() && m_ControllerMemory->m_Advanced == 1)
        m_ControllerMemory->m_Advanced = 2;
}

void AnimatorControllerPlayable::SetDrivenByRecording(bool driven)
{
    // RestoreMemory raises the same flag, and passing false here lets the graph's updates through
    // again.
    if (IsBound())
        m_ControllerMemory->m_SkipUpdate = driven;
}

// Overwrites the live memory with a recorded one. Returns false if the playable is unbound or the
// recorded memory cannot be taken over, and then the skip flag and the mixers are left as they
// were.
bool AnimatorControllerPlayable::RestoreMemory(const kinetra::ControllerMemory& recorded)
{
    if (!IsBound() || !kinetra::RestoreControllerMemory(recorded, *m_ControllerMemory))
        return false;
    // Otherwise the next PrepareFrame would advance the state just restored.
    m_ControllerMemory->m_SkipUpdate = true;
    // The layer mixers still hold the inputs of the frame shown before: each takes the frozen pose in or
    // out as the restored state machine was interrupted or not when it was recorded.
    const ControllerConstant& constant = *m_ControllerConstant;
    // Goes by layer and not by machine, since each synchronized layer has a mixer of its own while
    // sharing the machine's memory.
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = LayerAt(constant, i);
        if (layer == nullptr || StateMachineAt(constant, layer->m_StateMachineIndex) == nullptr)
            continue;
        const uint32_t j = layer->m_StateMachineIndex;
        const StateMachineMemory* memory = m_ControllerMemory->m_StateMachineMemory[j].Get();
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(j, layer->m_StateMachineSynchronizedLayerIndex);
        if (memory != nullptr && mixer != nullptr)
            mixer->SyncInterruption(memory->m_Interrupted, m_Workspace->m_StateMachineOutput[j]->m_IKOnFeet);
    }
    return true;
}

// The recording's way to advance the machines: it does not look at m_SkipUpdate, which
// UpdateFromGraph obeys, and it passes no requests to the root.
void AnimatorControllerPlayable::UpdateFromRecording(float deltaTime, bool animatorDisabled)
{
    if (!IsBound())
        return;
    // A disabled animator counts as advanced even if no time passes.
    if (m_ControllerMemory->m_Advanced == 0 && (deltaTime != 0.0f || animatorDisabled))
        m_ControllerMemory->m_Advanced = 1;
    UpdateStateMachines(deltaTime);
}

void AnimatorControllerPlayable::SetSpeed(float speed)
{
    // The speed lives in the request record, so a call without records has no effect and the value
    // goes when the records are destroyed.
    if (m_StateRequests != nullptr)
        m_StateRequests->m_Speed = speed;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsBound() ? static_cast<int32_t>(m_ControllerConstant->m_LayerCount) : 0;
}

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t index) const
{
    // Unbound is answered without a warning; only a bad index on a bound playable is reported.
    if (!IsBound())
        return false;
    QUARN_WARN_RETURN_IF(index < 0 || index >= GetLayerCount(), false,
                         Format("Invalid Layer Index '%d'", index).c_str(), m_ControllerID);
    return true;
}

// Gives -1 for everything that has no machine, without a warning. The range test also stops
// kNoStateMachine, so the cast cannot turn it into an index.
int32_t AnimatorControllerPlayable::GetLayerStateMachineIndex(int32_t layer) const
{
    if (!IsBound() || layer < 0 || layer >= GetLayerCount())
        return -1;
    const LayerConstant* constant = LayerAt(*m_ControllerConstant, static_cast<uint32_t>(layer));
    if (constant == nullptr || constant->m_StateMachineIndex >= m_ControllerConstant->m_StateMachineCount)
        return -1;
    return static_cast<int32_t>(constant->m_StateMachineIndex);
}

const StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    // A synchronized layer gets the memory of the machine it shares, so it reports the same states
    // and times as the layer that owns it.
    const int32_t j = GetLayerStateMachineIndex(layer);
    return j < 0 ? nullptr : m_ControllerMemory->m_StateMachineMemory[j].Get();
}

const StateMachineOutput* AnimatorControllerPlayable::GetLayerStateMachineOutput(int32_t layer) const
{
    const int32_t j = GetLayerStateMachineIndex(layer);
    return j < 0 ? nullptr : m_Workspace->m_StateMachineOutput[j];
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(uint32_t stateMachine,
                                                                                   uint32_t synchronizedLayer) const
{
    // Checks both indices, so callers may pass a layer's values directly; kNoStateMachine fails
    // the first test.
    if (stateMachine >= m_StateMachineMixers.size() || synchronizedLayer >= m_StateMachineMixers[stateMachine].size())
        return nullptr;
    return static_cast<AnimationStateMachineMixerPlayable*>(m_StateMachineMixers[stateMachine][synchronizedLayer]);
}

// Fills info from two places: the memory gives the state's index, time, duration and running
// speed, and the constant gives its names, tag, set speed and loop flag. On false, info is left
// unchanged.
bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const int32_t j = GetLayerStateMachineIndex(layer);
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    uint32_t state = 0;
    float time = 0.0f, duration = 0.0f, speed = 0.0f;
    // 0 asks for the current state, 1 for the next, 2 for the previous and 3 for the interrupted
    // one.
    switch (which)
    {
    case 0:
        state = memory->m_CurrentState, time = memory->m_CurrentStateTime, duration = memory->m_CurrentStateDuration,
        speed = memory->m_CurrentStateSpeed;
        break;
    case 1:
        // Outside a transition the next state's fields name no state that is playing, so there is
        // nothing to report.
        if (!memory->m_InTransition)
            return false;
        state = memory->m_NextState, time = memory->m_NextStateTime, duration = memory->m_NextStateDuration,
        speed = memory->m_NextStateSpeed;
        break;
    case 2:
        state = memory->m_PreviousState, time = memory->m_PreviousStateTime, duration = memory->m_PreviousStateDuration,
        speed = memory->m_PreviousStateSpeed;
        break;
    case 3:
        state = memory->m_InterruptedState, time = memory->m_InterruptedStateTime,
        duration = memory->m_InterruptedStateDuration, speed = memory->m_InterruptedStateSpeed;
        break;
    default: return false;
    }
    const StateMachineConstant* machine = StateMachineAt(*m_ControllerConstant, static_cast<uint32_t>(j));
    // The memory holds a plain index, so it is tested against this machine before use.
    if (machine == nullptr || state >= machine->m_StateConstantCount)
        return false;
    const StateConstant* constant = machine->m_StateConstantArray[state].Get();
    if (constant == nullptr)
        return false;
    info.nameHash = static_cast<int32_t>(constant->m_NameID);
    info.pathHash = static_cast<int32_t>(constant->m_PathID);
    info.fullPathHash = static_cast<int32_t>(constant->m_FullPathID);
    info.normalizedTime = time;
    info.length = duration;
    // The speed set on the state and the multiplier from the memory are reported apart, not
    // multiplied.
    info.speed = constant->m_Speed;
    info.speedMultiplier = speed;
    info.tagHash = static_cast<int32_t>(constant->m_TagID);
    info.loop = constant->m_Loop ? 1 : 0;
    return true;
}

// Settles which layer a state request goes to. A layer of -1 is replaced by the one found; true
// means that the layer exists, has a machine and owns it, which RequestState relies on when it
// indexes the memory.
bool AnimatorControllerPlayable::ResolveTarget(int32_t& layer, uint32_t stateID) const
{
    if (!IsBound())
        return false;
    const ControllerConstant& constant = *m_ControllerConstant;
    if (layer == -1)
    {
        // An ID of 0 names no state to search for, so the first layer is taken.
        if (stateID == 0)
            layer = 0;
        else
        {
            // Stops at the first layer whose machine knows the state: if layers 1 and 2 both do, 1
            // is chosen. Synchronized layers are passed over because the layer that owns the
            // machine covers the same states.
            for (uint32_t i = 0; i < constant.m_LayerCount && layer == -1; ++i)
            {
                const LayerConstant* candidate = LayerAt(constant, i);
                if (candidate == nullptr || candidate->m_StateMachineSynchronizedLayerIndex != 0)
                    continue;
                const StateMachineConstant* machine = StateMachineAt(constant, candidate->m_StateMachineIndex);
                if (machine != nullptr && FindStateIndex(*machine, stateID) >= 0)
                    layer = static_cast<int32_t>(i);
            }
            // The layer stays -1 after this warning, so the index check below refuses it and adds
            // its own warning.
            if (layer == -1)
                WarningStringObject("Animator.GotoState: State could not be found", m_ControllerID);
        }
    }
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerConstant* target = LayerAt(constant, static_cast<uint32_t>(layer));
    // Has to come before the range test below, which kNoStateMachine would fail with a warning. A
    // layer meant to have no machine is refused quietly.
    if (target == nullptr || target->m_StateMachineIndex == kNoStateMachine)
        return false;
    QUARN_WARN_RETURN_IF(target->m_StateMachineIndex >= constant.m_StateMachineCount, false,
                         "Animator.GotoState: Cannot find statemachine", m_ControllerID);
    QUARN_WARN_RETURN_IF(target->m_StateMachineSynchronizedLayerIndex != 0, false,
                         "Calling Animator.GotoState on Synchronize layer", m_ControllerID);
    return true;
}

// Only writes the request down; the state changes when the layer's machine is next evaluated.
// There is one slot per layer, so a second request made before that replaces the first.
void AnimatorControllerPlayable::RequestState(int32_t layer, uint32_t stateID, float normalizedTime,
                                              float transitionDuration, float normalizedTransitionTime)
{
    if (!ResolveTarget(layer, stateID))
        return;
    // A time that is no number would stay in the state's time for good: it plays from its start.
    if (std::isnan(normalizedTime))
        normalizedTime = 0.0f;
    // Negative infinity stands for no time given. The state then plays from 0, unless the layer is
    // already in it and not in a transition, in which case the request is dropped and the state
    // runs on. An explicit 0 restarts it.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        normalizedTime = 0.0f;
        AnimatorStateInfo current{};
        // The ID may be the hash of the full path, the path or the name, so all three are
        // compared.
        if (!IsInTransition(layer) && GetStateInfo(layer, 0, current) &&
            (static_cast<uint32_t>(current.fullPathHash) == stateID ||
             static_cast<uint32_t>(current.pathHash) == stateID || static_cast<uint32_t>(current.nameHash) == stateID))
            return;
    }
    // The index needs no test, because ResolveTarget accepted the layer.
    StateMachineMemory* memory =
        m_ControllerMemory->m_StateMachineMemory[GetLayerStateMachineIndex(layer)].Get();
    if (memory != nullptr)
        memory->m_NextStateTimePending = true;
    // The slot is that of the layer that owns the machine, the same one FillStateMachineInput
    // reads.
    StateRequest& request = m_StateRequests->m_Requests[layer];
    request.m_StateID = static_cast<int32_t>(stateID);
    request.m_NormalizedTime = normalizedTime;
    request.m_Time = 0.0f;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = normalizedTransitionTime;
    // With the fixed flag off and m_Time at 0, the request is expressed in normalized time.
    request.m_FixedDuration = false;
}

// Puts the clips of the controller's present set into the playables that already exist, leaving
// states, times and weights as they are. It is the counterpart of ReplaceControllerKeepGraph,
// whereas BuildGraph would start the machines over.
void AnimatorControllerPlayable::RebindStateClips()
{
    if (!IsBound())
        return;
    // The node's clip IDs are looked up in this list below, so it is renewed first.
    BuildClipList();
    const ControllerConstant& constant = *m_ControllerConstant;
    for (uint32_t j = 0; j < constant.m_StateMachineCount; ++j)
    {
        const StateMachineConstant* machine = StateMachineAt(constant, j);
        const StateMachineMemory* memory = m_ControllerMemory->m_StateMachineMemory[j].Get();
        if (machine == nullptr || memory == nullptr)
            continue;
        for (uint32_t k = 0; k < m_StateMachineMixers[j].size(); ++k)
        {
            AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(j, k);
            if (mixer == nullptr)
                continue;
            for (const bool current : {true, false})
            {
                if (!current && mixer->GetPoseSlot() == AnimationStateMachineMixerPlayable::kCurrentInput)
                    continue;
                const uint32_t stateIndex = current ? memory->m_CurrentState : memory->m_NextState;
                const StateConstant* state =
                    stateIndex < machine->m_StateConstantCount ? machine->m_StateConstantArray[stateIndex].Get() : nullptr;
                // The tree is chosen per synchronized layer, because such a layer can play other
                // motions for the same state.
                const BlendTreeConstant* tree = state != nullptr ? GetStateBlendTree(*state, k) : nullptr;
                AnimationBlendTreePlayable* playable = mixer->GetStateTree(current);
                if (tree == nullptr || playable == nullptr)
                    continue;
                // Counts only leaves that have a clip, in node order. For a parent, a leaf with
                // clip 3, a leaf without a clip and a leaf with clip 5, input 0 gets clip 3 and
                // input 1 gets clip 5.
                int32_t input = 0;
                for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
                {
                    const BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
                    if (node == nullptr || !node->IsLeaf() || node->m_ClipID == 0xFFFFFFFFu)
                        continue;
                    if (AnimationClipPlayable* clip = playable->GetClipInput(input))
                        clip->SetClip(m_ClipList.ClipAt(static_cast<int32_t>(node->m_ClipID)));
                    // Moves on even when the input holds no clip playable, so the later leaves
                    // keep their places.
                    ++input;
                }
            }
        }
    }
    // Leaves the rebinding passed over keep the clips they had.
    m_ClipsHaveEvents = m_ClipsHaveEvents || TreesPlayClipsWithEvents();
}

// Asks the mixers and not m_Clips, since a leaf may still play a clip of an earlier list. Stops at
// the first one found.
bool AnimatorControllerPlayable::TreesPlayClipsWithEvents()
{
    for (uint32_t j = 0; j < m_StateMachineMixers.size(); ++j)
        for (uint32_t k = 0; k < m_StateMachineMixers[j].size(); ++k)
            if (AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(j, k))
                if (mixer->PlaysClipWithEvents())
                    return true;
    return false;
}

// --- parameters ---

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, bool setter, ValueType type, int32_t& index) const
{
    using namespace AnimatorParameterStatusBits;
    // Set before any return, so a caller that ignores the status does not hold an old slot.
    index = -1;
    if (!IsBound())
        return kNotBound;
    const ValueArrayConstant* values = m_ControllerConstant->m_Values.Get();
    const int32_t found = FindValueIndex(values, id);
    if (found < 0)
        return kMissing;
    // A curve writes the parameter back in each root motion pass, so a set value would be lost.
    // Reading stays allowed. The test precedes the type check, so a driven parameter reports this
    // status even if asked for with the wrong type.
    if (setter && m_ParameterCurveBindings != nullptr && m_ParameterCurveBindings[found] != kNoCurveBinding)
        return kDrivenByCurve;
    const ValueType stored = static_cast<ValueType>(values->m_ValueArray[found].m_Type);
    // Triggers are kept among the bools, so a request for a bool accepts both kinds; the other
    // types have to match exactly.
    const bool boolLike = type == ValueType::kBool;
    if (boolLike ? (stored != ValueType::kBool && stored != ValueType::kTrigger) : stored != type)
        return kTypeMismatch;
    // The slot within the array of its own type, not the position among all parameters. For a
    // float, an int and a float, the last one is found at 2 but has float slot 1.
    index = static_cast<int32_t>(values->m_ValueArray[found].m_Index);
    return kDone;
}

template <class T>
int32_t AnimatorControllerPlayable::GetParameter(uint32_t id, ValueType type, OffsetPtr<T> ValueArray::*values,
                                                 T& value) const
{
    // The member pointer picks the array that belongs to the type, so one body serves floats, ints
    // and bools. On any status but kDone the value becomes zero or false and is not left unset.
    int32_t index = -1;
    const int32_t status = FindParameter(id, false, type, index);
    value = status == AnimatorParameterStatusBits::kDone ? ((*m_ControllerMemory->m_Values).*values)[index] : T{};
    return status;
}

template <class T>
int32_t AnimatorControllerPlayable::SetParameter(uint32_t id, ValueType type, OffsetPtr<T> ValueArray::*values, T value)
{
    // Looks the parameter up as a setter, so one driven by a curve is refused and its value stays.
    int32_t index = -1;
    const int32_t status = FindParameter(id, true, type, index);
    if (status == AnimatorParameterStatusBits::kDone)
        ((*m_ControllerMemory->m_Values).*values)[index] = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    return GetParameter(id, ValueType::kFloat, &ValueArray::m_FloatValues, value);
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    return SetParameter(id, ValueType::kFloat, &ValueArray::m_FloatValues, value);
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    return GetParameter(id, ValueType::kInt, &ValueArray::m_IntValues, value);
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    return SetParameter(id, ValueType::kInt, &ValueArray::m_IntValues, value);
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    return GetParameter(id, ValueType::kBool, &ValueArray::m_BoolValues, value);
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    return SetParameter(id, ValueType::kBool, &ValueArray::m_BoolValues, value);
}

// --- behaviours ---

bool AnimatorControllerPlayable::InstantiateBehaviours()
{
    // Clones are made once: a list that is already filled is kept. Being unbound also returns
    // true, so false means that the controller has no behaviours or that an "Awake" reset the
    // animator.
    if (!IsBound() || !m_Behaviours.empty())
        return true;
    // A copy, because cloning runs script code that may change the controller's own list during
    // the loop.
    const dynamic_array<PPtr<MonoBehaviour>> behaviours(m_Controller->GetBehaviours(), kMemTempAlloc);
    m_Behaviours.reserve(behaviours.size());
    // Set before the first clone wakes up, so messages have their playable by then.
    m_MessagePlayer.SetControllerPlayable(this);
    for (const PPtr<MonoBehaviour>& entry : behaviours)
    {
        MonoBehaviour* behaviour = entry;
        const MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetManagedRef().GetCache() : nullptr;
        // Missing scripts and behaviours shared between animators are stored as they are. They
        // still take a place, because behaviours are addressed by their index in the list.
        if (cache == nullptr || cache->klass == nullptr || cache->isSharedBetweenAnimators)
        {
            m_Behaviours.push_back(entry);
            continue;
        }
        // Each animator's behaviours keep their own fields; cloning wakes the clone ("Awake").
        Object* clone = CloneObject(*behaviour);
        if (clone != nullptr)
            clone->SetHideFlags(kBehaviourCloneHideFlags);
        // A failed clone leaves an empty reference, which keeps the later indices right.
        m_Behaviours.push_back(PPtr<MonoBehaviour>(clone != nullptr ? clone->GetInstanceID() : 0));
        // Checked after each clone, since any of them can run script code that unbinds this
        // playable.
        if (!IsBound())
        {
            // An "Awake" reset the animator, and with it these records.
            DestroyBehaviours();
            DestroyRecords();
            ErrorStringObject(Format("An animator Reset was caused during %s::Awake. This will lead to undefined behaviour",
                                     ScriptingClassGetName(cache->klass))
                                  .c_str(),
                              m_ControllerID);
            return false;
        }
    }
    return !m_Behaviours.empty();
}

void AnimatorControllerPlayable::DestroyBehaviours()
{
    // The member list is emptied before anything is destroyed, so script code run by the
    // destruction finds no half-destroyed behaviours here.
    const dynamic_array<PPtr<MonoBehaviour>> behaviours(m_Behaviours, kMemTempAlloc);
    m_Behaviours.clear_dealloc();
    for (const PPtr<MonoBehaviour>& entry : behaviours)
    {
        MonoBehaviour* behaviour = entry;
        const MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetManagedRef().GetCache() : nullptr;
        // The same test that decided on cloning: shared behaviours were stored as the controller's
        // own objects and must not be destroyed with this playable.
        if (cache != nullptr && cache->klass != nullptr && !cache->isSharedBetweenAnimators)
            DestroyObjectHighLevel(behaviour);
    }
}

const StateMachineBehaviourVectorDescription& AnimatorControllerPlayable::GetBehaviourVectorDescription() const
{
    // Static, so the returned reference stays valid when there is no controller.
    static const StateMachineBehaviourVectorDescription s_None;
    return m_Controller != nullptr ? m_Controller->GetBehaviourVectorDescription() : s_None;
}

void AnimatorControllerPlayable::SetAnimator(IPlayableAnimator* animator)
{
    // Both players need the animator: one to decide whether messages may still go out, the other
    // to send them. Null clears both.
    m_BehaviourPlayer.m_Animator = animator;
    m_MessagePlayer.SetAnimator(animator != nullptr ? &animator->GetBehaviour() : nullptr);
}

// --- bindings and passes ---

void AnimatorControllerPlayable::AllocateBindings(const AnimationBindingContext& context)
{
    // A second call would leak the map and the values, so DeallocateBindings has to come first.
    if (GetBindingsAllocated())
        return;
    // With nothing to map, only the base class's part is done, and the passes later see a null
    // map.
    if (m_Controller == nullptr || !IsBound() || context.valueConstant == nullptr)
    {
        AnimationPlayable::AllocateBindings(context);
        return;
    }
    const ValueArrayConstant* parameters = m_ControllerConstant->m_Values.Get();
    const uint32_t count = parameters != nullptr ? parameters->m_Count : 0;
    // One entry more than needed, so the size is not zero for a controller without parameters.
    m_ParameterCurveBindings = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * (count + 1), alignof(int32_t)));
    for (uint32_t p = 0; p < count; ++p)
        m_ParameterCurveBindings[p] = kNoCurveBinding;
    // A float curve on the animator's own object with a parameter's name drives that parameter; the map
    // holds the curve's entry in the binding context's values.
    if (const AnimationSetBindings* set = context.setBindings)
        for (uint32_t b = 0; b < set->m_FloatBindingCount; ++b)
        {
            const GenericBinding& binding = set->m_FloatBindings[b];
            if (binding.typeID != kAnimatorClassID || binding.path != 0)
                continue;
            const int32_t parameter = FindValueIndex(parameters, binding.attribute);
            // b is a float slot, while the map needs the entry among values of all types. If
            // binding 2 is the float at entry 5 and its name is parameter 1, the map holds 5 at
            // index 1.
            const int32_t entry = FindFloatEntry(*context.valueConstant, b);
            if (parameter >= 0 && entry >= 0)
                m_ParameterCurveBindings[parameter] = entry;
        }
    SetAnimator(context.animator);
    if (m_LayerMixer != nullptr)
        for (uint32_t i = 0; i < m_ControllerConstant->m_LayerCount; ++i)
            if (const LayerConstant* layer = LayerAt(*m_ControllerConstant, i))
                m_LayerMixer->SetLayerMask(static_cast<int32_t>(i), layer->m_BodyMask, layer->m_SkeletonMask.Get());
    // Borrowed from the context; the values created on the next line are owned and freed in
    // DeallocateBindings.
    m_BindingConstant = context.valueConstant;
    m_BindingValues = CreateValueArray(context.valueConstant, m_Allocator);
    // Defaults first, then the parameters over them, so a curve that no playing clip writes falls
    // back to the parameter's own value and not to the scene default.
    if (context.defaultValues != nullptr)
        ValueArrayCopy(*context.defaultValues, *m_BindingValues);
    if (parameters != nullptr)
        ValueArrayCopyByMap(*parameters, *m_ControllerMemory->m_Values, *context.valueConstant, *m_BindingValues,
                            m_ParameterCurveBindings, ValueMapIndexedBy::kSource);
    AnimationPlayable::AllocateBindings(context);
}

void AnimatorControllerPlayable::DeallocateBindings()
{
    // Null tests and resets let this run again, as it does in the destructor after an earlier
    // release.
    if (m_ParameterCurveBindings != nullptr)
        m_Allocator.Deallocate(m_ParameterCurveBindings);
    m_ParameterCurveBindings = nullptr;
    if (m_BindingValues != nullptr)
        DestroyValueArray(m_BindingValues, m_Allocator);
    m_BindingValues = nullptr;
    m_BindingConstant = nullptr;
    AnimationPlayable::DeallocateBindings();
}

// Works as a round trip: the parameters are written into the values, the inputs animate them, and
// the results are copied back so that the state machines see what the curves wrote.
void AnimatorControllerPlayable::ProcessRootMotion(const AnimationBindingContext& context,
                                                   const AnimationPassInput& input, AnimationPassOutput& output)
{
    const ValueArrayConstant* parameters = IsBound() ? m_ControllerConstant->m_Values.Get() : nullptr;
    AnimationPassInput inner = input;
    const bool curves = m_ParameterCurveBindings != nullptr && parameters != nullptr && output.result != nullptr &&
                        context.valueConstant != nullptr;
    if (curves)
    {
        // Turns the curve floats on for this pass; ProcessAnimation turns them off, so the curves
        // that drive parameters are worked out only here.
        SetCurveFlags(*context.valueConstant, *parameters, m_ParameterCurveBindings, input.requestedMask, true);
        inner.genericValuesWanted = true;
        // Starts the values from the parameters, so a curve that nothing animates comes back
        // unchanged and does not pick up an old result.
        ValueArrayCopyByMap(*parameters, *m_ControllerMemory->m_Values, *context.valueConstant, *output.result->m_Values,
                            m_ParameterCurveBindings, ValueMapIndexedBy::kSource);
    }
    if (m_BindingValues != nullptr)
        inner.defaultValues = m_BindingValues;
    AnimationPlayable::ProcessRootMotion(context, inner, output);
    if (!IsBound())
        return;
    // When the first state machine has its playables reset, the target match is ended too, since
    // it belonged to the motion that was playing.
    if (m_ControllerConstant->m_StateMachineCount > 0 && !m_ControllerMemory->m_StateMachineMemory[0].IsNull() &&
        m_ControllerMemory->m_StateMachineMemory[0]->m_ResetPlayables && input.avatarInput != nullptr)
        input.avatarInput->m_TargetMatchKind = kinetra::kNoTargetMatch;
    // The same map read the other way: it is indexed by parameter, which was the source before and
    // is the destination now.
    if (curves)
        ValueArrayCopyByMap(*context.valueConstant, *output.result->m_Values, *parameters, *m_ControllerMemory->m_Values,
                            m_ParameterCurveBindings, ValueMapIndexedBy::kDestination);
}

void AnimatorControllerPlayable::ProcessAnimation(const AnimationBindingContext& context,
                                                  const AnimationPassInput& input, AnimationPassOutput& output)
{
    AnimationPassInput inner = input;
    const ValueArrayConstant* parameters = IsBound() ? m_ControllerConstant->m_Values.Get() : nullptr;
    if (m_ParameterCurveBindings != nullptr && parameters != nullptr && context.valueConstant != nullptr)
    {
        // The parameters already got their values in ProcessRootMotion, so their floats are masked
        // out here.
        SetCurveFlags(*context.valueConstant, *parameters, m_ParameterCurveBindings, input.requestedMask, false);
        inner.genericValuesWanted = true;
    }
    // The inputs fall back on the values that include the parameters, as in the root motion pass.
    if (m_BindingValues != nullptr)
        inner.defaultValues = m_BindingValues;
    AnimationPlayable::ProcessAnimation(context, inner, output);
}

void AnimatorControllerPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (!IsBound())
        return;
    // Gathered in a list of its own, so that nulls are filtered out of this controller's clips
    // only and what the caller already holds is untouched. Duplicates are kept.
    dynamic_array<AnimationClip*> own(kMemTempAlloc);
    m_Controller->GetAnimationClips(own);
    for (AnimationClip* clip : own)
        if (clip != nullptr)
            clips.push_back(clip);
}

void AnimatorControllerPlayable::CapturePoses(const AnimationBindingContext& context, AnimationPassResult* result)
{
    static_cast<void>(result);
    // Each layer is captured from its own result and not from the blended one passed in, because a
    // frozen pose replaces an input within that layer.
    if (IsBound() && m_LayerMixer != nullptr)
        for (int32_t i = 0; i < m_LayerMixer->GetInputCount(); ++i)
            if (AnimationPlayable* layer = m_LayerMixer->GetAnimationInput(i))
                layer->CapturePoses(context, m_LayerMixer->GetLayerResult(i));
    // Cleared even when nothing was captured, so the request does not repeat.
    SetCaptureRequested(false);
}

void AnimatorControllerPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight)
{
    if (!IsBound() || m_LayerMixer == nullptr)
        return;
    // The tree's clip playables play clips of m_Clips only: while none of those has events, a clip
    // playable's collection would return at once, and only a clip at weight 0 of a weighted tree
    // (which keeps that weight) needs reaching.
    const bool noEvents = !m_ClipsHaveEvents && m_ClipsEventsRevision == AnimationClip::GetEventsRevision();
    const ControllerConstant& constant = *m_ControllerConstant;
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = LayerAt(constant, i);
        if (layer == nullptr)
            continue;
        AnimationStateMachineMixerPlayable* mixer =
            GetStateMachineMixer(layer->m_StateMachineIndex, layer->m_StateMachineSynchronizedLayerIndex);
        const StateMachineOutput* output = GetLayerStateMachineOutput(static_cast<int32_t>(i));
        // The mixer's weight already includes the automatic weight that UpdateLayerWeights
        // multiplied in.
        const float layerWeight = m_LayerMixer->GetLayerWeight(static_cast<int32_t>(i));
        // A silent layer fires no events. The null tests also cover a layer without a state
        // machine.
        if (mixer == nullptr || output == nullptr || layerWeight == 0.0f)
            continue;
        // Weights multiply down the graph: a layer at 0.5 under a playable at 0.4 reports its
        // events with 0.2.
        mixer->CollectStateEvents(events, layerWeight * weight, *output, noEvents);
    }
}

void AnimatorControllerPlayable::CollectAnimatorControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    // Adds itself and does not go on to its inputs, which BuildGraph fills only with mixers,
    // trees, poses and clips.
    playables.push_back(this);
}

void AnimatorControllerPlayable::JoinUserLists(Object& animator)
{
    // Registers the animator with the controller itself; the base class then does its own part of
    // the joining.
    if (m_Controller != nullptr)
        m_Controller->AddUser(animator);
    AnimationPlayable::JoinUserLists(animator);
}
