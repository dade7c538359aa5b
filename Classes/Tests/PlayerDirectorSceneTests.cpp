// A playable graph in the player's own frames, end to end in child processes: one child writes a data
// folder whose boot scene's one object carries the test component that owns a graph (made by the
// director manager, a counting script playable behind a script output, played in game time from its
// Awake); a second child starts the player on it and steps frames of 0.02 s under a clock it moves.
// Each frame prepares and processes the playable once, and its local time follows the deltas of the
// frames after the first (the director gives no time on the first frame after the time reset that the
// first scene's load makes).
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestScripts.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/TestFolders.h"
#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace PlayerDirectorSceneTests
{
using namespace PlayerStartupTests;
using PlayerTestScripts::SceneGraphOwner;

constexpr int kFrames = 25;
constexpr double kFrameSeconds = 0.02;

// Both children's: the scratch folder is the parent's in a death-test child, so the player finds
// what the writer left.
std::string ApplicationFolder()
{
    return TestFolders::ScratchFolder() + "/director-scene";
}

// The player's script modules, then the test modules (the scene's component is of the second, whose
// image the written script manager lists; its base and the counting behaviour are of the first).
void RegisterModulesAndTheTestModules()
{
    RegisterScriptModules();
    PlayableTestScripts::RegisterPlayableTestScripts();
    PlayerTestScripts::RegisterPlayerTestScripts();
}

bool StartScriptRuntimeWithTheTestModule()
{
    SetScriptingRuntimeLists(ScriptingRuntimeLists{&RegisterAllBindings, &RegisterModulesAndTheTestModules});
    const char* const scriptArguments[] = {""};
    return InitializeScriptingRuntime("", "", 1, scriptArguments);
}

void AddTheGraphOwner(QuarnEngine::GameObject& boot)
{
    boot.AddComponent<SceneGraphOwner>();
}

// Child process: the data builder's smallest folder (the boot scene alone), its "Boot" object with the
// test component, written as the data builder writes it, with the test module registered.
[[noreturn]] void WriteTheDataAndExit()
{
    NameRun("director scene");
    const std::string folder = ApplicationFolder();
    RunCommand("rm -rf '" + folder + "'");
    if (mkdir(folder.c_str(), 0755) != 0 || mkdir((folder + "/Data").c_str(), 0755) != 0)
        FinishRun(2, "cannot make the application folder");
    if (!RunStartup(StartupStage::ObjectModel))
        FinishRun(3, "the object model did not start");
    if (!StartScriptRuntimeWithTheTestModule())
        FinishRun(4, "the script runtime did not start");
    PlayerDataOptions options;
    options.bootSceneOnly = true;
    options.extraImages = {"PlayableTests.dll", "PlayerTests.dll"};
    options.fillBootObject = &AddTheGraphOwner;
    std::string error;
    const bool written = WritePlayerDataFolder(folder + "/Data", options, &error);
    RunCleanup(StartupStage::ObjectModel);
    CleanupScriptingRuntime();
    RunCleanup(StartupStage::Static);
    if (!written)
    {
        fprintf(stderr, "%s\n", error.c_str());
        FinishRun(5, "the data folder was not written");
    }
    FinishRun(0);
}

// The script manager opens its images while the player starts without graphics, so the test module
// is registered before: the runtime starts here with both lists, and the player's own start finds it
// started and every class in place (the lists run on a process's first start only).
void InitWithTheTestModule(const char* applicationFolder)
{
    if (!StartScriptRuntimeWithTheTestModule())
        FinishRun(6, "the script runtime did not start");
    InitPlayerNoGraphics(applicationFolder);
}

// The player's first scene, then the test's own frames of 0.02 s under a clock it moves; exits.
void StepTheSceneAndExit()
{
    LogCapture log;
    LoadFirstScene();
    SteppedFrames frames(kFrameSeconds);
    ScriptRuntime::Ref<SceneGraphOwner> owner = ScriptOn<SceneGraphOwner>("Boot");
    if (!owner || !owner->m_Counter)
        FinishRun(7, "the boot scene's object lacks the graph owner, or its Awake made no graph");
    frames.Step(kFrames);
    const int32_t prepared = owner->m_Counter->m_Prepared;
    const int32_t processed = owner->m_Counter->m_Processed;
    const double localTime = owner->m_Playable.GetTime();
    fprintf(stderr, "after %d frames: PrepareFrame %d, ProcessFrame %d, local time %.6f, delta %.6f\n", kFrames,
            prepared, processed, localTime, static_cast<double>(GetTimeManager().GetDeltaTime()));
    if (prepared != kFrames || processed != kFrames)
        FinishRun(8, "the playable was not prepared and processed once a frame");
    // The first scene's load resets the time manager, and the director manager hears the reset: the
    // first frame after it gives the graphs no time (while the time manager's own first delta is the
    // nominal 0.02 s), so the playable is prepared on every frame but advanced by the later ones only.
    if (std::fabs(localTime - (kFrames - 1) * kFrameSeconds) > 1e-5)
        FinishRun(9, "the playable's local time is not the deltas of the frames after the first");
    FinishRunOnLoggedErrors(log, 10);
    FinishRun(0);
}

TEST(PlayerDirectorScene, PreparesAndProcessesTheGraphASceneComponentOwnsOnceAFrameWhenThePlayerStepsFrames)
{
    // Nothing runs here before the children: each re-runs the test up to its own statement.
    EXPECT_EXIT(WriteTheDataAndExit(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            NameRun("director scene");
            RunPlayerUntilTheTestEnds({.loadFirstScene = &StepTheSceneAndExit,
                                       .initNoGraphics = &InitWithTheTestModule,
                                       .folder = ApplicationFolder()});
        },
        testing::ExitedWithCode(0), "");
    RunCommand("rm -rf '" + ApplicationFolder() + "'");
}
} // namespace PlayerDirectorSceneTests
