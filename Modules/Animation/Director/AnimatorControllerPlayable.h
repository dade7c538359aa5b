#pragma once
// Plays one animator controller inside a playable graph. It owns one instance of the controller's
// runtime records, updates the state machines once a frame in the graph's prepare traversal, and
// renders them through an inner subgraph it builds: a layer mixer with one input per layer, behind
// each a state-machine mixer with two blend trees (current and next state) and a pose playable. It
// gives access to the parameters (status bits below), answers state queries, takes state requests,
// and lets clip curves on the animator drive float parameters in the root-motion pass. Main thread,
// except the two passes, which run in the animator's evaluation and touch only the bindings and the
// inner subgraph.
#include "Modules/Animation/Assets/AnimatorStateInfo.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/StateMachineBehaviourMessages.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationLayerMixerPlayable;
class AnimationStateMachineMixerPlayable;
class MonoBehaviour;
class RuntimeAnimatorController;

// Bits of a parameter access's status; the animator ORs them over its controller playables.
namespace AnimatorParameterStatusBits
{
inline constexpr int32_t kDone = 1;
inline constexpr int32_t kTypeMismatch = 2;
inline constexpr int32_t kMissing = 4;
inline constexpr int32_t kNotBound = 8;
inline constexpr int32_t kDrivenByCurve = 16;
} // namespace AnimatorParameterStatusBits

class AnimatorControllerPlayable final : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    // Script code can change neither its inputs nor their weights; its inner playables are locked whole.
    static constexpr uint32_t kOwnRestrictions = kPlayableCannotChangeInputs | kPlayableCannotSetWeights;
    static constexpr uint32_t kInnerRestrictions = kOwnRestrictions | kPlayableInnerPart;

    explicit AnimatorControllerPlayable(PlayableGraph& graph);
    ~AnimatorControllerPlayable() override;

    // A new controller playable of the graph (the graph owns it), with no controller.
    static AnimatorControllerPlayable* Create(PlayableGraph& graph);

    // --- Playable and AnimationPlayable ---
    void PrepareFrame(const PlayableVisitContext& context) override;
    Object* GetReferencedMotion() const override;
    void DestroyCleanup() override;
    bool MayMoveRoot() const override { return false; }
    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;
    void ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                          AnimationPassOutput& output) override;
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void CapturePoses(const AnimationBindingContext& context, kinetra::AnimationPassResult* result) override;
    void CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight) override;
    void CollectAnimatorControllerPlayables(dynamic_array<AnimationPlayable*>& playables) override;
    void JoinUserLists(Object& animator) override;
    void AllocateBindings(const AnimationBindingContext& context) override;
    void DeallocateBindings() override;
    int32_t GetLayerCount() const override;

    // --- parameters (AnimatorParameterStatusBits); a getter writes 0 on every failure ---
    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t SetBool(uint32_t id, bool value);
    int32_t ResetTrigger(uint32_t id) { return SetBool(id, false); }
    int32_t SetTrigger(uint32_t id) { return SetBool(id, true); }

    // --- the controller ---
    // Builds the records, the inner subgraph and the behaviours for another controller.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    void Rebuild();
    // Another controller over the same graph (an override swapping clips): the state stays.
    void ReplaceControllerKeepGraph(RuntimeAnimatorController* controller);
    bool IsBound() const override { return m_ControllerMemory != nullptr; }
    void UpdateStateMachines(float deltaTime);
    // The prepare traversal's update; forced runs it even while a recording drives the state machines.
    void UpdateFromGraph(double deltaTime, bool forced);
    // After the animator's first batch step.
    void MarkAdvanced();
    // While a recording is played back the graph's traversal leaves the state machines alone.
    void SetDrivenByRecording(bool driven);
    // The recorded frame's controller memory into the live one, the state machines left to the recording
    // and each layer's mixer interrupted or not as its state machine was; false (and nothing changed) for
    // a memory of another shape.
    bool RestoreMemory(const kinetra::ControllerMemory& recorded);
    // A playback update's own step of the state machines from the restored memory.
    void UpdateFromRecording(float deltaTime, bool animatorDisabled);
    void SetSpeed(float speed);
    bool ValidateLayerIndex(int32_t index) const;
    bool IsInTransition(int32_t layer) const;
    const kinetra::StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    const kinetra::StateMachineOutput* GetLayerStateMachineOutput(int32_t layer) const;
    // The state machine a layer plays; -1 when unbound or out of range.
    int32_t GetLayerStateMachineIndex(int32_t layer) const;
    bool GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;
    // A request in normalised time; the time negative infinity means "not given".
    void RequestState(int32_t layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                      float normalizedTransitionTime);
    void RebindStateClips();

    // --- state-machine behaviours (IStateMachineBehaviourSender) ---
    // One entry per behaviour of the controller: this playable's own clone of it, or the controller's
    // object itself when its class carries SharedBetweenAnimatorsAttribute (or has no script class).
    bool HasBehaviours() const override { return !m_Behaviours.empty(); }
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override { return m_Behaviours; }
    const StateMachineBehaviourVectorDescription& GetBehaviourVectorDescription() const override;
    StateMachineBehaviourPlayer& GetMessagePlayer() { return m_MessagePlayer; }
    // The animator that receives messages and is told of aborts.
    void SetAnimator(IPlayableAnimator* animator);

    // --- inner subgraph ---
    AnimationLayerMixerPlayable* GetLayerMixer() const { return m_LayerMixer; }
    // The mixer of the state machine's synchronized layer; null when there is none.
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(uint32_t stateMachine, uint32_t synchronizedLayer) const;
    const kinetra::ControllerConstant* GetControllerConstant() const { return m_ControllerConstant; }
    const kinetra::ControllerMemory* GetControllerMemory() const { return m_ControllerMemory; }
    // Holds the timing weights the last state-machine update gave the synchronized layers.
    const kinetra::ControllerWorkspace* GetControllerWorkspace() const { return m_Workspace; }
    const int32_t* GetParameterCurveBindings() const { return m_ParameterCurveBindings; }

private:
    class BehaviourPlayer final : public kinetra::StateMachineBehaviourPlayer
    {
    public:
        explicit BehaviourPlayer(AnimatorControllerPlayable& owner) : m_Owner(owner) {}
        bool IsActive() const override;
        bool HasBehaviours() const override { return m_Owner.HasBehaviours(); }
        bool SendsOnMainThread() const override;
        void SendStateMachineMessage(int32_t message, uint32_t fullPathID, int32_t layer) override;

        AnimatorControllerPlayable& m_Owner;
        IPlayableAnimator* m_Animator = nullptr;
        int32_t m_ControllerID = 0; // the controller the update started with
    };

    void BuildGraph();
    void DestroyGraph();
    void DestroyRecords();
    // Whether the playable has behaviours afterwards.
    bool InstantiateBehaviours();
    // Destroys the clones this playable made and forgets every entry.
    void DestroyBehaviours();
    void BuildClipList();
    // Whether a tree of the graph still plays a clip with events (one bound before the list was rebuilt).
    bool TreesPlayClipsWithEvents();
    void UpdateLayerWeights();
    bool ResolveTarget(int32_t& layer, uint32_t stateID) const;
    void FillStateMachineInput(uint32_t stateMachine, float deltaTime, float speed, kinetra::StateMachineInput& input);
    // The value slot of a parameter of that type code, or the failing status.
    int32_t FindParameter(uint32_t id, bool setter, kinetra::ValueType type, int32_t& index) const;
    // A parameter of that type code read from (written to) its slot in values; a read that fails
    // gives T's zero.
    template <class T>
    int32_t GetParameter(uint32_t id, kinetra::ValueType type, OffsetPtr<T> kinetra::ValueArray::*values, T& value) const;
    template <class T>
    int32_t SetParameter(uint32_t id, kinetra::ValueType type, OffsetPtr<T> kinetra::ValueArray::*values, T value);

    RuntimeAnimatorController* m_Controller = nullptr;
    int32_t m_ControllerID = 0;
    const kinetra::ControllerConstant* m_ControllerConstant = nullptr;
    kinetra::ControllerStateRequests* m_StateRequests = nullptr;
    kinetra::ControllerMemory* m_ControllerMemory = nullptr;
    kinetra::ControllerWorkspace* m_Workspace = nullptr;
    dynamic_array<PPtr<MonoBehaviour>> m_Behaviours;
    BehaviourPlayer m_BehaviourPlayer;
    StateMachineBehaviourPlayer m_MessagePlayer;
    int32_t* m_ParameterCurveBindings = nullptr;
    kinetra::ValueArray* m_BindingValues = nullptr;
    const kinetra::ValueArrayConstant* m_BindingConstant = nullptr;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    // Per state machine, one mixer per synchronized layer (as the evaluation reaches them).
    dynamic_array<dynamic_array<kinetra::StateMachineMixer*>> m_StateMachineMixers;
    dynamic_array<AnimationClip*> m_Clips;
    // Whether a clip of m_Clips had events when the list was built, and the clips' events revision
    // then: while it stands and none had, no clip playable of the graph has an event to collect.
    bool m_ClipsHaveEvents = true;
    uint64_t m_ClipsEventsRevision = 0;
    dynamic_array<float> m_ClipLengths;
    kinetra::StateMachineClipList m_ClipList;
};
