#pragma once
// AnimatorController (class ID 91): a state machine an animator plays, built in code: parameters
// (float, int, bool, trigger) by the hash of their names, and layers of named states with their
// transitions. A state has a tag, a speed, an optional float parameter that multiplies the speed, a
// clip (which gives its length, 1 s without one, and whether it loops) and the script behaviours its
// enter, update and exit are sent to. A transition leaves its source state (or any state) when all
// its conditions hold and, when it has one, its exit time has come; it blends for a fixed time in
// seconds. Hashes are Animator::StringToHash's. Built before it is played; the builder calls report
// bad arguments and change nothing. Main thread.
#include "Modules/Animation/Public/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class AnimationClip;
class MonoBehaviour;

enum class AnimatorParameterType : uint8_t
{
    Float,
    Int,
    Bool,
    Trigger,
};

enum class AnimatorConditionMode : uint8_t
{
    If,       // a bool or trigger parameter is set (a trigger is consumed when its transition is taken)
    IfNot,    // a bool parameter is clear
    Greater,  // an int or float parameter is above the threshold
    Less,     // below it
    Equals,   // an int parameter equals the threshold
    NotEqual, // an int parameter differs from it
};

struct AnimatorParameter
{
    core::string name{kMemAnimation};
    int32_t nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition
{
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int32_t parameterHash = 0;
    float threshold = 0.0f;
};

struct AnimatorStateSettings
{
    const char* tag = "";
    float speed = 1.0f;
    const char* speedParameter = nullptr; // a float parameter; null: the multiplier is 1
    AnimationClip* clip = nullptr;
};

struct AnimatorState
{
    core::string name{kMemAnimation};
    core::string tag{kMemAnimation};
    int32_t nameHash = 0;
    int32_t pathHash = 0; // "Layer.State"; the full path is the same (no sub-state machines)
    int32_t tagHash = 0;
    float speed = 1.0f;
    bool hasSpeedParameter = false;
    int32_t speedParameterHash = 0;
    PPtr<AnimationClip> clip;
    dynamic_array<PPtr<MonoBehaviour>> behaviours{kMemAnimation};

    // The clip's length in seconds, 1 without a clip.
    float GetLength() const;
    bool IsLooping() const;
};

struct AnimatorTransitionSettings
{
    bool hasExitTime = false;
    float exitTime = 0.0f; // normalised time of the source state
    float duration = 0.0f; // seconds of blending
};

struct AnimatorTransition
{
    int32_t source = -1; // a state index; kAnyState: from whatever state is current
    int32_t destination = 0;
    AnimatorTransitionSettings settings;
    dynamic_array<AnimatorCondition> conditions{kMemAnimation};
};

struct AnimatorLayer
{
    core::string name{kMemAnimation};
    dynamic_array<AnimatorState> states{kMemAnimation};
    dynamic_array<AnimatorTransition> transitions{kMemAnimation}; // evaluated in this order
    int32_t defaultState = 0;
};

class AnimatorController final : public RuntimeAnimatorController
{
    QUARN_DECLARE_OBJECT(AnimatorController, RuntimeAnimatorController)
public:
    static constexpr int32_t kAnyState = -1;

    AnimatorController(MemLabelId label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}

    // Each builder call returns the new index, or -1 after an error (a name already used, an index out
    // of range, a condition on a parameter of the wrong type).
    int32_t AddParameter(const char* name, AnimatorParameterType type);
    void SetParameterDefault(int32_t parameter, float floatValue, int32_t intValue, bool boolValue);
    int32_t AddLayer(const char* name);
    // The first state of a layer is its default state.
    int32_t AddState(int32_t layer, const char* name, const AnimatorStateSettings& settings);
    void SetDefaultState(int32_t layer, int32_t state);
    int32_t AddTransition(int32_t layer, int32_t source, int32_t destination, const AnimatorTransitionSettings& settings);
    bool AddCondition(int32_t layer, int32_t transition, AnimatorConditionMode mode, const char* parameter,
                      float threshold = 0.0f);
    // The behaviour (a script object derived from the script class StateMachineBehaviour) receives the
    // state's enter, update and exit in the order behaviours were added.
    bool AddStateBehaviour(int32_t layer, int32_t state, MonoBehaviour* behaviour);

    const dynamic_array<AnimatorParameter>& GetParameters() const { return m_Parameters; }
    const AnimatorParameter* FindParameter(int32_t nameHash) const;
    const dynamic_array<AnimatorLayer>& GetLayers() const { return m_Layers; }
    // The state of that name hash (or path hash) in the layer; -1 when there is none.
    int32_t FindState(int32_t layer, int32_t hash) const;

    // --- RuntimeAnimatorController ---
    void GetAnimationClips(dynamic_array<AnimationClip*>& clips) const override;
    const AnimatorController* GetAnimatorController() const override { return this; }
    // Every state's clip.
    void GetDependentClips(dynamic_array<PPtr<AnimationClip>>& clips) const override;

protected:
    ~AnimatorController() override = default;

private:
    bool IsValidLayer(int32_t layer) const { return layer >= 0 && static_cast<size_t>(layer) < m_Layers.size(); }
    bool IsValidState(int32_t layer, int32_t state) const;

    dynamic_array<AnimatorParameter> m_Parameters{kMemAnimation};
    dynamic_array<AnimatorLayer> m_Layers{kMemAnimation};
};
