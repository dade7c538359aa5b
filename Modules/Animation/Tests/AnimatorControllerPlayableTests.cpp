// The controller playable over controllers the data writer builds (layer weights, parameter
// statuses, state requests), the layer mixer's weights, masks and additive path, and the
// state-machine mixer's input order through an interruption and its end.
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/Tests/PassValuesTest.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace AnimatorControllerPlayableTests
{
using namespace kinetra;
using AnimationDataWriter::NameID;
namespace Status = AnimatorParameterStatusBits;

// Writes its value into position 0 and float 0 in both passes.
class ValuePlayable final : public AnimationPlayable
{
public:
    ValuePlayable(PlayableGraph& graph, float value) : AnimationPlayable(graph), m_Value(value) {}
    static ValuePlayable* Create(PlayableGraph& graph, float value)
    {
        ValuePlayable* playable = QUARN_NEW_ARGS(ValuePlayable, kMemDirector, graph, value);
        graph.AddPlayable(playable);
        return playable;
    }
    // The root motion pass leaves its output untouched; values and mask bits are written by
    // ProcessAnimation alone.
    void ProcessRootMotion(const AnimationBindingContext&, const AnimationPassInput&, AnimationPassOutput&) override {}
    void ProcessAnimation(const AnimationBindingContext&, const AnimationPassInput&,
                          AnimationPassOutput& output) override
    {
        AnimationPassResult& result = *output.result;
        // The mask is cleared before the two writes, so a binding this playable does not drive
        // reads as not written, whatever an earlier pass left there.
        SetValueArrayMask(*result.m_Mask, false);
        result.m_Values->m_PositionValues[0] = float4{m_Value, 0, 0, 0};
        result.m_Mask->m_PositionValues[0] = true;
        result.m_Values->m_FloatValues[0] = m_Value;
        result.m_Mask->m_FloatValues[0] = true;
    }

private:
    float m_Value;
};

// Deleter for unique_ptr: an engine Object is torn down through DestroySingleObject, so the
// default `delete` must not be used on it.
struct Destroyer
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};

// Adds controller building to PassValuesTest, from which the graph, the context, the default
// values and the pass input and output are inherited.
class ControllerPlayableTest : public PassValuesTest
{
protected:
    void SetUp() override
    {
        // One position and one float binding, so each typed array has a single element and the
        // tests read index 0 of both.
        MakePassValues("Controller", {{NameID("Marker"), static_cast<uint32_t>(ValueType::kPosition), 0},
                                      {0, static_cast<uint32_t>(ValueType::kFloat), 0}});
        // Defaults of 10 tell the blend modes apart: an input of 2 gives 2 when it overrides and
        // 10 + 2 = 12 when it is added.
        m_Defaults->m_PositionValues[0] = float4{10, 0, 0, 0};
        m_Defaults->m_FloatValues[0] = 10;
    }

    // "Base" (Idle, Run; Go takes Idle to Run) at default weight 0 and "Upper" (Wave) at 0.5;
    // parameters Speed (float), Go (trigger), Count (int).
    AnimatorController& MakeController()
    {
        AnimationDataWriter::ControllerAssetDescription description;
        // Defaults are given as floats whatever the parameter's type: Count's 3.0f is read back as
        // the integer 3. Go has no default here and starts unset.
        description.parameters = {{"Speed", ValueType::kFloat, 1.5f},
                                  {"Go", ValueType::kTrigger},
                                  {"Count", ValueType::kInt, 3.0f}};
        AnimationDataWriter::LayerDescription base;
        base.name = "Base";
        // Weight 0 on the first layer is deliberate: the tests expect the playable to use 1 for it
        // anyway.
        base.defaultWeight = 0.0f;
        base.states.resize(2);
        base.states[0].name = "Idle";
        // The transition is filled by position, so a change to the field order of its description
        // changes its meaning here without a name to warn of it. Go is its single condition and
        // Run its destination.
        base.states[0].transitions = {{0, 0.0f, 0, 0.9f, false, 0, {{1, "Go"}}, false, "Run"}};
        base.states[1].name = "Run";
        AnimationDataWriter::LayerDescription upper;
        upper.name = "Upper";
        upper.defaultWeight = 0.5f;
        upper.states.resize(1);
        upper.states[0].name = "Wave";
        description.layers = {base, upper};
        return Fill(description);
    }
    // Builds a controller from a description and keeps it alive in the fixture. The returned
    // reference stays valid when further controllers are added, because the vector moves the
    // unique_ptrs and not the objects.
    AnimatorController& Fill(const AnimationDataWriter::ControllerAssetDescription& description)
    {
        // Kept until the fixture ends: the graph's playables hold them until then.
        m_Controllers.emplace_back(Object::Produce<AnimatorController>());
        // The clip array is empty, so no state has motion. That is why the tests below expect an
        // automatic weight of 0 for the second layer.
        AnimationDataWriter::FillAnimatorController(*m_Controllers.back(), description, dynamic_array<PPtr<AnimationClip>>());
        return *m_Controllers.back();
    }
    // Creates a playable in the fixture's graph and binds it to the controller. Binding already
    // builds the mixers and enters the start states, so callers can inspect both before the first
    // update.
    AnimatorControllerPlayable& Play(AnimatorController& controller)
    {
        AnimatorControllerPlayable& playable = *AnimatorControllerPlayable::Create(*m_Graph);
        playable.SetController(&controller);
        return playable;
    }

    std::vector<std::unique_ptr<AnimatorController, Destroyer>> m_Controllers;
};

TEST_F(ControllerPlayableTest, BuildsOneMixerPerLayerAndWeighsLayerZeroOneWhateverItsDefault)
{
    AnimatorControllerPlayable& playable = Play(MakeController());
    ASSERT_TRUE(playable.IsBound());
    AnimationLayerMixerPlayable* layers = playable.GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetInputCount(), 2);
    EXPECT_EQ(layers->GetInputWeight(0), 1.0f) << "layer 0's default weight 0 does not count";
    // The layer's own record is checked as well as the mixer input, since the two weights are
    // stored apart and can differ, as they do for layer 1.
    EXPECT_EQ(layers->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(layers->GetLayerWeight(1), 0.5f);
    // Worked out, 0.5 * 0 = 0: the layer weight stays at 0.5 while the input contributes nothing
    // to the blend.
    EXPECT_EQ(layers->GetInputWeight(1), 0.0f) << "the layer weight times the automatic weight of a state without motion";
    // Neither layer is synchronized, so each has a machine of its own and the machine index equals
    // the layer index. The second argument, 0, picks the machine's own layer.
    for (uint32_t machine = 0; machine < 2; ++machine)
    {
        AnimationStateMachineMixerPlayable* mixer = playable.GetStateMachineMixer(machine, 0);
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(layers->GetAnimationInput(static_cast<int32_t>(machine)), mixer);
        // Three inputs: the two state trees that a transition blends between, and the pose that
        // stands in for one of them during an interruption.
        ASSERT_EQ(mixer->GetInputCount(), 3);
        EXPECT_NE(mixer->GetStateTree(true), nullptr);
        EXPECT_NE(mixer->GetStateTree(false), nullptr);
        EXPECT_NE(mixer->GetPoseSlotInput(), nullptr);
        EXPECT_EQ(mixer->GetPoseSlot(), AnimationStateMachineMixerPlayable::kPoseInput);
    }
    AnimatorStateInfo info{};
    ASSERT_TRUE(playable.GetStateInfo(0, 0, info));
    // No update has run yet, so Idle, the first state in the list, was entered when the controller
    // was bound. The cast lets the hash compare with NameID's unsigned value.
    EXPECT_EQ(static_cast<uint32_t>(info.nameHash), NameID("Idle"));
}

TEST_F(ControllerPlayableTest, ParameterAccessAnswersWithItsStatusBitsAndZeroOnFailure)
{
    AnimatorControllerPlayable& unbound = *AnimatorControllerPlayable::Create(*m_Graph);
    // Starts away from 0, so the check below proves that the failed read wrote the 0 itself.
    float speed = 7.0f;
    EXPECT_EQ(unbound.GetFloat(NameID("Speed"), speed), Status::kNotBound);
    EXPECT_EQ(speed, 0.0f);

    AnimatorControllerPlayable& playable = Play(MakeController());
    struct Case
    {
        const char* name;
        int32_t status;
        // A plain function pointer is enough because the lambdas capture nothing; the playable is
        // handed in by the loop.
        int32_t (*access)(AnimatorControllerPlayable&);
    };
    // The rows run in order on one playable and their writes last: Speed becomes 2 and Go becomes
    // true, and the reads after the loop depend on both.
    const Case cases[] = {
        {"a float set", Status::kDone, [](AnimatorControllerPlayable& p) { return p.SetFloat(NameID("Speed"), 2.0f); }},
        {"a trigger set as a bool", Status::kDone, [](AnimatorControllerPlayable& p) { return p.SetBool(NameID("Go"), true); }},
        {"an int set as a float", Status::kTypeMismatch,
         [](AnimatorControllerPlayable& p) { return p.SetFloat(NameID("Count"), 1.0f); }},
        {"a name no parameter has", Status::kMissing,
         [](AnimatorControllerPlayable& p) { return p.SetInteger(NameID("Nothing"), 1); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.access(playable), c.status) << c.name;
    int32_t count = 9;
    // Speed exists but is a float, so the integer read reports a mismatch rather than a converted
    // 2.
    EXPECT_EQ(playable.GetInteger(NameID("Speed"), count), Status::kTypeMismatch);
    EXPECT_EQ(count, 0) << "a failed read writes 0";
    EXPECT_EQ(playable.GetFloat(NameID("Speed"), speed), Status::kDone);
    EXPECT_EQ(speed, 2.0f);
    bool go = false;
    EXPECT_EQ(playable.GetBool(NameID("Go"), go), Status::kDone);
    EXPECT_TRUE(go);
    // Count still holds 3, which also shows that the refused SetFloat of 1 in the table left the
    // parameter alone.
    EXPECT_EQ(playable.GetInteger(NameID("Count"), count), Status::kDone);
    EXPECT_EQ(count, 3) << "the controller's default";

    // Go is still set from the table, so this update takes the transition from Idle to Run and
    // resets the trigger.
    playable.UpdateStateMachines(0.1f);
    AnimatorStateInfo info{};
    // Either answer is accepted: a 0.1 step may leave the layer inside the transition or already
    // past it and in Run.
    EXPECT_TRUE(playable.IsInTransition(0) ||
                (playable.GetStateInfo(0, 0, info) && static_cast<uint32_t>(info.nameHash) == NameID("Run")));
    EXPECT_EQ(playable.GetBool(NameID("Go"), go), Status::kDone);
    EXPECT_FALSE(go) << "the transition consumed the trigger";
}

TEST_F(ControllerPlayableTest, PlayingTheCurrentStateWithoutATimeWritesNoRequestAndWithOneRestartsIt)
{
    AnimatorControllerPlayable& playable = Play(MakeController());
    playable.UpdateStateMachines(0.25f);
    AnimatorStateInfo info{};
    ASSERT_TRUE(playable.GetStateInfo(0, 0, info));
    // A step of 0.25 moves the normalized time by 0.25, so a state without motion runs as if it
    // were one second long. The later numbers build on this.
    ASSERT_FLOAT_EQ(info.normalizedTime, 0.25f);
    // Negative infinity is the marker for "no time given". Since Idle is already current, the
    // request is dropped and time runs on: 0.25 + 0.25 = 0.5.
    playable.RequestState(0, NameID("Idle"), -std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    playable.UpdateStateMachines(0.25f);
    ASSERT_TRUE(playable.GetStateInfo(0, 0, info));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f) << "the state goes on";
    playable.RequestState(0, NameID("Idle"), 0.5f, 0.0f, 0.0f);
    // A step of 0 applies the pending request without advancing the state, so the time read back
    // is exactly the one requested.
    playable.UpdateStateMachines(0.0f);
    ASSERT_TRUE(playable.GetStateInfo(0, 0, info));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f) << "restarted at 0.5";
    playable.RequestState(-1, NameID("Wave"), 0.25f, 0.0f, 0.0f);
    playable.UpdateStateMachines(0.0f);
    // Wave lives in the second layer, so the result is read from layer 1 although the request
    // named -1.
    ASSERT_TRUE(playable.GetStateInfo(1, 0, info));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f) << "layer -1 finds the layer holding the state";
}

// "Base" with "Upper" synchronized on its state machine at weight 0.5.
TEST_F(ControllerPlayableTest, ASynchronizedLayerIsItsMachinesSecondEntryAndWeighsItsTimingOnlyWhenItAffectsIt)
{
    // Both rounds add their playable to the same graph, each with a controller of its own, so
    // neither sees the other's parameters or weights.
    for (const bool affectsTiming : {false, true})
    {
        SCOPED_TRACE(affectsTiming ? "affecting the timing" : "leaving the timing");
        AnimationDataWriter::ControllerAssetDescription description;
        description.parameters = {{"Go", ValueType::kTrigger}};
        AnimationDataWriter::LayerDescription base;
        base.name = "Base";
        base.states.resize(2);
        base.states[0].name = "Idle";
        base.states[0].transitions = {{0, 0.0f, 0, 0.9f, false, 0, {{1, "Go"}}, false, "Run"}};
        base.states[1].name = "Run";
        AnimationDataWriter::LayerDescription upper;
        // Upper lists no states: with synchronizedWith set to 0 it runs on Base's machine and
        // states.
        upper.name = "Upper";
        upper.defaultWeight = 0.5f;
        upper.synchronizedWith = 0;
        upper.syncedLayerAffectsTiming = affectsTiming;
        description.layers = {base, upper};
        AnimatorControllerPlayable& playable = Play(Fill(description));
        ASSERT_TRUE(playable.IsBound());
        const ControllerConstant& constant = *playable.GetControllerConstant();
        // Two layers share one machine. The machine's count of synchronized layers includes its
        // own layer, hence 2, with Base as entry 0 and Upper as entry 1.
        ASSERT_EQ(constant.m_StateMachineCount, 1u);
        EXPECT_EQ(constant.m_StateMachineArray[0]->m_SynchronizedLayerCount, 2u);
        EXPECT_EQ(constant.m_LayerArray[1]->m_StateMachineIndex, 0u);
        EXPECT_EQ(constant.m_LayerArray[1]->m_StateMachineSynchronizedLayerIndex, 1u);
        AnimationLayerMixerPlayable* layers = playable.GetLayerMixer();
        ASSERT_EQ(layers->GetInputCount(), 2);
        ASSERT_NE(playable.GetStateMachineMixer(0, 1), nullptr);
        EXPECT_EQ(layers->GetAnimationInput(0), playable.GetStateMachineMixer(0, 0));
        EXPECT_EQ(layers->GetAnimationInput(1), playable.GetStateMachineMixer(0, 1)) << "entry 1 of the machine's mixers";
        // Base's default weight is not set in this description; layer 0 comes out at 1 regardless.
        EXPECT_EQ(layers->GetInputWeight(0), 1.0f);
        EXPECT_EQ(playable.GetLayerStateMachineIndex(1), 0);

        playable.UpdateStateMachines(0.1f);
        const ControllerWorkspace& workspace = *playable.GetControllerWorkspace();
        // Guards the two reads below, which index entries 0 and 1 directly.
        ASSERT_GE(workspace.m_SynchronizedLayerTimingWeightCount, 2u);
        EXPECT_EQ(workspace.m_SynchronizedLayerTimingWeights[0], 1.0f);
        // Entry 1 carries Upper's layer weight, 0.5, when it affects the timing and 0 when it does
        // not, which leaves the timing to Base alone.
        EXPECT_EQ(workspace.m_SynchronizedLayerTimingWeights[1], affectsTiming ? 0.5f : 0.0f);
        ASSERT_EQ(playable.SetTrigger(NameID("Go")), Status::kDone);
        playable.UpdateStateMachines(0.1f);
        AnimatorStateInfo base0{}, upper0{};
        // Whether the transition is still running after this step is left open; what matters is
        // that both layers give the same answer.
        const bool baseMoving = playable.IsInTransition(0);
        EXPECT_EQ(playable.IsInTransition(1), baseMoving) << "the synchronized layer follows its machine";
        ASSERT_TRUE(playable.GetStateInfo(0, 0, base0) && playable.GetStateInfo(1, 0, upper0));
        EXPECT_EQ(base0.fullPathHash, upper0.fullPathHash);
    }
}

// Layer -1 looks through the layers with machines of their own: a state none holds names no layer.
TEST_F(ControllerPlayableTest, ARequestForAStateNoOwnLayerHoldsLogsItAndTheLayerAndOneOnASynchronizedLayerIsRefused)
{
    AnimationDataWriter::ControllerAssetDescription description;
    AnimationDataWriter::LayerDescription base;
    base.name = "Base";
    base.states.resize(1);
    base.states[0].name = "Idle";
    AnimationDataWriter::LayerDescription upper;
    upper.name = "Upper";
    upper.synchronizedWith = 0;
    description.layers = {base, upper};
    AnimatorControllerPlayable& playable = Play(Fill(description));
    struct Case
    {
        const char* what;
        int32_t layer;
        const char* state;
        // Expected log entries in the order they are written, each matched as a substring. An
        // empty list means the request must log nothing.
        std::vector<const char*> messages;
    };
    // The first row logs twice because the search for Wave finds no layer and leaves the index at
    // -1, which then fails the range check. With Idle the same -1 resolves to layer 0 and passes
    // silently.
    const Case cases[] = {
        {"a state no layer holds", -1, "Wave",
         {"Animator.GotoState: State could not be found", "Invalid Layer Index '-1'"}},
        {"the synchronized layer", 1, "Idle", {"Calling Animator.GotoState on Synchronize layer"}},
        {"a layer past the last", 2, "Idle", {"Invalid Layer Index '2'"}},
        {"the machine's own layer", -1, "Idle", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so its entries come from this one request.
        LogCapture log;
        playable.RequestState(c.layer, NameID(c.state), 0.5f, 0.0f, 0.0f);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        // The count must be asserted first: the loop below indexes the messages by the entry's
        // position.
        ASSERT_EQ(entries.size(), c.messages.size());
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_NE(entries[i].message.find(c.messages[i]), core::string::npos) << entries[i].message.c_str();
    }
    // No update has run before this one and its step is 0, so the 0.5 read below can come only
    // from the accepted request in the last row.
    playable.UpdateStateMachines(0.0f);
    AnimatorStateInfo info{};
    ASSERT_TRUE(playable.GetStateInfo(0, 0, info));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f) << "only the last request reached the machine";
}

// Each update leaves the layer mixer's inputs and layer records at the controller's weights, whatever
// was written into them since the last one.
TEST_F(ControllerPlayableTest, EachUpdateLeavesTheLayersAtTheControllersWeightsWhateverTheyHeld)
{
    AnimatorControllerPlayable& playable = Play(MakeController());
    ASSERT_TRUE(playable.IsBound());
    AnimationLayerMixerPlayable& layers = *playable.GetLayerMixer();
    struct Step
    {
        const char* name;
        void (*disturb)(AnimationLayerMixerPlayable& layers);
    };
    // Each step disturbs a different part of the mixer: the input weights, a layer record's
    // weight, or its additive flag. The first changes nothing and gives the baseline.
    const Step steps[] = {
        {"as bound", [](AnimationLayerMixerPlayable&) {}},
        {"input weights moved",
         [](AnimationLayerMixerPlayable& l)
         {
             l.SetInputWeight(0, 0.3f);
             l.SetInputWeight(1, 0.9f);
         }},
        {"a layer weight moved", [](AnimationLayerMixerPlayable& l) { l.SetLayerWeight(1, 0.25f); }},
        {"a layer made additive", [](AnimationLayerMixerPlayable& l) { l.SetLayerAdditive(0, true); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.disturb(layers);
        // All steps share one playable. This update has to undo the disturbance completely, or it
        // would carry over into the next step.
        playable.UpdateFromGraph(1.0 / 60.0, true);
        EXPECT_EQ(layers.GetInputWeight(0), 1.0f);
        EXPECT_EQ(layers.GetInputWeight(1), 0.0f) << "the layer weight times the automatic weight of no motion";
        EXPECT_EQ(layers.GetLayerWeight(0), 1.0f);
        EXPECT_EQ(layers.GetLayerWeight(1), 0.5f);
        // Both layers are checked, since neither is described as additive and the flag belongs to
        // the state that the update restores.
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_FALSE(layers.GetLayer(i)->additive) << "layer " << i;
    }
}

TEST_F(ControllerPlayableTest, LayerWeightGatesEventsWhileTheInputWeightBlends)
{
    AnimationLayerMixerPlayable& layers = *AnimationLayerMixerPlayable::Create(*m_Graph);
    // An input index of -1 appends a new input, so the two calls give layers 0 and 1. No pass is
    // run here, so the values 2 and 4 are never blended.
    m_Graph->Connect(ValuePlayable::Create(*m_Graph, 2.0f), 0, &layers, -1);
    m_Graph->Connect(ValuePlayable::Create(*m_Graph, 4.0f), 0, &layers, -1);
    // The order matters: SetInputWeight overwrites the layer weight, so a separate layer weight
    // has to be set after it. Here both become 0.5, then the layer weight alone drops to 0.25.
    layers.SetInputWeight(1, 0.5f);
    EXPECT_EQ(layers.GetLayerWeight(1), 0.5f) << "the input weight sets the layer weight too";
    layers.SetLayerWeight(1, 0.25f);
    EXPECT_EQ(layers.GetLayerWeight(1), 0.25f);
    EXPECT_EQ(layers.GetInputWeight(1), 0.5f) << "the layer weight leaves the input weight";
    // The mixer has two layers, so index 5 is out of range: the write is ignored and the read
    // gives 0.
    layers.SetLayerWeight(5, 1.0f);
    EXPECT_EQ(layers.GetLayerWeight(5), 0.0f) << "no such layer";
}

TEST_F(ControllerPlayableTest, OneAdditiveLayerBlendsOverTheDefaultsAndASkeletonMaskOfWeightZeroLeavesFloats)
{
    struct Case
    {
        const char* name;
        bool additive;
        bool masked;
        bool alone; // the masked layer is the only one
        // Expected mask bit after the pass. When it is false the position is not compared, so the
        // 0 in that row is a filler.
        bool positionWritten;
        float position;
    };
    // With an input of 2 and a default of 10, override gives 2 and additive gives 12. The two
    // masked rows cover a lone layer and a blend of two, which must agree that the position is not
    // written.
    const Case cases[] = {
        {"one override layer is its input", false, false, false, true, 2.0f},
        {"one additive layer adds to the defaults", true, false, false, true, 12.0f},
        {"a mask element of weight 0 masks the position out", false, true, false, false, 0.0f},
        {"the mask of the only layer masks the position out", false, true, true, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationLayerMixerPlayable& layers = *AnimationLayerMixerPlayable::Create(*m_Graph);
        m_Graph->Connect(ValuePlayable::Create(*m_Graph, 2.0f), 0, &layers, -1);
        layers.SetLayerAdditive(0, c.additive);
        // Weight 0 on Marker, the binding behind position 0, is what blocks the position. The
        // float binding has no element in this mask.
        SkeletonMaskElement element{NameID("Marker"), 0.0f};
        SkeletonMask mask;
        mask.m_Count = 1;
        mask.m_Data.Set(&element);
        // The human pose mask has all its bits set, so whatever is masked out comes from the
        // skeleton mask.
        if (c.masked && c.alone)
            layers.SetLayerMask(0, HumanPoseMask{~0u, ~0u, ~0u}, &mask);
        else if (c.masked)
        {
            // Two layers, so the mask applies through the layer blend.
            m_Graph->Connect(ValuePlayable::Create(*m_Graph, 2.0f), 0, &layers, -1);
            // Layer 0 is unmasked and would write the position itself, so its weight is set to 0
            // to leave the masked layer as the sole contributor.
            layers.SetInputWeight(0, 0.0f);
            layers.SetLayerMask(1, HumanPoseMask{~0u, ~0u, ~0u}, &mask);
        }
        // Runs after the inputs are connected, so that the whole subtree is prepared for this
        // context before the pass.
        layers.ReallocateSubtree(m_Context);
        // The mask starts out true and the position at 0. A false bit afterwards was therefore
        // cleared by the pass, and a 2 or 12 was written by it.
        SetValueArrayMask(*m_Result->m_Mask, true);
        m_Result->m_Values->m_PositionValues[0] = float4{0, 0, 0, 0};
        layers.ProcessAnimation(m_Context, m_Input, m_Output);
        EXPECT_EQ(m_Result->m_Mask->m_PositionValues[0], c.positionWritten);
        if (c.positionWritten)
        {
            EXPECT_FLOAT_EQ(Position(), c.position);
        }
        EXPECT_TRUE(m_Result->m_Mask->m_FloatValues[0]) << "floats pass every mask";
    }
}

TEST_F(ControllerPlayableTest, AnInterruptionAndTheEndOfTheInterruptingTransitionRestoreCurrentNextPose)
{
    AnimationStateMachineMixerPlayable& mixer = *AnimationStateMachineMixerPlayable::Create(*m_Graph);
    AnimationBlendTreePlayable* current = AnimationBlendTreePlayable::Create(*m_Graph);
    AnimationBlendTreePlayable* next = AnimationBlendTreePlayable::Create(*m_Graph);
    AnimationPosePlayable* pose = AnimationPosePlayable::Create(*m_Graph);
    // Each connection is appended, which fixes the starting order: current at input 0, next at 1,
    // pose at 2. The casts give the initializer list a single element type.
    for (Playable* input : {static_cast<Playable*>(current), static_cast<Playable*>(next), static_cast<Playable*>(pose)})
        AnimationPlayable::ConnectInternal(input, &mixer, 0, -1);
    // Reads the sources anew on each call, so the same lambda shows the order after every step.
    auto order = [&]() {
        return std::vector<Playable*>{mixer.GetInput(0).m_Source, mixer.GetInput(1).m_Source,
                                      mixer.GetInput(2).m_Source};
    };
    // Interrupting swaps inputs 0 and 2: {current, next, pose} becomes {pose, next, current}. The
    // captured pose now blends against next while the freed tree waits at the end.
    mixer.Interrupt(true, false);
    EXPECT_EQ(order(), (std::vector<Playable*>{pose, next, current})) << "the pose takes the current slot";
    EXPECT_EQ(mixer.GetPoseSlot(), 0);
    EXPECT_TRUE(pose->GetFootIK());
    // The request is passed on to the pose playable as a flag, which is still set when it is read
    // here.
    mixer.RequestPoseCapture();
    EXPECT_TRUE(pose->GetCaptureNextPose());
    // Ending the interrupting transition makes its target the current state: {pose, next, current}
    // becomes {next, current, pose}. The pose is back in its own slot and its foot IK is off
    // again.
    mixer.Finish();
    EXPECT_EQ(order(), (std::vector<Playable*>{next, current, pose}));
    EXPECT_EQ(mixer.GetPoseSlot(), AnimationStateMachineMixerPlayable::kPoseInput);
    EXPECT_FALSE(pose->GetFootIK());
    // Inputs 1 and 2 must weigh 0 once no transition runs, or the idle tree and the old pose would
    // still mix into the result.
    EXPECT_EQ(mixer.GetInputWeight(1), 0.0f);
    EXPECT_EQ(mixer.GetInputWeight(2), 0.0f);
    // With the pose already in its own slot, Finish just exchanges inputs 0 and 1, so {next,
    // current, pose} returns to the order the test started with.
    mixer.Finish();
    EXPECT_EQ(order(), (std::vector<Playable*>{current, next, pose})) << "a plain end swaps the trees";
}
} // namespace AnimatorControllerPlayableTests
