/*
 * Holds an animation controller in two forms: a compiled constant with its clip bindings and
 * behaviours, and an editable graph of parameters, layers, states and transitions. Loading fills
 * the first form through Transfer, which checks the data, and AwakeFromLoad then builds the clip
 * bindings. Edits to the graph mark it changed, and the getters that call EnsureCompiled have it
 * compiled on demand. The constant and the bindings take memory from m_Allocator, so they are
 * dropped together with it. Users are notified when a clip changes or is deleted, and when an edit
 * outdates a compiled constant.
 */
#include "Modules/Animation/Controllers/AnimatorController.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <algorithm>
#include <new>

QUARN_IMPLEMENT_OBJECT(AnimatorController, 91, "", TypeFlags::None)

const StateRange* StateMachineBehaviourVectorDescription::FindRange(uint32_t stateID, int32_t layer) const
{
    // State id and layer must both match, so one state id in two layers has two separate entries.
    // The returned pointer goes into the container and holds only until the ranges are next
    // assigned or cleared.
    for (const auto& [key, range] : m_StateMachineBehaviourRanges)
        if (key.m_StateID == stateID && key.m_LayerIndex == layer)
            return &range;
    return nullptr;
}

void StateMachineBehaviourVectorDescription::Clear()
{
    m_StateMachineBehaviourRanges.clear_dealloc();
    m_StateMachineBehaviourIndices.clear_dealloc();
}

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Allocator(label, kinetra::memory::ChainedAllocator::kDefaultBlockSize)
{
}

void AnimatorController::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnDidModifyMotion,
        [](Object* receiver, int32_t, MessageData*) { static_cast<AnimatorController*>(receiver)->OnMotionModified(); },
        nullptr);
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnDidDeleteMotion,
        [](Object* receiver, int32_t, MessageData* data) {
            // Message data without a type yields null, which OnMotionDeleted accepts: it then
            // leaves the clip set alone and still notifies the users.
            Object* motion = data != nullptr && data->type != nullptr ? data->GetObject() : nullptr;
            static_cast<AnimatorController*>(receiver)->OnMotionDeleted(motion);
        },
        AnimationClip::GetTypeStatic());
}

// Empties the stored form, for both teardown and rejected data. The editable layers and parameters
// are not touched.
void AnimatorController::ClearStored()
{
    // Both pointers can refer to memory in m_Allocator, so they are nulled before Release; one
    // kept past it would dangle.
    m_ClipSet = nullptr;
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_MultiThreadedStateMachine = true;
}

void AnimatorController::PreDestroyCleanup()
{
    // Whoever reads the blob hears of it before the blob goes; the users are messaged last, by the base.
    Notify(GetChangeCallbacks(), NotificationReason::kRuntimeDataCleared);
    ClearStored();
    Super::PreDestroyCleanup();
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Existing bindings are kept, and without a constant there is nothing to bind, as after
    // CheckReadData has emptied the controller.
    if (m_ClipSet != nullptr || m_Controller == nullptr)
        return;
    RegisterClipDependencies();
    m_ClipSet = CreateAnimationSetBindings(m_AnimationClips, m_Allocator);
}

// Keeps the pointer without copying the constant, so that memory must live as long as this
// controller uses it. The constant it replaces is not freed here.
void AnimatorController::SetControllerConstant(kinetra::ControllerConstant* constant, uint32_t size)
{
    m_Controller = constant;
    m_ControllerSize = size;
}

void AnimatorController::SetBehaviours(const dynamic_array<PPtr<MonoBehaviour>>& behaviours,
                                       const StateMachineBehaviourVectorDescription& description)
{
    m_StateMachineBehaviours = behaviours;
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.assign(
        description.m_StateMachineBehaviourRanges.begin(), description.m_StateMachineBehaviourRanges.end());
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices =
        description.m_StateMachineBehaviourIndices;
}

void AnimatorController::OnMotionModified()
{
    NotifyControllerUsers(kOnDidModifyAnimatorController);
}

// Takes the deleted clip out of the bound set before the users hear of it, so a user reading the
// set during the message no longer finds it there.
void AnimatorController::OnMotionDeleted(Object* motion)
{
    if (motion != nullptr && m_ClipSet != nullptr && m_ClipSet->m_AnimationSet != nullptr)
    {
        AnimationSet& set = *m_ClipSet->m_AnimationSet;
        // The loop goes on after a hit, because one clip may fill several slots. Slots are emptied
        // in place and the count stays: with clips A, B, A, deleting A leaves empty, B, empty, and
        // B keeps index 1.
        for (uint32_t i = 0; i < set.m_ClipCount; ++i)
        {
            // The entry's maps stay in the blob allocator until the next clear.
            if (static_cast<Object*>(set.m_Clips[i].m_Clip) == motion)
                set.m_Clips[i] = AnimationSetClip();
        }
    }
    NotifyControllerUsers(kOnDidModifyAnimatorController);
}

void AnimatorController::MarkBuiltGraphChanged()
{
    // The flag goes up before the message, so a user that asks for the constant while handling it
    // reaches the compile. While m_Controller is null edits send nothing, so a new graph can be
    // built in many calls without a message for each.
    m_BuiltGraphChanged = true;
    // The animators playing the compiled graph let go of it; they play the new one from its start.
    if (m_Controller != nullptr)
        NotifyControllerUsers(kOnDidModifyAnimatorController);
}

// Edits only raise the flag, and the first getter called afterwards pays for the compile. The
// const_cast lets const getters do this, so calling one can change the object.
void AnimatorController::EnsureCompiled() const
{
    if (m_BuiltGraphChanged)
        const_cast<AnimatorController*>(this)->CompileBuiltGraph();
}

const kinetra::ControllerConstant* AnimatorController::GetControllerConstant(bool rebuild)
{
    static_cast<void>(rebuild);
    EnsureCompiled();
    return m_Controller;
}

const AnimationSetBindings* AnimatorController::GetClipSetBindings() const
{
    // Must come before m_ClipSet is read, otherwise the caller could get bindings that predate the
    // last edit.
    EnsureCompiled();
    return m_ClipSet;
}

const dynamic_array<PPtr<MonoBehaviour>>& AnimatorController::GetBehaviours() const
{
    EnsureCompiled();
    return m_StateMachineBehaviours;
}

const StateMachineBehaviourVectorDescription& AnimatorController::GetBehaviourVectorDescription() const
{
    EnsureCompiled();
    return m_StateMachineBehaviourVectorDescription;
}

const AnimationSet* AnimatorController::GetClipSet() const
{
    EnsureCompiled();
    // Null covers both a controller without bindings and bindings without a set.
    return m_ClipSet != nullptr ? m_ClipSet->m_AnimationSet : nullptr;
}

core::string AnimatorController::GetStringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : core::string(kMemAnimation);
}

dynamic_array<PPtr<AnimationClip>> AnimatorController::GetAnimationClipsCopy() const
{
    EnsureCompiled();
    // The copy belongs to the caller, so later changes to m_AnimationClips do not reach it.
    dynamic_array<PPtr<AnimationClip>> copy(m_AnimationClips.get_memory_label());
    copy.assign(m_AnimationClips.begin(), m_AnimationClips.end());
    return copy;
}

// Either accepts the data just read or empties the controller, so a cut-off or faulty blob is not
// kept. A null constant is accepted as it stands.
template <class TransferFunction> void AnimatorController::CheckReadData(TransferFunction& transfer)
{
    // The reader has named the file; what it read before the end is no controller.
    if (ReadRanOutOfData(transfer))
    {
        ClearStored();
        return;
    }
    if (m_Controller == nullptr)
        return;
    const core::string fault = kinetra::FindControllerConstantFault(*m_Controller, m_ControllerSize);
    if (fault.empty())
        return;
    // The path may be null, which %s must not receive, so an empty string takes its place.
    const char* path = transfer.GetCachedReader().GetPathName();
    ErrorStringObject(Format("AnimatorController '%s' in '%s': %s; the controller is left empty", GetName(),
                             path != nullptr ? path : "", fault.c_str())
                          .c_str(),
                      GetInstanceID());
    ClearStored();
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    // Of this class's own fields, remapping visits only the two arrays of object references; the
    // blob, the name table and the flag are skipped.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    }
    else
    {
        if constexpr (TransferFunction::IsWriting())
        {
            // The written data always holds a whole constant, and this controller keeps what was written.
            if (m_Controller == nullptr)
            {
                if (m_ControllerSize <= kinetra::kMaxReservedBlobSize)
                    m_Allocator.Reserve(m_ControllerSize);
                if (void* memory = m_Allocator.Allocate(sizeof(kinetra::ControllerConstant),
                                                        alignof(kinetra::ControllerConstant)))
                    m_Controller = new (memory) kinetra::ControllerConstant;
            }
            if (m_Controller != nullptr)
            {
                // Default targets are added before measuring, so that the size takes them in.
                kinetra::AddDefaultControllerTargets(*m_Controller, m_Allocator);
                // The size only grows here: with 4096 stored, a measure of 3000 keeps 4096, and
                // one of 5000 raises it to 5000.
                m_ControllerSize = std::max(m_ControllerSize, kinetra::MeasureControllerConstant(*m_Controller));
            }
        }
        kinetra::TransferBlobField(transfer, m_Controller, m_ControllerSize, m_Allocator, "m_Controller",
                                   "m_ControllerSize");
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
        transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
        transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kMetaHidden);
        transfer.Align();
        // The check comes last, since only then is it known whether the reader ran out of data,
        // and a later field read would partly refill a cleared controller.
        if constexpr (TransferFunction::IsReadingAny())
            CheckReadData(transfer);
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AnimatorController)

float AnimatorState::GetLength() const
{
    const AnimationClip* motion = clip;
    // A state without a clip counts as 1 long and, by IsLooping, as not looping.
    return motion != nullptr ? motion->GetLength() : 1.0f;
}

bool AnimatorState::IsLooping() const
{
    const AnimationClip* motion = clip;
    return motion != nullptr && motion->IsLooping();
}

int32_t AnimatorController::AddParameter(const char* name, AnimatorParameterType type)
{
    const int32_t hash = kinetra::SignedNameHash(name);
    QUARN_FAIL_RETURN_IF(name == nullptr || name[0] == '\0', -1, "AnimatorController: a parameter needs a name",
                         GetInstanceID());
    // Parameters are matched by hash alone, so a different name with an equal hash is refused too.
    QUARN_FAIL_RETURN_IF(FindParameter(hash) != nullptr, -1,
                         Format("AnimatorController: parameter '%s' exists already", name).c_str(), GetInstanceID());
    AnimatorParameter& parameter = m_Parameters.emplace_back();
    parameter.name = name;
    parameter.nameHash = hash;
    parameter.type = type;
    MarkBuiltGraphChanged();
    // The index is the position after appending: the first parameter gives 0, the third 2.
    // SetParameterDefault takes this index, while states and conditions refer to parameters by
    // name hash.
    return static_cast<int32_t>(m_Parameters.size()) - 1;
}

void AnimatorController::SetParameterDefault(int32_t parameter, float floatValue, int32_t intValue, bool boolValue)
{
    QUARN_FAIL_RETURN_VOID_IF(parameter < 0 || static_cast<size_t>(parameter) >= m_Parameters.size(),
                              Format("AnimatorController: no parameter %d", parameter).c_str(), GetInstanceID());
    AnimatorParameter& entry = m_Parameters[static_cast<size_t>(parameter)];
    // All three values are stored whatever the parameter's type, so a call meant to change one
    // replaces the other two as well.
    entry.defaultFloat = floatValue;
    entry.defaultInt = intValue;
    entry.defaultBool = boolValue;
    MarkBuiltGraphChanged();
}

const AnimatorParameter* AnimatorController::FindParameter(int32_t nameHash) const
{
    for (const AnimatorParameter& parameter : m_Parameters)
        if (parameter.nameHash == nameHash)
            return &parameter;
    return nullptr;
}

// Layers are addressed by the returned index. The name goes into the path hash of each state added
// to the layer.
int32_t AnimatorController::AddLayer(const char* name)
{
    QUARN_FAIL_RETURN_IF(name == nullptr || name[0] == '\0', -1, "AnimatorController: a layer needs a name",
                         GetInstanceID());
    AnimatorLayer& layer = m_Layers.emplace_back();
    layer.name = name;
    MarkBuiltGraphChanged();
    return static_cast<int32_t>(m_Layers.size()) - 1;
}

bool AnimatorController::IsValidState(int32_t layer, int32_t state) const
{
    // The layer test has to come first, since it guards the m_Layers lookup at the end of the
    // expression.
    return IsValidLayer(layer) && state >= 0 && static_cast<size_t>(state) < m_Layers[static_cast<size_t>(layer)].states.size();
}

// The checks run before anything is appended, so a refused call returns -1 and leaves the layer
// unchanged. A speed parameter must be added before the state that names it.
int32_t AnimatorController::AddState(int32_t layer, const char* name, const AnimatorStateSettings& settings)
{
    QUARN_FAIL_RETURN_IF(!IsValidLayer(layer), -1, Format("AnimatorController: no layer %d", layer).c_str(),
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(name == nullptr || name[0] == '\0', -1, "AnimatorController: a state needs a name",
                         GetInstanceID());
    const int32_t hash = kinetra::SignedNameHash(name);
    // FindState compares path hashes too, so a name equal to an existing state's full path is
    // refused: with Run in layer Base, adding a state called Base.Run fails.
    QUARN_FAIL_RETURN_IF(FindState(layer, hash) >= 0, -1,
                         Format("AnimatorController: state '%s' exists already", name).c_str(), GetInstanceID());
    int32_t speedHash = 0;
    if (settings.speedParameter != nullptr)
    {
        speedHash = kinetra::SignedNameHash(settings.speedParameter);
        const AnimatorParameter* speed = FindParameter(speedHash);
        QUARN_FAIL_RETURN_IF(speed == nullptr || speed->type != AnimatorParameterType::Float, -1,
                             Format("AnimatorController: speed parameter '%s' is not a float parameter",
                                    settings.speedParameter).c_str(),
                             GetInstanceID());
    }
    AnimatorLayer& owner = m_Layers[static_cast<size_t>(layer)];
    AnimatorState& state = owner.states.emplace_back();
    state.name = name;
    state.tag = settings.tag != nullptr ? settings.tag : "";
    state.nameHash = hash;
    // The path joins layer and state name with a dot, so layer Base and state Run give Base.Run.
    // Only its hash is kept, hence the temporary memory.
    core::string path(owner.name, kMemTempAlloc);
    path += ".";
    path += state.name;
    state.pathHash = kinetra::SignedNameHash(path.c_str());
    state.tagHash = kinetra::SignedNameHash(state.tag.c_str());
    state.speed = settings.speed;
    state.hasSpeedParameter = settings.speedParameter != nullptr;
    state.speedParameterHash = speedHash;
    state.clip = settings.clip;
    const int32_t index = static_cast<int32_t>(owner.states.size()) - 1;
    MarkBuiltGraphChanged();
    if (settings.clip != nullptr)
        RegisterClipDependencies();
    return index;
}

void AnimatorController::SetDefaultState(int32_t layer, int32_t state)
{
    // A valid state implies a valid layer, so this one test covers both indices used below.
    QUARN_FAIL_RETURN_VOID_IF(!IsValidState(layer, state),
                              Format("AnimatorController: no state %d in layer %d", state, layer).c_str(), GetInstanceID());
    m_Layers[static_cast<size_t>(layer)].defaultState = state;
    MarkBuiltGraphChanged();
}

int32_t AnimatorController::FindState(int32_t layer, int32_t hash) const
{
    if (!IsValidLayer(layer))
        return -1;
    const dynamic_array<AnimatorState>& states = m_Layers[static_cast<size_t>(layer)].states;
    // The hash may be that of the short name or of the full path; the lowest index matching either
    // one wins.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].pathHash == hash)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t AnimatorController::AddTransition(int32_t layer, int32_t source, int32_t destination,
                                          const AnimatorTransitionSettings& settings)
{
    // kAnyState skips only the source test; the layer is still checked through the destination.
    QUARN_FAIL_RETURN_IF(source != kAnyState && !IsValidState(layer, source), -1,
                         Format("AnimatorController: no source state %d in layer %d", source, layer).c_str(),
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(!IsValidState(layer, destination), -1,
                         Format("AnimatorController: no destination state %d in layer %d", destination, layer).c_str(),
                         GetInstanceID());
    // The comparisons are negated so that NaN, which fails any >= test, is refused along with
    // negative values.
    QUARN_FAIL_RETURN_IF(!(settings.duration >= 0.0f) || !(settings.exitTime >= 0.0f), -1,
                         "AnimatorController: a transition's duration and exit time must not be negative",
                         GetInstanceID());
    AnimatorLayer& owner = m_Layers[static_cast<size_t>(layer)];
    AnimatorTransition& transition = owner.transitions.emplace_back();
    transition.source = source;
    transition.destination = destination;
    transition.settings = settings;
    MarkBuiltGraphChanged();
    return static_cast<int32_t>(owner.transitions.size()) - 1;
}

bool AnimatorController::AddCondition(int32_t layer, int32_t transition, AnimatorConditionMode mode,
                                      const char* parameter, float threshold)
{
    QUARN_FAIL_RETURN_IF(!IsValidLayer(layer) || transition < 0 ||
                             static_cast<size_t>(transition) >= m_Layers[static_cast<size_t>(layer)].transitions.size(),
                         false, Format("AnimatorController: no transition %d in layer %d", transition, layer).c_str(),
                         GetInstanceID());
    const int32_t hash = kinetra::SignedNameHash(parameter);
    const AnimatorParameter* found = FindParameter(hash);
    QUARN_FAIL_RETURN_IF(found == nullptr, false,
                         Format("AnimatorController: no parameter '%s' for a condition", parameter != nullptr ? parameter : "").c_str(),
                         GetInstanceID());
    // Stays false for a mode outside the cases, so such a value is refused after the switch.
    bool fits = false;
    switch (mode)
    {
    case AnimatorConditionMode::If:
    case AnimatorConditionMode::IfNot:
        fits = found->type == AnimatorParameterType::Bool || found->type == AnimatorParameterType::Trigger;
        break;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
        fits = found->type == AnimatorParameterType::Int || found->type == AnimatorParameterType::Float;
        break;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
        // Exact comparison is limited to Int: a Float parameter takes Greater or Less, but Equals
        // on it is refused.
        fits = found->type == AnimatorParameterType::Int;
        break;
    }
    QUARN_FAIL_RETURN_IF(!fits, false,
                         Format("AnimatorController: parameter '%s' cannot take that condition", parameter).c_str(),
                         GetInstanceID());
    AnimatorCondition& condition =
        m_Layers[static_cast<size_t>(layer)].transitions[static_cast<size_t>(transition)].conditions.emplace_back();
    condition.mode = mode;
    condition.parameterHash = hash;
    condition.threshold = threshold;
    MarkBuiltGraphChanged();
    return true;
}

bool AnimatorController::AddStateBehaviour(int32_t layer, int32_t state, MonoBehaviour* behaviour)
{
    QUARN_FAIL_RETURN_IF(!IsValidState(layer, state), false,
                         Format("AnimatorController: no state %d in layer %d", state, layer).c_str(), GetInstanceID());
    QUARN_FAIL_RETURN_IF(behaviour == nullptr, false, "AnimatorController: a state behaviour must not be null",
                         GetInstanceID());
    // Repeats are not filtered: adding the same behaviour twice gives two entries, in call order.
    m_Layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].behaviours.emplace_back(behaviour);
    MarkBuiltGraphChanged();
    return true;
}

// Appends to the caller's array without clearing it, and may list a clip more than once, for
// example when two states share it. Only the instance id is tested, so a reference that does not
// resolve to an object is still reported, unlike in GetAnimationClips.
void AnimatorController::GetDependentClips(dynamic_array<PPtr<AnimationClip>>& clips) const
{
    for (const PPtr<AnimationClip>& clip : m_AnimationClips)
    {
        if (clip.GetInstanceID() != 0)
            clips.push_back(clip);
    }
    for (const AnimatorLayer& layer : m_Layers)
        for (const AnimatorState& state : layer.states)
        {
            if (state.clip.GetInstanceID() != 0)
                clips.push_back(state.clip);
        }
}

// Resolves the references and appends each live clip once. The search covers what the array
// already held, so calls on several controllers can build one list without repeats.
void AnimatorController::GetAnimationClips(dynamic_array<AnimationClip*>& clips) const
{
    for (const PPtr<AnimationClip>& reference : m_AnimationClips)
    {
        AnimationClip* clip = reference;
        if (clip != nullptr && std::find(clips.begin(), clips.end(), clip) == clips.end())
            clips.push_back(clip);
    }
    // The graph's states are walked as well, so clips from edits not yet compiled are included.
    for (const AnimatorLayer& layer : m_Layers)
        for (const AnimatorState& state : layer.states)
        {
            AnimationClip* clip = state.clip;
            if (clip != nullptr && std::find(clips.begin(), clips.end(), clip) == clips.end())
                clips.push_back(clip);
        }
}

uint32_t ConditionConstantMode(AnimatorConditionMode mode)
{
    using kinetra::ConditionMode;
    // Indexed by the code-built mode, in its declaration order.
    static constexpr ConditionMode kModes[] = {ConditionMode::kIf,   ConditionMode::kIfNot,  ConditionMode::kGreater,
                                               ConditionMode::kLess, ConditionMode::kEquals, ConditionMode::kNotEqual};
    const size_t index = static_cast<size_t>(mode);
    // The bound is computed from the table, so it follows when entries are added. With six
    // entries, index 5 gives kNotEqual, and 6 or above gives 0 instead of reading past the end.
    return index < sizeof(kModes) / sizeof(kModes[0]) ? static_cast<uint32_t>(kModes[index]) : 0u;
}
