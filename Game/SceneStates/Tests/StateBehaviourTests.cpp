// Animator state behaviours called as their animator's state would call them, over an engine animator
// with the shared float, the muting flag and the scene state: the random float windows, the sounds, the
// behaviour toggle, part visibility through the alias table, the screen transition; and the run-finished
// task.
#include "Game/SceneStates/AnimationEventSounds.h"
#include "Game/SceneStates/NamedPartVisibility.h"
#include "Game/SceneStates/RunFinishedTask.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "Game/SceneStates/ScreenFlash.h"
#include "Game/SceneStates/StateAnimatedObject.h"
#include "Game/SceneStates/StateBehaviours/BehaviourToggleOnState.h"
#include "Game/SceneStates/StateBehaviours/PartVisibilityOnState.h"
#include "Game/SceneStates/StateBehaviours/RandomFloatWindow.h"
#include "Game/SceneStates/StateBehaviours/RandomFloatWindows.h"
#include "Game/SceneStates/StateBehaviours/SoundOnState.h"
#include "Game/SceneStates/StateBehaviours/SoundUnlessFlagOnState.h"
#include "Game/SceneStates/StateBehaviours/TransitionOnState.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace GameTests
{
namespace StateBehaviourTests
{
using namespace Brenvik;
using OstrevanAudio::AudioController;
using QuarnEngine::AnimatorStateInfo;
namespace Names = Brenvik::SceneStateNames;

// Makes a behaviour through the script runtime with no animator controller owning it, so a test
// fills in the fields and calls OnStateEnter or OnStateUpdate itself.
template <class T> Ref<T> Behaviour()
{
    return ScriptRuntime::Cast<T>(QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<T>()).Get());
}

// Builds the state info a behaviour is handed. Everything but the normalized time stays zero from
// the value initialisation. The whole part of the time counts finished loops and the fraction is
// the place in the current one: 1.6 is 60% through the second pass.
AnimatorStateInfo At(float normalizedTime)
{
    AnimatorStateInfo info{};
    info.m_NormalizedTime = normalizedTime;
    return info;
}

// Gives each test an active object with an engine animator whose controller declares the three
// parameters the behaviours use. Tests pass m_Animator, the script wrapper, to the behaviours, and
// set or read parameters through m_Native, the engine object behind it.
class StateBehaviourTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        AudioController::ClearPlayed();
        m_Object = Make("animated");
        // The object stays inactive while the animator is assembled, so that by the time it is
        // activated below the controller already has its parameters, layer and state.
        m_Object->SetActive(false);
        Ref<QuarnEngine::Animator> animator = m_Object->AddComponent<QuarnEngine::Animator>();
        m_Native = &GetNativeOfScriptObject<::Animator>(animator.Get());
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        // The parameter types have to match the later calls, which use SetFloat and GetFloat on
        // the shared float and SetBool on the muting flag.
        controller->AddParameter(Names::kSharedFloatParameter, AnimatorParameterType::Float);
        controller->AddParameter(Names::kMutingParameter, AnimatorParameterType::Bool);
        controller->AddParameter(Names::kStateParameter, AnimatorParameterType::Int);
        // AddLayer runs first, as an argument, and its result tells AddState which layer receives
        // the base state.
        controller->AddState(controller->AddLayer("Decoration"), Names::kBaseStateName, {});
        m_Native->SetRuntimeAnimatorController(controller);
        m_Object->SetActive(true);
        m_Animator = animator;
    }
    float SharedFloat()
    {
        // A value no test expects: if GetFloat writes nothing, the -1 comes back and the
        // comparison fails instead of passing on a leftover number.
        float value = -1.0f;
        m_Native->GetFloat(::Animator::StringToHash(Names::kSharedFloatParameter), value);
        return value;
    }
    // Copies the audio controller's record into plain strings, in play order, so it can be
    // compared with a literal list. A null record reads as an empty one.
    static std::vector<std::string> Played()
    {
        std::vector<std::string> names;
        Ref<System::Collections::Generic::List<System::String>> played = AudioController::get_PlayedItems();
        if (played)
            for (int32_t i = 0; i < played->Count(); ++i)
                names.push_back((*played)[i]->ToUtf8());
        return names;
    }
    // A child at the path (made part by part) with a mesh renderer.
    Ref<QuarnEngine::MeshRenderer> MakePart(const char* first, const char* second)
    {
        // Looks for the holder before making it, so parts with the same first name become
        // siblings: two calls with "Deck" give one Deck object with two children.
        Ref<QuarnEngine::Transform> parent = m_Object->get_transform()->Find(Text(first));
        Ref<QuarnEngine::GameObject> holder = parent ? parent->get_gameObject() : Make(first, m_Object);
        Ref<QuarnEngine::GameObject> part = Make(second, holder);
        return part->AddComponent<QuarnEngine::MeshRenderer>();
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }

    Ref<QuarnEngine::GameObject> m_Object;
    Ref<QuarnEngine::Animator> m_Animator;
    ::Animator* m_Native = nullptr;
};

// Drives a fresh behaviour through a list of times for each case and checks only the value left at
// the end. The earlier times matter because the behaviour goes from one window to another between
// updates.
TEST_F(StateBehaviourTest, RandomFloatWindowsSetTheFloatInsideWindowsAndOneOutside)
{
    struct Case
    {
        const char* what;
        std::vector<float> times;
        float expected;
    };
    // The windows are 0.2 to 0.4, giving 2, and 0.5 to 0.9, giving 3; outside them the float is 1.
    // In the fourth case 0.3 gives 2, then 1.6 has the fraction 0.6 and gives 3 in the same
    // update. In the fifth, 1.1 has the fraction 0.1, which lies in no window, so the value falls
    // back to 1.
    const Case cases[] = {
        {"never inside a window", {0.1f, 0.45f, 0.95f, 1.1f}, 1.0f},
        {"inside the first", {0.1f, 0.3f}, 2.0f},
        {"past the first's end, before the next's start", {0.3f, 0.45f}, 1.0f},
        {"a loop inside the first leaves it and enters the second at once", {0.3f, 1.6f}, 3.0f},
        {"a loop to a time in no window", {0.3f, 1.1f}, 1.0f},
        {"past the last window's end", {0.6f, 0.95f}, 1.0f},
    };
    for (const Case& c : cases)
    {
        Ref<RandomFloatWindows> behaviour = Behaviour<RandomFloatWindows>();
        behaviour->windows = System::Array<RandomFloatWindow>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<RandomFloatWindow> window = ScriptRuntime::New<RandomFloatWindow>();
            window->start = i == 0 ? 0.2f : 0.5f;
            window->end = i == 0 ? 0.4f : 0.9f;
            // Equal bounds leave the random draw a single possible result, which makes the
            // expected value exact.
            window->min = window->max = i == 0 ? 2.0f : 3.0f;
            (*behaviour->windows)[i] = window;
        }
        // Starts from a value the behaviour never writes here, so the 1 read after the enter
        // proves that the enter set it and that nothing was left from the previous case.
        m_Native->SetFloat(::Animator::StringToHash(Names::kSharedFloatParameter), 7.0f);
        behaviour->OnStateEnter(m_Animator, At(0.0f), 0);
        EXPECT_FLOAT_EQ(SharedFloat(), 1.0f) << c.what << ": the enter";
        for (float time : c.times)
            behaviour->OnStateUpdate(m_Animator, At(time), 0);
        EXPECT_FLOAT_EQ(SharedFloat(), c.expected) << c.what;
    }
}

// Covers both sound behaviours: first one enter per combination of name, placement and delay, then
// the variant that a bool parameter silences.
TEST_F(StateBehaviourTest, SoundsPlayByTheirSettingsAndTheMutingFlagSilences)
{
    struct Case
    {
        const char* name;
        bool atAnimator;
        float delay;
    };
    const Case cases[] = {{"plain", false, 0.0f},
                          {"delayed", false, 0.5f},
                          {"placed", true, 0.0f},
                          {"placed-late", true, 0.5f},
                          {"", true, 0.0f}};
    // Moves the object away from the origin, so that an x of 4 can only come from a sound placed
    // at the animator.
    m_Object->get_transform()->set_position(QuarnEngine::Vector3{4.0f, 5.0f, 0.0f});
    for (const Case& c : cases)
    {
        Ref<SoundOnState> sound = Behaviour<SoundOnState>();
        sound->soundName = Text(c.name);
        sound->atAnimator = c.atAnimator;
        sound->delay = c.delay;
        sound->OnStateEnter(m_Animator, At(0.0f), 0);
    }
    // Five behaviours were entered but four names are expected, because the empty name plays
    // nothing. No frame runs in between, so the delayed sounds are recorded when they are
    // requested, not when the delay ends.
    EXPECT_EQ(Played(), std::vector<std::string>({"plain", "delayed", "placed", "placed-late"}));
    EXPECT_FLOAT_EQ(AudioController::get_LastPosition().x, 4.0f) << "at the animator";

    // Empties the record so that the checks below see only what the second behaviour plays.
    AudioController::ClearPlayed();
    Ref<SoundUnlessFlagOnState> unless = Behaviour<SoundUnlessFlagOnState>();
    unless->soundName = Text("");
    unless->OnStateEnter(m_Animator, At(0.0f), 0);
    EXPECT_TRUE(Played().empty()) << "an empty name plays nothing";
    unless->soundName = Text("chime");
    unless->OnStateEnter(m_Animator, At(0.0f), 0);
    // The enter before this line ran with the flag still at its default and played; the one after
    // it must not. Two enters with the name "chime" therefore leave one entry.
    m_Native->SetBool(::Animator::StringToHash(Names::kMutingParameter), true);
    unless->OnStateEnter(m_Animator, At(0.0f), 0);
    EXPECT_EQ(Played(), std::vector<std::string>({"chime"})) << "muted the second time";
}

// Checks the three outcomes for a path: one that matches no child is ignored, one that matches
// switches off both components there, and a null one throws.
TEST_F(StateBehaviourTest, TheToggleSwitchesBothBehavioursOfThePathOnly)
{
    Ref<QuarnEngine::GameObject> child = Make("Crane", m_Object);
    // The child is inactive before its components are added and stays so. The checks read each
    // component's own enabled flag, which is independent of that, and the toggle must find the
    // child even while it is inactive.
    child->SetActive(false);
    Ref<StateAnimatedObject> animated = child->AddComponent<StateAnimatedObject>();
    Ref<AnimationEventSounds> sounds = child->AddComponent<AnimationEventSounds>();
    Ref<BehaviourToggleOnState> toggle = Behaviour<BehaviourToggleOnState>();
    toggle->enable = false;
    toggle->path = Text("Nowhere");
    toggle->OnStateEnter(m_Animator, At(0.0f), 0);
    EXPECT_TRUE(animated->get_enabled()) << "a path matching nothing changes nothing";
    toggle->path = Text("Crane");
    toggle->OnStateEnter(m_Animator, At(0.0f), 0);
    EXPECT_FALSE(animated->get_enabled());
    EXPECT_FALSE(sounds->get_enabled());
    // A null path is an error, unlike the unmatched "Nowhere" above, which passes silently.
    toggle->path = Ref<System::String>();
    EXPECT_THROW(toggle->OnStateEnter(m_Animator, At(0.0f), 0), ScriptRuntime::ManagedException);
}

// Follows the renderers through a chain of calls in which each step relies on the state left by
// the one before, so the order of the calls matters.
TEST_F(StateBehaviourTest, PartNamesGoThroughTheAliasTable)
{
    Ref<QuarnEngine::MeshRenderer> left = MakePart("Deck", "FlagLeft");
    Ref<QuarnEngine::MeshRenderer> right = MakePart("Deck", "FlagRight");
    Ref<QuarnEngine::MeshRenderer> arch = MakePart("Gate", "Arch");
    Ref<NamedPartVisibility> parts = m_Object->AddComponent<NamedPartVisibility>();
    // "Flags" is no object in the hierarchy; the alias table turns it into both parts under Deck.
    // "FlagLeft" below then brings back just one of them.
    parts->Hide(Text("Flags"));
    EXPECT_FALSE(left->get_enabled());
    EXPECT_FALSE(right->get_enabled());
    parts->Show(Text("FlagLeft"));
    EXPECT_TRUE(left->get_enabled());
    EXPECT_FALSE(right->get_enabled()) << "a member alias shows one part";
    parts->Hide(Text("Gate"));
    EXPECT_FALSE(arch->get_enabled()) << "the extra name acts on its further path";
    // Has no check of its own: the test passes this point only if an unknown name is ignored
    // without an exception.
    parts->Show(Text("No/Such/Part"));

    // At this point the left flag is shown while the right flag and the arch are hidden, so the
    // arch can show the effect of the reveal.
    Ref<PartVisibilityOnState> behaviour = Behaviour<PartVisibilityOnState>();
    EXPECT_TRUE(behaviour->revealRenderers) << "the default";
    behaviour->mode = 1;
    behaviour->show = false;
    behaviour->partNames = System::Array<System::String>::New(1);
    (*behaviour->partNames)[0] = Text("FlagRight");
    // The enter reveals every renderer first and then hides the named part. In the opposite order
    // the right flag would end up visible.
    behaviour->OnStateEnter(m_Animator, At(0.0f), 0);
    EXPECT_TRUE(left->get_enabled()) << "revealed";
    EXPECT_TRUE(arch->get_enabled()) << "revealed";
    EXPECT_FALSE(right->get_enabled()) << "revealed, then hidden by name";
}

TEST_F(StateBehaviourTest, TheTransitionFadesThroughTheScreenFlash)
{
    // The hooks are lambdas without captures, so the recorder has to be static for them to reach
    // it. It is cleared because a static keeps its contents when the test is repeated in one
    // process.
    static std::vector<float> s_Holds;
    s_Holds.clear();
    static constexpr ScreenFlash::Hooks kHooks{[](float, float, float) {}, [](float hold) { s_Holds.push_back(hold); }};
    ScreenFlash::SetHooks(&kHooks);
    Ref<TransitionOnState> transition = Behaviour<TransitionOnState>();
    transition->value = 0.75f;
    transition->OnStateEnter(m_Animator, At(0.0f), 0);
    // Removes the hooks before the check, so later tests do not call into this one's recorder.
    ScreenFlash::SetHooks(nullptr);
    EXPECT_EQ(s_Holds, std::vector<float>({0.75f}));
}

// Takes the task through waiting, completion and a restart, with the detector's result as the only
// thing that changes.
TEST_F(StateBehaviourTest, TheRunFinishedTaskCompletesWhenTheResultIsTwo)
{
    Ref<RunFinishDetector> detector = Make("finish")->AddComponent<RunFinishDetector>();
    Ref<RunFinishedTask> task = Make("task")->AddComponent<RunFinishedTask>();
    // Gives initialisation up to ten frames and stops early once it is done. The bound turns a
    // failed initialisation into a failed assertion instead of an endless loop.
    for (int frame = 0; frame < 10 && task->get_Status() != 2; ++frame)
        RunFrame();
    ASSERT_EQ(task->get_Status(), 2) << "initialised";

    task->StartTask(0, Ref<Ostrevan::ExtendedBehaviour>());
    // Ten frames with no finished result show that the task does not complete merely because time
    // passes.
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    EXPECT_EQ(task->Status, Ostrevan::TaskBehaviour::kTaskRunning) << "waiting";
    detector->set_result(RunResults::kFinished);
    RunFrame();
    EXPECT_EQ(task->Status, Ostrevan::TaskBehaviour::kTaskCompleted);

    // The detector still holds the finished result, so the restarted task has nothing to wait for
    // and completes within one frame.
    task->Stop();
    task->StartTask(0, Ref<Ostrevan::ExtendedBehaviour>());
    RunFrame();
    EXPECT_EQ(task->Status, Ostrevan::TaskBehaviour::kTaskCompleted) << "done in its first frame";
}
} // namespace StateBehaviourTests
} // namespace GameTests
