/*
 * Runs one animated object: it steps the controller's state machines, sends the resulting notices
 * to scripts, and binds playable outputs to the object. Layers are stepped first and their notices
 * sent afterwards, so no script runs in the middle of a step. The animator's own graph is created
 * once a controller is present, stopped when the animator leaves its manager and destroyed at
 * cleanup. Graphs, outputs and playables are held as handles and resolved at each use, because
 * they can go away independently. Changes to controllers, motions or avatars arrive as messages
 * that drop the bindings, while renderer events decide visibility and with it whether the sources
 * are paused.
 */
#include "Modules/Animation/Public/Animator.h"

#include "Modules/Animation/AnimationEvents.h"
#include "Modules/Animation/AnimatorBindingRecords.h"
#include "Modules/Animation/AnimatorManager.h"
#include "Modules/Animation/AnimatorUpdate.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/StateMachineBehaviourMessages.h"
#include "Modules/Animation/Public/AnimationClip.h"
#include "Modules/Animation/Public/AnimatorController.h"
#include "Modules/Animation/Public/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <algorithm>
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Modules/Animation/kinetra/Hash.h"

#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Animator, 95, "", TypeFlags::None)

namespace AnimatorCpp
{
// Keeps the five switches out of the animatable properties.
constexpr FieldMetaFlags kSwitchMetaFlags = kMetaReferenceField;
// Null until SetImmediateUpdate is called; SetVisible then skips its immediate update.
Animator::ImmediateUpdate s_ImmediateUpdate = nullptr;

// Gives null for missing data, a null object or an object of another type, so a handler has one
// pointer to test. The payload is read as an Object pointer before its type is checked, so these
// messages must carry an object.
template <class T> const T* MessageParameter(MessageData* data)
{
    if (data == nullptr || data->type == nullptr)
        return nullptr;
    Object* object = data->GetData<Object*>();
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// A changed controller costs the controller playable as well as the saved defaults and bindings; a
// changed motion, in OnMotionChanged, leaves the playable in place.
void OnControllerModified(Object* receiver, int32_t, MessageData*)
{
    Animator& animator = *static_cast<Animator*>(receiver);
    AnimatorBindingAccess::DropSavedDefaults(animator);
    animator.ClearBindings();
    AnimatorBindingAccess::DestroyControllerPlayable(animator);
}

void OnOverrideClipModified(Object* receiver, int32_t, MessageData*)
{
    AnimatorBindingAccess::RebindClips(*static_cast<Animator*>(receiver));
}

// Serves both the modified and the deleted message. The animator's bindings are cleared before the
// message goes on to its users, so they find it already unbound.
void OnMotionChanged(Object* receiver, const MessageIdentifier& message)
{
    Animator& animator = *static_cast<Animator*>(receiver);
    AnimatorBindingAccess::DropSavedDefaults(animator);
    animator.ClearBindings();
    animator.GetUsers().Send(message, nullptr);
}

// Only ever sets the mark: a clip whose last event was removed is ignored here and does not take
// it back.
void OnMotionEventsChanged(Object* receiver, int32_t, MessageData* data)
{
    const AnimationClip* clip = MessageParameter<AnimationClip>(data);
    if (clip != nullptr && !clip->GetEvents().empty())
        AnimatorBindingAccess::MarkHasEvents(*static_cast<Animator*>(receiver));
}

void OnAvatarModified(Object* receiver, int32_t, MessageData*)
{
    Animator& animator = *static_cast<Animator*>(receiver);
    AnimatorBindingAccess::ForgetAvatarRoot(animator);
    animator.ClearBindings();
}

void OnComponentAdded(Object* receiver, int32_t, MessageData* data)
{
    const Object* added = MessageParameter<Object>(data);
    if (added != nullptr && added->Is<Renderer>())
        static_cast<Animator*>(receiver)->UpdateVisibilityWatch();
}

// The flag is up only during each animator's own Rebind, so code reached from there can tell a
// global rebind from a single one.
void RebindAll()
{
    dynamic_array<Object*> animators(kMemTempAlloc);
    FindObjectsOfType(Animator::GetTypeStatic(), animators, true);
    for (Object* object : animators)
    {
        Animator& animator = *static_cast<Animator*>(object);
        animator.SetCallbackFlag(AnimatorCallbackFlag::kRebindAll, true);
        animator.Rebind(false);
        animator.SetCallbackFlag(AnimatorCallbackFlag::kRebindAll, false);
    }
}
} // namespace AnimatorCpp

Animator::Animator(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animator::~Animator() = default;

void Animator::InitializeClass()
{
    using namespace AnimatorCpp;
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord* type = GetTypeStatic();
    handler.RegisterMessageCallback(type, kOnDidModifyAnimatorController, &OnControllerModified, nullptr);
    handler.RegisterMessageCallback(type, kOnDidModifyOverrideClip, &OnOverrideClipModified, nullptr);
    // The lambdas supply the message identifier, which OnMotionChanged needs in order to forward
    // the right one.
    handler.RegisterMessageCallback(
        type, kOnDidModifyMotion, [](Object* receiver, int32_t, MessageData*) { OnMotionChanged(receiver, kOnDidModifyMotion); },
        nullptr);
    handler.RegisterMessageCallback(
        type, kOnDidDeleteMotion, [](Object* receiver, int32_t, MessageData*) { OnMotionChanged(receiver, kOnDidDeleteMotion); },
        nullptr);
    handler.RegisterMessageCallback(type, kOnDidChangeMotionEvents, &OnMotionEventsChanged,
                                    AnimationClip::GetTypeStatic());
    handler.RegisterMessageCallback(type, kOnDidModifyAvatar, &OnAvatarModified, nullptr);
    handler.RegisterMessageCallback(type, kOnDidAddComponent, &OnComponentAdded, Component::GetTypeStatic());
    GetGlobalCallbacks().rebindAllAnimators.Register(&RebindAll);
}

void Animator::CleanupClass()
{
    GetGlobalCallbacks().rebindAllAnimators.Unregister(&AnimatorCpp::RebindAll);
}

void Animator::SetImmediateUpdate(ImmediateUpdate update)
{
    AnimatorCpp::s_ImmediateUpdate = update;
}

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    using AnimatorCpp::kSwitchMetaFlags;
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // The enums travel as integers in locals, which are copied back to the fields only when
    // reading. Writing starts from the current values and leaves the fields alone.
    int32_t culling = static_cast<int32_t>(m_CullingMode);
    int32_t update = static_cast<int32_t>(m_UpdateMode);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(culling, "m_CullingMode");
    transfer.Transfer(update, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kSwitchMetaFlags);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kSwitchMetaFlags);
    // Closes the run of single-byte switches before it. The order of the fields and the places of
    // the Align calls are part of the stored layout, so moving either breaks existing binary data.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kSwitchMetaFlags);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kSwitchMetaFlags);
    transfer.Transfer(m_KeepAnimatorControllerStateOnDisable, "m_KeepAnimatorControllerStateOnDisable",
                      kSwitchMetaFlags);
    transfer.Align();
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Data up to version 2 told the timing by one switch. It replaces the value of
        // m_UpdateMode only if the field was really present: true gives kAnimatePhysics, false
        // gives kUpdateNormal, and an absent field leaves update as read above.
        if (transfer.IsVersionAtMost(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            if (transfer.DidReadLastField())
                update = static_cast<int32_t>(animatePhysics ? AnimatorUpdateTiming::kAnimatePhysics
                                                             : AnimatorUpdateTiming::kUpdateNormal);
        }
    }
    if constexpr (TransferFunction::IsReadingAny())
    {
        m_CullingMode = static_cast<AnimatorCulling>(culling);
        m_UpdateMode = static_cast<AnimatorUpdateTiming>(update);
    }
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(Animator)

void Animator::Reset()
{
    Super::Reset();
    m_ApplyRootMotion = false;
    m_UpdateMode = AnimatorUpdateTiming::kUpdateNormal;
    m_CullingMode = AnimatorCulling::kAnimateAlways;
    m_HasTransformHierarchy = true;
    m_KeepAnimatorControllerStateOnDisable = false;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

void Animator::SetAvatar(Avatar* avatar)
{
    if (PPtr<Avatar>(avatar) == m_Avatar)
        return;
    m_Avatar = avatar;
    // The cached root belongs to the previous avatar, so it is cleared before Rebind can use it.
    m_AvatarRootCache = 0;
    Rebind(true);
}

// The watch is refreshed before the paused state because the latter reads m_Visible. Switching to
// kAnimateAlways, for example, first makes the animator visible and then lets its sources play.
void Animator::SetCullingMode(AnimatorCulling mode)
{
    m_CullingMode = mode;
    if (IsActive())
        UpdateVisibilityWatch();
    UpdateSourcesPausedState();
}

void Animator::SetUpdateMode(AnimatorUpdateTiming mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    if (PlayableGraph* graph = ResolvePlayableGraph(m_Graph))
    {
        graph->SetTimeUpdateMode(mode == AnimatorUpdateTiming::kUpdateUnscaledTime ? kDirectorUpdateUnscaledGameTime
                                                                                   : kDirectorUpdateGameTime);
        ApplyUpdateModeToGraph();
    }
    // The batch steps move to the stages of the new mode.
    for (const AnimatorBoundOutput& entry : m_BoundOutputs)
        if (PlayableOutput* output = ResolvePlayableOutput(entry.output))
            output->GetGraph().MarkChanged();
}

// Unscaled time has no stage of its own: it shares kUpdateAnimationBegin with normal updates and
// differs only in the time source set on the graph. Only kAnimatePhysics moves the graph to the
// fixed update.
void Animator::ApplyUpdateModeToGraph()
{
    PlayableGraph* graph = ResolvePlayableGraph(m_Graph);
    if (graph == nullptr)
        return;
    const DirectorPhase phase = m_UpdateMode == AnimatorUpdateTiming::kAnimatePhysics ? DirectorPhase::kFixedUpdate
                                                                                      : DirectorPhase::kUpdateAnimationBegin;
    // A playing graph keeps its stage until it stops.
    graph->SetUpdatePhase(static_cast<int32_t>(phase));
}

// The bit operators work on int, hence the cast back to eight bits. Clearing 0x04 in 0x05 leaves
// 0x01; other flags keep their value either way.
void Animator::SetCallbackFlag(uint8_t flag, bool on)
{
    m_CallbackFlags = static_cast<uint8_t>(on ? (m_CallbackFlags | flag) : (m_CallbackFlags & ~flag));
}

bool Animator::HasRootMotion() const
{
    const Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->HasRootMotionBone();
}

bool Animator::IsActiveWithControllerPlayable() const
{
    return IsActive() && GetRuntimeAnimatorController() != nullptr && ResolvePlayable(m_ControllerPlayable) != nullptr;
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->IsHuman();
}

// The unsigned hash keeps its bits but may come out negative, so a negative value is a valid hash
// and no sign of failure.
int32_t Animator::StringToHash(const char* utf8)
{
    return static_cast<int32_t>(kinetra::NameHash(utf8));
}

// Appends to the log of parameter calls. The setters call it before they touch the parameters, so
// calls that return an error status are logged too.
void Animator::Record(CallKind kind, int32_t nameHash, bool value, int32_t intValue, float floatValue)
{
    m_Calls.push_back(Call{kind, nameHash, value, intValue, floatValue});
}

AnimatorParameterStatus Animator::SetTrigger(int32_t nameHash)
{
    Record(CallKind::SetTrigger, nameHash, true);
    return m_Parameters.SetTrigger(nameHash);
}

AnimatorParameterStatus Animator::ResetTrigger(int32_t nameHash)
{
    Record(CallKind::ResetTrigger, nameHash, false);
    return m_Parameters.ResetTrigger(nameHash);
}

AnimatorParameterStatus Animator::SetBool(int32_t nameHash, bool value)
{
    Record(CallKind::SetBool, nameHash, value);
    return m_Parameters.SetBool(nameHash, value);
}

AnimatorParameterStatus Animator::SetInteger(int32_t nameHash, int32_t value)
{
    Record(CallKind::SetInteger, nameHash, false, value);
    return m_Parameters.SetInteger(nameHash, value);
}

AnimatorParameterStatus Animator::SetFloat(int32_t nameHash, float value)
{
    Record(CallKind::SetFloat, nameHash, false, 0, value);
    return m_Parameters.SetFloat(nameHash, value);
}

// The status is not passed on: if the lookup writes nothing, the result is the initial false.
bool Animator::GetBool(int32_t nameHash) const
{
    bool value = false;
    m_Parameters.GetBool(nameHash, value);
    return value;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

// Resolved afresh on each call. Null means either that no controller is assigned or that the
// assigned one yields no AnimatorController.
const AnimatorController* Animator::ResolveController() const
{
    const RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetAnimatorController() : nullptr;
}

// Keeps m_Layers[i] matched to layer i of the controller. Layers are added or dropped only at the
// end, so those that remain keep their playback state: going from one to three leaves the first
// untouched.
void Animator::SyncLayers(const AnimatorController& controller)
{
    const size_t count = controller.GetLayers().size();
    while (m_Layers.size() < count)
        m_Layers.emplace_back();
    if (m_Layers.size() > count)
        m_Layers.resize(count);
}

void Animator::Play(int32_t stateHash, int32_t layer, float normalizedTime)
{
    const AnimatorController* controller = ResolveController();
    if (controller == nullptr || !GetEnabled() || !IsActive())
        return;
    SyncLayers(*controller);
    // A NaN or infinite start time becomes 0, so it never reaches the layers.
    const float time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    const int32_t layerCount = static_cast<int32_t>(m_Layers.size());
    QUARN_WARN_RETURN_VOID_IF(layer >= layerCount || layer < -1,
                              Format("Animator.Play: Invalid Layer Index '%d'", layer).c_str(), GetInstanceID());
    bool found = false;
    // Layer -1 tries every layer: with three layers the range is 0 to 2, while layer 2 alone gives
    // just index 2. Each layer that has the state gets its own request, and the warning comes only
    // when none has it.
    for (int32_t index = layer < 0 ? 0 : layer; index < (layer < 0 ? layerCount : layer + 1); ++index)
    {
        const int32_t state = controller->FindState(index, stateHash);
        if (state < 0)
            continue;
        m_Layers[static_cast<size_t>(index)].RequestPlay(state, time);
        found = true;
    }
    if (!found)
        WarningStringObject("Animator.Play: State could not be found", GetInstanceID());
}

// The layer is checked against m_Layers, not the controller, because the two can differ until
// SyncLayers has run.
bool Animator::IsInTransition(int32_t layer) const
{
    if (ResolveController() == nullptr || layer < 0 || static_cast<size_t>(layer) >= m_Layers.size())
        return false;
    return m_Layers[static_cast<size_t>(layer)].IsInTransition();
}

bool Animator::GetAnimatorStateInfo(int32_t layer, AnimatorStateInfoIndex which, AnimatorStateInfo& info) const
{
    const AnimatorController* controller = ResolveController();
    if (controller == nullptr)
        return false;
    // An index the controller does not have is a caller's mistake and gets a warning. An index it
    // has but m_Layers does not means the layers are not synced yet, which returns false quietly.
    QUARN_WARN_RETURN_IF(layer < 0 || static_cast<size_t>(layer) >= controller->GetLayers().size(), false,
                         Format("Animator: Invalid Layer Index '%d'", layer).c_str(), GetInstanceID());
    if (static_cast<size_t>(layer) >= m_Layers.size())
        return false;
    return m_Layers[static_cast<size_t>(layer)].FillStateInfo(layer, *controller, m_Parameters, which, info);
}

void Animator::Update(float deltaTime)
{
    AdvanceStateMachines(deltaTime);
    if (FindLiveObject(GetInstanceID()) == this)
        UpdateAnimatorNow(*this, deltaTime);
}

// Every layer is stepped before any notice is sent. Scripts called from Dispatch may call Play,
// which can resize m_Layers, and that must not happen while this loop walks it.
void Animator::AdvanceStateMachines(float deltaTime)
{
    const AnimatorController* controller = ResolveController();
    if (controller == nullptr)
        return;
    SyncLayers(*controller);
    dynamic_array<AnimatorNotice> notices(kMemTempAlloc);
    for (size_t i = 0; i < m_Layers.size(); ++i)
        m_Layers[i].Step(static_cast<int32_t>(i), *controller, m_Parameters, deltaTime, notices);
    if (!notices.empty())
        Dispatch(*controller, notices);
}

void Animator::Dispatch(const AnimatorController& controller, const dynamic_array<AnimatorNotice>& notices)
{
    // Scripts may destroy this animator or bind another controller: each notice first checks that the
    // animator and the controller the notices were made from are still the ones in place.
    const int32_t selfID = GetInstanceID();
    // Remembered before the first message, because a script may bind another controller and the
    // notices' indices fit only this one.
    const int32_t controllerID = m_Controller.GetInstanceID();
    for (const AnimatorNotice& notice : notices)
    {
        // The test of this animator must come first: the next operand reads m_Controller, which is
        // valid only while the animator lives. The last operand covers a controller destroyed
        // while still assigned.
        if (FindLiveObject(selfID) != this || m_Controller.GetInstanceID() != controllerID ||
            FindLiveObject(controllerID) == nullptr)
            return;
        const AnimatorState& state =
            controller.GetLayers()[static_cast<size_t>(notice.layer)].states[static_cast<size_t>(notice.state)];
        switch (notice.kind)
        {
        case AnimatorNoticeKind::StateEnter:
            SendStateMachineMessage(*this, state.behaviours, StateMachineMessage::Enter, notice.info, notice.layer);
            break;
        case AnimatorNoticeKind::StateUpdate:
            SendStateMachineMessage(*this, state.behaviours, StateMachineMessage::Update, notice.info, notice.layer);
            break;
        case AnimatorNoticeKind::StateExit:
            SendStateMachineMessage(*this, state.behaviours, StateMachineMessage::Exit, notice.info, notice.layer);
            break;
        case AnimatorNoticeKind::Event:
            // An earlier receiver may have removed events, so the index is tested against the
            // present list: with three events cut to one, index 2 is skipped. A negative index
            // turns huge in the cast and fails as well.
            if (const AnimationClip* clip = state.clip)
                if (static_cast<size_t>(notice.eventIndex) < clip->GetEvents().size())
                {
                    // A copy: the receiver may change the clip's events.
                    AnimationEvent event = clip->GetEvents()[static_cast<size_t>(notice.eventIndex)];
                    const AnimatorClipInfo clipInfo{clip->GetInstanceID(), 1.0f};
                    FireAnimationEvent(*this, event, &notice.info, &clipInfo);
                }
            break;
        }
    }
}

// The animator joins the manager before its graph starts playing; RemoveFromManager undoes both in
// the same order.
void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerIfExists())
        manager->Add(*this);
    StartGraph();
}

// Does nothing without a controller. An existing graph is reused, as CreateGraph returns early for
// it, and it is played only while the animator itself is playing.
void Animator::StartGraph()
{
    if (GetRuntimeAnimatorController() == nullptr)
        return;
    CreateGraph();
    if (IsPlaying())
        if (PlayableGraph* graph = ResolvePlayableGraph(m_Graph))
            graph->Play();
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerIfExists())
        manager->Remove(*this);
    // Stopped but not destroyed, so StartGraph can play the same graph when the animator is added
    // again.
    if (PlayableGraph* graph = ResolvePlayableGraph(m_Graph))
        graph->Stop();
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebind(false);
}

// The renderers hold a pointer to this animator as callback data; ending the watch here stops
// their events from reaching an inactive animator.
void Animator::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseRenderersToReset();
    ClearBindings();
    StopWatchingRenderers();
}

void Animator::PreDestroyCleanup()
{
    ClearBindings();
    AnimatorBindingAccess::DropSavedDefaults(*this);
    AnimatorBindingAccess::DestroyControllerPlayable(*this);
    // The own output lets go of this animator before its graph goes.
    if (AnimationPlayableOutput* own = static_cast<AnimationPlayableOutput*>(ResolvePlayableOutput(m_Output)))
        own->SetTarget(nullptr);
    // The graph is destroyed only if its handle still resolves, as something else may have
    // destroyed it. Both handles are then reset, so later calls find neither graph nor output.
    if (ResolvePlayableGraph(m_Graph) != nullptr)
        GetDirectorManager().DestroyGraph(m_Graph);
    m_Graph = PlayableGraphHandle();
    m_Output = PlayableOutputHandle();
    StopWatchingRenderers();
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
        controller->RemoveUser(*this);
    // Iterates over a copy, so the loop holds even if an output answers by calling
    // RemoveBoundOutput, which erases from m_BoundOutputs.
    const dynamic_array<AnimatorBoundOutput> outputs(m_BoundOutputs, kMemTempAlloc);
    for (const AnimatorBoundOutput& entry : outputs)
        entry.outputObject->OnTargetDestroyed(*this);
    m_BoundOutputs.clear();
    Super::PreDestroyCleanup();
}

// --- graph ---

void Animator::CreateGraph()
{
    // Makes repeated calls harmless: a live graph is kept, and without a controller none is made.
    if (ResolvePlayableGraph(m_Graph) != nullptr || GetRuntimeAnimatorController() == nullptr)
        return;
    // GetName is asked only when there is a game object; without one the graph is called
    // ".Animator".
    const core::string name = Format("%s.Animator", GetGameObjectPtr() != nullptr ? GetName() : "");
    m_Graph = GetDirectorManager().CreateGraph(name.c_str());
    PlayableGraph& graph = *ResolvePlayableGraph(m_Graph);
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph);
    m_Output = output->GetHandle();
    output->SetTarget(this);
    // The controller playable can exist before the graph does; the new output then takes it as its
    // source.
    if (Playable* controllerPlayable = ResolvePlayable(m_ControllerPlayable))
        output->SetSourcePlayable(controllerPlayable);
    graph.SetTimeUpdateMode(m_UpdateMode == AnimatorUpdateTiming::kUpdateUnscaledTime ? kDirectorUpdateUnscaledGameTime
                                                                                      : kDirectorUpdateGameTime);
    ApplyUpdateModeToGraph();
}

// The counterpart of CreateGraph's condition: the graph goes only once no controller is assigned.
// Its output loses its target first, as in PreDestroyCleanup.
void Animator::DestroyGraphIfUnused()
{
    if (GetRuntimeAnimatorController() != nullptr || ResolvePlayableGraph(m_Graph) == nullptr)
        return;
    if (AnimationPlayableOutput* own = static_cast<AnimationPlayableOutput*>(ResolvePlayableOutput(m_Output)))
        own->SetTarget(nullptr);
    GetDirectorManager().DestroyGraph(m_Graph);
    m_Graph = PlayableGraphHandle();
    m_Output = PlayableOutputHandle();
}

// Outputs that are gone or have no animation root are skipped, so the roots can be fewer than the
// bound outputs and their indices need not match.
void Animator::GetAnimationRoots(dynamic_array<AnimationPlayable*>& roots) const
{
    for (const AnimatorBoundOutput& entry : m_BoundOutputs)
    {
        const PlayableOutput* output = ResolvePlayableOutput(entry.output);
        if (output == nullptr)
            continue;
        if (AnimationPlayable* root = static_cast<const AnimationPlayableOutput*>(output)->GetAnimationRoot())
            roots.push_back(root);
    }
}

// An output is bound at most once; a second call for it changes nothing.
void Animator::AddBoundOutput(AnimationPlayableOutput& output)
{
    for (const AnimatorBoundOutput& entry : m_BoundOutputs)
        if (entry.outputObject == &output)
            return;
    AnimatorBoundOutput entry;
    entry.outputObject = &output;
    entry.output = output.GetHandle();
    entry.source = output.GetSourcePlayableHandle();
    // A negative port, meaning none chosen, is stored as port 0.
    entry.sourcePort = output.GetSourceOutputPort() < 0 ? 0 : output.GetSourceOutputPort();
    // An output without a source adds nothing to animate, so the bindings and the list of
    // controller playables stay as they are.
    if (entry.source.IsNull())
    {
        m_BoundOutputs.push_back(entry);
        return;
    }
    // The output that plays the animator's own controller playable goes to the front, so loops
    // over the bound outputs meet it before those added by others.
    if (!m_ControllerPlayable.IsNull() && entry.source == m_ControllerPlayable)
        m_BoundOutputs.insert(m_BoundOutputs.begin(), entry);
    else
        m_BoundOutputs.push_back(entry);
    // The present bindings do not cover the new source, so they are dropped. The source then takes
    // on the paused state of the others, and the controller playables are collected again with it
    // included.
    UnbindController();
    UpdateSourcesPausedState();
    RebuildControllerPlayables();
}

void Animator::RemoveBoundOutput(AnimationPlayableOutput& output)
{
    for (size_t i = 0; i < m_BoundOutputs.size(); ++i)
    {
        if (m_BoundOutputs[i].outputObject != &output)
            continue;
        // Copied because erase moves the following entries down, after which a reference would
        // name another output or none.
        const AnimatorBoundOutput entry = m_BoundOutputs[i];
        m_BoundOutputs.erase(m_BoundOutputs.begin() + i);
        if (entry.source.IsNull())
            return;
        // The entry's recorded source is compared, not the output's present one. When the
        // animator's own controller playable leaves, its handle is forgotten and the animator
        // stops being a user of the controller.
        if (!m_ControllerPlayable.IsNull() && entry.source == m_ControllerPlayable)
        {
            m_RecorderMode = 0;
            m_ControllerPlayable = PlayableHandle();
            if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
                controller->RemoveUser(*this);
        }
        RebuildControllerPlayables();
        return;
    }
}

// Ignored while the animator is inactive or the output has no valid source or root. A changed
// subtree needs a full rebind; with unchanged inputs only the binding context is refreshed. Before
// initialization there are no bindings to renew, so just the list of controller playables is
// rebuilt.
void Animator::OnBoundOutputSourceChanged(AnimationPlayableOutput& output)
{
    AnimationPlayable* root = output.GetAnimationRoot();
    if (!IsActive() || output.GetValidSource() == nullptr || root == nullptr)
        return;
    if (root->SubtreeInputsChanged())
    {
        if (!m_Initialized)
        {
            RebuildControllerPlayables();
            return;
        }
        // The order matters: defaults are restored while the old bindings are still in place, and
        // the outputs are prepared only after the new ones exist.
        RestoreDefaultValues();
        UnbindController();
        BindController();
        PrepareBoundOutputs();
    }
    if (m_Initialized)
        RefreshBindingContext();
    RebuildControllerPlayables();
}

void Animator::RebindChangedSubtrees()
{
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    GetAnimationRoots(roots);
    bool changed = false;
    // One changed root is enough: once it is found, the remaining roots are no longer asked.
    for (const AnimationPlayable* root : roots)
        changed = changed || root->SubtreeInputsChanged();
    if (!changed || !m_Initialized)
        return;
    RestoreDefaultValues();
    UnbindController();
    BindController();
    PrepareBoundOutputs();
    RebuildControllerPlayables();
}

// Collects from scratch, so playables that left the graph drop out. The IK pass count is only
// raised here: at 2, playables with one and three layers make it 3, and it stays 3 when the larger
// one leaves.
void Animator::RebuildControllerPlayables()
{
    m_ControllerPlayables.clear();
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    GetAnimationRoots(roots);
    for (AnimationPlayable* root : roots)
        root->CollectAnimatorControllerPlayables(m_ControllerPlayables);
    for (const AnimationPlayable* playable : m_ControllerPlayables)
        if (playable->GetLayerCount() > m_IKPassCount)
            m_IKPassCount = playable->GetLayerCount();
}

// --- visibility ---

void Animator::StopWatchingRenderers()
{
    // Renderers are remembered by instance ID, so one destroyed in the meantime is simply skipped.
    for (int32_t id : m_WatchedRenderers)
        if (Object* renderer = FindLiveObject(id))
            renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_WatchedRenderers.clear();
}

void Animator::UpdateVisibilityWatch()
{
    if (!IsActive())
        return;
    // Drops the old registrations first; otherwise a renderer found again below would be
    // registered twice.
    StopWatchingRenderers();
    // With kAnimateAlways visibility has no influence, so no renderer is watched and the animator
    // counts as visible.
    if (m_CullingMode == AnimatorCulling::kAnimateAlways)
    {
        m_Visible = true;
        return;
    }
    bool visible = false;
    dynamic_array<Transform*> pending(kMemTempAlloc);
    if (Transform* own = GetGameObject().QueryTransform())
        pending.push_back(own);
    // Depth first, each transform before its children, children in order.
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>())
        {
            m_WatchedRenderers.push_back(renderer->GetInstanceID());
            renderer->AddEvent(&Animator::OnRendererEvent, this);
            visible = visible || renderer->IsVisible();
        }
        // Pushed last to first because the stack hands out the newest entry: children A, B, C go
        // in as C, B, A and come out as A, B, C.
        for (size_t i = transform->GetChildrenCount(); i > 0; --i)
            pending.push_back(&transform->GetChild(i - 1));
    }
    // Set directly and not through SetVisible, so rebuilding the watch triggers no immediate
    // update. With no renderer in the hierarchy the result is not visible.
    m_Visible = visible;
}

// One visible renderer makes the animator visible, so BecameVisible needs no search. Losing one,
// by hiding or destruction, requires a look at all the others.
void Animator::OnRendererEvent(void* userData, Object* renderer, ObjectEventKind kind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    if (kind == ObjectEventKind::BecameVisible)
    {
        animator.SetVisible(true);
        return;
    }
    if (kind != ObjectEventKind::BecameInvisible && kind != ObjectEventKind::Destroy)
        return;
    dynamic_array<int32_t>& watched = animator.m_WatchedRenderers;
    if (kind == ObjectEventKind::Destroy && renderer != nullptr)
    {
        // Removed by moving the last entry into its place, as the order of the list does not
        // matter: 7, 9, 12 without 7 becomes 12, 9.
        auto found = std::find(watched.begin(), watched.end(), renderer->GetInstanceID());
        if (found != watched.end())
        {
            *found = watched.back();
            watched.pop_back();
        }
    }
    bool anyVisible = false;
    for (int32_t id : watched)
    {
        Object* object = FindLiveObject(id);
        // The sender is left out whatever its IsVisible says: its event already tells that it no
        // longer counts.
        if (object != nullptr && object != renderer && object->Is<Renderer>())
            anyVisible = anyVisible || static_cast<Renderer*>(object)->IsVisible();
    }
    animator.SetVisible(anyVisible);
}

void Animator::SetVisible(bool visible)
{
    // Must be computed before m_Visible is overwritten; only a change from hidden to visible may
    // trigger the immediate update.
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (!IsAddedToManager())
        return;
    const TimeManager* time = GetTimeManagerIfExists();
    // No catch-up while the frame's delta time is 0, as when the game is paused. EnsureInitialized
    // stands last because it may do real work, which the cheaper tests spare.
    if (becameVisible && time != nullptr && time->GetDeltaTime() != 0.0f && EnsureInitialized())
    {
        kinetra::AvatarMemory* memory = m_AvatarData != nullptr ? m_AvatarData->memory : nullptr;
        // A preparing step is needed when culling skipped the whole update, or when the avatar
        // memory still has one pending. The memory is optional, so the mode alone decides without
        // it.
        const bool prepare = m_CullingMode == AnimatorCulling::kCullWholeUpdate || (memory != nullptr && memory->m_Pending);
        if (memory != nullptr)
        {
            memory->m_Pending = prepare;
            memory->m_Written = false;
        }
        if (AnimatorCpp::s_ImmediateUpdate != nullptr)
            AnimatorCpp::s_ImmediateUpdate(*this, prepare, true);
    }
    // Runs after the immediate update and also when the animator becomes hidden, so sources pause
    // or resume with each change of visibility.
    UpdateSourcesPausedState();
}

void Animator::UpdateSourcesPausedState()
{
    if (!IsPlaying())
        return;
    // Pausing takes both conditions: a hidden animator in another culling mode keeps its sources
    // running, and so does a visible one under kCullWholeUpdate. Otherwise Play is called on each
    // source that still resolves, including those already playing.
    const bool pause = !m_Visible && m_CullingMode == AnimatorCulling::kCullWholeUpdate;
    for (const AnimatorBoundOutput& entry : m_BoundOutputs)
        if (Playable* source = ResolvePlayable(entry.source))
        {
            if (pause)
                source->Pause();
            else
                source->Play();
        }
}
