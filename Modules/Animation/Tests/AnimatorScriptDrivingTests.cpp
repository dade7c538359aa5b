// Script code driving animators: parameter calls with their statuses and messages, state queries and
// Play, the state-machine behaviours each controller playable calls (own instances or shared, the
// long and short forms, refusals, order, skips, unknown messages, exceptions), and the module's
// start and shutdown with its interface's bone query.
#include "Modules/Animation/Animator/Animator.h"

#include "Modules/Animation/AnimationModule.h"
#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Director/StateMachineBehaviourMessages.h"
#include "Modules/Animation/KinetraAnimation.h"
#include "Modules/Animation/Tests/AnimationTestScripts.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IAnimation.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/RectTransformPropertyBinding.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Renderers/SkinMatrixHook.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace AnimatorScriptDrivingTests
{
using AnimationTests::EnterAction;
using AnimationTests::Record;
using ScriptRuntime::Ref;
using testing::ElementsAre;

using AnimatorTestFixtures::CountContaining;
using AnimatorTestFixtures::Hash;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

class AnimatorScriptDrivingTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    // The extra graphs have outputs that target animators of the fixture, so they are destroyed
    // before the base class clears up.
    void TearDown() override
    {
        for (const PlayableGraphHandle& handle : m_Graphs)
            DestroyPlayableGraph(handle);
        AnimatorFixture::TearDown();
    }

    AnimatorController& MakeController(const char* name) { return Make<AnimatorController>(name); }
    // A script-hosted behaviour of the class, labelled for the record.
    template <class T> ::MonoBehaviour* MakeBehaviour(const char* label, EnterAction action = EnterAction::Record)
    {
        // Creates the behaviour from the script side, as a script class with a native host behind
        // it. The script object serves for setting the fields; the host is what the controllers
        // take and what is returned.
        Ref<QuarnEngine::ScriptableObject> made = QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<T>());
        // A failed creation gives null instead of a test failure here; several callers assert on
        // the pointer before they use it.
        if (made.IsNull() || made->GetCachedPtr() == nullptr)
            return nullptr;
        // The branch is dropped at compile time for other classes. A class that is neither
        // StateProbe nor LongProbe or derived from it needs no label member, and its label
        // argument is ignored.
        if constexpr (std::is_same_v<AnimationTests::StateProbe, T>)
            ScriptRuntime::Cast<T>(made)->m_Label = Text(label);
        // True for LongProbe itself and for classes derived from it, so such a class can be given
        // an action as well.
        if constexpr (std::is_base_of_v<AnimationTests::LongProbe, T>)
        {
            ScriptRuntime::Cast<T>(made)->m_Label = Text(label);
            ScriptRuntime::Cast<T>(made)->m_Action = action;
        }
        auto* host = static_cast<::MonoBehaviour*>(made->GetCachedPtr());
        Keep(host);
        return host;
    }
    // Gives the number of calls the script instance has counted, or -1 if it is not a LongProbe.
    // That keeps a wrong class apart from a probe that heard nothing, which gives 0.
    static int32_t HeardBy(::MonoBehaviour* behaviour)
    {
        Ref<AnimationTests::LongProbe> probe = ScriptRuntime::Cast<AnimationTests::LongProbe>(
            ScriptRuntime::Ref<System::Object>(static_cast<System::Object*>(behaviour->GetInstance())));
        return probe.IsNull() ? -1 : probe->m_Heard;
    }
    // One layer "Base" with the states "Idle" (default) and "Walk", a float "Level" and a trigger "Go".
    AnimatorController& TwoStates(const char* name)
    {
        // There are no transitions: setting "Go" does not move this controller, and the tests
        // change its state through Play. Idle is added first and so has index 0, which the
        // behaviour tests use to attach behaviours to it.
        AnimatorController& controller = MakeController(name);
        controller.AddParameter("Level", AnimatorParameterType::Float);
        controller.AddParameter("Go", AnimatorParameterType::Trigger);
        const int32_t layer = controller.AddLayer("Base");
        controller.AddState(layer, "Idle", {});
        controller.AddState(layer, "Walk", {});
        return controller;
    }
    // Another graph whose controller playable has the animator as its output's target.
    AnimatorControllerPlayable& ForeignControllerPlayable(::Animator& target, AnimatorController& controller)
    {
        // The handle is noted for the tear-down at once; the graph belongs to no animator, so
        // nothing else here would destroy it.
        const PlayableGraphHandle handle = CreatePlayableGraph("Foreign");
        m_Graphs.push_back(handle);
        PlayableGraph& graph = *ResolvePlayableGraph(handle);
        AnimatorControllerPlayable& playable = *AnimatorControllerPlayable::Create(graph);
        playable.SetController(&controller);
        AnimationPlayableOutput& output = *AnimationPlayableOutput::Create(graph);
        output.SetSourcePlayable(&playable);
        // This is what ties the foreign graph to the animator: its output now counts among the
        // animator's bound outputs, beside that of the animator's own graph.
        output.SetTarget(&target);
        return playable;
    }
    AnimatorStateInfo Current(const ::Animator& animator)
    {
        AnimatorStateInfo info{};
        EXPECT_TRUE(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info));
        return info;
    }

    std::vector<PlayableGraphHandle> m_Graphs;
};

// --- parameters and state queries ---

TEST_F(AnimatorScriptDrivingTest, ParameterCallsAnswerTheirStatusAndReportOnlyThePureFailures)
{
    // Empty and null text share the hash 0, on the native side and for a null script string, so a
    // missing name gives a defined value and no failure.
    EXPECT_EQ(::Animator::StringToHash(""), 0);
    EXPECT_EQ(::Animator::StringToHash(nullptr), 0);
    EXPECT_EQ(QuarnEngine::Animator::StringToHash(Ref<System::String>()), 0);

    ::Animator& bare = MakeAnimator("Bare");
    Ref<QuarnEngine::Animator> bareScript = WrapperOf<QuarnEngine::Animator>(&bare);
    EXPECT_EQ(bare.SetFloat(Hash("Speed"), 1.0f), AnimatorParameterStatus::NoBoundOutputs);
    // Starts at 5 so that the 0 below must have been written by the call: a read that fails still
    // sets its result.
    float read = 5.0f;
    EXPECT_EQ(bare.GetFloat(Hash("Speed"), read), AnimatorParameterStatus::NoBoundOutputs);
    EXPECT_EQ(read, 0.0f);
    m_Log.Clear();
    bareScript->SetFloat(Text("Speed"), 1.0f);
    EXPECT_EQ(CountContaining(m_Log, "Speed"), 0) << "no graph output: nothing to report";

    AnimatorController& controller = TwoStates("Params");
    ::Animator& animator = MakeAnimator();
    // From here on there is an output to ask, so a bad name or a wrong type is a real mistake of
    // the caller and is reported.
    animator.SetRuntimeAnimatorController(&controller);
    Ref<QuarnEngine::Animator> script = WrapperOf<QuarnEngine::Animator>(&animator);
    struct Row
    {
        const char* what;
        // A plain function pointer, which a lambda without captures converts to. The script
        // strings are thus made when the row runs, not when the table is built.
        void (*call)(QuarnEngine::Animator& animator);
        const char* message;
    };
    // Two kinds of failure, each tried with more than one call: names the controller lacks
    // ("Speed", "Jump") and the float "Level" used as another type. The calls pass the name and
    // not its hash, and the expected messages quote it.
    const Row rows[] = {
        {"float of a missing name", [](QuarnEngine::Animator& a) { a.SetFloat(Text("Speed"), 1.0f); },
         "Parameter 'Speed' does not exist."},
        {"int on a float", [](QuarnEngine::Animator& a) { a.SetInteger(Text("Level"), 2); },
         "Parameter type 'Level' does not match."},
        {"bool read of a float", [](QuarnEngine::Animator& a) { a.GetBool(Text("Level")); },
         "Parameter type 'Level' does not match."},
        {"trigger of a missing name", [](QuarnEngine::Animator& a) { a.SetTrigger(Text("Jump")); },
         "Parameter 'Jump' does not exist."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_Log.Clear();
        row.call(*script);
        EXPECT_EQ(CountContaining(m_Log, row.message), 1);
        // The log was cleared just before the call, so a total of one entry also rules out a
        // second message of another kind.
        EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    }
}

TEST_F(AnimatorScriptDrivingTest, TwoControllerPlayablesBothTakeASetWhileReadsComeFromTheFirst)
{
    AnimatorController& controller = TwoStates("Shared");
    controller.AddParameter("Open", AnimatorParameterType::Bool);
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    AnimatorControllerPlayable& foreign = ForeignControllerPlayable(animator, controller);
    // A precondition: with a single output the set and the read below would reach the same
    // playable and show nothing about the order.
    ASSERT_EQ(animator.GetBoundOutputs().size(), 2u);

    EXPECT_EQ(animator.SetTrigger(Hash("Go")), AnimatorParameterStatus::Done);
    bool own = false;
    bool other = false;
    // Both playables are asked directly, around the animator, whose own read would answer for one
    // of them. A trigger that is set reads as true through GetBool.
    animator.GetControllerPlayable()->GetBool(static_cast<uint32_t>(Hash("Go")), own);
    foreign.GetBool(static_cast<uint32_t>(Hash("Go")), other);
    EXPECT_TRUE(own);
    EXPECT_TRUE(other) << "a set reaches every controller playable";

    // Sets the value in the foreign playable alone. The animator's answer stays false, so it
    // neither combines the playables nor takes the last one.
    foreign.SetBool(static_cast<uint32_t>(Hash("Open")), true);
    EXPECT_FALSE(animator.GetBool(Hash("Open"))) << "a read answers from the animator's own, the first";
}

TEST_F(AnimatorScriptDrivingTest, StateQueriesAndPlayFollowTheLayerRules)
{
    AnimatorController& controller = TwoStates("Play");
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    Ref<QuarnEngine::Animator> script = WrapperOf<QuarnEngine::Animator>(&animator);
    // The first update starts the state machine, so the queries below meet an animator that is
    // resting in Idle.
    animator.Update(0.1f);

    AnimatorStateInfo next{};
    // A marker value: finding 77 afterwards proves that the refused query left the record alone,
    // unlike the parameter read above, which clears its result on failure.
    next.nameHash = 77;
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Next, next));
    EXPECT_EQ(next.nameHash, 77) << "outside a transition the record stays as passed";

    animator.GetGameObject().SetActive(false);
    animator.Play(Hash("Walk"), 0, 0.0f);
    animator.GetGameObject().SetActive(true);
    // Two updates, so that a request which was merely delayed would have had time to show.
    animator.Update(0.1f);
    animator.Update(0.1f);
    EXPECT_EQ(Current(animator).nameHash, Hash("Idle")) << "an inactive animator ignores Play";

    // Disabled but active, the animator keeps the request for when it plays again.
    animator.SetEnabled(false);
    animator.Play(Hash("Walk"), 0, 0.5f);
    animator.SetEnabled(true);
    animator.Update(0.1f);
    EXPECT_EQ(Current(animator).nameHash, Hash("Walk"));
    // Returns to Idle first, so that the script call below has to change the state and cannot pass
    // because Walk was still playing.
    animator.Play(Hash("Idle"), 0, 0.0f);
    animator.Update(0.1f);

    // Layer -1 finds the state; negative infinity plays it from its start.
    script->Play(Text("Walk"));
    animator.Update(0.25f);
    AnimatorStateInfo walking = Current(animator);
    EXPECT_EQ(walking.nameHash, Hash("Walk"));
    // From the start of the state, an update of 0.25 leads to at most 0.25. Had the earlier Play
    // at 0.5 left its time behind, the value would be above the bound. The small addition allows
    // for rounding.
    EXPECT_LE(walking.normalizedTime, 0.25f + 1e-4f);
}

TEST_F(AnimatorScriptDrivingTest, ScriptTriggersReachTheControllerOfABoundAnimator)
{
    AnimatorController& controller = TwoStates("Button");
    controller.AddParameter("Pressed", AnimatorParameterType::Trigger);
    ::Animator& animator = MakeAnimator("Button");
    animator.SetRuntimeAnimatorController(&controller);
    Ref<QuarnEngine::Animator> script = WrapperOf<QuarnEngine::Animator>(&animator);
    // True as soon as the controller is set; no update has run yet.
    EXPECT_TRUE(script->get_hasBoundPlayables());
    script->SetTriggerString(Text("Pressed"));
    // No update runs between the set and the reset, so no transition can use up the trigger, and
    // the change back to false is due to the reset alone.
    EXPECT_TRUE(animator.GetBool(Hash("Pressed")));
    script->ResetTriggerString(Text("Pressed"));
    EXPECT_FALSE(animator.GetBool(Hash("Pressed")));
}

TEST(AnimatorStateInfoNames, IsNameMatchesAnyOfTheThreeHashes)
{
    QuarnEngine::AnimatorStateInfo info{};
    // Each text is stored in one field only, so leaving out a comparison in IsName fails for
    // exactly that text. No animator is needed, as the record is filled by hand.
    info.m_Name = Hash("Walk");
    info.m_Path = Hash("Base.Walk");
    info.m_FullPath = Hash("Base.Moves.Walk");
    for (const char* name : {"Walk", "Base.Walk", "Base.Moves.Walk"})
        EXPECT_TRUE(info.IsName(Text(name))) << name;
    EXPECT_FALSE(info.IsName(Text("Run")));
}

// --- state-machine behaviours ---

// One layer: "Idle" (default) with the behaviours given, "Walk" without any.
class BehaviourTest : public AnimatorScriptDrivingTest
{
protected:
    AnimatorController& WithBehaviours(std::initializer_list<::MonoBehaviour*> behaviours)
    {
        AnimatorController& controller = TwoStates("Behaviours");
        // Layer 0, state 0 is Idle in this controller. The order of the list becomes the index
        // order in which the behaviours are called.
        for (::MonoBehaviour* behaviour : behaviours)
            EXPECT_TRUE(controller.AddStateBehaviour(0, 0, behaviour));
        return controller;
    }
    ::Animator& Playing(AnimatorController& controller, const char* name = "Door")
    {
        ::Animator& animator = MakeAnimator(name);
        animator.SetRuntimeAnimatorController(&controller);
        // Whatever the behaviours recorded while the controller was being set is dropped, so a
        // test sees just the events it causes itself. With two animators the second call also
        // clears what the first one left.
        Record::s_Events.clear();
        return animator;
    }
    // Fills the two hashes and leaves the rest zero. The full path is the layer's name and the
    // state's, so "Idle" gives the hashes of "Idle" and "Base.Idle".
    static AnimatorStateInfo StateInfo(const char* state)
    {
        AnimatorStateInfo info{};
        info.nameHash = Hash(state);
        info.fullPathHash = Hash((std::string("Base.") + state).c_str());
        return info;
    }
    // Hands a message to the playable's message player for layer 0, without running the state
    // machine. The tests can so choose state and message freely, even a state that is not current
    // or a message that does not exist. The result tells whether a behaviour took the message.
    static bool Send(::Animator& animator, const char* state, int32_t message)
    {
        return animator.GetControllerPlayable()->GetMessagePlayer().SendStateMessage(StateInfo(state), 0, message);
    }
};

TEST_F(BehaviourTest, EachAnimatorCallsItsOwnInstanceUnlessTheClassIsShared)
{
    ::MonoBehaviour* own = MakeBehaviour<AnimationTests::LongProbe>("own");
    ::MonoBehaviour* shared = MakeBehaviour<AnimationTests::SharedProbe>("shared");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(shared, nullptr);
    AnimatorController& controller = WithBehaviours({own, shared});
    ::Animator& first = Playing(controller, "First");
    ::Animator& second = Playing(controller, "Second");
    // The playable's list follows the order in the controller: index 0 belongs to own, index 1 to
    // shared.
    const auto& behaviours = first.GetControllerPlayable()->GetBehaviours();
    ASSERT_EQ(behaviours.size(), 2u);
    EXPECT_NE(behaviours[0].GetInstanceID(), own->GetInstanceID()) << "a clone per playable";
    EXPECT_NE(behaviours[0].GetInstanceID(), second.GetControllerPlayable()->GetBehaviours()[0].GetInstanceID());
    EXPECT_EQ(behaviours[1].GetInstanceID(), shared->GetInstanceID());

    Record::s_Events.clear();
    EXPECT_TRUE(Send(first, "Idle", 1));
    EXPECT_TRUE(Send(second, "Idle", 1));
    // The clones carry the label of the object they were made from, so the event list reads "own"
    // for both animators and cannot tell them apart. The counts can: the asset's object has 0, the
    // first animator's clone 1, and the shared object 2, one from each animator.
    EXPECT_EQ(HeardBy(own), 0) << "the asset's own object is never called";
    EXPECT_EQ(HeardBy(behaviours[0]), 1);
    EXPECT_EQ(HeardBy(shared), 2);
    EXPECT_THAT(Record::s_Events, ElementsAre("own:Enter4 0 playable", "shared:Enter4 0 playable",
                                              "own:Enter4 0 playable", "shared:Enter4 0 playable"));
}

// Another controller must not inherit the first one's behaviours: their indices would not match.
TEST_F(BehaviourTest, AnotherControllerDropsTheClonesOfTheFirst)
{
    AnimatorController& first = WithBehaviours({MakeBehaviour<AnimationTests::LongProbe>("first")});
    AnimatorController& second = TwoStates("Plain");
    // A playable in a graph of its own, without animator or output, so that the change of
    // controller is the one thing that can affect the clones.
    const PlayableGraphHandle handle = CreatePlayableGraph("Swap");
    m_Graphs.push_back(handle);
    AnimatorControllerPlayable& playable = *AnimatorControllerPlayable::Create(*ResolvePlayableGraph(handle));
    playable.SetController(&first);
    ASSERT_EQ(playable.GetBehaviours().size(), 1u);
    // The ID is kept instead of a pointer, because the object is expected to be gone when it is
    // looked up again.
    const int32_t clone = playable.GetBehaviours()[0].GetInstanceID();
    ASSERT_NE(FindLiveObject(clone), nullptr);
    playable.SetController(&second);
    EXPECT_FALSE(playable.HasBehaviours());
    EXPECT_EQ(FindLiveObject(clone), nullptr) << "the playable's own clone goes with it";
}

// Sends one message per row and compares result, events and log. A row's result is true when at
// least one behaviour completed its method. With Throw and Record the exception is logged once, b1
// is still called and the result is true; with Throw alone it is false, although b0 recorded its
// event before it threw.
TEST_F(BehaviourTest, SendsFollowTheRulesOfTheTable)
{
    struct Row
    {
        const char* what;
        std::vector<EnterAction> behaviours; // LongProbe actions on "Idle"
        // Set just in a row with two behaviours, as the code below reaches for index 1.
        bool disableSecond;
        const char* state;
        int32_t message;
        bool result;
        std::vector<std::string> events;
        int unknownWarnings;
        int exceptions;
    };
    // Message 3 is refused once per behaviour, hence two warnings for two behaviours and no event.
    // In the row where the first behaviour disables the animator, b1 is skipped, yet the result
    // stays true because b0 had done its work.
    const Row rows[] = {
        {"a state without behaviours", {EnterAction::Record}, false, "Walk", 1, false, {}, 0, 0},
        {"index order", {EnterAction::Record, EnterAction::Record}, false, "Idle", 1, true,
         {"b0:Enter4 0 playable", "b1:Enter4 0 playable"}, 0, 0},
        {"the first disables the animator", {EnterAction::Disable, EnterAction::Record}, false, "Idle", 1, true,
         {"b0:Enter4 0 playable"}, 0, 0},
        {"a disabled behaviour", {EnterAction::Record, EnterAction::Record}, true, "Idle", 1, true,
         {"b0:Enter4 0 playable"}, 0, 0},
        {"message 3", {EnterAction::Record, EnterAction::Record}, false, "Idle", 3, false, {}, 2, 0},
        {"a throwing behaviour", {EnterAction::Throw, EnterAction::Record}, false, "Idle", 1, true,
         {"b0:Enter4 0 playable", "b1:Enter4 0 playable"}, 0, 1},
        {"only a throwing behaviour", {EnterAction::Throw}, false, "Idle", 1, false, {"b0:Enter4 0 playable"}, 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new controller per row, so that the indices and the labels b0 and b1 start again from
        // zero.
        AnimatorController& controller = TwoStates(row.what);
        for (size_t i = 0; i < row.behaviours.size(); ++i)
            controller.AddStateBehaviour(0, 0,
                                         MakeBehaviour<AnimationTests::LongProbe>(("b" + std::to_string(i)).c_str(),
                                                                                  row.behaviours[i]));
        ::Animator& animator = Playing(controller);
        // Disables the playable's own clone and not the asset's object. That is possible only
        // after the controller has been set, which is when the clones are made.
        if (row.disableSecond)
            static_cast<::MonoBehaviour*>(animator.GetControllerPlayable()->GetBehaviours()[1])->SetEnabled(false);
        // Cleared last, so that output from building the row is not counted.
        m_Log.Clear();
        EXPECT_EQ(Send(animator, row.state, row.message), row.result);
        EXPECT_EQ(Record::s_Events, row.events);
        EXPECT_EQ(CountContaining(m_Log, "Unknown Message ID: 3"), row.unknownWarnings);
        EXPECT_EQ(CountContaining(m_Log, "probe failed"), row.exceptions);
    }
}

TEST_F(BehaviourTest, MethodFormsAreCheckedOncePerClass)
{
    // Cleared before the first behaviour is made, because the check of the methods reports while
    // instances are being created, not when a message is sent.
    m_Log.Clear();
    ::MonoBehaviour* wrong = MakeBehaviour<AnimationTests::WrongMachineProbe>("wrong");
    ::MonoBehaviour* again = MakeBehaviour<AnimationTests::WrongMachineProbe>("again");
    ::MonoBehaviour* shortForm = MakeBehaviour<AnimationTests::StateProbe>("short");
    ASSERT_NE(wrong, nullptr);
    ASSERT_NE(again, nullptr);
    // Two instances of the class exist by now, but the refusal is reported a single time.
    EXPECT_EQ(CountContaining(m_Log, "Script error(WrongMachineProbe): OnStateMachineEnter."), 1);
    AnimatorController& controller = WithBehaviours({wrong, shortForm});
    ::Animator& animator = Playing(controller);
    AnimatorControllerPlayable& playable = *animator.GetControllerPlayable();
    const uint32_t idle = static_cast<uint32_t>(Hash("Base.Idle"));
    // Goes to the behaviours under the full path of Idle, where both sit. The machine method of
    // the first was refused and nothing else takes the message, so the answer is false.
    EXPECT_FALSE(playable.GetMessagePlayer().SendStateMachineMessage(
        idle, 0, static_cast<int32_t>(StateMachineMessage::StateMachineEnter)));
    EXPECT_TRUE(Send(animator, "Idle", 1));
    // The short form is recorded as "Enter 0", without the playable that the long form notes at
    // the end of its entry. The state message succeeds through this behaviour.
    EXPECT_THAT(Record::s_Events, ElementsAre("short:Enter 0")) << "the refused method is never called";
}

// "Go" takes Idle through the entry of the sub-state machine "Jumps" to its state Jump; the entry's
// behaviours hear "OnStateMachineEnter" with the entry's full path hash as the transition resolves.
TEST_F(BehaviourTest, ATransitionThroughASubMachineEntrySendsItsBehavioursTheMachineEnter)
{
    AnimationDataWriter::ControllerAssetDescription graph;
    graph.parameters = {{"Go", kinetra::ValueType::kTrigger}};
    AnimationDataWriter::LayerDescription base;
    base.name = "Base";
    base.states.resize(2);
    base.states[0].name = "Idle";
    AnimationDataWriter::TransitionDescription toJumps;
    // A destination counted from this base names a selector instead of a state, so the transition
    // leads to the entry below and the entry then picks Jump.
    toJumps.destination = kinetra::kSelectorStateBase; // the layer's first selector
    // With no duration the transition is over within the update that takes it, so a single update
    // after the trigger is enough to find Jump as the current state.
    toJumps.duration = 0.0f;
    toJumps.conditions = {{1, "Go"}};
    base.states[0].transitions = {toJumps};
    base.states[1].name = "Jump";
    base.states[1].subMachine = "Jumps";
    AnimationDataWriter::SelectorDescription jumpsEntry;
    jumpsEntry.subMachine = "Jumps";
    jumpsEntry.destinations = {"Jump"};
    base.selectors = {jumpsEntry};
    // The assignments copy their values: the transition had to be complete before it went into
    // Idle, and the layer has to be complete before it goes in here.
    graph.layers = {base};
    AnimatorController& controller = MakeController("Jumper");
    AnimationDataWriter::FillAnimatorController(controller, graph, dynamic_array<PPtr<AnimationClip>>());
    ::MonoBehaviour* listener = MakeBehaviour<AnimationTests::LongProbe>("entry");
    ::MonoBehaviour* wrong = MakeBehaviour<AnimationTests::WrongMachineProbe>("wrong");
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(wrong, nullptr);
    // The path is made of the layer, the sub-state machine and "Entry". It serves as the key for
    // the behaviours and is also the value the script method receives.
    const uint32_t entry = kinetra::NameHash("Base.Jumps.Entry");
    StateMachineBehaviourVectorDescription description;
    // Ties the entry on layer 0 to the range {0, 2} of the index list. That range covers the
    // indices 0 and 1, which name the listener and the wrong probe in the behaviour list filled
    // below.
    description.m_StateMachineBehaviourRanges.push_back({StateKey{entry, 0}, StateRange{0, 2}});
    description.m_StateMachineBehaviourIndices = {0, 1};
    dynamic_array<PPtr<MonoBehaviour>> behaviours(kMemTempAlloc);
    behaviours.push_back(PPtr<MonoBehaviour>(listener));
    behaviours.push_back(PPtr<MonoBehaviour>(wrong));
    controller.SetBehaviours(behaviours, description);
    // Script behaviours keep the state machines on the main thread, where machine messages are sent.
    controller.SetMultiThreadedStateMachine(false);

    ::Animator& animator = Playing(controller);
    // The first update enters Idle, which has no behaviours here. The empty record shows that the
    // later event comes from the transition and not from the start.
    animator.Update(0.1f);
    EXPECT_TRUE(Record::s_Events.empty());
    animator.SetTrigger(Hash("Go"));
    animator.Update(0.1f);
    // The hash is unsigned, but the script method takes it as a signed integer: 4294967295 would
    // be recorded as -1. The expected text is cast in the same way. The wrong probe shares the
    // range and yet adds no event, since its method was refused.
    EXPECT_THAT(Record::s_Events,
                ElementsAre("entry:MachineEnter " + std::to_string(static_cast<int32_t>(entry)) + " playable"));
    EXPECT_EQ(Current(animator).nameHash, Hash("Jump"));
}

TEST_F(BehaviourTest, TheModuleMarksStateMachineBehavioursAndSharedClasses)
{
    struct Row
    {
        ::MonoBehaviour* behaviour;
        bool stateMachineBehaviour;
        bool shared;
    };
    // The two marks are independent of each other: the last class is shared without being a
    // state-machine behaviour. The second has to inherit the first mark through its base class.
    const Row rows[] = {
        {MakeBehaviour<AnimationTests::LongProbe>("long"), true, false},
        {MakeBehaviour<AnimationTests::SharedProbe>("shared"), true, true}, // through LongProbe
        {MakeBehaviour<AnimationTests::SharedNotBehaviour>("other"), false, true},
    };
    for (const Row& row : rows)
    {
        ASSERT_NE(row.behaviour, nullptr);
        // The marks are kept with the script class and not with the object, so they are read from
        // the cache that the instance refers to.
        const MonoScriptCache* cache = row.behaviour->GetManagedRef().GetCache();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->isStateMachineBehaviour, row.stateMachineBehaviour) << ScriptingClassGetName(cache->klass);
        EXPECT_EQ(cache->isSharedBetweenAnimators, row.shared) << ScriptingClassGetName(cache->klass);
    }
}

// --- the module ---

TEST_F(AnimatorScriptDrivingTest, StartAndShutdownPublishAndWithdrawTheServicesOnce)
{
    const ModuleDescription* module = FindModule("Animation");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->componentRequirementCount, 6u);
    // The module is already running when the test begins; it is stopped and started here and has
    // to be running again at the end, for later tests use it.
    ASSERT_NE(GetKinetraAnimationModule(), nullptr);
    EXPECT_EQ(GetSkinMatrixJobHook(), &CalculateAnimatorSkinMatrices);
    module->cleanup();
    // The second call finds nothing left to withdraw and must do no harm.
    module->cleanup();
    EXPECT_EQ(GetKinetraAnimationModule(), nullptr);
    EXPECT_EQ(GetSkinMatrixJobHook(), nullptr);
    module->initialize();
    // Kept for comparison, since a second start that replaced the interface would still leave a
    // valid pointer and go unnoticed.
    IAnimation* started = GetKinetraAnimationModule();
    module->initialize();
    EXPECT_NE(started, nullptr);
    EXPECT_EQ(GetKinetraAnimationModule(), started) << "a second start installs nothing";
    EXPECT_EQ(GetSkinMatrixJobHook(), &CalculateAnimatorSkinMatrices);
    // The restart made a new binding cache: the bindings the test environment registered go into it
    // again, for the tests that run after this one.
    RectTransformPropertyBinding::Destroy();
    // Each pair destroys before it creates, because the old registration belonged to the binding
    // cache that went with the shutdown.
    RectTransformPropertyBinding::Create();
    ParticleSystemPropertyBindings::Destroy();
    ParticleSystemPropertyBindings::Create();
    UnregisterMonoBehaviourAnimationBinding();
    RegisterMonoBehaviourAnimationBinding();
}

TEST_F(AnimatorScriptDrivingTest, TheBoneQueryMapsHashesToTheAvatarSkeleton)
{
    IAnimation* module = GetKinetraAnimationModule();
    ASSERT_NE(module, nullptr);
    Avatar* avatar = Object::Produce<Avatar>();
    avatar->SetName("Rig");
    Keep(avatar);
    AnimationDataWriter::AvatarDescription description;
    // The position in this list is the bone index: the root is 0, "Hips" is 1 and "Hips/Spine" is
    // 2. Bones are asked for by the hash of the whole path, not of the last name.
    description.nodeNames = {"", "Hips", "Hips/Spine"};
    // Written with the avatar's own allocator, so the constant lives in memory that the avatar
    // manages.
    kinetra::AvatarConstant* constant = AnimationDataWriter::WriteAvatar(description, avatar->GetBlobAllocator());
    avatar->SetAvatarConstant(constant, kinetra::MeasureAvatarConstant(*constant));
    // In another order than the skeleton, and with a last bone that it lacks, so that an answer
    // which merely counted upwards would fail.
    const uint32_t bones[] = {kinetra::NameHash("Hips/Spine"), kinetra::NameHash("Hips"), kinetra::NameHash("Tail")};

    ::Animator& animator = MakeAnimator("Rigged");
    animator.SetAvatar(avatar);
    // 7 lies outside the three bones, so an entry that still holds it was not written.
    int16_t indices[3] = {7, 7, 7};
    EXPECT_FALSE(module->GetSkeletonBoneIndices(animator, bones, 3, indices));
    EXPECT_THAT(indices, ElementsAre(7, 7, 7)) << "with its transform hierarchy the animator answers nothing";

    animator.SetHasTransformHierarchy(false);
    m_Log.Clear();
    // Asks for two of the three bones. Spine gives 2, Hips gives 1, and the third entry stays 7
    // because the query keeps to the count it is given.
    EXPECT_TRUE(module->GetSkeletonBoneIndices(animator, bones, 2, indices));
    EXPECT_THAT(indices, ElementsAre(2, 1, 7));
    // The unknown bone makes the whole answer false, but the known ones are still filled in and
    // the missing one is marked with -1.
    EXPECT_FALSE(module->GetSkeletonBoneIndices(animator, bones, 3, indices));
    EXPECT_THAT(indices, ElementsAre(2, 1, -1));
    // Counts over both queries since the log was cleared: the successful one reports nothing, the
    // failed one reports once.
    EXPECT_EQ(CountContaining(m_Log, "The input bones do not match the skeleton of the Avatar(Rig)."), 1);

    ::Animator& plain = MakeAnimator("Plain");
    plain.SetHasTransformHierarchy(false);
    EXPECT_FALSE(module->GetSkeletonBoneIndices(plain, bones, 1, indices)) << "no avatar, no skeleton";

    IAnimatedPropertyEvaluator* evaluator = nullptr;
    // Destroying an evaluator that is null is allowed and leaves the pointer null.
    module->DestroyAnimatedPropertyEvaluator(evaluator);
    EXPECT_EQ(evaluator, nullptr);
}
} // namespace AnimatorScriptDrivingTests
