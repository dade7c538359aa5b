// The animator playing a controller built in code: parameters and their refusals, transitions on
// conditions and triggers with their blends, Play, the state records, state behaviours and clip events
// reaching script code, the module's list of animators and the controller's clips from script code.
#include "Modules/Animation/Animator/Animator.h"

#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Animation/AnimationModule.h"
#include "Modules/Animation/Animator/AnimatorManager.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Controllers/AnimatorOverrideController.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/Tests/AnimationTestScripts.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Transform/RectTransformPropertyBinding.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Startup/EngineStartup.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace AnimatorTests
{
using AnimationTests::Record;
using ScriptRuntime::Ref;
using testing::ElementsAre;

using AnimatorTestFixtures::CountContaining;
using AnimatorTestFixtures::Hash;

class AnimatorTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    AnimationClip& MakeClip(const char* name, float length, bool loop)
    {
        AnimationClip& clip = Make<AnimationClip>(name);
        clip.SetLength(length);
        clip.SetLooping(loop);
        return clip;
    }
    // A state behaviour hosted as script code makes one, labelled for the record.
    ::MonoBehaviour* MakeProbe(const char* label)
    {
        Ref<QuarnEngine::ScriptableObject> made =
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<AnimationTests::StateProbe>());
        if (made.IsNull() || made->GetCachedPtr() == nullptr)
            return nullptr;
        ScriptRuntime::Cast<AnimationTests::StateProbe>(made)->m_Label = System::String::FromUtf8(label);
        auto* host = static_cast<::MonoBehaviour*>(made->GetCachedPtr());
        Keep(host);
        return host;
    }
    // "Fade": a float curve named Weight on the animator, from 0 to 2 over the clip's second, and a scale
    // curve on scalePath (a clip needs a bound transform curve to be sampled at all). weight receives the
    // float curve.
    AnimationClip& MakeWeightClip(const char* scalePath, AnimationCurveTpl<float>& weight)
    {
        AnimationClip& clip = MakeClip("Fade", 1.0f, false);
        weight.m_Curve.push_back(KeyframeTpl<float>(0.0f, 0.0f));
        weight.m_Curve.push_back(KeyframeTpl<float>(1.0f, 2.0f));
        clip.AddFloatCurve(weight, "", ::Animator::GetTypeStatic(), "Weight");
        AnimationCurveTpl<Vector3f> scale(kMemTest);
        scale.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 1, 1)));
        scale.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(2, 2, 2)));
        clip.AddScaleCurve(scale, scalePath);
        EnsureClipBuilt(clip);
        return clip;
    }
    static AnimatorStateInfo Current(const ::Animator& animator)
    {
        AnimatorStateInfo info{};
        EXPECT_TRUE(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info));
        return info;
    }
};

// A "Stage" int drives Hidden -> Shown (tag "Visible") with a 0.25 s blend.
TEST_F(AnimatorTest, IntParameterReachesTheTaggedStateAfterTheBlendWhenItsConditionHolds)
{
    AnimatorController& controller = Make<AnimatorController>("Stages");
    controller.AddParameter("Stage", AnimatorParameterType::Int);
    const int32_t layer = controller.AddLayer("Base");
    const int32_t hidden = controller.AddState(layer, "Hidden", {});
    AnimatorStateSettings shownSettings;
    shownSettings.tag = "Visible";
    const int32_t shown = controller.AddState(layer, "Shown", shownSettings);
    const int32_t toShown = controller.AddTransition(layer, hidden, shown, {false, 0.0f, 0.25f});
    ASSERT_TRUE(controller.AddCondition(layer, toShown, AnimatorConditionMode::Equals, "Stage", 2.0f));
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);

    animator.Update(0.1f);
    EXPECT_EQ(Current(animator).nameHash, Hash("Hidden"));
    ASSERT_EQ(animator.SetInteger(Hash("Stage"), 2), AnimatorParameterStatus::Done);
    struct Row
    {
        float step;
        bool inTransition;
        const char* current;
    };
    // The blend starts at the step that takes the transition and ends once 0.25 s more have passed.
    const Row rows[] = {{0.1f, true, "Hidden"}, {0.1f, true, "Hidden"}, {0.1f, true, "Hidden"}, {0.1f, false, "Shown"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.current);
        animator.Update(row.step);
        EXPECT_EQ(animator.IsInTransition(0), row.inTransition);
        const AnimatorStateInfo info = Current(animator);
        EXPECT_EQ(info.nameHash, Hash(row.current));
        AnimatorStateInfo next{};
        EXPECT_EQ(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Next, next), row.inTransition);
        if (row.inTransition)
        {
            EXPECT_EQ(next.tagHash, Hash("Visible"));
        }
    }
    EXPECT_EQ(Current(animator).tagHash, Hash("Visible"));
    EXPECT_EQ(Current(animator).pathHash, Hash("Base.Shown"));
    EXPECT_FALSE(animator.IsInTransition(1)) << "no such layer";
}

// A trigger is consumed by the transition it fires; the state's exit time leads back without it.
TEST_F(AnimatorTest, ATriggerIsTakenOnceWhenItsTransitionFires)
{
    AnimatorController& controller = Make<AnimatorController>("Pulse");
    controller.AddParameter("Go", AnimatorParameterType::Trigger);
    const int32_t layer = controller.AddLayer("Base");
    const int32_t idle = controller.AddState(layer, "Idle", {});
    const int32_t pulse = controller.AddState(layer, "Pulse", {});
    const int32_t go = controller.AddTransition(layer, idle, pulse, {});
    controller.AddCondition(layer, go, AnimatorConditionMode::If, "Go");
    controller.AddTransition(layer, pulse, idle, {true, 1.0f, 0.0f});
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    animator.Update(0.0f);

    animator.SetTrigger(Hash("Go"));
    animator.SetTrigger(Hash("Go")); // still one pending trigger
    animator.Update(0.1f);
    EXPECT_EQ(Current(animator).nameHash, Hash("Pulse"));
    EXPECT_FALSE(animator.IsTriggerSet(Hash("Go")));
    animator.Update(1.0f); // past the exit time
    EXPECT_EQ(Current(animator).nameHash, Hash("Idle"));
    animator.Update(0.1f);
    EXPECT_EQ(Current(animator).nameHash, Hash("Idle")) << "the trigger was taken once";
}

TEST_F(AnimatorTest, PlayStartsAtTheStatesStartWhenTheTimeIsNegativeInfinity)
{
    AnimatorController& controller = Make<AnimatorController>("Play");
    const int32_t layer = controller.AddLayer("Base");
    controller.AddState(layer, "Idle", {});
    AnimatorStateSettings slide;
    slide.clip = &MakeClip("Slide", 2.0f, false);
    controller.AddState(layer, "Slide", slide);
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    animator.Update(0.5f);

    struct Row
    {
        float time;
        float expected; // after a step of 0 s
    };
    const Row rows[] = {{-std::numeric_limits<float>::infinity(), 0.0f}, {0.5f, 0.5f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.time);
        animator.Play(Hash("Slide"), -1, row.time);
        animator.Update(0.0f);
        const AnimatorStateInfo info = Current(animator);
        EXPECT_EQ(info.nameHash, Hash("Slide"));
        EXPECT_FLOAT_EQ(info.normalizedTime, row.expected);
        EXPECT_FLOAT_EQ(info.length, 2.0f);
    }
    animator.Play(Hash("Slide"), -1, -std::numeric_limits<float>::infinity());
    animator.Update(1.0f);
    EXPECT_FLOAT_EQ(Current(animator).normalizedTime, 0.5f) << "a 2 s clip is half done after 1 s";

    // Only a search over the layers (layer -1) can miss a state; it then has no layer either.
    m_Log.Clear();
    animator.Play(Hash("Nowhere"), -1, 0.0f);
    animator.Play(Hash("Slide"), 3, 0.0f);
    EXPECT_EQ(CountContaining(m_Log, "Animator.GotoState: State could not be found"), 1);
    EXPECT_EQ(CountContaining(m_Log, "Invalid Layer Index '-1'"), 1);
    EXPECT_EQ(CountContaining(m_Log, "Invalid Layer Index '3'"), 1);
}

TEST_F(AnimatorTest, SpeedAndItsMultiplierScaleTheStatesTimeWhenSet)
{
    AnimatorController& controller = Make<AnimatorController>("Speed");
    controller.AddParameter("Rate", AnimatorParameterType::Float);
    const int32_t layer = controller.AddLayer("Base");
    AnimatorStateSettings settings;
    settings.speed = 0.5f;
    settings.speedParameter = "Rate";
    settings.clip = &MakeClip("Spin", 1.0f, true);
    controller.AddState(layer, "Spin", settings);
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    animator.SetFloat(Hash("Rate"), 4.0f);
    animator.Update(0.75f); // 0.75 x 0.5 x 4 = 1.5 loops
    const AnimatorStateInfo info = Current(animator);
    EXPECT_FLOAT_EQ(info.normalizedTime, 1.5f);
    EXPECT_FLOAT_EQ(info.speed, 0.5f);
    EXPECT_FLOAT_EQ(info.speedMultiplier, 4.0f);
    EXPECT_EQ(info.loop, 1);
}

TEST_F(AnimatorTest, ABoundControllerRefusesUnknownNamesAndOtherTypesButRecordsEveryCall)
{
    AnimatorController& controller = Make<AnimatorController>("Params");
    const int32_t open = controller.AddParameter("Open", AnimatorParameterType::Bool);
    controller.SetParameterDefault(open, 0.0f, 0, true);
    controller.AddParameter("Count", AnimatorParameterType::Int);
    controller.AddLayer("Base");
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    EXPECT_TRUE(animator.GetBool(Hash("Open"))) << "the controller's default";

    struct Row
    {
        const char* what;
        AnimatorParameterStatus status;
    };
    const Row rows[] = {
        {"int on an int", animator.SetInteger(Hash("Count"), 3)},
        {"float on an int", animator.SetFloat(Hash("Count"), 1.0f)},
        {"trigger on a bool", animator.SetTrigger(Hash("Open"))},
        {"bool nowhere", animator.SetBool(Hash("Nowhere"), true)},
    };
    const AnimatorParameterStatus expected[] = {AnimatorParameterStatus::Done, AnimatorParameterStatus::TypeMismatch,
                                                AnimatorParameterStatus::Done, AnimatorParameterStatus::Missing};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(rows[i].status, expected[i]);
    }
    int32_t count = 0;
    EXPECT_EQ(animator.GetInteger(Hash("Count"), count), AnimatorParameterStatus::Done);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(animator.GetCalls().size(), 4u) << "refused calls are recorded too";
    EXPECT_EQ(animator.GetCalls()[1].kind, ::Animator::CallKind::SetFloat);
}

// Behaviours hear enter, then each step's update; a blend enters the next state at once and exits the
// one left when it ends. They never get a component's own Update.
TEST_F(AnimatorTest, StateBehavioursHearEnterUpdateAndExitInOrderWhenTheLayerMoves)
{
    AnimatorController& controller = Make<AnimatorController>("Behaviours");
    controller.AddParameter("Next", AnimatorParameterType::Trigger);
    const int32_t layer = controller.AddLayer("Base");
    const int32_t first = controller.AddState(layer, "First", {});
    const int32_t second = controller.AddState(layer, "Second", {});
    const int32_t next = controller.AddTransition(layer, first, second, {false, 0.0f, 0.15f});
    controller.AddCondition(layer, next, AnimatorConditionMode::If, "Next");
    ::MonoBehaviour* a = MakeProbe("A");
    ::MonoBehaviour* b = MakeProbe("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->IsStateMachineBehaviour()) << "the module marks classes deriving from StateMachineBehaviour";
    ASSERT_TRUE(controller.AddStateBehaviour(layer, first, a));
    ASSERT_TRUE(controller.AddStateBehaviour(layer, second, b));
    ::Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    Record::s_Events.clear();

    animator.Update(0.1f);
    animator.SetTrigger(Hash("Next"));
    animator.Update(0.1f);
    animator.Update(0.1f);
    animator.Update(0.1f);
    EXPECT_THAT(Record::s_Events, ElementsAre("A:Enter 0",                // the first update enters only
                                              "A:Update 0", "B:Enter 0",  // the blend starts
                                              "A:Update 0", "B:Update 0", // 0.1 s into it
                                              "A:Exit 0", "B:Update 0")); // 0.2 s >= 0.15 s
    EXPECT_THAT(Record::s_Events, testing::Not(testing::Contains("probe:OwnUpdate")));
}

// A looping 1 s clip with a cue at 0.5: stepped 0.25 s at a time over 2 s, the cue comes twice.
TEST_F(AnimatorTest, AnEventFiresOncePerLoopAtItsTime)
{
    AnimationClip& clip = MakeClip("Blink", 1.0f, true);
    // Events come from the clip's playable, which plays a clip with curves.
    AnimationCurveTpl<Vector3f> curve(kMemTest);
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, 1, 0)));
    clip.AddPositionCurve(curve, "Bulb");
    EnsureClipBuilt(clip);
    clip.AddEvent("OnCue", "half", 0.5f);
    AnimatorController& controller = Make<AnimatorController>("Events");
    const int32_t layer = controller.AddLayer("Base");
    AnimatorStateSettings settings;
    settings.clip = &clip;
    controller.AddState(layer, "Blink", settings);
    ::Animator& animator = MakeAnimator("Lamp");
    ASSERT_NE(AddComponent(*animator.GetGameObjectPtr(), ::MonoBehaviour::GetTypeStatic(),
                           ScriptRuntime::ClassOf<AnimationTests::EventReceiver>()),
              nullptr);
    animator.SetRuntimeAnimatorController(&controller);
    std::vector<size_t> cuesAfterStep;
    for (int step = 0; step < 8; ++step)
    {
        animator.Update(0.25f);
        cuesAfterStep.push_back(Record::s_Events.size());
    }
    // A step's event window ends at its end time: the step reaching 0.5 fires the cue.
    EXPECT_THAT(cuesAfterStep, ElementsAre(0u, 1u, 1u, 1u, 1u, 2u, 2u, 2u));
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:half", "cue:half"));

    Record::s_Events.clear();
    animator.Update(2.0f); // one long step passes two loops' cues
    EXPECT_THAT(Record::s_Events, ElementsAre("cue:half", "cue:half"));
}

// A controller none of whose clips has events does not reach its clip playables to collect them. Each
// case gives the played clip events (or the animator a controller whose clip has them) while it plays:
// from the next step its cues come at the steps where those of an animator whose clip had them all
// along come. (An event added one at a time reaches the animator's firing at its next binding.)
TEST_F(AnimatorTest, EventsGivenWhileAnAnimatorPlaysComeAsFromAClipThatHadThemAllAlong)
{
    enum class Change
    {
        EventsReplaced,
        ControllerSwapped,
        ClipOverridden, // the state kept, its clip replaced by one with events
    };
    // A looping 1 s clip with a position curve (events come from the clip's playable, which plays a
    // clip with curves), with a cue at 0.5 carrying cue when cue is not null.
    auto makeClip = [&](const char* name, const char* cue) -> AnimationClip& {
        AnimationClip& clip = MakeClip(name, 1.0f, true);
        AnimationCurveTpl<Vector3f> curve(kMemTest);
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, 1, 0)));
        clip.AddPositionCurve(curve, "Bulb");
        EnsureClipBuilt(clip);
        if (cue != nullptr)
            clip.AddEvent("OnCue", cue, 0.5f);
        return clip;
    };
    auto makeController = [&](AnimationClip& clip) -> AnimatorController& {
        AnimatorController& controller = Make<AnimatorController>("Events");
        const int32_t layer = controller.AddLayer("Base");
        AnimatorStateSettings settings;
        settings.clip = &clip;
        controller.AddState(layer, "Blink", settings);
        return controller;
    };
    auto makeAnimator = [&](const char* name, AnimatorController& controller) -> ::Animator& {
        ::Animator& animator = MakeAnimator(name);
        EXPECT_NE(AddComponent(*animator.GetGameObjectPtr(), ::MonoBehaviour::GetTypeStatic(),
                               ScriptRuntime::ClassOf<AnimationTests::EventReceiver>()),
                  nullptr);
        animator.SetRuntimeAnimatorController(&controller);
        return animator;
    };
    for (const Change change : {Change::EventsReplaced, Change::ControllerSwapped, Change::ClipOverridden})
    {
        SCOPED_TRACE(static_cast<int>(change));
        ::Animator& reference = makeAnimator("Reference", makeController(makeClip("Cued", "reference")));
        AnimationClip& quiet = makeClip("Quiet", nullptr);
        AnimatorController& quietController = makeController(quiet);
        ::Animator& animator = makeAnimator("Lamp", quietController);
        auto step = [&]() {
            reference.Update(0.25f);
            animator.Update(0.25f);
        };
        for (int i = 0; i < 3; ++i)
            step();
        switch (change)
        {
            case Change::EventsReplaced:
            {
                AnimationEvent event;
                event.time = 0.5f;
                event.functionName = "OnCue";
                event.data = "lamp";
                quiet.SetEvents(&event, 1);
                break;
            }
            case Change::ControllerSwapped:
                // Both start the new controller's state at its beginning.
                reference.SetRuntimeAnimatorController(&makeController(makeClip("Cued", "reference")));
                animator.SetRuntimeAnimatorController(&makeController(makeClip("Cued", "lamp")));
                break;
            case Change::ClipOverridden:
            {
                AnimatorOverrideController& over = Make<AnimatorOverrideController>("Cued");
                dynamic_array<AnimationClipOverride> pairs(kMemTest);
                pairs.push_back({PPtr<AnimationClip>(&quiet), PPtr<AnimationClip>(&makeClip("Cued", "lamp"))});
                over.SetController(&quietController);
                over.SetClipOverrides(pairs);
                over.AwakeFromLoad(AwakeFromLoadMode::Default);
                animator.SetRuntimeAnimatorController(&over);
                break;
            }
        }
        Record::s_Events.clear();
        std::vector<size_t> referenceCues;
        std::vector<size_t> lampCues;
        for (int i = 0; i < 10; ++i)
        {
            step();
            referenceCues.push_back(static_cast<size_t>(
                std::count(Record::s_Events.begin(), Record::s_Events.end(), std::string("cue:reference"))));
            lampCues.push_back(static_cast<size_t>(
                std::count(Record::s_Events.begin(), Record::s_Events.end(), std::string("cue:lamp"))));
        }
        EXPECT_EQ(lampCues, referenceCues);
        EXPECT_GE(lampCues.back(), 2u) << "the cue comes once a loop";
    }
}

// A float curve on the animator with a parameter's name drives that parameter: script sets are
// refused, and every root-motion pass writes the curve's value at the state's time.
TEST_F(AnimatorTest, AFloatParameterDrivenByACurveRefusesSetsAndReadsTheCurveAfterTheNextPass)
{
    AnimationCurveTpl<float> weight(kMemTest);
    AnimationClip& clip = MakeWeightClip("", weight);
    AnimatorController& controller = Make<AnimatorController>("Fades");
    controller.AddParameter("Weight", AnimatorParameterType::Float);
    controller.AddParameter("Free", AnimatorParameterType::Float);
    const int32_t layer = controller.AddLayer("Base");
    AnimatorStateSettings settings;
    settings.clip = &clip;
    controller.AddState(layer, "Fade", settings);
    ::Animator& animator = MakeAnimator("Panel");
    animator.SetRuntimeAnimatorController(&controller);
    animator.Update(0.25f);

    EXPECT_EQ(animator.SetFloat(Hash("Weight"), 7.0f), AnimatorParameterStatus::DrivenByCurve);
    EXPECT_EQ(animator.SetFloat(Hash("Free"), 7.0f), AnimatorParameterStatus::Done) << "a parameter no curve drives";
    float value = -1.0f;
    EXPECT_EQ(animator.GetFloat(Hash("Weight"), value), AnimatorParameterStatus::Done);
    EXPECT_NEAR(value, weight.Evaluate(Current(animator).normalizedTime), 1e-5f) << "the set changed nothing";
    EXPECT_GT(value, 0.0f);
    animator.Update(0.25f);
    EXPECT_EQ(animator.GetFloat(Hash("Weight"), value), AnimatorParameterStatus::Done);
    EXPECT_NEAR(value, weight.Evaluate(Current(animator).normalizedTime), 1e-5f);
    EXPECT_GT(value, weight.Evaluate(0.25f) - 1e-5f);
    EXPECT_EQ(animator.GetFloat(Hash("Free"), value), AnimatorParameterStatus::Done);
    EXPECT_EQ(value, 7.0f);
}

// Whether a curve drives a parameter is found again when the controller changes: a parameter added
// under the curve's name, or a controller with one swapped in, is driven from the next pass (a frame
// before, the animator's root-motion pass had nothing to do and was left out).
TEST_F(AnimatorTest, ACurveDrivesAParameterAddedOrSwappedInFromTheNextPass)
{
    AnimationCurveTpl<float> weight(kMemTest);
    // The scale curve on a child: one on the animator's own transform would ask the root-motion pass for it.
    AnimationClip& clip = MakeWeightClip("Lamp", weight);
    auto makeController = [&](const char* name, bool withWeight)
    {
        AnimatorController& controller = Make<AnimatorController>(name);
        if (withWeight)
            controller.AddParameter("Weight", AnimatorParameterType::Float);
        const int32_t layer = controller.AddLayer("Base");
        AnimatorStateSettings settings;
        settings.clip = &clip;
        controller.AddState(layer, "Fade", settings);
        return &controller;
    };
    enum class Change
    {
        kParameterAdded,
        kControllerSwapped,
    };
    for (const Change change : {Change::kParameterAdded, Change::kControllerSwapped})
    {
        SCOPED_TRACE(change == Change::kParameterAdded ? "parameter added" : "controller swapped");
        AnimatorController* without = makeController("Plain", false);
        ::Animator& animator = MakeAnimator("Panel");
        MakeGameObject("Lamp", animator.GetGameObject().QueryTransform());
        animator.SetRuntimeAnimatorController(without);
        animator.Update(0.25f);
        float value = -1.0f;
        EXPECT_EQ(animator.GetFloat(Hash("Weight"), value), AnimatorParameterStatus::Missing);
        if (change == Change::kParameterAdded)
            without->AddParameter("Weight", AnimatorParameterType::Float);
        else
            animator.SetRuntimeAnimatorController(makeController("Driven", true));
        animator.Update(0.25f);
        animator.Update(0.25f);
        EXPECT_EQ(animator.SetFloat(Hash("Weight"), 7.0f), AnimatorParameterStatus::DrivenByCurve);
        ASSERT_EQ(animator.GetFloat(Hash("Weight"), value), AnimatorParameterStatus::Done);
        EXPECT_GT(value, 0.0f);
        EXPECT_NEAR(value, weight.Evaluate(Current(animator).normalizedTime), 1e-5f);
    }
}

TEST_F(AnimatorTest, TheModuleStepsEnabledAnimatorsOnlyWhenItsSlotRuns)
{
    ASSERT_TRUE(IsModuleLoaded_Animation());
    EXPECT_NE(GetPlayerLoopStepTable().callbacks[kPreLateUpdateDirectorUpdateAnimationBegin], nullptr);
    AnimatorManager* manager = GetAnimatorManagerIfExists();
    ASSERT_NE(manager, nullptr);
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(true);
    // The frame's animation slot: the director's two animation stages, the frame taking delta seconds.
    auto runSlot = [](float delta) {
        DirectorManager& director = GetDirectorManager();
        director.ProcessCommands();
        DirectorFrameTimes times;
        times.m_ScaledDelta = delta;
        times.m_UnscaledDelta = delta;
        director.SampleTime(times);
        director.RunPhase(DirectorPhase::kUpdateAnimationBegin);
        director.RunPhase(DirectorPhase::kUpdateAnimationEnd);
    };
    // A time reset pending from earlier tests makes the next frame's delta 0.
    GetDirectorManager().SampleTime(DirectorFrameTimes{});
    AnimatorController& controller = Make<AnimatorController>("Managed");
    const int32_t layer = controller.AddLayer("Base");
    controller.AddState(layer, "Run", {});
    ::Animator& running = MakeAnimator("Running");
    ::Animator& paused = MakeAnimator("Paused");
    running.SetRuntimeAnimatorController(&controller);
    paused.SetRuntimeAnimatorController(&controller);
    running.Update(0.0f);
    paused.Update(0.0f);
    paused.SetEnabled(false);
    EXPECT_TRUE(manager->Contains(running));
    EXPECT_FALSE(manager->Contains(paused));

    runSlot(0.5f);
    EXPECT_FLOAT_EQ(Current(running).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(Current(paused).normalizedTime, 0.0f) << "a disabled animator does not advance";
    paused.SetEnabled(true);
    runSlot(0.25f);
    EXPECT_FLOAT_EQ(Current(paused).normalizedTime, 0.25f) << "it goes on from where it stopped";
    EXPECT_FLOAT_EQ(Current(running).normalizedTime, 0.75f) << "one step a slot, never two";
    SetIsPlaying(wasPlaying);
}

TEST_F(AnimatorTest, ScriptCodeReadsTheClipNamesInControllerOrderWhenAControllerIsBound)
{
    AnimatorController& controller = Make<AnimatorController>("Clips");
    const int32_t base = controller.AddLayer("Base");
    const int32_t top = controller.AddLayer("Top");
    AnimationClip& open = MakeClip("Open", 1.0f, false);
    AnimationClip& close = MakeClip("Close", 1.0f, false);
    AnimatorStateSettings settings;
    settings.clip = &open;
    controller.AddState(base, "Opening", settings);
    settings.clip = &close;
    controller.AddState(base, "Closing", settings);
    settings.clip = &open; // a clip used twice is listed once
    controller.AddState(top, "Again", settings);
    controller.AddState(top, "Empty", {});
    ::Animator& native = MakeAnimator();
    Ref<QuarnEngine::Animator> animator = WrapperOf<QuarnEngine::Animator>(&native);
    EXPECT_TRUE(animator->get_runtimeAnimatorController().IsNull());
    animator->set_runtimeAnimatorController(WrapperOf<QuarnEngine::RuntimeAnimatorController>(&controller));
    ASSERT_EQ(native.GetRuntimeAnimatorController(), &controller);
    Ref<System::Array<QuarnEngine::AnimationClip>> clips = animator->get_runtimeAnimatorController()->get_animationClips();
    ASSERT_FALSE(clips.IsNull());
    std::vector<std::string> names;
    for (int32_t i = 0; i < clips->Length(); ++i)
        names.push_back((*clips)[i]->get_name()->ToUtf8());
    EXPECT_THAT(names, ElementsAre("Open", "Close"));
}

TEST_F(AnimatorTest, ScriptStateQueriesAndParametersReachTheEngineAnimator)
{
    AnimatorController& controller = Make<AnimatorController>("Script");
    controller.AddParameter("Level", AnimatorParameterType::Float);
    const int32_t layer = controller.AddLayer("Base");
    AnimatorStateSettings settings;
    settings.tag = "Resting";
    controller.AddState(layer, "Rest", settings);
    ::Animator& native = MakeAnimator();
    native.SetRuntimeAnimatorController(&controller);
    Ref<QuarnEngine::Animator> animator = WrapperOf<QuarnEngine::Animator>(&native);
    Ref<System::String> level = System::String::FromUtf8("Level");
    animator->SetFloat(level, 2.5f);
    EXPECT_FLOAT_EQ(animator->GetFloat(level), 2.5f);
    animator->Update(0.25f);
    QuarnEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName(System::String::FromUtf8("Rest")));
    EXPECT_TRUE(info.IsName(System::String::FromUtf8("Base.Rest")));
    EXPECT_TRUE(info.IsTag(System::String::FromUtf8("Resting")));
    EXPECT_FLOAT_EQ(info.get_normalizedTime(), 0.25f);
    EXPECT_FALSE(animator->IsInTransition(0));
    m_Log.Clear();
    animator->SetInteger(level, 1);
    EXPECT_EQ(CountContaining(m_Log, "Parameter type 'Level' does not match."), 1);
    animator->GetBool(System::String::FromUtf8("Missing"));
    EXPECT_EQ(CountContaining(m_Log, "Parameter 'Missing' does not exist."), 1);
}

TEST_F(AnimatorTest, BuilderCallsReportBadArgumentsAndChangeNothing)
{
    AnimatorController& controller = Make<AnimatorController>("Bad");
    controller.AddParameter("Flag", AnimatorParameterType::Bool);
    const int32_t layer = controller.AddLayer("Base");
    const int32_t only = controller.AddState(layer, "Only", {});
    const int32_t self = controller.AddTransition(layer, only, only, {});
    m_Log.Clear();
    EXPECT_EQ(controller.AddParameter("Flag", AnimatorParameterType::Int), -1);
    EXPECT_EQ(controller.AddState(layer, "Only", {}), -1);
    EXPECT_EQ(controller.AddState(5, "Other", {}), -1);
    EXPECT_EQ(controller.AddTransition(layer, only, 7, {}), -1);
    EXPECT_FALSE(controller.AddCondition(layer, self, AnimatorConditionMode::Greater, "Flag"));
    EXPECT_FALSE(controller.AddCondition(layer, self, AnimatorConditionMode::If, "Nothing"));
    EXPECT_EQ(m_Log.GetEntries().size(), 6u);
    EXPECT_EQ(controller.GetParameters().size(), 1u);
    EXPECT_EQ(controller.GetLayers()[0].states.size(), 1u);
    EXPECT_TRUE(controller.GetLayers()[0].transitions[0].conditions.empty());
}
TEST_F(AnimatorTest, IsSteppedOnceAFrameWhenTheDirectorRunsTheAnimationStep)
{
    ASSERT_TRUE(IsModuleLoaded_Animation());
    TimeManager* time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    time->Reset();
    time->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(kTimeManagerSlot, time);
    const bool wasPlaying = WasPlayingAtFrameStart();
    const bool wasPlayingNow = IsPlaying();
    SetWasPlayingAtFrameStart(true);
    SetIsPlaying(true);
    // The director's steps of one frame: it samples the frame's time, then runs the animation stages.
    const PlayerLoopStepTable& steps = GetPlayerLoopStepTable();
    PlayerLoopCallback sample = steps.callbacks[kEarlyUpdateDirectorSampleTime];
    PlayerLoopCallback step = steps.callbacks[kPreLateUpdateDirectorUpdateAnimationBegin];
    PlayerLoopCallback end = steps.callbacks[kPreLateUpdateDirectorUpdateAnimationEnd];
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(end, nullptr);
    sample(); // a time reset pending from earlier tests makes this frame's delta 0
    AnimatorController& controller = Make<AnimatorController>("Stepped");
    controller.AddState(controller.AddLayer("Base"), "Run", {});
    ::Animator& animator = MakeAnimator("Stepped");
    animator.SetRuntimeAnimatorController(&controller);
    animator.Update(0.0f);
    const float delta = time->GetDeltaTime();
    ASSERT_GT(delta, 0.0f);

    auto frame = [&] {
        sample();
        step();
        end();
    };
    frame();
    EXPECT_FLOAT_EQ(Current(animator).normalizedTime, delta) << "one step of the frame's delta, not two";
    frame();
    EXPECT_FLOAT_EQ(Current(animator).normalizedTime, 2.0f * delta);

    SetIsPlaying(wasPlayingNow);
    SetWasPlayingAtFrameStart(wasPlaying);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(time);
}
} // namespace AnimatorTests
