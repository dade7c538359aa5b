// A menu's way into a scene, end to end in a child process: the player on the data builder's menu data
// (two scenes in the build settings, "Menu" and "Level") loads the menu scene; a click through the start
// button's click path has the scene loader count its default delay down in frames of 1/60 s while the
// load overlay fades in, then load "Level" asynchronously; once it has loaded the loader is idle and the
// kept overlay clear, and the new scene's start sequencer activates its two steps after 0.5 s of real
// time and fires Completed once when both have finished.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "SampleGame/Scripts/StartStep.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace MenuSceneTests
{
using namespace PlayerStartupTests;
using Brenvik::SceneLoaderState;
using Brenvik::SequencerState;
using ScriptRuntime::Ref;

int g_Completed = 0;

// The player's first scene, then the test's own frames of 1/60 s under a clock it moves; exits.
void PlayTheMenuAndExit()
{
    LogCapture log;
    LoadFirstScene();
    SteppedFrames frames(1.0 / 60.0);
    auto frame = [&frames] { frames.Step(); };
    for (int i = 0; i < 5; ++i)
        frame();
    Ref<QuarnEngine::UI::Button> button = ScriptOn<QuarnEngine::UI::Button>("Start Button");
    Ref<Brenvik::SceneLoader> loader = ScriptOn<Brenvik::SceneLoader>("[Scene Loading]");
    Ref<QuarnEngine::CanvasGroup> overlay = ComponentOn<QuarnEngine::CanvasGroup>("[Scene Loading]");
    if (!button || !loader || !overlay)
        FinishRun(2, "the menu scene lacks its button, loader or overlay");
    if (loader->get_State() != SceneLoaderState::Idle || overlay->get_alpha() != 0.0f)
        FinishRun(3, "the loader is not idle or the overlay not clear before the click");

    button->Press();
    if (loader->get_State() != SceneLoaderState::Waiting)
        FinishRun(4, "the click did not start the loader's countdown");
    for (int i = 1; i <= 11; ++i)
    {
        frame();
        fprintf(stderr, "frame %d: overlay alpha %.4f\n", i, static_cast<double>(overlay->get_alpha()));
        if (std::fabs(overlay->get_alpha() - static_cast<float>(i) / 12.0f) > 1e-4f || !overlay->get_blocksRaycasts())
            FinishRun(5, "the overlay does not fade in with the countdown");
    }
    frame();
    if (loader->get_State() != SceneLoaderState::Loading || overlay->get_alpha() != 1.0f)
        FinishRun(6, "the countdown did not end in the load at 0.2 s with the overlay covering");

    // The load runs on the loading thread: frames go on (a millisecond apart) until the scene is in.
    int waited = 0;
    for (; waited < 3000 && loader->get_State() != SceneLoaderState::Idle; ++waited)
    {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (loader->get_State() != SceneLoaderState::Idle)
        FinishRun(7, "the scene-loaded event never returned the loader to idle");
    Ref<Brenvik::SceneStartSequencer> sequencer = ScriptOn<Brenvik::SceneStartSequencer>("Start Sequencer");
    if (!sequencer || FindGameObjectNamed("Start Button") != nullptr)
        FinishRun(8, "\"Level\" did not replace the menu scene");
    sequencer->add_Completed(System::Action<>::FromLambda([] { ++g_Completed; }));
    frame();
    if (overlay->get_alpha() != 0.0f || overlay->get_blocksRaycasts())
        FinishRun(9, "the kept overlay is not clear once the scene is in");

    Ref<SampleGame::StartStep> build = ScriptOn<SampleGame::StartStep>("Build Step");
    Ref<SampleGame::StartStep> decorate = ScriptOn<SampleGame::StartStep>("Decorate Step");
    if (!build || !decorate)
        FinishRun(10, "the level scene lacks its start steps");
    int level = 0;
    for (; level < 120 && sequencer->get_State() != SequencerState::Done; ++level)
    {
        frame();
        if (level < 25 && (build->Status != 0 || decorate->Status != 0))
            FinishRun(11, "a step started before the sequencer's delay");
    }
    fprintf(stderr, "Done %d frames after the first frame of \"Level\"\n", level);
    if (sequencer->get_State() != SequencerState::Done || build->Status != 2 || decorate->Status != 2)
        FinishRun(12, "the sequencer did not finish both steps");
    for (int i = 0; i < 30; ++i)
        frame();
    if (g_Completed != 1)
        FinishRun(13, "Completed did not fire exactly once");
    FinishRunOnLoggedErrors(log, 14);
    int finishedSteps = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        finishedSteps += std::string(entry.message.c_str()).find("Start step ") == 0 ? 1 : 0;
    if (finishedSteps != 2)
        FinishRun(15, "the steps did not log their ends");
    FinishRun(0);
}

TEST(MenuScenes, AClickedMenuButtonLoadsTheSecondSceneBehindTheOverlayAndItsSequencerCompletesOnce)
{
    EXPECT_EXIT(
        {
            NameRun("menu scenes");
            MakeRunFolder("-menu-scenes");
            RunPlayerUntilTheTestEnds({.loadFirstScene = &PlayTheMenuAndExit});
        },
        testing::ExitedWithCode(0), "");
}
} // namespace MenuSceneTests
