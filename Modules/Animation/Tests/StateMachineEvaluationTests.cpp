// The state-machine update over controller constants from the data writer: conditions by parameter type and
// mode, exit-time windows with their overshoot (and the updates whose windows cross none), transitions
// stepped update by update (state, normalized times, mixer weights), triggers consumed only by the
// transition that fires, transitions to self, selector chains and their messages, interruption sources and
// ordered interruption, transition timing in seconds and in normalized time, a blend tree's weights and
// duration, a state's kept duration and what makes it worked out again, and the update allocating nothing.
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationOutputEvaluation.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace StateMachineEvaluationTests
{
using namespace kinetra;
using AnimationDataWriter::ConditionDescription;
using AnimationDataWriter::ControllerAssetDescription;
using AnimationDataWriter::LayerDescription;
using AnimationDataWriter::NameID;
using AnimationDataWriter::ParameterDescription;
using AnimationDataWriter::SelectorDescription;
using AnimationDataWriter::StateDescription;
using AnimationDataWriter::TransitionDescription;

// The modes as plain numbers, the form a condition description takes. That also lets the
// conditions table pass numbers that name no mode.
constexpr uint32_t kIf = static_cast<uint32_t>(ConditionMode::kIf);
constexpr uint32_t kIfNot = static_cast<uint32_t>(ConditionMode::kIfNot);
constexpr uint32_t kGreater = static_cast<uint32_t>(ConditionMode::kGreater);
constexpr uint32_t kLess = static_cast<uint32_t>(ConditionMode::kLess);
constexpr uint32_t kEquals = static_cast<uint32_t>(ConditionMode::kEquals);
constexpr uint32_t kNotEqual = static_cast<uint32_t>(ConditionMode::kNotEqual);

// Parameters of every type the conditions read.
std::vector<ParameterDescription> EveryParameterType()
{
    // The third value is the parameter's starting value. `count` starts at 3, so a condition
    // "count greater than 0" holds from the first update and "greater than 10" never does unless a
    // test raises it. `speed` starts at 1; the bools and triggers start unset.
    return {{"speed", ValueType::kFloat, 1.0f}, {"blend", ValueType::kFloat, 0.0f}, {"count", ValueType::kInt, 3.0f},
            {"flag", ValueType::kBool, 0.0f},   {"go", ValueType::kTrigger, 0.0f},  {"other", ValueType::kTrigger, 0.0f},
            {"c0", ValueType::kBool, 0.0f},     {"c1", ValueType::kBool, 0.0f},     {"c3", ValueType::kBool, 0.0f},
            {"anyGo", ValueType::kBool, 0.0f}};
}

// With the defaults this asks whether a bool or trigger is set, and the threshold plays no part.
// The numeric modes need both further arguments.
ConditionDescription When(const char* parameter, uint32_t mode = kIf, float threshold = 0.0f)
{
    ConditionDescription condition;
    condition.mode = mode;
    condition.parameter = parameter;
    condition.threshold = threshold;
    return condition;
}

// An empty condition list suits only a transition that is given an exit time afterwards: with
// neither, a transition never fires, as the exit-time window cases check.
TransitionDescription To(const char* destination, std::vector<ConditionDescription> conditions, float duration = 0.25f)
{
    TransitionDescription transition;
    transition.destinationName = destination;
    transition.conditions = std::move(conditions);
    transition.duration = duration;
    return transition;
}

// `clip` is an index into the clips of the ControllerRun; -1 means no single clip, for a state
// that gets a blend tree or plays nothing. States loop, so their normalized time runs on past 1
// and an exit time below 1 comes round again in each loop.
StateDescription State(const char* name, int32_t clip = 0)
{
    StateDescription state;
    state.name = name;
    state.clip = clip;
    state.loop = true;
    return state;
}

// Records the state-machine messages behaviours would hear.
class RecordingPlayer final : public kinetra::StateMachineBehaviourPlayer
{
public:
    bool IsActive() const override { return m_Active; }
    bool HasBehaviours() const override { return true; }
    bool SendsOnMainThread() const override { return true; }
    // The message is recorded before the player goes inactive, so the one that stops an update is
    // itself in m_Messages. The layer is dropped because the tests tell messages apart by their
    // path.
    void SendStateMachineMessage(int32_t message, uint32_t fullPathID, int32_t layer) override
    {
        m_Messages.push_back({message, fullPathID});
        static_cast<void>(layer);
        if (m_DeactivateOnMessage)
            m_Active = false;
    }

    bool m_Active = true;
    // Makes the first message behave like a behaviour that switches its own animator off while it
    // is being called.
    bool m_DeactivateOnMessage = false;
    std::vector<std::pair<int32_t, uint32_t>> m_Messages;
};

// A layer's mixer over two blend-tree slots, each with a pose input after its leaves; Finish swaps
// the slots the way the controller's mixer does.
class TestStateMixer final : public StateMachineMixer
{
public:
    // Builds both slots alike: inputs 0 to leaves - 1 are for clips and input `leaves` is the pose
    // input. With the default 2 leaves the pose is input 2, the number the tests read directly.
    TestStateMixer(PlayableGraph& graph, int32_t leaves)
    {
        m_Mixer = AnimationMixerPlayable::Create(graph);
        m_Mixer->SetInputCount(2);
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            AnimationBlendTreePlayable* tree = AnimationBlendTreePlayable::Create(graph);
            tree->CreateBlendTreeInputs(leaves);
            // Grows the tree by one input beyond the leaves just made, and the connection below
            // fills it. The pose input therefore always comes last, whatever the number of leaves.
            tree->SetInputCount(leaves + 1);
            AnimationPlayable::ConnectInternal(AnimationPlayable::Create(graph), tree, 0, leaves);
            AnimationPlayable::ConnectInternal(tree, m_Mixer, 0, slot);
            m_Slots[slot] = tree;
        }
    }
    StateBlendTreeInput* GetStateInput(bool current) override { return Slot(current); }
    // "Current" is a role, not a fixed input: it is slot m_Current, and the other role is 1 -
    // m_Current. After one Finish, the current state's weight goes to mixer input 1.
    void SetSlotWeight(bool current, float weight) override
    {
        m_Mixer->SetInputWeight(current ? m_Current : 1 - m_Current, weight);
    }
    // Only the index flips; nothing is reconnected and no weight moves. The slot that played the
    // next state simply becomes the current one, and its clips carry on.
    void Finish() override
    {
        m_Current = 1 - m_Current;
        ++m_Finishes;
    }
    // Records what it was told and leaves slots and weights alone, so the interruption tests check
    // when the update calls it, not what a mixer then does with the pose.
    void Interrupt(bool holdFootIK, bool withoutMotion) override
    {
        static_cast<void>(holdFootIK);
        m_WithoutMotion = withoutMotion;
        ++m_Interrupts;
    }
    bool IsInterruptedWithoutMotion() const override { return m_WithoutMotion; }
    void RequestPoseCapture() override { ++m_CaptureRequests; }

    // Returns the slot by role, so a pointer taken before a Finish belongs to the other role after
    // it.
    AnimationBlendTreePlayable* Slot(bool current) const { return m_Slots[current ? m_Current : 1 - m_Current]; }
    float SlotWeight(bool current) const { return m_Mixer->GetInputWeight(current ? m_Current : 1 - m_Current); }

    AnimationMixerPlayable* m_Mixer = nullptr;
    AnimationBlendTreePlayable* m_Slots[2] = {};
    int32_t m_Current = 0;
    int32_t m_Finishes = 0;
    int32_t m_Interrupts = 0;
    int32_t m_CaptureRequests = 0;
    bool m_WithoutMotion = false;
};

// Two keys of equal height give the clip its length while the height stays the same at any time. A
// blended height then depends on the weights alone.
AnimationCurveTpl<Vector3f> Constant(float y, float length)
{
    AnimationCurveTpl<Vector3f> curve(kMemTest);
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, y, 0)));
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(length, Vector3f(0, y, 0)));
    return curve;
}

// One controller instance with its records, one test mixer per layer, and clips of the lengths
// given (each a constant "Lamp" height of 4 x its index).
class ControllerRun
{
public:
    // The graph is made first because the mixers are built in it. The constant is written into
    // m_Arena, which owns its memory; the memory, workspace and requests are made from it on
    // m_Heap and have to be destroyed one by one.
    ControllerRun(const ControllerAssetDescription& description, std::vector<float> clipLengths = {1.0f, 1.0f},
                  int32_t leaves = 2)
    {
        m_Graph = ResolvePlayableGraph(CreatePlayableGraph("StateMachine"));
        m_Constant = AnimationDataWriter::WriteControllerAsset(description, m_Arena).constant;
        m_Memory = CreateControllerMemory(*m_Constant, m_Heap);
        m_Workspace = CreateControllerWorkspace(*m_Constant, m_Heap);
        m_Requests = CreateControllerStateRequests(*m_Constant, m_Heap);
        for (size_t i = 0; i < clipLengths.size(); ++i)
        {
            AnimationClip* clip = Object::Produce<AnimationClip>();
            clip->SetName(("Clip" + std::to_string(i)).c_str());
            // Clip 0 holds height 0 and clip 1 height 4, so weights of 0.75 and 0.25 give 0.75 x 0
            // + 0.25 x 4 = 1.
            clip->AddPositionCurve(Constant(4.0f * static_cast<float>(i), clipLengths[i]), "Lamp");
            m_Clips.push_back(clip);
        }
        // Moved only after the loop has read the lengths, and before the clip list below takes a
        // pointer into m_Lengths.
        m_Lengths = std::move(clipLengths);
        m_ClipList.m_Count = static_cast<uint32_t>(m_Clips.size());
        // The list only points into m_Clips and m_Lengths, so neither vector may grow from here
        // on. A length changed in place stays behind the same pointer, which is why the tests that
        // do this also raise m_Revision.
        m_ClipList.m_Clips = m_Clips.data();
        m_ClipList.m_Lengths = BlendTreeClipLengths{static_cast<uint32_t>(m_Lengths.size()), m_Lengths.data()};
        for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
        {
            m_Mixers.push_back(std::make_unique<TestStateMixer>(*m_Graph, leaves));
            // Every pointer is added here and none later: Prepare hands out the address of an
            // element, and growing the vector afterwards would leave that address dangling.
            m_MixerPointers.push_back(m_Mixers.back().get());
        }
    }
    ~ControllerRun()
    {
        // These exist only if EvaluateLampHeight ran, since it creates all of them together with
        // m_Set. The other runs have nothing here to destroy.
        if (m_Set != nullptr)
        {
            DestroyPassInputMasks(m_Input, m_Heap);
            DestroyAnimationPassResult(m_Result, m_Heap);
            DestroyValueArray(m_Defaults, m_Heap);
            DestroyAnimationSetBindings(m_Set, m_Heap);
        }
        // The graph goes before the clips, so no playable is left that could still refer to a clip
        // when the clips are destroyed.
        DestroyPlayableGraph(m_Graph->GetHandle());
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
        DestroyControllerStateRequests(m_Requests, m_Heap);
        DestroyControllerWorkspace(m_Workspace, m_Heap);
        DestroyControllerMemory(m_Memory, m_Heap);
    }

    StateMachineMemory& Memory(uint32_t machine = 0) { return *m_Memory->m_StateMachineMemory[machine]; }
    StateMachineOutput& Output(uint32_t machine = 0) { return *m_Workspace->m_StateMachineOutput[machine]; }
    TestStateMixer& Mixer(uint32_t machine = 0) { return *m_Mixers[machine]; }
    ValueArray& Values() { return *m_Memory->m_Values; }
    // Looks the name up by its hash to find the parameter's row, then takes that row's m_Index,
    // the place in the value array of the parameter's own type. Row and place are different
    // numbers. The reference returned is to the shared m_Index, so the next lookup overwrites it.
    int32_t& SlotOf(const char* name)
    {
        const ValueArrayConstant& parameters = *m_Constant->m_Values;
        const int32_t index = FindValueIndex(&parameters, NameID(name));
        EXPECT_GE(index, 0) << name;
        m_Index = static_cast<int32_t>(parameters.m_ValueArray[index].m_Index);
        return m_Index;
    }
    // Triggers live in the same array as the bools, so this also sets a trigger, and GetBool tells
    // whether one has been consumed.
    void SetBool(const char* name, bool value) { Values().m_BoolValues[SlotOf(name)] = value; }
    bool GetBool(const char* name) { return Values().m_BoolValues[SlotOf(name)]; }
    void SetFloat(const char* name, float value) { Values().m_FloatValues[SlotOf(name)] = value; }

    // The controller's first evaluation, when it builds its playables.
    void Start()
    {
        for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
        {
            // A time step of 0 evaluates the current state without moving it on. A test that wants
            // to begin in another state has to set m_CurrentState before this runs.
            StateMachineInput input = MakeInput(i, 0.0f);
            EvaluateCurrentState(*m_Constant->m_StateMachineArray[i], input, Prepare(i), Memory(i),
                                 *m_Workspace->m_StateMachineWorkspace[i]);
        }
    }
    // One controller update: every state machine, then the consumed triggers are reset.
    void Step(float deltaTime)
    {
        for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
        {
            StateMachineInput input = MakeInput(i, deltaTime);
            EvaluateStateMachine(*m_Constant->m_StateMachineArray[i], input, Prepare(i), Memory(i),
                                 *m_Workspace->m_StateMachineWorkspace[i]);
        }
        // Done after the last machine, not after each one, so a trigger consumed by one layer can
        // still be seen by the later layers in the same update.
        ResetConsumedTriggers(m_Workspace->m_TriggerResetArray, m_Workspace->m_TriggerResetCount, Values());
        // Set at the end, so during the first Step the machines still see the value the memory was
        // created with, and from the second Step on they see 1.
        m_Memory->m_Advanced = 1;
    }

    // The clips bound the way an animator binds them, below the first layer's mixer.
    float EvaluateLampHeight()
    {
        // The bindings and buffers are made on the first call and kept for later ones, so the runs
        // that look only at states and times never build the clips.
        if (m_Set == nullptr)
        {
            dynamic_array<AnimationClip*> list(kMemTest);
            for (AnimationClip* clip : m_Clips)
            {
                // Each clip is built before the binding set is created from the list.
                EnsureClipBuilt(*clip);
                list.push_back(clip);
            }
            m_Set = CreateAnimationSetBindings(list, m_Heap);
            const ValueArrayConstant* constant = m_Set->m_AnimationSet->m_Constant;
            m_Defaults = CreateValueArray(constant, m_Heap);
            m_Result = CreateAnimationPassResult(constant, false, false, m_Heap);
            // Any generation other than the empty one will do; it marks this context as one that
            // has bindings.
            m_Context.generation = kEmptyBindingGeneration + 1;
            m_Context.valueConstant = constant;
            m_Context.defaultValues = m_Defaults;
            m_Context.setBindings = m_Set;
            CreatePassInputMasks(m_Input, *constant, m_Heap);
            InitializePassInput(AnimationPass::kAnimation, m_Context, nullptr, false, m_Input);
            m_Output.result = m_Result;
        }
        AnimationMixerPlayable& mixer = *Mixer().m_Mixer;
        // Has to come before ProcessAnimation, so that the playables below the mixer are set up
        // for this context before they write any values.
        mixer.ReallocateSubtree(m_Context);
        mixer.ProcessAnimation(m_Context, m_Input, m_Output);
        // "Lamp" is the only thing the clips animate, so its position is row 0. The result is the
        // height blended by the weights that the last update left on the mixer and its slots.
        return m_Result->m_Values->m_PositionValues.Get()[0].y;
    }

    PlayableGraph* m_Graph = nullptr;
    // Owns the memory of m_Constant, which is why the destructor has no call for the constant.
    memory::ChainedAllocator m_Arena{kMemTest};
    memory::HeapAllocator m_Heap{kMemTest};
    ControllerConstant* m_Constant = nullptr;
    ControllerMemory* m_Memory = nullptr;
    ControllerWorkspace* m_Workspace = nullptr;
    ControllerStateRequests* m_Requests = nullptr;
    RecordingPlayer m_Player;
    std::vector<AnimationClip*> m_Clips;
    std::vector<float> m_Lengths;
    StateMachineClipList m_ClipList;
    std::vector<std::unique_ptr<TestStateMixer>> m_Mixers;
    std::vector<StateMachineMixer*> m_MixerPointers;
    int32_t m_Index = 0;

private:
    StateMachineInput MakeInput(uint32_t machine, float deltaTime)
    {
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_ClipList = &m_ClipList;
        input.m_Speed = m_Requests->m_Speed;
        input.m_Values = m_Memory->m_Values.Get();
        input.m_StateRequest = &m_Requests->m_Requests[machine];
        // Handed over as it stood before this update, because Step changes it only after all
        // machines have run.
        input.m_Advanced = m_Memory->m_Advanced;
        input.m_BehaviourPlayer = &m_Player;
        // State machines and layers pair one to one in these descriptions, so the machine's index
        // also serves as the layer's.
        input.m_LayerIndex = static_cast<int32_t>(machine);
        return input;
    }
    // Connects one machine's workspace and output to what the controller shares. All machines get
    // the same trigger-reset array, so the marks of every layer gather in one place and Step can
    // clear them in one go.
    StateMachineOutput& Prepare(uint32_t machine)
    {
        StateMachineWorkspace& workspace = *m_Workspace->m_StateMachineWorkspace[machine];
        workspace.m_Parameters = m_Constant->m_Values.Get();
        workspace.m_TriggerResetArray = m_Workspace->m_TriggerResetArray;
        workspace.m_TriggerResetCount = m_Workspace->m_TriggerResetCount;
        StateMachineOutput& output = Output(machine);
        // The address of one element, seen by the machine as its list of mixers. These machines
        // have a single layer each, so one entry is enough.
        output.m_StatePlayables = &m_MixerPointers[machine];
        return output;
    }

    AnimationSetBindings* m_Set = nullptr;
    ValueArray* m_Defaults = nullptr;
    AnimationPassResult* m_Result = nullptr;
    AnimationBindingContext m_Context;
    AnimationPassInput m_Input;
    AnimationPassOutput m_Output;
};

// A state's index is its place in `states`, and the tests compare m_CurrentState and m_NextState
// with it. The layer's name matters too: it begins the full paths that messages carry, such as
// "Base Layer.Sub.Entry".
ControllerAssetDescription OneLayer(std::vector<StateDescription> states,
                                    std::vector<TransitionDescription> anyState = {},
                                    std::vector<SelectorDescription> selectors = {})
{
    ControllerAssetDescription description;
    description.parameters = EveryParameterType();
    LayerDescription layer;
    layer.name = "Base Layer";
    layer.states = std::move(states);
    layer.anyStateTransitions = std::move(anyState);
    layer.selectors = std::move(selectors);
    description.layers.push_back(std::move(layer));
    return description;
}

TEST(StateMachineConditions, ModesByParameterTypeFollowTheTable)
{
    memory::ChainedAllocator arena(kMemTest);
    ControllerAssetDescription description = OneLayer({State("Idle")});
    description.parameters.push_back({"level", ValueType::kFloat, 3.0f});
    const ControllerConstant& controller = *AnimationDataWriter::WriteControllerAsset(description, arena).constant;
    const ValueArrayConstant* parameters = controller.m_Values.Get();
    ValueArray& values = *controller.m_DefaultValues;
    const int32_t go = FindValueIndex(parameters, NameID("go"));
    ASSERT_GE(go, 0);
    // Written straight into the default values, the same array the conditions are evaluated
    // against below, so no controller memory is needed.
    values.m_BoolValues[parameters->m_ValueArray[go].m_Index] = true;
    struct Case
    {
        const char* parameter;
        uint32_t mode;
        float threshold;
        bool holds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Which modes count depends on the type. The int accepts equality against 3.0, but the float
    // at exactly 3 fails kEquals, and kNotEqual against 2 fails too. A bool or trigger ignores
    // numeric modes: the set trigger is not "greater than -1". A NaN threshold fails even
    // kNotEqual, where a plain float comparison would be true. Numbers 0, 5 and 8 name no mode,
    // and a missing parameter fails rather than reading as 0.
    const Case cases[] = {
        {"count", kGreater, 2.5f, true},  {"count", kEquals, 3.0f, true},   {"count", kNotEqual, 3.0f, false},
        {"count", kLess, 2.5f, false},    {"count", kNotEqual, nan, false}, {"level", kGreater, 2.5f, true},
        {"level", kEquals, 3.0f, false},  {"level", kNotEqual, 2.0f, false}, {"level", kIf, 0.0f, false},
        {"go", kIf, 0.0f, true},          {"go", kIfNot, 0.0f, false},      {"go", kGreater, -1.0f, false},
        {"flag", kIfNot, 0.0f, true},     {"flag", kIf, 0.0f, false},       {"flag", kEquals, 0.0f, false},
        {"count", 0, 0.0f, false},        {"count", 5, 3.0f, false},        {"count", 8, 3.0f, false},
        {"missing", kGreater, -1.0f, false},
    };
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = NameID(c.parameter);
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(EvaluateCondition(condition, parameters, &values), c.holds)
            << c.parameter << " mode " << c.mode << " threshold " << c.threshold;
    }
}

TEST(StateMachineConditions, TheCodeBuiltModesMapOntoTheConstantsNumbers)
{
    // The constants' numbers skip 5, so the mapping cannot be a plain offset from the enum.
    const std::pair<AnimatorConditionMode, uint32_t> table[] = {
        {AnimatorConditionMode::If, 1},      {AnimatorConditionMode::IfNot, 2},  {AnimatorConditionMode::Greater, 3},
        {AnimatorConditionMode::Less, 4},    {AnimatorConditionMode::Equals, 6}, {AnimatorConditionMode::NotEqual, 7},
    };
    for (const auto& [mode, number] : table)
        EXPECT_EQ(ConditionConstantMode(mode), number) << static_cast<int>(mode);
    // A value outside the enum becomes 0, a mode no condition holds for, as the `count` case with
    // mode 0 shows.
    EXPECT_EQ(ConditionConstantMode(static_cast<AnimatorConditionMode>(6)), 0u);
}

TEST(StateMachineExitTimes, WindowsFireWithTheirOvershoot)
{
    struct Case
    {
        const char* name;
        float exitTime;
        float before;
        float now;
        float direction;
        bool hasExitTime;
        bool fires;
        float overshoot;
    };
    // An exit time below 1 repeats in every loop: 0.75 in the window 1.6 to 1.8 is met at 1.75, an
    // overshoot of 0.05. From 1 up it is absolute: 2.5 is met once, and 3.4 to 3.6 does not meet
    // it again. The overshoot is `now` minus the crossing, so it is negative when time runs
    // backwards: 1.4 - 1.5 = -0.1.
    const Case cases[] = {
        {"0.75 within the second loop", 0.75f, 1.6f, 1.8f, 1.0f, true, true, 0.05f},
        {"0.95 on base 0 across a loop end", 0.95f, 0.9f, 1.1f, 1.0f, true, true, 0.15f},
        {"0.05 on base 1 across a loop end", 0.05f, 0.9f, 1.1f, 1.0f, true, true, 0.05f},
        {"0.75 not reached", 0.75f, 1.5f, 1.7f, 1.0f, true, false, 0.0f},
        {"2.5 crossed", 2.5f, 2.4f, 2.6f, 1.0f, true, true, 0.1f},
        {"2.5 not again a loop later", 2.5f, 3.4f, 3.6f, 1.0f, true, false, 0.0f},
        {"2.5 crossed backwards", 2.5f, 2.6f, 2.4f, -1.0f, true, true, -0.1f},
        {"0.5 crossed backwards", 0.5f, 1.6f, 1.4f, -1.0f, true, true, -0.1f},
        {"neither exit time nor conditions", 0.5f, 0.4f, 0.6f, 1.0f, false, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Given no conditions, so the exit time alone decides. In the last case there is no exit
        // time either, and the transition must not fire at all.
        TransitionConstant transition;
        transition.m_ExitTime = c.exitTime;
        transition.m_HasExitTime = c.hasExitTime;
        TransitionWindow window;
        window.before = c.before;
        window.now = c.now;
        window.direction = c.direction;
        const TransitionResult result = EvaluateTransition(transition, window);
        EXPECT_EQ(result.fires, c.fires) << c.name;
        // The overshoot is checked only for a transition that fired, as it has no meaning
        // otherwise.
        if (c.fires)
        {
            EXPECT_NEAR(result.overshoot, c.overshoot, 1e-5f) << c.name;
        }
    }
}

// The duration of 0 lets the hand-over complete in the update it fires, so the test below sees it
// as a change of the current state.
TransitionDescription AtExit(const char* destination, float exitTime, std::vector<ConditionDescription> conditions = {})
{
    TransitionDescription transition = To(destination, std::move(conditions), 0.0f);
    transition.hasExitTime = true;
    transition.exitTime = exitTime;
    return transition;
}

// Updates of 0.125 s (exact in binary) over states whose transitions have exit times, the scan left
// out where no exit time is crossed: each case's transition still fires in the update whose window
// crosses its exit time (or, with a condition, the first such update once it holds).
TEST(StateMachineExitTimes, AnUpdateCrossingNoExitTimeScansNothingAndTheCrossingOneFires)
{
    // The update numbers count from 1, and update n covers the state times (n - 1) x 0.125 to n x
    // 0.125.
    struct Case
    {
        const char* name;
        std::vector<TransitionDescription> idle;
        std::vector<TransitionDescription> a;
        std::vector<TransitionDescription> anyState;
        const char* conditionSetBeforeUpdate; // "" for none; set before update 5
        float speedParameter;
        int32_t firstUpdate;  // the update the first hand-over starts
        int32_t secondUpdate; // the update A's own hand-over starts (0: none checked)
    };
    // 0.8 lies between 0.75 and 0.875, so update 7 fires. Exit time 0 with its flag set before
    // update 5 waits for the loop end at 1.0, reached exactly in update 8: a window includes its
    // end. -0.3 is passed backwards between -0.25 and -0.375, in update 3. In the last case A
    // starts in update 2 at exactly 0.25 with no overshoot and needs six more updates to reach
    // 0.75, hence 8.
    const Case cases[] = {
        {"0.8 within the loop", {AtExit("A", 0.8f)}, {}, {}, "", 1.0f, 7, 0},
        {"0.7 between 0.3 on a condition never set and 0.9",
         {AtExit("A", 0.3f, {When("flag")}), AtExit("A", 0.7f), AtExit("A", 0.9f)}, {}, {}, "", 1.0f, 6, 0},
        {"0 on a condition set late: in the loop the window ends in", {AtExit("A", 0.0f, {When("flag")})}, {}, {}, "flag",
         1.0f, 8, 0},
        {"1.6 beyond the loop", {AtExit("A", 1.6f)}, {}, {}, "", 1.0f, 13, 0},
        {"-0.3 backwards", {AtExit("A", -0.3f)}, {}, {}, "", -1.0f, 3, 0},
        {"an any-state transition on a condition", {AtExit("A", 0.9f)}, {}, {To("A", {When("anyGo")}, 0.0f)}, "anyGo",
         1.0f, 5, 0},
        {"the next state's own exit time", {AtExit("A", 0.25f)}, {AtExit("Idle", 0.75f)}, {}, "", 1.0f, 2, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StateDescription idle = State("Idle", 0);
        idle.transitions = c.idle;
        // The state's speed comes from this parameter, so setting it to -1 runs the state's time
        // backwards from 0.
        idle.speedParameter = "speed";
        StateDescription a = State("A", 1);
        a.transitions = c.a;
        ControllerRun run(OneLayer({idle, a}, c.anyState));
        run.SetFloat("speed", c.speedParameter);
        run.Start();
        std::vector<int32_t> started;
        // Stops at the second hand-over; 16 updates cover 2 s, enough for the latest expected one,
        // in update 13.
        for (int32_t update = 1; update <= 16 && started.size() < 2; ++update)
        {
            if (update == 5 && c.conditionSetBeforeUpdate[0] != '\0')
                run.SetBool(c.conditionSetBeforeUpdate, true);
            const uint32_t before = run.Memory().m_CurrentState;
            run.Step(0.125f);
            // Both tests are needed: a hand-over of zero duration is over when Step returns and
            // shows only as a new current state, while a longer one shows as a running transition
            // with the state unchanged.
            if (run.Memory().m_InTransition || run.Memory().m_CurrentState != before)
                started.push_back(update);
        }
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started[0], c.firstUpdate);
        if (c.secondUpdate != 0)
        {
            ASSERT_EQ(started.size(), 2u);
            EXPECT_EQ(started[1], c.secondUpdate);
        }
    }
}

// One update's expected view: the current state, the next (-1 outside a transition), their times and
// the current and next slots' weights.
struct Expected
{
    // Times are normalized to the state's duration. The weights belong to the mixer's slots by
    // role, not to the states: just after a completion the new current state still plays in the
    // "next" slot.
    int32_t current;
    int32_t next;
    float currentTime;
    float nextTime;
    float currentWeight;
    float nextWeight;
};

// Runs one update per row and continues from wherever the run stands. A `next` of -1 means that no
// transition may be running; the next state's index and time are then left unchecked.
void ExpectSteps(ControllerRun& run, float deltaTime, const std::vector<Expected>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        run.Step(deltaTime);
        const Expected& e = steps[i];
        const StateMachineMemory& memory = run.Memory();
        SCOPED_TRACE("update " + std::to_string(i + 1));
        EXPECT_EQ(static_cast<int32_t>(memory.m_CurrentState), e.current);
        EXPECT_EQ(memory.m_InTransition, e.next >= 0);
        if (e.next >= 0)
        {
            EXPECT_EQ(static_cast<int32_t>(memory.m_NextState), e.next);
            EXPECT_NEAR(memory.m_NextStateTime, e.nextTime, 1e-5f);
        }
        EXPECT_NEAR(memory.m_CurrentStateTime, e.currentTime, 1e-5f);
        EXPECT_NEAR(run.Mixer().SlotWeight(true), e.currentWeight, 1e-5f);
        EXPECT_NEAR(run.Mixer().SlotWeight(false), e.nextWeight, 1e-5f);
    }
}

TEST(StateMachineTransitions, AnExitTimeTransitionFiresWithItsOvershootBlendsAndCompletes)
{
    StateDescription idle = State("Idle", 0);
    // Both clips last 1 s, so seconds and normalized time are the same number throughout this
    // test.
    TransitionDescription toWalk = To("Walk", {}, 0.5f);
    toWalk.hasExitTime = true;
    toWalk.exitTime = 0.625f;
    idle.transitions = {toWalk};
    ControllerRun run(OneLayer({idle, State("Walk", 1)}));
    run.Start();
    // 0.75 crosses 0.625 with 0.125 to spare: the transition is 0.125 / 0.5 along and Walk 0.125 in.
    ExpectSteps(run, 0.25f,
                {{0, -1, 0.25f, 0, 1, 0},
                 {0, -1, 0.5f, 0, 1, 0},
                 {0, 1, 0.75f, 0.125f, 0.75f, 0.25f},
                 {0, 1, 1.0f, 0.375f, 0.25f, 0.75f},
                 {1, -1, 0.625f, 0, 0, 1}});
    // In the fifth update Walk is 0.625 s in, and 0.625 / 0.5 = 1.25 is past the end, so the
    // transition completes. Idle has been running all along and is left at 5 x 0.25 = 1.25, kept
    // as the previous state's time.
    EXPECT_TRUE(run.Output().m_TransitionCompleted);
    EXPECT_EQ(run.Output().m_CurrentStateMessages, kMessagesExit);
    EXPECT_EQ(run.Memory().m_PreviousState, 0u);
    EXPECT_NEAR(run.Memory().m_PreviousStateTime, 1.25f, 1e-5f);
    EXPECT_EQ(run.Mixer().m_Finishes, 0);
    // The new current state moves from the 0.625 it had as next state to 0.875. Its time carries
    // over the hand-over and does not start again.
    run.Step(0.25f);
    EXPECT_EQ(run.Mixer().m_Finishes, 1) << "the slots swap at the update after the completion";
    EXPECT_NEAR(run.Memory().m_CurrentStateTime, 0.875f, 1e-5f);
    EXPECT_NEAR(run.Mixer().SlotWeight(true), 1.0f, 1e-6f);
}

TEST(StateMachineTransitions, ATriggerIsResetOnlyWhenTheTransitionThatFiredTestedIt)
{
    StateDescription idle = State("Idle");
    // The first transition finds `go` set but fails on `flag`, so the scan moves on to the second.
    // Had reading a trigger been enough to consume it, `go` would be lost here although nothing
    // used it.
    idle.transitions = {To("A", {When("go"), When("flag")}), To("B", {When("other")})};
    ControllerRun run(OneLayer({idle, State("A"), State("B")}));
    run.Start();
    run.SetBool("go", true);
    run.SetBool("other", true);
    run.Step(0.1f);
    EXPECT_TRUE(run.Memory().m_InTransition);
    // State 2 is B, reached by the second transition in the list (index 1).
    EXPECT_EQ(run.Memory().m_NextState, 2u);
    EXPECT_EQ(run.Memory().m_TransitionIndex, 1);
    EXPECT_FALSE(run.GetBool("other")) << "tested by the transition that fired";
    EXPECT_TRUE(run.GetBool("go")) << "tested only by a transition that did not fire";
}

TEST(StateMachineTransitions, ATransitionToTheCurrentStateIsSkippedUnlessAllowedAndTheScanGoesOn)
{
    for (const bool allowed : {false, true})
    {
        StateDescription idle = State("Idle");
        TransitionDescription self = To("Idle", {When("flag")});
        self.canTransitionToSelf = allowed;
        // Both transitions wait for the same flag, so the index alone tells whether the first was
        // taken or passed over.
        idle.transitions = {self, To("A", {When("flag")})};
        ControllerRun run(OneLayer({idle, State("A")}));
        run.Start();
        run.SetBool("flag", true);
        run.Step(0.1f);
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        EXPECT_TRUE(run.Memory().m_InTransition);
        EXPECT_EQ(run.Memory().m_TransitionIndex, allowed ? 0 : 1);
        // When allowed, the next state is 0, the same as the current one: the state blends into a
        // fresh run of itself.
        EXPECT_EQ(run.Memory().m_NextState, allowed ? 0u : 1u);
    }
}

TEST(StateMachineTransitions, ASelectorChainWhoseConditionsAllFailLeadsToStateZeroAfterItsMessage)
{
    StateDescription idle = State("Idle");
    StateDescription start = State("Start");
    // The name is empty because the destination is given as a number: kSelectorStateBase plus the
    // selector's index, here 0. The condition always holds, since `count` starts at 3.
    TransitionDescription intoSub = To("", {When("count", kGreater, 0.0f)});
    intoSub.destination = kSelectorStateBase;
    start.transitions = {intoSub};
    SelectorDescription entry;
    entry.subMachine = "Sub";
    entry.entry = true;
    // Idle is not among the destinations, and it is put first in the layer so that ending up in
    // state 0 cannot be mistaken for reaching A (1) or Start (2).
    entry.destinations = {"A", "Start"};
    entry.conditions = {When("flag")};
    entry.conditionsOnFirst = true;
    ControllerRun run(OneLayer({idle, State("A"), start}, {}, {entry}));
    // Set before Start so that the first evaluation already runs the state "Start", the only one
    // with a transition into the selector.
    run.Memory().m_CurrentState = 2;
    run.Start();
    run.Step(0.1f);
    ASSERT_EQ(run.m_Player.m_Messages.size(), 1u);
    EXPECT_EQ(run.m_Player.m_Messages[0].first, kMessageStateMachineEnter);
    // The message names the selector's full path, not a state's, and is sent although none of the
    // selector's conditions holds.
    EXPECT_EQ(run.m_Player.m_Messages[0].second, NameID("Base Layer.Sub.Entry"));
    EXPECT_TRUE(run.Memory().m_InTransition);
    EXPECT_EQ(run.Memory().m_NextState, 0u);
    // The flags keep both facts about how the transition came about: it was in a transition list
    // and it led through an entry selector.
    EXPECT_EQ(run.Memory().m_TransitionFlags, kTransitionFromList | kTransitionThroughEntry);

    // With the condition met the same chain reaches its first destination.
    ControllerRun passing(OneLayer({idle, State("A"), start}, {}, {entry}));
    passing.Memory().m_CurrentState = 2;
    passing.SetBool("flag", true);
    passing.Start();
    passing.Step(0.1f);
    EXPECT_EQ(passing.Memory().m_NextState, 1u);
}

TEST(StateMachineTransitions, ABehaviourThatDeactivatesThePlayerStopsTheUpdate)
{
    // The first state in this layer, so the run begins in it without setting m_CurrentState.
    StateDescription start = State("Start");
    TransitionDescription intoSub = To("", {When("count", kGreater, 0.0f)});
    intoSub.destination = kSelectorStateBase;
    start.transitions = {intoSub};
    SelectorDescription entry;
    entry.subMachine = "Sub";
    entry.destinations = {"A"};
    ControllerRun run(OneLayer({start, State("A")}, {}, {entry}));
    run.Start();
    // Switched on only after Start, so the first evaluation is complete and it is the selector's
    // message during Step that deactivates the player.
    run.m_Player.m_DeactivateOnMessage = true;
    run.Step(0.1f);
    // The message has gone out, then the update stops before the transition's index is stored or
    // any slot weight changes. The pose therefore stays entirely on the current state.
    EXPECT_EQ(run.m_Player.m_Messages.size(), 1u);
    EXPECT_EQ(run.Memory().m_TransitionIndex, -1) << "the start of the transition is not finished";
    EXPECT_NEAR(run.Mixer().SlotWeight(true), 1.0f, 1e-6f);
}

TEST(StateMachineInterruptions, SourceZeroScansNothingDuringATransitionNotEvenAnyState)
{
    StateDescription idle = State("Idle");
    // Lasts 1 s against steps of 0.1 s, so it is still running in the second update, when the
    // any-state trigger is set. Its interruption source is left as described by default, the
    // source 0 of the test's name.
    idle.transitions = {To("A", {When("flag")}, 1.0f)};
    ControllerRun run(OneLayer({idle, State("A"), State("B")}, {To("B", {When("go")})}));
    run.Start();
    run.SetBool("flag", true);
    run.Step(0.1f);
    ASSERT_TRUE(run.Memory().m_InTransition);
    run.SetBool("go", true);
    run.Step(0.1f);
    EXPECT_EQ(run.Memory().m_NextState, 1u);
    EXPECT_FALSE(run.Output().m_TransitionInterrupted);
    EXPECT_TRUE(run.GetBool("go")) << "an unscanned trigger stays set";
}

TEST(StateMachineInterruptions, OrderedInterruptionLetsAnyStateAndHigherPriorityTransitionsCutIn)
{
    struct Case
    {
        const char* parameter;
        bool interrupts;
        int32_t index;
        int32_t source;
    };
    // The running transition is at index 2. Any-state comes before the state's list (source -1,
    // index 0); c0 and c1 stand ahead of it at 0 and 1 and cut in; c3 stands behind it at 3, so
    // the running index 2 remains.
    const Case cases[] = {
        {"anyGo", true, 0, -1}, {"c0", true, 0, 0}, {"c1", true, 1, 0}, {"c3", false, 2, 0},
    };
    for (const Case& c : cases)
    {
        StateDescription idle = State("Idle");
        // Lasts 1 s, so it is only partly done when the case's parameter is set after one step of
        // 0.1 s.
        TransitionDescription running = To("A", {When("flag")}, 1.0f);
        running.interruptionSource = 1;
        running.orderedInterruption = true;
        idle.transitions = {To("B", {When("c0")}), To("B", {When("c1")}), running, To("B", {When("c3")})};
        ControllerRun run(OneLayer({idle, State("A"), State("B")}, {To("B", {When("anyGo")})}));
        run.Start();
        run.SetBool("flag", true);
        run.Step(0.1f);
        ASSERT_EQ(run.Memory().m_TransitionIndex, 2);
        // Cleared so that in the next update the case's parameter is the only condition that
        // holds.
        run.SetBool("flag", false);
        run.SetBool(c.parameter, true);
        run.Step(0.1f);
        SCOPED_TRACE(c.parameter);
        EXPECT_EQ(run.Output().m_TransitionInterrupted, c.interrupts);
        EXPECT_EQ(run.Memory().m_TransitionIndex, c.index);
        EXPECT_EQ(run.Memory().m_TransitionSource, c.source);
        EXPECT_EQ(run.Memory().m_Interrupted, c.interrupts);
        EXPECT_EQ(run.Mixer().m_Interrupts, c.interrupts ? 1 : 0);
        EXPECT_EQ(run.Mixer().m_CaptureRequests, c.interrupts ? 1 : 0);
        if (c.interrupts)
        {
            EXPECT_EQ(run.Memory().m_NextState, 2u);
            // The interrupted state is A (1), the one being entered; Idle stays the current state
            // and B (2) is the new next state. A gets the exit message because it is dropped
            // before it was ever reached.
            EXPECT_EQ(run.Memory().m_InterruptedState, 1u);
            EXPECT_EQ(run.Output().m_InterruptedStateMessages, kMessagesExit);
            // The left state is frozen from here on: its time stays while the new transition runs.
            const float frozen = run.Memory().m_CurrentStateTime;
            // Cleared so nothing new fires. B's transition lasts 0.25, so it is still running
            // after this further 0.1 s.
            run.SetBool(c.parameter, false);
            run.Step(0.1f);
            // Compared exactly, not within a tolerance: a frozen state adds no time at all.
            EXPECT_EQ(run.Memory().m_CurrentStateTime, frozen);
            EXPECT_EQ(run.Output().m_CurrentStateMessages, kMessagesUpdate);
            EXPECT_EQ(run.Mixer().m_Interrupts, 1) << "an interrupted blend is not interrupted again";
        }
    }
}

TEST(StateMachineTiming, ZeroDurationCompletesInTheUpdateItFiresAndTheSlotsSwapAtTheNext)
{
    StateDescription idle = State("Idle", 0);
    // With nothing to blend, the transition starts and finishes inside one update, so
    // m_InTransition is never seen set between updates.
    idle.transitions = {To("A", {When("flag")}, 0.0f)};
    ControllerRun run(OneLayer({idle, State("A", 1)}));
    run.Start();
    run.SetBool("flag", true);
    run.Step(0.125f);
    EXPECT_TRUE(run.Output().m_TransitionCompleted);
    EXPECT_FALSE(run.Memory().m_InTransition);
    EXPECT_EQ(run.Memory().m_CurrentState, 1u);
    // Marks that the slots still have to swap. The state index has already moved to A while A's
    // clip is in the other slot; the next update swaps them and clears the mark.
    EXPECT_TRUE(run.Memory().m_ResetPlayables);
    EXPECT_EQ(run.Mixer().m_Finishes, 0);
    run.SetBool("flag", false);
    run.Step(0.125f);
    EXPECT_EQ(run.Mixer().m_Finishes, 1);
    EXPECT_FALSE(run.Memory().m_ResetPlayables);
}

TEST(StateMachineTiming, FixedAndNormalizedDurationsCompleteAfterTheirControllerTime)
{
    struct Case
    {
        const char* name;
        bool fixed;
        float duration;
        int32_t updates; // of 0.125 s after the one that fires
    };
    // Fixed: 0.25 s / 0.125 s = 2 updates. Normalized: 0.25 x the 2 s of the state being left =
    // 0.5 s, or 4 updates. Counting starts after the update that fires because a transition
    // started by a condition has no overshoot and begins at 0.
    const Case cases[] = {{"fixed 0.25 s", true, 0.25f, 2}, {"normalized 0.25 of a 2 s state", false, 0.25f, 4}};
    for (const Case& c : cases)
    {
        StateDescription idle = State("Idle", 0);
        TransitionDescription toA = To("A", {When("flag")}, c.duration);
        toA.fixedDuration = c.fixed;
        idle.transitions = {toA};
        // Idle's clip lasts 2 s and A's 1 s, so taking the normalized duration from the wrong
        // state would finish in 2 updates, not 4.
        ControllerRun run(OneLayer({idle, State("A", 1)}), {2.0f, 1.0f});
        run.Start();
        run.SetBool("flag", true);
        run.Step(0.125f);
        run.SetBool("flag", false);
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run.Memory().m_InTransition);
        EXPECT_NEAR(run.Memory().m_CurrentStateDuration, 2.0f, 1e-6f);
        // Checks each step before the last: the normalized case passes 1/4, 2/4 and 3/4, and the
        // step after the loop completes it.
        for (int32_t i = 1; i < c.updates; ++i)
        {
            run.Step(0.125f);
            EXPECT_TRUE(run.Memory().m_InTransition) << "after " << i << " updates";
            EXPECT_NEAR(run.Memory().m_TransitionTime, static_cast<float>(i) / static_cast<float>(c.updates), 1e-6f);
        }
        run.Step(0.125f);
        EXPECT_TRUE(run.Output().m_TransitionCompleted);
        EXPECT_EQ(run.Memory().m_CurrentState, 1u);
    }
}

TEST(StateMachineBlendTrees, A1DTreeWeighsItsClipsInThePoseAndItsDurationDrivesTheStateTime)
{
    memory::ChainedAllocator trees(kMemTest);
    // The tree's nodes live in `trees`, which has to outlast the writing of the controller below.
    AnimationDataWriter::BlendTreeWriter writer(trees);
    // Node 0 is the root, with nodes 1 and 2 as children at thresholds 0 and 1. The two leaves
    // added next take those numbers in order, so the root's child numbers are given before the
    // children exist.
    writer.Set1D(writer.AddNode(BlendTreeType::kSimple1D, {1, 2}, NameID("blend")), {0.0f, 1.0f});
    writer.AddLeaf(0);
    writer.AddLeaf(1);
    StateDescription blended = State("Blended", -1);
    blended.blendTree = writer.Build();
    ControllerRun run(OneLayer({blended}), {1.0f, 3.0f});
    // A quarter of the way from threshold 0 to 1 gives the weights 1 - 0.25 = 0.75 and 0.25. Set
    // before Start, so the first evaluation already uses them.
    run.SetFloat("blend", 0.25f);
    run.Start();
    run.Step(0.3f);
    AnimationBlendTreePlayable& tree = *run.Mixer().Slot(true);
    EXPECT_NEAR(tree.GetInputWeight(0), 0.75f, 1e-6f);
    EXPECT_NEAR(tree.GetInputWeight(1), 0.25f, 1e-6f);
    EXPECT_EQ(tree.GetInputWeight(2), 0.0f) << "the pose input";
    // 0.75 x 1 s + 0.25 x 3 s: 0.3 s is 0.2 of the state, on top of the first evaluation's 0.
    EXPECT_NEAR(run.Memory().m_CurrentStateDuration, 1.5f, 1e-5f);
    EXPECT_NEAR(run.Memory().m_CurrentStateTime, 0.2f, 1e-5f);
    EXPECT_NEAR(run.EvaluateLampHeight(), 0.75f * 0.0f + 0.25f * 4.0f, 1e-5f);
}

TEST(StateMachineBlendTrees, SynchronizedLayersShareOneEvaluationAndWeighItsDurationByTheirTiming)
{
    memory::ChainedAllocator arena(kMemTest);
    AnimationDataWriter::BlendTreeWriter first(arena);
    first.AddLeaf(0);
    AnimationDataWriter::BlendTreeWriter second(arena);
    second.AddLeaf(1);
    AnimationDataWriter::ControllerDescription description;
    description.synchronizedLayerCount = 2;
    description.state.name = "Idle";
    description.state.blendTree = first.Build();
    ControllerConstant& controller = *AnimationDataWriter::WriteController(description, arena);
    // The synchronized layer plays a tree of its own: the second entry of the state's tree list.
    StateConstant& state = *controller.m_StateMachineArray[0]->m_StateConstantArray[0];
    // The arena gives raw memory, so both pointers are constructed in place before they are set.
    // The arena also keeps the array alive as long as the constant that points to it.
    auto* trees = static_cast<OffsetPtr<BlendTreeConstant>*>(arena.Allocate(2 * sizeof(OffsetPtr<BlendTreeConstant>), 8));
    new (&trees[0]) OffsetPtr<BlendTreeConstant>();
    new (&trees[1]) OffsetPtr<BlendTreeConstant>();
    // The first entry keeps the tree the state already had, so the base layer plays as before;
    // only the second layer gets the new one.
    trees[0].Set(state.m_BlendTreeConstantArray[0].Get());
    trees[1].Set(second.Build());
    state.m_BlendTreeConstantArray.Set(trees);
    state.m_BlendTreeConstantCount = 2;
    // Layer 1 now looks up entry 1. The base layer's own index needs no change.
    state.m_BlendTreeConstantIndexArray[1] = 1;

    const float lengths[] = {1.0f, 3.0f};
    StateMachineClipList clips;
    // Only the lengths are filled in and no mixer is attached to the output: this test looks at
    // durations and times, not at a pose.
    clips.m_Lengths = BlendTreeClipLengths{2, lengths};
    struct Case
    {
        float synchronizedTiming;
        float duration; // (1 - T1) x 1 s + T1 x 3 s
    };
    // The state's length is a mix of the two layers' lengths by the timing weight: at 0.25 it is
    // 0.75 x 1 + 0.25 x 3 = 1.5 s, and 0.3 s is then 0.2 of the state. At weight 1 the same step
    // is only 0.1.
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.25f, 1.5f}, Case{1.0f, 3.0f}})
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[0];
        // New memory for each case, so every one starts at time 0 and the state time checked is
        // that of a single step.
        StateMachineMemory* memory = CreateStateMachineMemory(machine, arena);
        StateMachineWorkspace* workspace =
            CreateStateMachineWorkspace(machine, GetStateMachineLeafCapacity(machine), arena);
        StateMachineOutput* output = CreateStateMachineOutput(arena);
        workspace->m_Parameters = controller.m_Values.Get();
        RecordingPlayer player;
        // One weight per synchronized layer, the base layer's first. The machine is given the
        // pointer, so the array has to live through the evaluation.
        const float timing[] = {1.0f, c.synchronizedTiming};
        StateMachineInput input;
        input.m_DeltaTime = 0.3f;
        input.m_ClipList = &clips;
        input.m_Values = controller.m_DefaultValues.Get();
        input.m_LayerTimingWeights = timing;
        input.m_BehaviourPlayer = &player;
        EvaluateStateMachine(machine, input, *output, *memory, *workspace);
        SCOPED_TRACE(c.synchronizedTiming);
        EXPECT_NEAR(memory->m_CurrentStateDuration, c.duration, 1e-5f);
        EXPECT_NEAR(memory->m_CurrentStateTime, 0.3f / c.duration, 1e-5f);
    }
}

// A state of one clip keeps its duration from one update to the next; each case changes one thing
// the duration or the slot's weights come from and checks the update follows it.
TEST(StateMachineDurations, AKeptDurationFollowsWhatItWasWorkedOutFrom)
{
    // Every case starts from a first state that lasts 1 s, and the expected values are read two
    // updates after the change.
    struct Case
    {
        const char* name;
        std::function<void(ControllerRun&)> change;
        float currentDuration; // after the update that follows the change
        float nextDuration;    // 0: no hand-over then
        float leafWeight;      // the current slot's input `leaf`
        int32_t leaf = 0;
    };
    // Lives outside the loop together with otherList: the copy put into the run still points at
    // these lengths while the run goes on updating.
    std::vector<float> swapped = {4.0f, 2.0f};
    StateMachineClipList otherList;
    otherList.m_Lengths = BlendTreeClipLengths{2, swapped.data()};
    // In the tree case, `blend` at 1 moves all weight to the 2 s clip, so the duration becomes 2
    // and leaf 0 drops to 0. Through c0 the hand-over takes no time and A's 2 s is the current
    // duration. Through c1 it takes 0.5 and is still running after 0.2 s, so Idle's 1 s and A's 2
    // s stand side by side. The last two cases leave the duration alone and disturb only the
    // slot's inputs.
    const Case cases[] = {
        {"a parameter the state's tree reads set", [](ControllerRun& run) { run.SetFloat("blend", 1.0f); }, 2.0f, 0.0f,
         0.0f},
        {"the state changed", [](ControllerRun& run) { run.SetBool("c0", true); }, 2.0f, 0.0f, 1.0f},
        {"a hand-over started", [](ControllerRun& run) { run.SetBool("c1", true); }, 1.0f, 2.0f, 1.0f},
        {"another controller's clip list in its place",
         [&](ControllerRun& run)
         {
             otherList.m_Count = run.m_ClipList.m_Count;
             otherList.m_Clips = run.m_ClipList.m_Clips;
             // The other list has different lengths but the same clips, so a revision of its own
             // makes sure it does not pass for the one it replaces.
             otherList.m_Revision = run.m_ClipList.m_Revision + 1;
             run.m_ClipList = otherList;
         },
         4.0f, 0.0f, 1.0f},
        {"a clip's length changed, the list made again",
         [](ControllerRun& run)
         {
             // The length changes behind a pointer that stays the same, so only the raised
             // revision tells the update that the kept duration is out of date.
             run.m_Lengths[0] = 3.0f;
             ++run.m_ClipList.m_Revision;
         },
         3.0f, 0.0f, 1.0f},
        {"the slot's leaf weight written from outside",
         [](ControllerRun& run) { run.Mixer().Slot(true)->SetInputWeight(0, 0.25f); }, 1.0f, 0.0f, 1.0f},
        {"the slot's leaf input disconnected through the graph",
         [](ControllerRun& run) { run.Mixer().Slot(true)->DisconnectInput(1); }, 1.0f, 0.0f, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator trees(kMemTest);
        AnimationDataWriter::BlendTreeWriter writer(trees);
        writer.Set1D(writer.AddNode(BlendTreeType::kSimple1D, {1, 2}, NameID("blend")), {0.0f, 1.0f});
        writer.AddLeaf(0);
        writer.AddLeaf(1);
        StateDescription idle = State("Idle", 0);
        idle.transitions = {To("A", {When("c0")}, 0.0f), To("A", {When("c1")}, 0.5f)};
        StateDescription blended = State("Blended", -1);
        blended.blendTree = writer.Build();
        // Picks the set-up from the case's name: only a name containing "parameter" runs the
        // blend-tree state, and the others start in Idle. Renaming a case can therefore change
        // what it tests.
        const bool tree = std::string(c.name).find("parameter") != std::string::npos;
        std::vector<StateDescription> states = {tree ? blended : idle, State("A", 1)};
        ControllerRun run(OneLayer(states), {1.0f, 2.0f});
        run.Start();
        run.Step(0.1f);
        // The second update is the one that can reuse the duration kept from the first, so the
        // change below meets a duration that is already being kept.
        run.Step(0.1f);
        ASSERT_NEAR(run.Memory().m_CurrentStateDuration, 1.0f, 1e-6f) << "before the change";
        c.change(run);
        run.Step(0.1f);
        // The second update also brings the slot swap after the completed hand-over to A. Only
        // then does the current slot, whose leaf weight is read below, hold A's clip.
        run.Step(0.1f);
        EXPECT_NEAR(run.Memory().m_CurrentStateDuration, c.currentDuration, 1e-6f);
        // An expected next duration of 0 stands for "no transition running".
        EXPECT_EQ(run.Memory().m_InTransition, c.nextDuration != 0.0f);
        if (c.nextDuration != 0.0f)
            EXPECT_NEAR(run.Memory().m_NextStateDuration, c.nextDuration, 1e-6f);
        // Leaf 0 is back at 1 after being overwritten with 0.25, so the weights are put right even
        // when the duration was kept.
        EXPECT_EQ(run.Mixer().Slot(true)->GetInputWeight(c.leaf), c.leafWeight);
    }
}

TEST(StateMachineUpdate, AStateThatKeepsTheValuesAndPlaysNothingHoldsThePose)
{
    StateDescription hold = State("Hold", -1);
    // With no clip and no default values to write, nothing would supply this state's values, so
    // the slot's pose input carries them at full weight.
    hold.writeDefaultValues = false;
    StateDescription writes = State("Writes", -1);
    ControllerRun run(OneLayer({hold, writes}));
    run.Start();
    run.Step(0.1f);
    AnimationBlendTreePlayable& slot = *run.Mixer().Slot(true);
    EXPECT_TRUE(run.Output().m_PoseInputActive);
    EXPECT_EQ(slot.GetInputWeight(2), 1.0f);
    // A held pose first has to be taken from what was playing, so the update also asks the pose
    // input to capture it.
    EXPECT_TRUE(slot.GetAnimationInput(2)->GetCaptureRequested());
    EXPECT_EQ(run.Memory().m_SynchronizedLayerAutoWeightArray[0], 1.0f) << "the pose input is weighted";

    // The contrast: a state that also plays nothing but is left to write its defaults needs no
    // held pose, so its layer gets an automatic weight of 0.
    ControllerRun writing(OneLayer({writes}));
    writing.Start();
    writing.Step(0.1f);
    EXPECT_FALSE(writing.Output().m_PoseInputActive);
    EXPECT_EQ(writing.Memory().m_SynchronizedLayerAutoWeightArray[0], 0.0f) << "nothing plays";
}

TEST(StateMachineUpdate, AThousandUpdatesOfAFourLayerControllerAllocateNothing)
{
    ControllerAssetDescription description;
    description.parameters = EveryParameterType();
    for (int32_t l = 0; l < 4; ++l)
    {
        StateDescription idle = State("Idle", 0);
        TransitionDescription toWalk = To("Walk", {});
        toWalk.hasExitTime = true;
        // Exit times of 0.5, 0.6, 0.7 and 0.8 keep the four layers out of step, so the updates mix
        // layers in transition with layers at rest.
        toWalk.exitTime = 0.5f + 0.1f * static_cast<float>(l);
        idle.transitions = {toWalk};
        StateDescription walk = State("Walk", 1);
        walk.transitions = {To("Idle", {When("go")}, 0.1f)};
        LayerDescription layer;
        layer.name = "Layer" + std::to_string(l);
        layer.states = {idle, walk};
        // Never true, since `count` stays at 3; it makes every scan also go through an any-state
        // list.
        layer.anyStateTransitions = {To("Walk", {When("count", kGreater, 10.0f)})};
        description.layers.push_back(layer);
    }
    ControllerRun run(description);
    run.Start();
    // One whole update before counting, so anything set up on first use is not taken for an
    // allocation of the steady state.
    run.Step(0.05f);
    // The allocators behind four memory labels, each compared on its own so that a failure names
    // the one that grew.
    BaseAllocator* allocators[] = {GetMemoryManager().GetAllocator(kMemTempAlloc),
                                   GetMemoryManager().GetAllocator(kMemAnimation),
                                   GetMemoryManager().GetAllocator(kMemDirector),
                                   GetMemoryManager().GetAllocator(kMemDynamicArray)};
    int counts[4] = {};
    for (int i = 0; i < 4; ++i)
        counts[i] = allocators[i]->GetNumberOfAllocations();
    int transitions = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Sets the trigger on every seventh update and clears it on the others, so a request no
        // layer took does not linger into the next update.
        run.SetBool("go", i % 7 == 0);
        run.Step(0.05f);
        transitions += run.Output(0).m_TransitionCompleted ? 1 : 0;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(allocators[i]->GetNumberOfAllocations(), counts[i]) << allocators[i]->GetName();
    // Guards against an empty pass: a controller that never left its first state would hardly
    // prove that transitions allocate nothing.
    EXPECT_GT(transitions, 10) << "the updates went through transitions";
}
} // namespace StateMachineEvaluationTests
