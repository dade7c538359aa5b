#pragma once
// AnimatorController (class ID 91): the asset an animator plays. Loaded, it holds the compiled state
// graph (a kinetra ControllerConstant blob in its own chained allocator), the clips its leaves index,
// the names its hashes come from and its states' behaviours; on load it joins its clips' users and
// builds their clip set, and it tells its users when a clip changes or goes away. A stored graph
// that disagrees with itself is refused with one error naming the file and the controller, which
// is left empty. It can also be built in code (the builder below). Main thread.
#include "Modules/Animation/Controllers/RuntimeAnimatorController.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <utility>

class AnimationClip;
class MonoBehaviour;
struct AnimationSetBindings;

// The behaviours of one state: which state (its ID hash) on which layer.
struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = 0;

    bool operator==(const StateKey&) const = default;
    static const char* GetTypeString() { return "StateKey"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

// A run of StateMachineBehaviourVectorDescription::m_StateMachineBehaviourIndices.
struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

// Pairs kept in the order stored (stored as a "map"); a key is looked up by a walk.
struct StateRangeList : dynamic_array<std::pair<StateKey, StateRange>>
{
    StateRangeList() : dynamic_array(kMemAnimation) {}
};

template <> struct TransferValueTraits<StateRangeList> : DefaultTransferTraits<StateRangeList>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("map"); }
    template <class TransferFunction> static void Transfer(StateRangeList& value, TransferFunction& transfer)
    {
        transfer.TransferArrayField(static_cast<dynamic_array<std::pair<StateKey, StateRange>>&>(value),
                                    kNoMetaFlags);
    }
};

// The behaviours of state S on layer L: m_StateMachineBehaviours[m_StateMachineBehaviourIndices[i]]
// for i in the range keyed (S, L).
struct StateMachineBehaviourVectorDescription
{
    StateRangeList m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices{kMemAnimation};

    // Null when the state has no behaviours.
    const StateRange* FindRange(uint32_t stateID, int32_t layer) const;
    void Clear();

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
        transfer.Align();
    }
};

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

// The number a controller constant's condition holds for a code-built mode (kinetra::ConditionMode).
uint32_t ConditionConstantMode(AnimatorConditionMode mode);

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
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kAnyState = -1;
    static constexpr int16_t kVersion = 5;

    AnimatorController(MemLabelId label, ObjectCreationMode mode);
    // Registers the clip messages' handlers, before handlers resolve.
    static void InitializeClass();

    // --- Object ---
    // Clears the stored controller (listeners told first, with code 0), then the base tells the users.
    void PreDestroyCleanup() override;
    // Joins the clips' users and builds the clip set, once, when there is a constant.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The stored size of the constant (what a reader reserves), kept by a clear.
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    // The clip list the graph's leaves index by position (duplicates and null entries kept).
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClipList() const { return m_AnimationClips; }
    // For builders of stored controllers (the data builder, tests): the constant must live in
    // GetBlobAllocator(); the name table, clip list and behaviours are set as they would be read.
    kinetra::RuntimeBaseAllocator& GetBlobAllocator() { return m_Allocator; }
    void SetControllerConstant(kinetra::ControllerConstant* constant, uint32_t size);
    // Keeps the first name of a hash, as a read does.
    void AddName(uint32_t id, const char* name) { m_TOS.emplace(id, core::string(name, kMemAnimation)); }
    void SetAnimationClipList(const dynamic_array<PPtr<AnimationClip>>& clips) { m_AnimationClips = clips; }
    void SetBehaviours(const dynamic_array<PPtr<MonoBehaviour>>& behaviours,
                       const StateMachineBehaviourVectorDescription& description);
    void SetMultiThreadedStateMachine(bool value) { m_MultiThreadedStateMachine = value; }
    // The clip messages' work: a motion changed; a motion (null: unknown) is going away.
    void OnMotionModified();
    void OnMotionDeleted(Object* motion);

    // Built in code (compiled into the stored form when first played): parameters (float, int, bool, trigger) by the hash of their names, and layers of
    // named states with their transitions. A state has a tag, a speed, an optional float parameter that
    // multiplies the speed, a clip (which gives its length, 1 s without one, and whether it loops) and
    // the script behaviours its enter, update and exit are sent to. A transition leaves its source
    // state (or any state) when all its conditions hold and, when it has one, its exit time has come;
    // it blends for a fixed time in seconds. Hashes are Animator::StringToHash's. Built before it is
    // played; the builder calls report bad arguments and change nothing.
    //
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
    // The stored clip list, then every code-built state's clip.
    void GetDependentClips(dynamic_array<PPtr<AnimationClip>>& clips) const override;
    // The stored graph (the argument does not matter: the graph is never rebuilt here).
    // A code-built graph changed since it was last compiled is compiled first (the animators playing
    // the old one let go of it).
    const kinetra::ControllerConstant* GetControllerConstant(bool rebuild) override;
    const AnimationSet* GetClipSet() const override;
    // The bindings of the stored clips (null without a stored graph).
    const AnimationSetBindings* GetClipSetBindings() const;
    const AnimationSetBindings* GetAnimationSetBindings() override { return GetClipSetBindings(); }
    core::string GetStringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override;
    const StateMachineBehaviourVectorDescription& GetBehaviourVectorDescription() const override;
    bool GetMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }
    dynamic_array<PPtr<AnimationClip>> GetAnimationClipsCopy() const override;

protected:
    ~AnimatorController() override = default;

private:
    // Empties what a read fills; the stored size stays.
    void ClearStored();
    template <class TransferFunction> void CheckReadData(TransferFunction& transfer);

    // --- stored form ---
    dynamic_array<PPtr<AnimationClip>> m_AnimationClips{kMemAnimation};
    // Holds m_Controller, everything it reaches and the clip set.
    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    AnimationSetBindings* m_ClipSet = nullptr;
    std::map<uint32_t, core::string> m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<MonoBehaviour>> m_StateMachineBehaviours{kMemAnimation};

    // --- built in code ---
    // Fills the stored form from the code-built graph when it changed (AnimatorControllerBuild.cpp).
    void CompileBuiltGraph();
    void EnsureCompiled() const;
    void MarkBuiltGraphChanged();
    bool IsValidLayer(int32_t layer) const { return layer >= 0 && static_cast<size_t>(layer) < m_Layers.size(); }
    bool IsValidState(int32_t layer, int32_t state) const;

    dynamic_array<AnimatorParameter> m_Parameters{kMemAnimation};
    dynamic_array<AnimatorLayer> m_Layers{kMemAnimation};
    bool m_BuiltGraphChanged = false;
};
