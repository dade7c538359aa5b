/*
 * Ties a game object's avatar and controller to a playable graph and forwards parameter, state and
 * playback calls to the controller playables found under its bound outputs. AddToManager leads
 * through StartGraph to the graph, its output and the controller playable; RemoveFromManager only
 * stops the graph, and PreDestroyCleanup destroys it. Changes to the controller, a motion or the
 * avatar arrive as messages and clear the bindings built from them. Graph, output and own
 * controller playable are kept as handles and watched renderers as instance IDs, so each is
 * resolved, and may prove to be gone, at the point of use. Renderer visibility feeds back by
 * pausing or playing the sources.
 */
#include "Modules/Animation/Animator/Animator.h"

#include "Modules/Animation/Animator/AnimationEvents.h"
#include "Modules/Animation/Animator/AnimatorBindingRecords.h"
#include "Modules/Animation/Animator/AnimatorManager.h"
#include "Modules/Animation/Animator/AnimatorUpdate.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Director/StateMachineBehaviourMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"

#include <algorithm>
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Hash.h"

#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Animator, kAnimatorClassID, "", TypeFlags::None)

namespace AnimatorCpp
{
// Keeps the five switches out of the animatable properties.
constexpr FieldMetaFlags kSwitchMetaFlags = kMetaReferenceField;
// Null until SetImmediateUpdate is called; while it is null, SetVisible skips the update it would
// otherwise run at once.
Animator::ImmediateUpdate s_ImmediateUpdate = nullptr;

// Missing data, a missing type, a null object and an object of another class all give null, so a
// handler needs a single test.
template <class T> const T* MessageParameter(MessageData* data)
{
    if (data == nullptr || data->type == nullptr)
        return nullptr;
    Object* object = data->GetData<Object*>();
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// A changed controller costs the most: saved defaults, bindings and the controller playable all
// go. OnMotionChanged leaves the playable standing, and OnOverrideClipModified only rebinds the
// clips.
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

void OnMotionChanged(Object* receiver, const MessageIdentifier& message)
{
    Animator& animator = *static_cast<Animator*>(receiver);
    AnimatorBindingAccess::DropSavedDefaults(animator);
    animator.ClearBindings();
    // Sent after the bindings are cleared, so a user that reacts by asking this animator finds it
    // already without them.
    animator.GetUsers().Send(message, nullptr);
}

void OnMotionEventsChanged(Object* receiver, int32_t, MessageData* data)
{
    const AnimationClip* clip = MessageParameter<AnimationClip>(data);
    // The mark is only ever set here: a clip that has lost all its events leaves the animator
    // marked as it was.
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
    // Only a renderer can change whether the animator counts as visible, so other components do
    // not cause the watch to be rebuilt.
    if (added != nullptr && added->Is<Renderer>())
        static_cast<Animator*>(receiver)->UpdateVisibilityWatch();
}

void RebindAll()
{
    dynamic_array<Object*> animators(kMemTempAlloc);
    FindObjectsOfType(Animator::GetTypeStatic(), animators, true);
    for (Object* object : animators)
    {
        Animator& animator = *static_cast<Animator*>(object);
        // The flag is up just for the length of the call, so that code reached from Rebind can
        // tell this global pass from the rebind of a single animator.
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
    // OnMotionChanged passes the message on and so needs its identifier; each of the two motion
    // messages gets a lambda that supplies its own.
    handler.RegisterMessageCallback(
        type, kOnDidModifyMotion, [](Object* receiver, int32_t, MessageData*) { OnMotionChanged(receiver, kOnDidModifyMotion); },
        nullptr);
    handler.RegisterMessageCallback(
        type, kOnDidDeleteMotion, [](Object* receiver, int32_t, MessageData*) { OnMotionChanged(receiver, kOnDidDeleteMotion); },
        nullptr);
    // Handlers that read the message data name its type as the last argument; those that ignore
    // the data pass null.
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
    // Both enums travel as plain 32-bit integers through these locals and are written back at the
    // end, only when reading.
    int32_t culling = static_cast<int32_t>(m_CullingMode);
    int32_t update = static_cast<int32_t>(m_UpdateMode);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(culling, "m_CullingMode");
    transfer.Transfer(update, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kSwitchMetaFlags);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kSwitchMetaFlags);
    // The order of the fields and the places of the two alignments make up the stored layout. A
    // new field or a moved Align changes how stored data is read, which is what the version number
    // is there to tell apart.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kSwitchMetaFlags);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kSwitchMetaFlags);
    transfer.Transfer(m_KeepAnimatorControllerStateOnDisable, "m_KeepAnimatorControllerStateOnDisable",
                      kSwitchMetaFlags);
    transfer.Align();
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Data up to version 2 carries the physics choice as a switch. A stored true gives
        // kAnimatePhysics and a stored false kUpdateNormal; if the field was not found, the value
        // read from m_UpdateMode stands.
        if (transfer.IsVersionAtMost(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            if (transfer.DidReadLastField())
                update = static_cast<int32_t>(animatePhysics ? AnimatorUpdateTiming::kAnimatePhysics
                                                             : AnimatorUpdateTiming::kUpdateNormal);
        }
    }
    // Has to come after the version step, which may still replace the update mode.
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
    // The fields are written directly and not through the setters, so a reset by itself retimes no
    // graph and rebuilds no renderer watch.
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
    // Cleared before the rebind, so that a root found for the old avatar is not taken for the new
    // one.
    m_AvatarRootCache = 0;
    Rebind(true);
}

void Animator::SetCullingMode(AnimatorCulling mode)
{
    m_CullingMode = mode;
    // Comes before the pause state is worked out because it can change m_Visible. Going from
    // kCullWholeUpdate to kAnimateAlways with no renderer in view, the watch sets m_Visible to
    // true and the paused sources play again.
    if (IsActive())
        UpdateVisibilityWatch();
    UpdateSourcesPausedState();
}

void Animator::SetUpdateMode(AnimatorUpdateTiming mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // Without a graph nothing is lost: CreateGraph applies the stored mode when it builds one.
    // Only the animator's own graph gets the new clock; graphs of other bound outputs are just
    // marked as changed below.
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

void Animator::ApplyUpdateModeToGraph()
{
    PlayableGraph* graph = ResolvePlayableGraph(m_Graph);
    if (graph == nullptr)
        return;
    // Only the physics mode moves to the fixed update. Normal and unscaled time share one stage
    // and differ in the clock given to SetTimeUpdateMode.
    const DirectorPhase phase = m_UpdateMode == AnimatorUpdateTiming::kAnimatePhysics ? DirectorPhase::kFixedUpdate
                                                                                      : DirectorPhase::kUpdateAnimationBegin;
    // A playing graph keeps its stage until it stops.
    graph->SetUpdatePhase(static_cast<int32_t>(phase));
}

void Animator::SetCallbackFlag(uint8_t flag, bool on)
{
    // The other bits stay as they are: turning 0x02 off in 0x06 leaves 0x04. The cast is needed
    // because the bit operators widen to int.
    m_CallbackFlags = static_cast<uint8_t>(on ? (m_CallbackFlags | flag) : (m_CallbackFlags & ~flag));
}

bool Animator::HasRootMotion() const
{
    const Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->HasRootMotionBone();
}

bool Animator::IsActiveWithControllerPlayable() const
{
    // All three are needed: the animator may be active with a controller set while its playable
    // has not been made or is already gone.
    return IsActive() && GetRuntimeAnimatorController() != nullptr && ResolvePlayable(m_ControllerPlayable) != nullptr;
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->IsHuman();
}

// The parameter and state methods take this signed form and cast it back to unsigned before they
// ask a playable.
int32_t Animator::StringToHash(const char* utf8)
{
    return kinetra::SignedNameHash(utf8);
}

// The setters record first and look for a playable afterwards, so m_Calls also holds writes that
// reached no controller.
void Animator::Record(CallKind kind, int32_t nameHash, bool value, int32_t intValue, float floatValue)
{
    m_Calls.push_back(Call{kind, nameHash, value, intValue, floatValue});
}

// The playable of this animator's own controller, which may be null while m_ControllerPlayables
// holds playables from other outputs. The getters read from FirstControllerPlayable instead.
AnimatorControllerPlayable* Animator::GetControllerPlayable() const
{
    return static_cast<AnimatorControllerPlayable*>(ResolvePlayable(m_ControllerPlayable));
}

// The list follows the order of the bound outputs, and AddBoundOutput puts the one that plays the
// own controller in front, so that controller comes first when it is bound. Null also when outputs
// are bound but no controller playable hangs below them.
AnimatorControllerPlayable* Animator::FirstControllerPlayable() const
{
    return m_BoundOutputs.empty() || m_ControllerPlayables.empty()
               ? nullptr
               : static_cast<AnimatorControllerPlayable*>(m_ControllerPlayables[0]);
}

template <class Operation> AnimatorParameterStatus Animator::SetOnControllerPlayables(Operation operation)
{
    if (m_BoundOutputs.empty())
        return AnimatorParameterStatus::NoBoundOutputs;
    int32_t status = 0;
    // A copy: nothing a parameter write does changes the list, but the list must not be walked as it changes.
    const dynamic_array<AnimationPlayable*> playables(m_ControllerPlayables, kMemTempAlloc);
    // Each playable gets the write even after another has reported a problem, and the status bits
    // are joined: 1 from one and 4 from another give 5. With outputs bound but no controller
    // playable the status stays 0.
    for (AnimationPlayable* playable : playables)
        status |= operation(*static_cast<AnimatorControllerPlayable*>(playable));
    return static_cast<AnimatorParameterStatus>(status);
}

AnimatorParameterStatus Animator::SetTrigger(int32_t nameHash)
{
    Record(CallKind::SetTrigger, nameHash, true);
    const uint32_t id = static_cast<uint32_t>(nameHash);
    return SetOnControllerPlayables([id](AnimatorControllerPlayable& playable) { return playable.SetTrigger(id); });
}

AnimatorParameterStatus Animator::ResetTrigger(int32_t nameHash)
{
    Record(CallKind::ResetTrigger, nameHash, false);
    const uint32_t id = static_cast<uint32_t>(nameHash);
    return SetOnControllerPlayables([id](AnimatorControllerPlayable& playable) { return playable.ResetTrigger(id); });
}

AnimatorParameterStatus Animator::SetBool(int32_t nameHash, bool value)
{
    Record(CallKind::SetBool, nameHash, value);
    const uint32_t id = static_cast<uint32_t>(nameHash);
    return SetOnControllerPlayables(
        [id, value](AnimatorControllerPlayable& playable) { return playable.SetBool(id, value); });
}

AnimatorParameterStatus Animator::SetInteger(int32_t nameHash, int32_t value)
{
    Record(CallKind::SetInteger, nameHash, false, value);
    const uint32_t id = static_cast<uint32_t>(nameHash);
    return SetOnControllerPlayables(
        [id, value](AnimatorControllerPlayable& playable) { return playable.SetInteger(id, value); });
}

AnimatorParameterStatus Animator::SetFloat(int32_t nameHash, float value)
{
    Record(CallKind::SetFloat, nameHash, false, 0, value);
    const uint32_t id = static_cast<uint32_t>(nameHash);
    return SetOnControllerPlayables(
        [id, value](AnimatorControllerPlayable& playable) { return playable.SetFloat(id, value); });
}

AnimatorParameterStatus Animator::GetBool(int32_t nameHash, bool& value) const
{
    // Set before anything can fail, so a caller that ignores the status reads false and not a
    // leftover. Only the first controller playable is asked, although SetBool writes to all of
    // them; the integer and float getters work the same way.
    value = false;
    const AnimatorControllerPlayable* first = FirstControllerPlayable();
    if (first == nullptr)
        return AnimatorParameterStatus::NoBoundOutputs;
    return static_cast<AnimatorParameterStatus>(first->GetBool(static_cast<uint32_t>(nameHash), value));
}

AnimatorParameterStatus Animator::GetInteger(int32_t nameHash, int32_t& value) const
{
    value = 0;
    const AnimatorControllerPlayable* first = FirstControllerPlayable();
    if (first == nullptr)
        return AnimatorParameterStatus::NoBoundOutputs;
    return static_cast<AnimatorParameterStatus>(first->GetInteger(static_cast<uint32_t>(nameHash), value));
}

AnimatorParameterStatus Animator::GetFloat(int32_t nameHash, float& value) const
{
    value = 0.0f;
    const AnimatorControllerPlayable* first = FirstControllerPlayable();
    if (first == nullptr)
        return AnimatorParameterStatus::NoBoundOutputs;
    return static_cast<AnimatorParameterStatus>(first->GetFloat(static_cast<uint32_t>(nameHash), value));
}

// Drops the status, so an animator without bound outputs reads the same as a parameter that is
// false.
bool Animator::GetBool(int32_t nameHash) const
{
    bool value = false;
    GetBool(nameHash, value);
    return value;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

const AnimatorController* Animator::ResolveController() const
{
    const RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetAnimatorController() : nullptr;
}

void Animator::Play(int32_t stateHash, int32_t layer, float normalizedTime)
{
    // A request made while the animator is inactive or has no controller playable is dropped, not
    // kept for later.
    if (!IsActiveWithControllerPlayable())
        return;
    const dynamic_array<AnimationPlayable*> playables(m_ControllerPlayables, kMemTempAlloc);
    for (AnimationPlayable* playable : playables)
        static_cast<AnimatorControllerPlayable*>(playable)->RequestState(layer, static_cast<uint32_t>(stateHash),
                                                                         normalizedTime, 0.0f, 0.0f);
}

bool Animator::IsInTransition(int32_t layer) const
{
    const AnimatorControllerPlayable* first = FirstControllerPlayable();
    return first != nullptr && first->IsInTransition(layer);
}

bool Animator::GetAnimatorStateInfo(int32_t layer, AnimatorStateInfoIndex which, AnimatorStateInfo& info) const
{
    const AnimatorControllerPlayable* first = FirstControllerPlayable();
    return first != nullptr && first->GetStateInfo(layer, static_cast<int32_t>(which), info);
}

void Animator::Update(float deltaTime)
{
    if (!IsActive())
        return;
    EnsureInitialized();
    // The state machines step before the animator itself is updated, so the pose is worked out
    // from the states they have just reached.
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        playable->UpdateFromGraph(deltaTime, false);
    if (FindLiveObject(GetInstanceID()) == this)
        UpdateAnimatorNow(*this, deltaTime);
}

void Animator::MarkControllerPlayablesAdvanced()
{
    for (AnimationPlayable* playable : m_ControllerPlayables)
        static_cast<AnimatorControllerPlayable*>(playable)->MarkAdvanced();
}

bool Animator::SendStateMachineBehaviourMessages(int32_t messageMask, int32_t layerFilter)
{
    if (!m_HasStateMachineBehaviours)
        return false;
    // The messages in the order a state hears them when one update brings several.
    static constexpr int32_t kMessages[] = {kinetra::kMessageStateExit, kinetra::kMessageStateEnter,
                                            kinetra::kMessageStateUpdate, kinetra::kMessageStateMove,
                                            kinetra::kMessageStateIK};
    // Read up front: a behaviour may destroy this animator, and the check below must not need the
    // object to learn its ID.
    const int32_t selfID = GetInstanceID();
    bool handled = false;
    const dynamic_array<AnimationPlayable*> playables(m_ControllerPlayables, kMemTempAlloc);
    for (AnimationPlayable* entry : playables)
    {
        AnimatorControllerPlayable& playable = *static_cast<AnimatorControllerPlayable*>(entry);
        const PlayableHandle handle = playable.GetHandle();
        const kinetra::ControllerConstant* constant = playable.GetControllerConstant();
        if (constant == nullptr || !playable.HasBehaviours())
            continue;
        // Asked again around each call that can run a behaviour. The animator must still be the
        // object registered under its ID, and the handle must still lead to the same playable; the
        // second test is skipped once the first fails.
        auto valid = [&]() { return FindLiveObject(selfID) == this && ResolvePlayable(handle) == &playable; };
        // Walks state machine by state machine and, within each, its layers. With layers 0 and 2
        // on machine 0 and layer 1 on machine 1, the order is 0, 2, 1. A filter of -1 lets each
        // layer through.
        for (uint32_t machine = 0; machine < constant->m_StateMachineCount && valid(); ++machine)
            for (int32_t layer = 0; layer < playable.GetLayerCount() && valid(); ++layer)
            {
                if (playable.GetLayerStateMachineIndex(layer) != static_cast<int32_t>(machine) ||
                    (layerFilter != -1 && layer != layerFilter))
                    continue;
                const kinetra::StateMachineOutput* output = playable.GetLayerStateMachineOutput(layer);
                if (output == nullptr)
                    continue;
                // On completion the states have already moved up by one place. For a finished
                // transition from A to B, A's messages go out with the Previous information and
                // B's with Current; while it is still running they use Current and Next.
                const bool completed = output->m_TransitionCompleted;
                const struct
                {
                    int32_t messages;
                    AnimatorStateInfoIndex kind;
                } slots[] = {
                    {output->m_CurrentStateMessages, completed ? AnimatorStateInfoIndex::Previous : AnimatorStateInfoIndex::Current},
                    {output->m_InterruptedStateMessages, AnimatorStateInfoIndex::Interrupted},
                    {output->m_NextStateMessages, completed ? AnimatorStateInfoIndex::Current : AnimatorStateInfoIndex::Next},
                };
                for (const auto& slot : slots)
                {
                    // A slot still marked undecided sends nothing at all, whatever else is set in
                    // it. Otherwise only the requested messages remain: enter and update under a
                    // mask of enter leaves enter.
                    const int32_t masked = (slot.messages & kinetra::kMessagesUndecided) != 0 ? 0 : slot.messages & messageMask;
                    AnimatorStateInfo info{};
                    if (masked == 0 || !valid() ||
                        !playable.GetStateInfo(layer, static_cast<int32_t>(slot.kind), info))
                        continue;
                    for (const int32_t message : kMessages)
                        if ((masked & message) != 0 && valid())
                            handled |= playable.GetMessagePlayer().SendStateMessage(info, layer, message);
                }
            }
    }
    return handled;
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerIfExists())
        manager->Add(*this);
    StartGraph();
}

void Animator::StartGraph()
{
    // Without a controller there is nothing to run, so no graph is made.
    if (GetRuntimeAnimatorController() == nullptr)
        return;
    CreateGraph();
    if (IsActive())
        CreateControllerPlayable();
    // The graph is built whatever IsPlaying says but set going only when it holds.
    if (IsPlaying())
        if (PlayableGraph* graph = ResolvePlayableGraph(m_Graph))
            graph->Play();
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerIfExists())
        manager->Remove(*this);
    // Stopped, not destroyed: the handle still resolves, so CreateGraph returns early the next
    // time and StartGraph plays the same graph again.
    if (PlayableGraph* graph = ResolvePlayableGraph(m_Graph))
        graph->Stop();
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebind(false);
}

void Animator::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseRenderersToReset();
    ClearBindings();
    // An inactive animator should hear no renderer events, and UpdateVisibilityWatch refuses to
    // register again until it is active.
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
    if (ResolvePlayableGraph(m_Graph) != nullptr)
        GetDirectorManager().DestroyGraph(m_Graph);
    // With the handles reset, a later call resolves nothing and takes the path for an animator
    // without a graph.
    m_Graph = PlayableGraphHandle();
    m_Output = PlayableOutputHandle();
    // Each watched renderer holds a plain pointer to this animator as its event's user data, so
    // the events must be removed while the animator still exists.
    StopWatchingRenderers();
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
        controller->RemoveUser(*this);
    // Walked as a copy, since an output told of the loss may come back through RemoveBoundOutput
    // and erase from the list.
    const dynamic_array<AnimatorBoundOutput> outputs(m_BoundOutputs, kMemTempAlloc);
    for (const AnimatorBoundOutput& entry : outputs)
        entry.outputObject->OnTargetDestroyed(*this);
    m_BoundOutputs.clear();
    Super::PreDestroyCleanup();
}

// --- graph ---

void Animator::CreateGraph()
{
    // An existing graph is kept, so repeated calls do no harm and the output is made once per
    // graph.
    if (ResolvePlayableGraph(m_Graph) != nullptr || GetRuntimeAnimatorController() == nullptr)
        return;
    // On a game object called Hero the graph is named "Hero.Animator"; without a game object the
    // part before the dot is empty.
    const core::string name = Format("%s.Animator", GetGameObjectPtr() != nullptr ? GetName() : "");
    m_Graph = GetDirectorManager().CreateGraph(name.c_str());
    PlayableGraph& graph = *ResolvePlayableGraph(m_Graph);
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph);
    m_Output = output->GetHandle();
    output->SetTarget(this);
    // A controller playable may be there before the graph is; it then becomes the output's source
    // straight away.
    if (Playable* controllerPlayable = ResolvePlayable(m_ControllerPlayable))
        output->SetSourcePlayable(controllerPlayable);
    graph.SetTimeUpdateMode(m_UpdateMode == AnimatorUpdateTiming::kUpdateUnscaledTime ? kDirectorUpdateUnscaledGameTime
                                                                                      : kDirectorUpdateGameTime);
    ApplyUpdateModeToGraph();
}

void Animator::DestroyGraphIfUnused()
{
    // The reverse of the test in CreateGraph: as long as a controller is set the graph stays, even
    // if it is stopped.
    if (GetRuntimeAnimatorController() != nullptr || ResolvePlayableGraph(m_Graph) == nullptr)
        return;
    if (AnimationPlayableOutput* own = static_cast<AnimationPlayableOutput*>(ResolvePlayableOutput(m_Output)))
        own->SetTarget(nullptr);
    GetDirectorManager().DestroyGraph(m_Graph);
    m_Graph = PlayableGraphHandle();
    m_Output = PlayableOutputHandle();
}

void Animator::GetAnimationRoots(dynamic_array<AnimationPlayable*>& roots) const
{
    for (const AnimatorBoundOutput& entry : m_BoundOutputs)
    {
        const PlayableOutput* output = ResolvePlayableOutput(entry.output);
        // Outputs that no longer resolve or have no root are left out, so the result may be
        // shorter than m_BoundOutputs and its indices do not correspond.
        if (output == nullptr)
            continue;
        if (AnimationPlayable* root = static_cast<const AnimationPlayableOutput*>(output)->GetAnimationRoot())
            roots.push_back(root);
    }
}

void Animator::AddBoundOutput(AnimationPlayableOutput& output)
{
    // Adding the same output again does nothing, so each output has one entry, which
    // RemoveBoundOutput relies on when it stops at the first match.
    for (const AnimatorBoundOutput& entry : m_BoundOutputs)
        if (entry.outputObject == &output)
            return;
    AnimatorBoundOutput entry;
    entry.outputObject = &output;
    entry.output = output.GetHandle();
    entry.source = output.GetSourcePlayableHandle();
    // A negative port is stored as port 0.
    entry.sourcePort = output.GetSourceOutputPort() < 0 ? 0 : output.GetSourceOutputPort();
    // Without a source the output brings in no playables, so it is only listed; the bindings and
    // the list of controller playables stay valid.
    if (entry.source.IsNull())
    {
        m_BoundOutputs.push_back(entry);
        return;
    }
    // The front place makes the own controller the one that the getters and state queries read.
    if (!m_ControllerPlayable.IsNull() && entry.source == m_ControllerPlayable)
        m_BoundOutputs.insert(m_BoundOutputs.begin(), entry);
    else
        m_BoundOutputs.push_back(entry);
    // The new source changes what has to be bound, so the present binding is given up. It is not
    // made again here.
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
        // A copy, because the erase below moves the later entries into this place and the source
        // is still needed afterwards.
        const AnimatorBoundOutput entry = m_BoundOutputs[i];
        m_BoundOutputs.erase(m_BoundOutputs.begin() + i);
        // Such an output had contributed no playables, so there is nothing to gather again.
        if (entry.source.IsNull())
            return;
        // The output that played the own controller is going. Recording or playback ends with it,
        // the handle is forgotten, and the animator stops being a user of the controller.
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

void Animator::OnBoundOutputSourceChanged(AnimationPlayableOutput& output)
{
    AnimationPlayable* root = output.GetAnimationRoot();
    if (!IsActive() || output.GetValidSource() == nullptr || root == nullptr)
        return;
    if (root->SubtreeInputsChanged())
    {
        // Before the first initialisation nothing has been bound that would need redoing, so
        // gathering the playables is enough.
        if (!m_Initialized)
        {
            RebuildControllerPlayables();
            return;
        }
        // The order counts: the defaults are written back while the old binding still stands, then
        // it is dropped, a new one is made, and the outputs are prepared against that one.
        // RebindChangedSubtrees follows the same sequence.
        RestoreDefaultValues();
        UnbindController();
        BindController();
        PrepareBoundOutputs();
    }
    // Tested after the rebinding and not before, so the refresh goes by the state that the steps
    // above have left.
    if (m_Initialized)
        RefreshBindingContext();
    RebuildControllerPlayables();
}

void Animator::RebindChangedSubtrees()
{
    // One shared test that saves gathering the roots and walking their subtrees when no playable's
    // inputs have changed.
    if (!AnimationPlayable::AnyInputsChanged())
        return;
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    GetAnimationRoots(roots);
    bool changed = false;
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

void Animator::RebuildControllerPlayables()
{
    m_ControllerPlayables.clear();
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    GetAnimationRoots(roots);
    for (AnimationPlayable* root : roots)
        root->CollectAnimatorControllerPlayables(m_ControllerPlayables);
    // The count only grows here: after a playable with three layers is replaced by one with a
    // single layer it remains three.
    for (const AnimationPlayable* playable : m_ControllerPlayables)
        if (playable->GetLayerCount() > m_IKPassCount)
            m_IKPassCount = playable->GetLayerCount();
}

// --- visibility ---

void Animator::StopWatchingRenderers()
{
    // A renderer destroyed in the meantime is no longer found under its ID and is simply passed
    // over.
    for (int32_t id : m_WatchedRenderers)
        if (Object* renderer = FindLiveObject(id))
            renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_WatchedRenderers.clear();
}

void Animator::UpdateVisibilityWatch()
{
    if (!IsActive())
        return;
    // The old events go first, so a renderer found again below is not registered twice.
    StopWatchingRenderers();
    // An animator that always animates needs no events from renderers and counts as visible, which
    // also keeps its sources from being paused.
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
        // Pushed last to first because the list is popped from its end: children A, B, C go in as
        // C, B, A and come out as A, B, C. Counting down from the size to 1 keeps the unsigned
        // index from passing below zero.
        for (size_t i = transform->GetChildrenCount(); i > 0; --i)
            pending.push_back(&transform->GetChild(i - 1));
    }
    // Stored directly and not through SetVisible, so rebuilding the watch starts no immediate
    // update.
    m_Visible = visible;
}

void Animator::OnRendererEvent(void* userData, Object* renderer, ObjectEventKind kind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    // One visible renderer is enough, so the others need not be asked.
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
        // The order of the list carries no meaning, so the last entry fills the gap: destroying 7
        // in 7, 9, 12 leaves 12, 9. If the entry is itself the last, it is copied onto itself and
        // popped.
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
        // The renderer that sent the event is left out whatever it answers itself, as it has just
        // gone out of view or is being destroyed.
        if (object != nullptr && object != renderer && object->Is<Renderer>())
            anyVisible = anyVisible || static_cast<Renderer*>(object)->IsVisible();
    }
    animator.SetVisible(anyVisible);
}

void Animator::SetVisible(bool visible)
{
    // Compared before m_Visible is overwritten, so only the change from hidden to visible counts;
    // a second renderer coming into view starts no further update.
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    // Outside the manager only the flag is kept, and neither an update nor a pause follows.
    if (!IsAddedToManager())
        return;
    const TimeManager* time = GetTimeManagerIfExists();
    // With a time step of zero there is nothing to catch up on. EnsureInitialized stands last so
    // that it runs only when the other conditions hold.
    if (becameVisible && time != nullptr && time->GetDeltaTime() != 0.0f && EnsureInitialized())
    {
        kinetra::AvatarMemory* memory = m_AvatarData != nullptr ? m_AvatarData->memory : nullptr;
        // An animator whose whole update was culled has been left out while hidden, so this update
        // must prepare it too, as must one whose memory is still marked pending. Without avatar
        // memory the culling mode alone decides.
        const bool prepare = m_CullingMode == AnimatorCulling::kCullWholeUpdate || (memory != nullptr && memory->m_Pending);
        if (memory != nullptr)
        {
            memory->m_Pending = prepare;
            memory->m_Written = false;
        }
        if (AnimatorCpp::s_ImmediateUpdate != nullptr)
            AnimatorCpp::s_ImmediateUpdate(*this, prepare, true);
    }
    // Comes after m_Visible has its new value, so sources paused while hidden resume and those of
    // a newly hidden animator stop.
    UpdateSourcesPausedState();
}

void Animator::UpdateSourcesPausedState()
{
    if (!IsPlaying())
        return;
    // Hidden animators in other culling modes keep their sources running. Play is also called on
    // sources that were never paused.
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

void Animator::StartRecording(int32_t frameCount)
{
    m_AvatarPlayback.SetFrameCapacity(frameCount);
    m_RecorderMode = kRecorderRecording;
    m_PlaybackTime = 0.0f;
    // Asked after the mode has been switched to recording, so the playable is told of the new mode
    // and not the one it replaced.
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        playable->SetDrivenByRecording(IsInPlayback());
}

void Animator::StopRecording()
{
    // A running playback is left alone; only a recording is ended, by the same switch to off that
    // StopPlayback makes.
    if (m_RecorderMode == kRecorderRecording)
        StopPlayback();
}

void Animator::RecordPlaybackFrame(float deltaTime)
{
    // Until the avatar memory exists there is no pose to record, and the playback time stays where
    // it was.
    if (m_AvatarData == nullptr || m_AvatarData->memory == nullptr)
        return;
    const AnimatorControllerPlayable* playable = GetControllerPlayable();
    // The step is scaled by the speed, so the recording runs in animation time: 0.02 seconds at
    // speed 2 adds 0.04. Without a controller playable the frame holds the avatar memory alone.
    m_AvatarPlayback.RecordFrame(*m_AvatarData->memory, playable != nullptr ? playable->GetControllerMemory() : nullptr,
                                 m_Speed * deltaTime);
    m_PlaybackTime = m_AvatarPlayback.GetCursorTime();
}

void Animator::StartPlayback()
{
    // The playback time is not touched, so playback begins where the recording or the last
    // position left it.
    m_RecorderMode = kRecorderPlayback;
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        playable->SetDrivenByRecording(true);
}

void Animator::StopPlayback()
{
    m_RecorderMode = kRecorderOff;
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        playable->SetDrivenByRecording(false);
}

// Puts the recorded frame for m_PlaybackTime back into the live memories and returns the time
// still to be simulated on top of it. Zero means that nothing was restored or that the frame is to
// be shown as recorded.
float Animator::RestorePlaybackFrame(float deltaTime)
{
    // While recording, the time moves on by the scaled step here; in the other modes the position
    // already stored is used.
    if (m_RecorderMode == kRecorderRecording)
        m_PlaybackTime += m_Speed * deltaTime;
    kinetra::AvatarMemory* avatar = nullptr;
    kinetra::ControllerMemory* controller = nullptr;
    // The result is the time of the frame that was picked, and that frame's memories come back
    // through the two pointers.
    const float found = m_AvatarPlayback.SeekToTime(m_PlaybackTime, avatar, controller);
    if (avatar == nullptr || m_AvatarData == nullptr || m_AvatarData->memory == nullptr)
        return 0.0f;
    AnimatorControllerPlayable* playable = GetControllerPlayable();
    // The controller memory goes first because it can be refused: on a mismatch the function
    // returns before the avatar memory is overwritten, so the two never come from different
    // frames.
    QUARN_WARN_RETURN_IF(controller != nullptr && playable != nullptr && !playable->RestoreMemory(*controller), 0.0f,
                         "The recorded controller memory does not fit the animator's controller.");
    // The avatar memory is a flat record: the recorded copy carries no pointers.
    *m_AvatarData->memory = *avatar;
    // Outside the recording the seek clamps to its first or last frame, which is shown as it is. The
    // state machines scale what they are given by the speed, so the rest is handed over unscaled.
    if (m_PlaybackTime <= found || m_PlaybackTime > m_AvatarPlayback.GetLastFrameTime() || m_Speed == 0.0f)
        return 0.0f;
    // With a frame at 1.00, a playback time of 1.03 and speed 2 this returns 0.015, which the
    // state machines scale back to the missing 0.03. A speed of zero has already returned above,
    // so the division is defined.
    return (m_PlaybackTime - found) / m_Speed;
}
