// A menu's way into a scene, end to end in a child process: the player on the data builder's menu data
// (two scenes in the build settings, "Menu" and "Level") loads the menu scene; a click through the start
// button's click path has the scene loader count its default delay down in frames of 1/60 s while the
// load overlay fades in, then load "Level" asynchronously; once it has loaded the loader is idle and the
// kept overlay clear, and the new scene's start sequencer activates its two steps after 0.5 s of real
// time and fires Completed once when both have finished.
#include "Classes/PlayerShell.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "SampleGame/Scripts/StartStep.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace MenuSceneTests
{
using namespace PlayerStartupTests;
using Brenvik::SceneLoaderState;
using Brenvik::SequencerState;
using ScriptRuntime::Ref;

std::string g_Folder;

[[noreturn]] void Finish(int status, const char* why = nullptr)
{
    if (why != nullptr)
        fprintf(stderr, "menu scenes: %s\n", why);
    RunCommand("rm -rf '" + g_Folder + "'");
    std::_Exit(status);
}

int g_Completed = 0;

// The player's first scene, then the test's own frames of 1/60 s under a clock it moves; exits.
void PlayTheMenuAndExit()
{
    LogCapture log;
    LoadFirstScene();
    FakeLoopClock clock;
    auto frame = [&clock]
    {
        clock.Advance(1.0 / 60.0);
        PlayerLoop();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    Ref<QuarnEngine::UI::Button> button = ScriptOn<QuarnEngine::UI::Button>("Start Button");
    Ref<Brenvik::SceneLoader> loader = ScriptOn<Brenvik::SceneLoader>("[Scene Loading]");
    Ref<QuarnEngine::CanvasGroup> overlay = ComponentOn<QuarnEngine::CanvasGroup>("[Scene Loading]");
    if (!button || !loader || !overlay)
        Finish(2, "the menu scene lacks its button, loader or overlay");
    if (loader->get_State() != SceneLoaderState::Idle || overlay->get_alpha() != 0.0f)
        Finish(3, "the loader is not idle or the overlay not clear before the click");

    button->Press();
    if (loader->get_State() != SceneLoaderState::Waiting)
        Finish(4, "the click did not start the loader's countdown");
    for (int i = 1; i <= 11; ++i)
    {
        frame();
        fprintf(stderr, "frame %d: overlay alpha %.4f\n", i, static_cast<double>(overlay->get_alpha()));
        if (std::fabs(overlay->get_alpha() - static_cast<float>(i) / 12.0f) > 1e-4f || !overlay->get_blocksRaycasts())
            Finish(5, "the overlay does not fade in with the countdown");
    }
    frame();
    if (loader->get_State() != SceneLoaderState::Loading || overlay->get_alpha() != 1.0f)
        Finish(6, "the countdown did not end in the load at 0.2 s with the overlay covering");

    // The load runs on the loading thread: frames go on (a millisecond apart) until the scene is in.
    int frames = 0;
    for (; frames < 3000 && loader->get_State() != SceneLoaderState::Idle; ++frames)
    {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (loader->get_State() != SceneLoaderState::Idle)
        Finish(7, "the scene-loaded event never returned the loader to idle");
    Ref<Brenvik::SceneStartSequencer> sequencer = ScriptOn<Brenvik::SceneStartSequencer>("Start Sequencer");
    if (!sequencer || FindGameObjectNamed("Start Button") != nullptr)
        Finish(8, "\"Level\" did not replace the menu scene");
    sequencer->add_Completed(System::Action<>::FromLambda([] { ++g_Completed; }));
    frame();
    if (overlay->get_alpha() != 0.0f || overlay->get_blocksRaycasts())
        Finish(9, "the kept overlay is not clear once the scene is in");

    Ref<SampleGame::StartStep> build = ScriptOn<SampleGame::StartStep>("Build Step");
    Ref<SampleGame::StartStep> decorate = ScriptOn<SampleGame::StartStep>("Decorate Step");
    if (!build || !decorate)
        Finish(10, "the level scene lacks its start steps");
    for (frames = 0; frames < 120 && sequencer->get_State() != SequencerState::Done; ++frames)
    {
        frame();
        if (frames < 25 && (build->Status != 0 || decorate->Status != 0))
            Finish(11, "a step started before the sequencer's delay");
    }
    fprintf(stderr, "Done %d frames after the first frame of \"Level\"\n", frames);
    if (sequencer->get_State() != SequencerState::Done || build->Status != 2 || decorate->Status != 2)
        Finish(12, "the sequencer did not finish both steps");
    for (int i = 0; i < 30; ++i)
        frame();
    if (g_Completed != 1)
        Finish(13, "Completed did not fire exactly once");
    int finishedSteps = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
    {
        if (entry.type == LogType::Error || entry.type == LogType::Exception || entry.type == LogType::Assert)
        {
            fprintf(stderr, "logged: %s\n", entry.message.c_str());
            Finish(14, "the run logged an error");
        }
        finishedSteps += std::string(entry.message.c_str()).find("Start step ") == 0 ? 1 : 0;
    }
    if (finishedSteps != 2)
        Finish(15, "the steps did not log their ends");
    Finish(0);
}

TEST(MenuScenes, AClickedMenuButtonLoadsTheSecondSceneBehindTheOverlayAndItsSequencerCompletesOnce)
{
    EXPECT_EXIT(
        {
            g_Folder = MakeTemporaryFolder();
            if (mkdir((g_Folder + "/Data").c_str(), 0755) != 0 || !WriteDataFolder(g_Folder + "/Data", "-menu-scenes"))
                Finish(100, "the data builder failed");
            PlayerShellCalls calls = PlayerShellCalls::Default();
            calls.loadFirstScene = &PlayTheMenuAndExit;
            QuarnAppController controller(g_Folder.c_str(), calls);
            Finish(RunApplicationMain(controller) == 0 ? 101 : 102, "the player ended before the test did");
        },
        testing::ExitedWithCode(0), "");
}
} // namespace MenuSceneTests
