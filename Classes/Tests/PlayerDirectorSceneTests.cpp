// A playable graph in the player's own frames, end to end in child processes: one child writes a data
// folder whose boot scene's one object carries the test component that owns a graph (made by the
// director manager, a counting script playable behind a script output, played in game time from its
// Awake); a second child starts the player on it and steps frames of 0.02 s under a clock it moves.
// Each frame prepares and processes the playable once, and its local time follows the deltas of the
// frames after the first (the director gives no time on the first frame after the time reset that the
// first scene's load makes).
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestModules.h"
#include "Classes/Tests/PlayerTestScripts.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

void AddTheGraphOwner(QuarnEngine::GameObject& boot)
{
    boot.AddComponent<SceneGraphOwner>();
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
    EXPECT_EXIT(
        {
            NameRun("director scene");
            PlayerTestModules::WriteBootSceneDataAndExit(ApplicationFolder(), &AddTheGraphOwner);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            NameRun("director scene");
            RunPlayerUntilTheTestEnds({.loadFirstScene = &StepTheSceneAndExit,
                                       .initNoGraphics = &PlayerTestModules::InitPlayerNoGraphics,
                                       .folder = ApplicationFolder()});
        },
        testing::ExitedWithCode(0), "");
    RunCommand("rm -rf '" + ApplicationFolder() + "'");
}
} // namespace PlayerDirectorSceneTests
