// The scene state director in stepped frames over state-animated objects whose animators play a
// controller built in code (the base state, and states tagged for scene states 3 and 4, each reached in
// a 0.1 s blend), with a staged-move participant: the choreography, a repeated state, an interrupted
// transition, the restart form, variants and their weights, the reset, offsets, registered animators
// and the material swapper over the renderer's first material slot.
#include "Game/SceneStates/PresentationRequest.h"
#include "Game/SceneStates/PresentationService.h"
#include "Game/SceneStates/RegisteredStatePlayer.h"
#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "Game/SceneStates/StateAnimatorRegistration.h"
#include "Game/SceneStates/StateMaterials/NamedMaterial.h"
#include "Game/SceneStates/StateMaterials/StateMaterial.h"
#include "Game/SceneStates/StateMaterials/StateMaterialSwapper.h"
#include "Game/StageParticipants/StagedMoveAnimation.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace GameTests
{
namespace SceneStateDirectorTests
{
using Brenvik::SceneStateDirector;
using Brenvik::SceneStateRequest;
using Brenvik::StateAnimatedObject;
using OstrevanAudio::AudioController;
using QuarnEngine::Vector3;
namespace Names = Brenvik::SceneStateNames;
constexpr uint32_t kMainCameraTag = 5; // the tag manager's built-in "MainCamera"

// Builds a request whose arrays are both present even when the lists are empty. The weights may be
// fewer than the candidates, which VariantsFollowTheCandidatesAndWeights relies on.
Ref<SceneStateRequest> Request(int32_t state, std::initializer_list<int32_t> candidates,
                               std::initializer_list<float> weights, bool restart = false)
{
    Ref<SceneStateRequest> request = ScriptRuntime::New<SceneStateRequest>();
    request->requestName = System::String::FromUtf8("request");
    request->state = state;
    request->forceRestart = restart;
    request->candidates = System::Array<int32_t>::New(static_cast<int32_t>(candidates.size()));
    int32_t i = 0;
    for (int32_t candidate : candidates)
        (*request->candidates)[i++] = candidate;
    request->weights = System::Array<float>::New(static_cast<int32_t>(weights.size()));
    i = 0;
    for (float weight : weights)
        (*request->weights)[i++] = weight;
    return request;
}

// Compares axis by axis with a tolerance of 0.0001, so moving a position there and back may leave
// a small rounding error.
bool Near(Vector3 a, Vector3 b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

class DirectorTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        AudioController::ClearPlayed();
        // The record is static and would otherwise carry the states of an earlier test into this
        // one.
        s_Reached.clear();
    }

    ::AnimatorController* MakeController()
    {
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        // The parameters use the same name constants as the code under test, so a renamed constant
        // cannot leave the controller without the parameter that is being set.
        controller->AddParameter(Names::kStateParameter, AnimatorParameterType::Int);
        controller->AddParameter(Names::kVariantParameter, AnimatorParameterType::Int);
        controller->AddParameter(Names::kActiveParameter, AnimatorParameterType::Bool);
        controller->AddParameter(Names::kSignalParameter, AnimatorParameterType::Int);
        controller->AddParameter(Names::kVariantTrigger, AnimatorParameterType::Trigger);
        controller->AddParameter(Names::kResetTrigger, AnimatorParameterType::Trigger);
        controller->AddParameter(Names::kSignalTrigger, AnimatorParameterType::Trigger);
        controller->AddParameter(SceneStateDirector::kFlagParameter, AnimatorParameterType::Bool);
        const int32_t layer = controller->AddLayer("Decoration");
        const int32_t base = controller->AddState(layer, Names::kBaseStateName, {});
        for (int32_t state : {3, 4})
        {
            const std::string tag = StateAnimatedObject::StateTag(state)->ToUtf8();
            const std::string name = "Shown" + std::to_string(state);
            AnimatorStateSettings shown;
            // The settings only point into the local string, so tag has to stay alive until
            // AddState below has been called.
            shown.tag = tag.c_str();
            const int32_t index = controller->AddState(layer, name.c_str(), shown);
            // The shown state is entered from the base state once the state parameter equals its
            // number, in a 0.1 s blend.
            const int32_t in = controller->AddTransition(layer, base, index, {false, 0.0f, 0.1f});
            controller->AddCondition(layer, in, AnimatorConditionMode::Equals, Names::kStateParameter, float(state));
            // The way out leads to the base state, and no transition joins the two shown states
            // directly. Going from 3 to 4 first leaves "Shown3" because 4 is not 3, then enters
            // "Shown4" from the base state.
            const int32_t out = controller->AddTransition(layer, index, base, {false, 0.0f, 0.1f});
            controller->AddCondition(layer, out, AnimatorConditionMode::NotEqual, Names::kStateParameter, float(state));
        }
        return controller;
    }

    // An inactive object with an engine animator playing the test controller.
    Ref<QuarnEngine::GameObject> MakeAnimatorObject(const char* name, ::Animator** native)
    {
        Ref<QuarnEngine::GameObject> go = Make(name);
        go->SetActive(false);
        *native = &GetNativeOfScriptObject<::Animator>(go->AddComponent<QuarnEngine::Animator>().Get());
        (*native)->SetRuntimeAnimatorController(MakeController());
        // Returned still inactive: the caller adds and fills its own component first and then
        // activates the object, so that component starts with the animator ready.
        return go;
    }

    // Two animated objects at (1, 0, 0) and (0, 2, 0), one participant, the main camera at (0, 0, -10)
    // and the director, initialised.
    void MakeScene(bool withParticipant = true)
    {
        for (int i = 0; i < 2; ++i)
        {
            ::Animator* native = nullptr;
            Ref<QuarnEngine::GameObject> go = MakeAnimatorObject(i == 0 ? "animated0" : "animated1", &native);
            go->get_transform()->set_position(i == 0 ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 2.0f, 0.0f});
            // Both lists are filled in the same pass, so index i names the same object in
            // m_Animated and in m_Animators; tests use the two side by side.
            m_Animated.push_back(go->AddComponent<StateAnimatedObject>());
            m_Animators.push_back(native);
            go->SetActive(true);
        }
        if (withParticipant)
        {
            Ref<QuarnEngine::GameObject> go = Make("mover");
            // Switched off until its fields are set, because the participant's target, curves and
            // settings list should be there when it first becomes active.
            go->SetActive(false);
            m_Participant = go->AddComponent<Brenvik::StagedMoveAnimation>();
            m_Participant->target = go->get_transform();
            m_Participant->speed = 1.0f;
            m_Participant->verticalCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
            m_Participant->horizontalCurve = QuarnEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
            m_Participant->stateSettings =
                ScriptRuntime::New<System::Collections::Generic::List<Brenvik::ParticipantStateSettings>>();
            go->SetActive(true);
        }
        m_Camera = Make("Main Camera");
        m_Camera->AddComponent<QuarnEngine::Camera>();
        m_Camera->get_transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
        ::GameObject& cameraObject = GetNativeOfScriptObject<::GameObject>(m_Camera.Get());
        cameraObject.SetTag(kMainCameraTag);
        // The camera was added before the object had its tag. Switching the object off and on
        // sends it through activation once more with the tag in place.
        cameraObject.SetActive(false);
        cameraObject.SetActive(true);
        m_Director = Make("director")->AddComponent<SceneStateDirector>();
        // The director needs some frames to initialise; status 2 is the sign that it has finished,
        // and 20 frames are the limit. It is made last so that the animated objects and the camera
        // already exist when it starts.
        for (int frame = 0; frame < 20 && m_Director->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(m_Director->get_Status(), 2);
        ASSERT_EQ(m_Director->animatedObjects->Count(), 2);
        // Added to whatever handlers the director has by now and not put in their place. The
        // lambda captures nothing, which is why the record it writes to is a static member.
        m_Director->add_StateReached(
            Brenvik::SceneStateHandler::FromLambda([](int32_t state) { s_Reached.push_back(state); }));
        // Calls made during initialisation are dropped, so the counts in the tests begin with the
        // first request.
        for (::Animator* native : m_Animators)
            native->ClearCalls();
    }

    // One frame, then one step of every enabled test animator (the fixture's loop has no animation step).
    void Step()
    {
        // The scripts run before the animators, so a parameter set in this frame already acts in
        // the animation step that follows. Animators that are switched off get no step, which
        // matters for the restart form.
        RunFrame();
        for (::Animator* native : m_Animators)
            if (native->GetEnabled())
                native->Update(kFixedStep);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    // Runs frames until the director reaches the state (at most 60).
    int RunUntilReached(int32_t state)
    {
        int frames = 0;
        // Both conditions are needed: the state must be the wanted one and no transition may still
        // be running. A state that is already reached gives 0 frames, and a result of 60 means
        // that the limit was hit.
        while (frames < 60 && (m_Director->transitionRoutine || m_Director->get_CurrentState() != state))
        {
            Step();
            ++frames;
        }
        return frames;
    }
    // Counts logged calls by kind and name. The value is compared only when anyValue is false; a
    // caller that gives a value but leaves out the last argument counts calls with other values
    // too.
    int CountCalls(int index, ::Animator::CallKind kind, const char* name, int32_t intValue = 0, bool anyValue = true)
    {
        int count = 0;
        for (const ::Animator::Call& call : m_Animators[index]->GetCalls())
            if (call.kind == kind && call.nameHash == ::Animator::StringToHash(name) &&
                (anyValue || call.intValue == intValue))
                ++count;
        return count;
    }
    // The log is walked from oldest to newest, so the last match stands. A result of -100 means
    // that no variant was set since the log was last cleared.
    int LastVariant(int index)
    {
        int32_t variant = -100;
        for (const ::Animator::Call& call : m_Animators[index]->GetCalls())
            if (call.kind == ::Animator::CallKind::SetInteger &&
                call.nameHash == ::Animator::StringToHash(Names::kVariantParameter))
                variant = call.intValue;
        return variant;
    }
    // Counts the stops recorded for one sound name. A missing list counts as no stops, hence the
    // test before the loop.
    static int Stopped(const char* name)
    {
        int count = 0;
        Ref<System::Collections::Generic::List<System::String>> stopped = AudioController::get_StoppedItems();
        if (stopped)
            for (int32_t i = 0; i < stopped->Count(); ++i)
                count += (*stopped)[i]->ToUtf8() == name ? 1 : 0;
        return count;
    }

    static inline std::vector<int32_t> s_Reached;
    std::vector<Ref<StateAnimatedObject>> m_Animated;
    // Step() updates only the animators in this list. One made through MakeAnimatorObject alone,
    // as in the registration test, has to be updated by the test itself.
    std::vector<::Animator*> m_Animators;
    Ref<Brenvik::StagedMoveAnimation> m_Participant;
    Ref<QuarnEngine::GameObject> m_Camera;
    Ref<SceneStateDirector> m_Director;
};

TEST_F(DirectorTest, ARequestRunsTheChoreographyAndReachesTheStateOnce)
{
    MakeScene();
    // -1 stands for no state reached yet, and it stays the current state until the first
    // transition has ended.
    EXPECT_EQ(m_Director->get_CurrentState(), -1);
    m_Director->ApplyRequest(Request(3, {2}, {}));
    EXPECT_EQ(m_Director->get_CurrentState(), -1) << "while the transition runs";
    const int frames = RunUntilReached(3);
    EXPECT_LT(frames, 60);
    EXPECT_EQ(m_Director->get_CurrentState(), 3);
    EXPECT_EQ(s_Reached, std::vector<int32_t>({3}));
    EXPECT_TRUE(m_Participant->get_IsDone());
    for (size_t i = 0; i < m_Animated.size(); ++i)
    {
        EXPECT_TRUE(m_Animated[i]->IsInState(3));
        EXPECT_EQ(CountCalls(int(i), ::Animator::CallKind::SetTrigger, Names::kResetTrigger), 1);
        // With anyValue false only calls that set 3 are counted, so other values written to the
        // same parameter on the way do not disturb the check.
        EXPECT_EQ(CountCalls(int(i), ::Animator::CallKind::SetInteger, Names::kStateParameter, 3, false), 1);
        EXPECT_EQ(LastVariant(int(i)), 2) << "the single candidate";
    }
    EXPECT_EQ(m_Director->lastRequestedState, 3);
    // Extra frames after the arrival would reveal a handler that is raised again on each frame in
    // the state.
    RunFrames(5);
    EXPECT_EQ(s_Reached.size(), 1u) << "raised once";
}

TEST_F(DirectorTest, TheReachedStateAgainPlaysAVariantWithoutATransition)
{
    MakeScene();
    m_Director->ApplyRequest(Request(3, {2}, {}));
    RunUntilReached(3);
    // The first request set a variant and pulled the reset trigger. Clearing the logs makes the
    // checks below speak for the second request alone.
    for (::Animator* native : m_Animators)
        native->ClearCalls();
    // Same state, other candidate: the variant changes to 5 at once, within the call, and no frame
    // has to run before the checks.
    m_Director->ApplyRequest(Request(3, {5}, {}));
    EXPECT_FALSE(m_Director->transitionRoutine);
    EXPECT_EQ(m_Director->get_CurrentState(), 3);
    EXPECT_EQ(LastVariant(0), 5);
    EXPECT_EQ(CountCalls(0, ::Animator::CallKind::SetTrigger, Names::kResetTrigger), 0);
}

TEST_F(DirectorTest, ARequestDuringATransitionRunsTheHardForm)
{
    MakeScene();
    m_Director->ApplyRequest(Request(3, {1}, {}));
    // Two frames are 0.04 s, less than the 0.1 s blend into state 3, so the second request is sure
    // to meet a running transition.
    RunFrames(2);
    ASSERT_TRUE(m_Director->transitionRoutine);
    // The first transition may have written the same parameters. With the logs cleared, the counts
    // below show what the interrupting request does within its own call.
    for (::Animator* native : m_Animators)
        native->ClearCalls();
    m_Director->ApplyRequest(Request(4, {1}, {}));
    // The hard form clears the active flag and goes back to -1 before the target.
    EXPECT_EQ(CountCalls(0, ::Animator::CallKind::SetInteger, Names::kStateParameter, -1, false), 1);
    EXPECT_EQ(CountCalls(0, ::Animator::CallKind::SetBool, Names::kActiveParameter), 1);
    RunUntilReached(4);
    EXPECT_EQ(m_Director->get_CurrentState(), 4);
    // The list holds 4 alone: the interrupted request does not report its state, neither at once
    // nor later.
    EXPECT_EQ(s_Reached, std::vector<int32_t>({4})) << "the finished transition never reached 3";
    EXPECT_TRUE(m_Animated[0]->IsInState(4));
    // Interrupted: the active flag is set again at the end.
    EXPECT_TRUE(m_Animators[0]->GetBool(::Animator::StringToHash(Names::kActiveParameter)));
}

TEST_F(DirectorTest, TheRestartFormLeavesTheAnimatorsOffUntilPlayVariantWhenReady)
{
    MakeScene();
    // The director follows StateReached with PlayVariantWhenReady: unsubscribe it to see the gap.
    m_Director->StateReached = Ref<Brenvik::SceneStateHandler>();
    // The last argument asks for the restart form. The empty handler has dropped the test's own
    // recorder as well, so progress is read from the director here and not from s_Reached.
    m_Director->ApplyRequest(Request(3, {1}, {}, true));
    RunUntilReached(3);
    ASSERT_EQ(m_Director->get_CurrentState(), 3);
    // The state counts as reached although the animators are still off; in this form the arrival
    // and the visible start are two separate steps.
    EXPECT_FALSE(m_Animators[0]->GetEnabled()) << "left off";
    EXPECT_FALSE(m_Participant->get_IsDone()) << "waiting for its entrance";
    m_Director->PlayVariantWhenReady(3);
    // The call only starts a routine. The participant's entrance and the switching on of the
    // animators happen over the frames that follow.
    ASSERT_TRUE(m_Director->variantRoutine);
    // Up to 150 frames, or 3 s, which leaves room for the entrance; the check after the loop fails
    // if the routine is still running by then.
    for (int frame = 0; frame < 150 && m_Director->variantRoutine; ++frame)
        Step();
    EXPECT_FALSE(m_Director->variantRoutine);
    EXPECT_TRUE(m_Participant->get_IsDone());
    EXPECT_TRUE(m_Animators[0]->GetEnabled());
    EXPECT_TRUE(m_Animators[1]->GetBool(::Animator::StringToHash(Names::kActiveParameter)));
}

TEST_F(DirectorTest, VariantsFollowTheCandidatesAndWeights)
{
    // A single candidate never draws; 4 past the weights weighs 0.
    Ref<SceneStateRequest> single = Request(3, {7}, {0.0f});
    // Candidate 3 has weight 1 and candidate 4 has no entry in the weights, so it should never
    // come up.
    Ref<SceneStateRequest> weighted = Request(3, {3, 4}, {1.0f});
    // Many draws, since a single one could give 3 by luck. If 4 were weighted like 3, the chance
    // of missing it 200 times would be 0.5 to the power of 200.
    for (int draw = 0; draw < 200; ++draw)
    {
        EXPECT_EQ(single->ChooseVariant(), 7);
        EXPECT_EQ(weighted->ChooseVariant(), 3);
    }
    MakeScene(false);
    std::vector<int32_t> toggled;
    for (int i = 0; i < 3; ++i)
    {
        // Each call flips between variants 1 and 2 without a request. On a fresh director the
        // first call gives 1, hence the sequence 1, 2, 1.
        m_Director->ToggleVariant();
        toggled.push_back(LastVariant(0));
    }
    EXPECT_EQ(toggled, std::vector<int32_t>({1, 2, 1}));
}

TEST_F(DirectorTest, ResetAllTwiceStopsTheSoundsOnceAndMovesTheCameraBack)
{
    MakeScene(false);
    // The offset is added to the camera's place: (0, 0, -10) plus (1, 2, 0) is (1, 2, -10). The
    // reset below has to take exactly this back.
    m_Director->OffsetCamera(Vector3{1.0f, 2.0f, 0.0f});
    EXPECT_TRUE(Near(m_Camera->get_transform()->get_position(), Vector3{1.0f, 2.0f, -10.0f}));
    // Every animated object is moved by the same amount from its own place, so their distance from
    // each other stays the same.
    m_Director->OffsetObjects(Vector3{0.0f, 0.0f, 5.0f});
    EXPECT_TRUE(Near(m_Animated[0]->get_transform()->get_position(), Vector3{1.0f, 0.0f, 5.0f}));
    EXPECT_TRUE(Near(m_Animated[1]->get_transform()->get_position(), Vector3{0.0f, 2.0f, 5.0f}));

    // Called twice in a row: the second call finds a reset already pending, and the checks below
    // separate what is repeated from what is not.
    m_Director->ResetAll(5);
    m_Director->ResetAll(5);
    EXPECT_EQ(Stopped(SceneStateDirector::kSecondarySound), 0) << "nothing played, nothing to stop";
    EXPECT_TRUE(m_Director->resetPending);
    // The camera is back at its starting place after two resets, so the offset was taken back once
    // and not twice.
    EXPECT_TRUE(Near(m_Camera->get_transform()->get_position(), Vector3{0.0f, 0.0f, -10.0f}));
    // Unlike the stopping of sounds, the reset trigger goes to the animators on each call, pending
    // reset or not.
    EXPECT_EQ(CountCalls(0, ::Animator::CallKind::SetTrigger, Names::kResetTrigger), 2);
    m_Director->ApplyRequest(Request(3, {1}, {}));
    EXPECT_FALSE(m_Director->resetPending) << "cleared by the next request";
}

TEST_F(DirectorTest, ResetAllStopsPlayingSoundsOnlyTheFirstTime)
{
    MakeScene(false);
    // ResetAll has something to stop only if the sound is playing, so it is started first.
    AudioController::Play(System::String::FromUtf8(SceneStateDirector::kSecondarySound));
    m_Director->ResetAll(1);
    EXPECT_EQ(Stopped(SceneStateDirector::kSecondarySound), 1);
    // Started again so that the second reset would have a sound to stop. The count staying at 1
    // then shows the effect of the pending flag and not of silence.
    AudioController::Play(System::String::FromUtf8(SceneStateDirector::kSecondarySound));
    m_Director->ResetAll(1);
    EXPECT_EQ(Stopped(SceneStateDirector::kSecondarySound), 1) << "a reset pending already";
}

TEST_F(DirectorTest, RegisteredAnimatorsPlayByEveryNameAndADuplicateKeepsTheFirst)
{
    ::Animator* first = nullptr;
    // This object is made and activated before there is a director, to show that a registration
    // can wait for one.
    Ref<QuarnEngine::GameObject> go = MakeAnimatorObject("registered", &first);
    Ref<Brenvik::StateAnimatorRegistration> registration = go->AddComponent<Brenvik::StateAnimatorRegistration>();
    registration->stateNames = System::Array<System::String>::New(2);
    (*registration->stateNames)[0] = System::String::FromUtf8("Shown3");
    (*registration->stateNames)[1] = System::String::FromUtf8("Shown4");
    go->SetActive(true);
    RunFrames(5);
    // The wait is only tested if no director is left from another test, so this is checked before
    // going on.
    ASSERT_FALSE(Brenvik::SceneStateDirector::DoesInstanceExist());
    EXPECT_FALSE(registration->animator.IsNull()) << "initialised, waiting for the director";

    MakeScene(false);
    // One more frame gives the waiting registration the chance to find the new director and hand
    // over its animator.
    Step();
    // The count is by state name, two for the one animator, while the flag list below holds that
    // animator only once.
    ASSERT_EQ(m_Director->stateAnimators->Count(), 2) << "registered once the director exists";
    EXPECT_EQ(m_Director->flagAnimators->Count(), 1);
    // "Shown3" belongs to the registered animator by now. The animated object's controller has a
    // state of that name too, so a replaced entry would really play there and be caught below.
    m_Director->RegisterStateAnimator(m_Animated[0]->animator, System::String::FromUtf8("Shown3"));
    EXPECT_EQ(CountLogged("Shown3"), 1) << "the duplicate is warned about";

    Ref<Brenvik::RegisteredStatePlayer> player = Make("player")->AddComponent<Brenvik::RegisteredStatePlayer>();
    // Both names must lead to the same animator. Ending on "Shown3" covers the name that was
    // offered a second time.
    for (const char* name : {"Shown4", "Shown3"})
    {
        player->PlayState(System::String::FromUtf8(name));
        // This animator is not in m_Animators, so Step() does not reach it. The zero-length update
        // applies the requested state before it is read back.
        first->Update(0.0f);
        QuarnEngine::AnimatorStateInfo info = registration->animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(System::String::FromUtf8(name))) << name;
        EXPECT_FALSE(m_Animated[0]->animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::FromUtf8(name)))
            << "the first registration kept";
    }
    // A name without a registration is reported once in the log and otherwise has no effect.
    player->PlayState(System::String::FromUtf8("Nobody"));
    EXPECT_EQ(CountLogged("Nobody"), 1);
    // The flag goes to the animators in flagAnimators, so the registered one gets it without any
    // state name being given.
    m_Director->SetAnimatorFlags(true);
    EXPECT_TRUE(first->GetBool(::Animator::StringToHash(SceneStateDirector::kFlagParameter)));
}

TEST_F(DirectorTest, TheSwapperSetsTheReachedStatesMaterialInTheFirstSlot)
{
    MakeScene(false);
    Ref<QuarnEngine::GameObject> go = Make("swapped");
    // The swapper must not start before its renderer, default material and record lists are filled
    // in, so the object is activated only after them.
    go->SetActive(false);
    Ref<QuarnEngine::MeshRenderer> renderer = go->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<Brenvik::StateMaterialSwapper> swapper = go->AddComponent<Brenvik::StateMaterialSwapper>();
    // Makes a native material, hands it to the fixture's Keep and returns the script object that
    // wraps it, the type the swapper's fields hold.
    auto material = [this](const char* name)
    {
        ::Material* native = ::Material::CreateMaterial(name);
        Keep(native);
        return ScriptRuntime::Ref<QuarnEngine::Material>::FromObject(GetOrCreateScriptingWrapper(native));
    };
    Ref<QuarnEngine::Material> plain = material("Plain");
    Ref<QuarnEngine::Material> early = material("Early");
    Ref<QuarnEngine::Material> late = material("Late");
    Ref<QuarnEngine::Material> glow = material("Glow");
    swapper->targetRenderer = renderer;
    swapper->defaultMaterial = plain;
    swapper->materialsByState = System::Array<Brenvik::StateMaterial>::New(2);
    // Both records are for state 3, with Early before Late, to show which one counts when a state
    // is listed twice.
    for (int32_t i = 0; i < 2; ++i)
    {
        (*swapper->materialsByState)[i] = ScriptRuntime::New<Brenvik::StateMaterial>();
        (*swapper->materialsByState)[i]->state = 3;
        (*swapper->materialsByState)[i]->material = i == 0 ? early : late;
    }
    // The record's name is "glow" while the material itself is called "Glow". The two spellings
    // let the test below tell a lookup by record name from one by material name, and show that
    // case counts.
    swapper->materialsByName = System::Array<Brenvik::NamedMaterial>::New(1);
    (*swapper->materialsByName)[0] = ScriptRuntime::New<Brenvik::NamedMaterial>();
    (*swapper->materialsByName)[0]->name = System::String::FromUtf8("glow");
    (*swapper->materialsByName)[0]->material = glow;
    go->SetActive(true);
    RunFrames(3);

    // Reads the renderer anew on each use, so every check sees the material of that moment. The
    // checks compare the objects themselves and not their names.
    auto slot = [&] { return renderer->get_sharedMaterial(); };
    m_Director->ApplyRequest(Request(3, {1}, {}));
    RunUntilReached(3);
    EXPECT_EQ(slot().Get(), late.Get()) << "the later record wins";
    swapper->SetMaterialByName(System::String::FromUtf8("glow"));
    EXPECT_EQ(slot().Get(), glow.Get());
    swapper->SetMaterialByName(System::String::FromUtf8("Glow"));
    EXPECT_EQ(slot().Get(), glow.Get()) << "an unknown name changes nothing";
    // State 4 has no record. The default must also replace Glow, which was set by name, so a
    // material set by hand lasts only until the next reached state.
    m_Director->ApplyRequest(Request(4, {1}, {}));
    RunUntilReached(4);
    EXPECT_EQ(slot().Get(), plain.Get()) << "no record: the default";
}

TEST_F(DirectorTest, PresentationRequestsReachTheServiceWithStopSoundsAsTheCompletion)
{
    MakeScene(false);
    // The current request is held in a static member, so it is emptied first; one left by another
    // test would pass for the result of the call below.
    Brenvik::PresentationService::current = Ref<Brenvik::PresentationRequest>();
    // With a delay of 0 the request is current as soon as the call returns, and no frame has to
    // run.
    m_Director->RequestPresentation(1, 2, 3, 0.0f);
    Ref<Brenvik::PresentationRequest> now = Brenvik::PresentationService::get_Current();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->first, 1);
    EXPECT_EQ(now->second, 2);
    EXPECT_EQ(now->mode, 3);
    // The sound is started so that the completion has something to stop, which makes its run
    // visible in the stopped list.
    AudioController::Play(System::String::FromUtf8(SceneStateDirector::kPrimarySound));
    // Ends the current request: its completion runs, and as nothing else is waiting, no request is
    // current afterwards.
    Brenvik::PresentationService::Advance();
    EXPECT_EQ(Stopped(SceneStateDirector::kPrimarySound), 1);
    EXPECT_FALSE(Brenvik::PresentationService::get_Current());

    m_Director->RequestPresentation(4, 5, 6, 0.1f);
    EXPECT_FALSE(Brenvik::PresentationService::get_Current()) << "delayed";
    // The delay of 0.1 s is five frames of 0.02 s; eight leave a margin for the frame in which the
    // wait begins and for rounding.
    RunFrames(8);
    ASSERT_TRUE(Brenvik::PresentationService::get_Current());
    EXPECT_EQ(Brenvik::PresentationService::get_Current()->mode, 6);
    // The delayed request was never advanced and is still current, so it is removed to keep the
    // static member empty for later tests.
    Brenvik::PresentationService::current = Ref<Brenvik::PresentationRequest>();
}
} // namespace SceneStateDirectorTests
} // namespace GameTests
