// The scene-state developer keys over a director that logs what it applies: digit 1 toggles requests 0
// and 1, digit 2 requests 2 and 3 (2 after digit 1), both in one frame in that order; and the previews,
// which list their object's clip names in the controller's order and play one by name.
#include "Game/SceneStates/StateAnimatedObject.h"
#include "Game/Screens/ScenePreviews/AnimationPreview.h"
#include "Game/Screens/ScenePreviews/SequencePreview.h"
#include "Game/Screens/SceneStateDebugKeys.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Camera.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace GameTests
{
namespace SceneStateDebugKeysTests
{
using Brenvik::SceneStateDebugKeys;
using Brenvik::SceneStateDirector;
using Brenvik::SceneStateRequest;
constexpr uint32_t kMainCameraTag = 5; // the tag manager's built-in "MainCamera"

class SceneStateDebugKeysTest : public SimulationSceneFixture
{
public:
    // Prepares the simulation, a tagged main camera and a director before any test makes its keys.
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        MakeSimulation();
        Ref<QuarnEngine::GameObject> camera = Make("Main Camera");
        camera->AddComponent<QuarnEngine::Camera>();
        ::GameObject& native = GetNativeOfScriptObject<::GameObject>(camera.Get());
        native.SetTag(kMainCameraTag);
        native.SetActive(false);
        native.SetActive(true); // a tagged object joins the tagged list on activation
        m_Director = Make("director")->AddComponent<SceneStateDirector>();
        // Press reads the applied requests back from the log, so without this flag it would return
        // an empty list every time.
        m_Director->logRequests = true;
    }
    // Builds the keys on an inactive object, because the requests must be assigned before the
    // component wakes and starts to initialise.
    Ref<SceneStateDebugKeys> MakeKeys()
    {
        Ref<QuarnEngine::GameObject> go = Make("keys");
        go->SetActive(false);
        Ref<SceneStateDebugKeys> keys = go->AddComponent<SceneStateDebugKeys>();
        // Four requests make two pairs: 0 and 1 belong to the first digit, 2 and 3 to the second.
        keys->debugRequests = System::Array<SceneStateRequest>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<SceneStateRequest> request = ScriptRuntime::New<SceneStateRequest>();
            // Press takes the number from the last character of this name, so the numbering works
            // for single digits only.
            request->requestName = System::String::FromUtf8("request " + std::to_string(i));
            (*keys->debugRequests)[i] = request;
        }
        go->SetActive(true);
        // Waits at most ten frames for status 2. The check after the loop reports a start that did
        // not get there, instead of letting the loop run for ever.
        for (int frame = 0; frame < 10 && keys->get_Status() != 2; ++frame)
            RunFrame();
        EXPECT_EQ(keys->get_Status(), 2);
        return keys;
    }
    // The requests applied while the keys are down for one frame, by number.
    std::vector<int> Press(std::initializer_list<int32_t> keys)
    {
        // Earlier presses would otherwise be counted again, since the log keeps their entries.
        m_Log.Clear();
        for (int32_t key : keys)
            GetInputManager().SetKeyState(key, true);
        RunFrame();
        for (int32_t key : keys)
            GetInputManager().SetKeyState(key, false);
        // The frame with the keys up lets the next Press of the same key count as a new one. The
        // log is read after it, so a request applied on release would be reported as well.
        RunFrame();
        std::vector<int> applied;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
        {
            const std::string text = entry.message.c_str();
            // A find from the end that may only match at position 0 is a prefix test. "request 2"
            // passes it and its last character gives 2; other log lines are skipped.
            if (text.rfind("request ", 0) == 0)
                applied.push_back(text.back() - '0');
        }
        return applied;
    }

    Ref<SceneStateDirector> m_Director;
};

TEST_F(SceneStateDebugKeysTest, EachDigitTogglesBetweenItsTwoRequests)
{
    constexpr int32_t one = SceneStateDebugKeys::kFirstKey;
    constexpr int32_t two = SceneStateDebugKeys::kSecondKey;
    struct Step
    {
        std::initializer_list<int32_t> keys;
        std::vector<int> applied;
        int32_t index;
    };
    Ref<SceneStateDebugKeys> keys = MakeKeys();
    // No request has been applied yet, so the first press of either digit must take the first of
    // its pair.
    EXPECT_EQ(keys->currentIndex, -1);
    // The index carries over from step to step. From index 2, both keys apply 0 and then 2,
    // because the second digit already sees index 0. From index 0, both keys apply 1 and then 2.
    // Key 32 belongs to neither digit, so nothing is applied and the index stays at 2.
    const Step steps[] = {{{one}, {0}, 0},     {{one}, {1}, 1}, {{one}, {0}, 0},   {{two}, {2}, 2},
                          {{two}, {3}, 3},     {{two}, {2}, 2}, {{one, two}, {0, 2}, 2},
                          {{one}, {0}, 0},     {{one, two}, {1, 2}, 2}, {{32}, {}, 2}};
    for (const Step& step : steps)
    {
        EXPECT_EQ(Press(step.keys), step.applied);
        EXPECT_EQ(keys->currentIndex, step.index);
    }
}

TEST_F(SceneStateDebugKeysTest, PreviewsListTheClipNamesInControllerOrderAndPlayOneByName)
{
    AnimatorController* controller = Object::Produce<AnimatorController>();
    Keep(controller);
    const int32_t layer = controller->AddLayer("Preview");
    // The names are deliberately out of alphabetical order: a sorted list would read Bow, Idle,
    // Wave and fail the comparison below.
    for (const char* name : {"Wave", "Idle", "Bow"})
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        Keep(clip);
        clip->SetName(name);
        AnimatorStateSettings settings;
        settings.clip = clip;
        // The state carries the name of its clip, so the state check at the end of the test can
        // look for the clip's name.
        controller->AddState(layer, name, settings);
    }
    // Each preview looks for an object with a fixed name, so one animated object is made under
    // each of the two names.
    for (const char* objectName : {Brenvik::AnimationPreview::kPreviewObjectName,
                                   Brenvik::SequencePreview::kSequencePreviewObjectName})
    {
        Ref<QuarnEngine::GameObject> go = Make(objectName);
        // Kept inactive until the controller is assigned, so the animated object wakes with its
        // states already there.
        go->SetActive(false);
        ::Animator& native = GetNativeOfScriptObject<::Animator>(go->AddComponent<QuarnEngine::Animator>().Get());
        native.SetRuntimeAnimatorController(controller);
        go->AddComponent<Brenvik::StateAnimatedObject>();
        go->SetActive(true);
    }
    Ref<QuarnEngine::GameObject> host = Make("previews");
    Ref<Brenvik::AnimationPreview> animation = host->AddComponent<Brenvik::AnimationPreview>();
    Ref<Brenvik::SequencePreview> sequence = host->AddComponent<Brenvik::SequencePreview>();
    // The previews have their clip lists only after a frame has run.
    RunFrame();
    for (Brenvik::AnimatorPreview* preview : {static_cast<Brenvik::AnimatorPreview*>(animation.Get()),
                                              static_cast<Brenvik::AnimatorPreview*>(sequence.Get())})
    {
        // The loop below dereferences the list, so a missing one has to end the test here.
        ASSERT_TRUE(preview->clipNames);
        std::vector<std::string> names;
        for (const Ref<System::String>& name : *preview->clipNames)
            names.push_back(name->ToUtf8());
        EXPECT_EQ(names, (std::vector<std::string>{"Wave", "Idle", "Bow"}));
        // Both objects share one controller, so equal clip lists would not reveal a preview bound
        // to the wrong object. The name of the animator's object does.
        EXPECT_EQ(preview->previewAnimator->get_gameObject()->get_name()->ToUtf8(), preview->get_PreviewObjectName()->ToUtf8());
    }
    // The two previews play different clips, neither of them the first state added, so a preview
    // that drives the other's animator or plays nothing shows up in the checks.
    animation->PlayClip(System::String::FromUtf8("Bow"));
    sequence->PlayClip(System::String::FromUtf8("Idle"));
    RunFrame();
    EXPECT_TRUE(animation->previewAnimator->GetCurrentAnimatorStateInfo(0).IsName(System::String::FromUtf8("Bow")));
    EXPECT_TRUE(sequence->previewAnimator->GetCurrentAnimatorStateInfo(0).IsName(System::String::FromUtf8("Idle")));
}
} // namespace SceneStateDebugKeysTests
} // namespace GameTests
