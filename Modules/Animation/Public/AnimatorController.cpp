/*
 * Builds the state machine through calls that refer to earlier results by index: a layer comes
 * before its states, states before the transitions that join them, and a parameter before the
 * state speed or condition that reads it. Names are turned into hashes on entry, and later lookups
 * compare hashes only. The builder calls test their arguments before they append or write, so a
 * refused call leaves the arrays as they were. The two clip queries walk layers and states in the
 * order they were added.
 */
#include "Modules/Animation/Public/AnimatorController.h"

#include "Modules/Animation/Public/AnimationClip.h"
#include "Modules/Animation/Public/Animator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(AnimatorController, 91, "", TypeFlags::None)

float AnimatorState::GetLength() const
{
    // The reference is resolved once into a plain pointer, so the test and the call see the same
    // clip. A reference that doesn't resolve counts as no clip.
    const AnimationClip* motion = clip;
    return motion != nullptr ? motion->GetLength() : 1.0f;
}

bool AnimatorState::IsLooping() const
{
    const AnimationClip* motion = clip;
    return motion != nullptr && motion->IsLooping();
}

int32_t AnimatorController::AddParameter(const char* name, AnimatorParameterType type)
{
    const int32_t hash = Animator::StringToHash(name);
    QUARN_FAIL_RETURN_IF(name == nullptr || name[0] == '\0', -1, "AnimatorController: a parameter needs a name",
                         GetInstanceID());
    // Uniqueness is judged by hash, so two different names with the same hash would also count as
    // duplicates. Conditions and speed parameters store just the hash, which must therefore lead
    // to one parameter.
    QUARN_FAIL_RETURN_IF(FindParameter(hash) != nullptr, -1,
                         Format("AnimatorController: parameter '%s' exists already", name).c_str(), GetInstanceID());
    AnimatorParameter& parameter = m_Parameters.emplace_back();
    parameter.name = name;
    parameter.nameHash = hash;
    parameter.type = type;
    return static_cast<int32_t>(m_Parameters.size()) - 1;
}

// Stores all three values whatever the parameter's type is; the type isn't consulted here.
void AnimatorController::SetParameterDefault(int32_t parameter, float floatValue, int32_t intValue, bool boolValue)
{
    QUARN_FAIL_RETURN_VOID_IF(parameter < 0 || static_cast<size_t>(parameter) >= m_Parameters.size(),
                              Format("AnimatorController: no parameter %d", parameter).c_str(), GetInstanceID());
    AnimatorParameter& entry = m_Parameters[static_cast<size_t>(parameter)];
    entry.defaultFloat = floatValue;
    entry.defaultInt = intValue;
    entry.defaultBool = boolValue;
}

// Linear search by hash. The result points into m_Parameters, so use it before the next
// AddParameter, which may move the elements as the array grows.
const AnimatorParameter* AnimatorController::FindParameter(int32_t nameHash) const
{
    for (const AnimatorParameter& parameter : m_Parameters)
        if (parameter.nameHash == nameHash)
            return &parameter;
    return nullptr;
}

// The new layer has no states, yet its defaultState is already 0; that index becomes valid with
// the first AddState.
int32_t AnimatorController::AddLayer(const char* name)
{
    QUARN_FAIL_RETURN_IF(name == nullptr || name[0] == '\0', -1, "AnimatorController: a layer needs a name",
                         GetInstanceID());
    AnimatorLayer& layer = m_Layers.emplace_back();
    layer.name = name;
    return static_cast<int32_t>(m_Layers.size()) - 1;
}

// The layer test must come first, since it guards the indexing of m_Layers that follows it. With 3
// states in the layer, 0 to 2 pass, while -1 and 3 fail.
bool AnimatorController::IsValidState(int32_t layer, int32_t state) const
{
    return IsValidLayer(layer) && state >= 0 && static_cast<size_t>(state) < m_Layers[static_cast<size_t>(layer)].states.size();
}

int32_t AnimatorController::AddState(int32_t layer, const char* name, const AnimatorStateSettings& settings)
{
    QUARN_FAIL_RETURN_IF(!IsValidLayer(layer), -1, Format("AnimatorController: no layer %d", layer).c_str(),
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(name == nullptr || name[0] == '\0', -1, "AnimatorController: a state needs a name",
                         GetInstanceID());
    const int32_t hash = Animator::StringToHash(name);
    // FindState also matches path hashes, so a name is refused too when its hash equals the full
    // path of a state already in this layer.
    QUARN_FAIL_RETURN_IF(FindState(layer, hash) >= 0, -1,
                         Format("AnimatorController: state '%s' exists already", name).c_str(), GetInstanceID());
    int32_t speedHash = 0;
    // Resolved before the state is appended, so that an unknown or non-float parameter leaves no
    // half-built state behind. The parameter must have been added earlier.
    if (settings.speedParameter != nullptr)
    {
        speedHash = Animator::StringToHash(settings.speedParameter);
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
    // The path joins layer and state name with a dot: state "Run" in layer "Base" hashes
    // "Base.Run". FindState accepts either this hash or that of "Run" alone.
    core::string path(owner.name, kMemTempAlloc);
    path += ".";
    path += state.name;
    state.pathHash = Animator::StringToHash(path.c_str());
    state.tagHash = Animator::StringToHash(state.tag.c_str());
    state.speed = settings.speed;
    // The flag, not the hash, tells whether a speed parameter exists; without one the hash merely
    // stays 0.
    state.hasSpeedParameter = settings.speedParameter != nullptr;
    state.speedParameterHash = speedHash;
    state.clip = settings.clip;
    const int32_t index = static_cast<int32_t>(owner.states.size()) - 1;
    // Runs after the state is in the layer with its clip set, because the links are rebuilt from
    // the clips the states hold at that moment. A state without a clip adds no dependency, so the
    // rebuild is skipped.
    if (settings.clip != nullptr)
        RegisterClipDependencies();
    return index;
}

void AnimatorController::SetDefaultState(int32_t layer, int32_t state)
{
    QUARN_FAIL_RETURN_VOID_IF(!IsValidState(layer, state),
                              Format("AnimatorController: no state %d in layer %d", state, layer).c_str(), GetInstanceID());
    m_Layers[static_cast<size_t>(layer)].defaultState = state;
}

// Returns the first state whose name hash or path hash matches. A bad layer gives -1 without an
// error report, the same answer as for an unknown state.
int32_t AnimatorController::FindState(int32_t layer, int32_t hash) const
{
    if (!IsValidLayer(layer))
        return -1;
    const dynamic_array<AnimatorState>& states = m_Layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].pathHash == hash)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t AnimatorController::AddTransition(int32_t layer, int32_t source, int32_t destination,
                                          const AnimatorTransitionSettings& settings)
{
    // kAnyState is -1, which IsValidState would refuse, so it is let through first. The layer is
    // then still checked by the destination test, which has no such exception.
    QUARN_FAIL_RETURN_IF(source != kAnyState && !IsValidState(layer, source), -1,
                         Format("AnimatorController: no source state %d in layer %d", source, layer).c_str(),
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(!IsValidState(layer, destination), -1,
                         Format("AnimatorController: no destination state %d in layer %d", destination, layer).c_str(),
                         GetInstanceID());
    // Written as a negated >= so that NaN is refused as well: NaN < 0 is false, but !(NaN >= 0) is
    // true.
    QUARN_FAIL_RETURN_IF(!(settings.duration >= 0.0f) || !(settings.exitTime >= 0.0f), -1,
                         "AnimatorController: a transition's duration and exit time must not be negative",
                         GetInstanceID());
    AnimatorLayer& owner = m_Layers[static_cast<size_t>(layer)];
    AnimatorTransition& transition = owner.transitions.emplace_back();
    transition.source = source;
    transition.destination = destination;
    transition.settings = settings;
    return static_cast<int32_t>(owner.transitions.size()) - 1;
}

bool AnimatorController::AddCondition(int32_t layer, int32_t transition, AnimatorConditionMode mode,
                                      const char* parameter, float threshold)
{
    QUARN_FAIL_RETURN_IF(!IsValidLayer(layer) || transition < 0 ||
                             static_cast<size_t>(transition) >= m_Layers[static_cast<size_t>(layer)].transitions.size(),
                         false, Format("AnimatorController: no transition %d in layer %d", transition, layer).c_str(),
                         GetInstanceID());
    // Conditions keep the parameter's hash rather than its index or address, so the parameter has
    // to exist by now for its type to be checked.
    const int32_t hash = Animator::StringToHash(parameter);
    const AnimatorParameter* found = FindParameter(hash);
    QUARN_FAIL_RETURN_IF(found == nullptr, false,
                         Format("AnimatorController: no parameter '%s' for a condition", parameter != nullptr ? parameter : "").c_str(),
                         GetInstanceID());
    // Stays false for a mode outside the cases below, which is then refused like a mismatched
    // type.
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
    // Exact comparison is limited to ints: Equals on a float parameter is refused, while Greater
    // and Less accept it.
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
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
    return true;
}

bool AnimatorController::AddStateBehaviour(int32_t layer, int32_t state, MonoBehaviour* behaviour)
{
    QUARN_FAIL_RETURN_IF(!IsValidState(layer, state), false,
                         Format("AnimatorController: no state %d in layer %d", state, layer).c_str(), GetInstanceID());
    QUARN_FAIL_RETURN_IF(behaviour == nullptr, false, "AnimatorController: a state behaviour must not be null",
                         GetInstanceID());
    // Appended without a search for duplicates, so a behaviour added twice is listed twice.
    m_Layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].behaviours.emplace_back(behaviour);
    return true;
}

void AnimatorController::GetDependentClips(dynamic_array<PPtr<AnimationClip>>& clips) const
{
    for (const AnimatorLayer& layer : m_Layers)
        for (const AnimatorState& state : layer.states)
        {
            // Tests the stored ID instead of resolving the reference, so a clip that can't be
            // resolved now is still reported. Repeats are kept: states playing A, B, A give three
            // entries.
            if (state.clip.GetInstanceID() != 0)
                clips.push_back(state.clip);
        }
}

void AnimatorController::GetAnimationClips(dynamic_array<AnimationClip*>& clips) const
{
    for (const AnimatorLayer& layer : m_Layers)
        for (const AnimatorState& state : layer.states)
        {
            // Here the reference is resolved, and unresolved clips are left out. The search covers
            // the caller's whole array, including entries present before the call: states playing
            // A, B, A add A, B to an empty array.
            AnimationClip* clip = state.clip;
            if (clip != nullptr && std::find(clips.begin(), clips.end(), clip) == clips.end())
                clips.push_back(clip);
        }
}
