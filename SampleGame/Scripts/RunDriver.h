#pragma once
// RunDriver: automation of ours that plays the sample level as a player would and reports the run. In
// the level scene it reads the level file the shell names (-level, else the sample's
// Raw/Levels/sample.level under the streaming assets), hands the level to the level source and the
// selection, waits for the level object loader (which the scene's start sequencer activates) to build its
// objects from the level's bundle, with their saved state (the arrival candidates' numbers among it), then
// for the scene to settle, and enters the building state, as the level session would. Then it plays the
// build script's steps one after the other, a frame at a time:
//   drag: each end mapped to screen pixels through the game camera at that frame (a joint by its name
//         or its grid point; the start must be a joint by then), then a touch that begins on the start,
//         moves a step a frame (dragStep pixels at most) and ends on the end, through the shell's touch
//         entry; the pointer input and the link builder do the rest. A drag that placed no link fails.
//   wait: that many frames of nothing.
//   start: the start button's press (StartSimulation(true)), which counts as an attempt of the level in
//         its progress record (the entry's counter, in the save image; the next save writes it); after
//         that many simulation steps the outcome is taken and the player quits with status 0.
// Without a build script the level stays in the building state for the shell's own touches.
// The outcome: arrivals counted by the arrival zones, broken links, the bridge's cost, the steps run and
// a hash of every body's pose and velocities with the outcome (WorldHash.h), as RunSummary answers it,
// and a line of where the vehicles ended. Bad input (a level file that is missing or damaged, a prefab
// the data lacks, a joint the level or the bridge lacks, a drag that placed nothing) is logged naming
// the file (and the script's line) and quits with status 1 without an outcome. Main thread.
#include "Game/Building/LinkDragInput.h"
#include "Game/Camera/GameCamera.h"
#include "Game/LevelPresentation/LevelObjectLoader.h"
#include "Game/LevelRuntime/BridgeController.h"
#include "Game/LevelRuntime/BridgeJoint.h"
#include "Game/LevelState/LevelEntry.h"
#include "Game/LevelState/LevelSelection.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/Vector2.h"
#include "ScriptAPI/Vector3.h"

#include <cstdint>

namespace SampleGame
{
using ScriptRuntime::Ref;

class RunDriver final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RunDriver, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kLoading = 0;
    static constexpr int32_t kSettling = 1;
    static constexpr int32_t kPlaying = 2;
    static constexpr int32_t kRunning = 3;
    static constexpr int32_t kDone = 4;
    static constexpr int32_t kFailed = 5;
    static constexpr int32_t kAwaitingObjects = 6;
    SCRIPT_HIDDEN static constexpr const char* kSampleLevel = "/Levels/sample.level";

    void Update();
    void OnDestroy();
    // "arrivals=A broken=B cost=C steps=S hash=H" once the run is over; else why there is none.
    Ref<System::String> RunSummary();
    // Called after every simulation step while the run lasts.
    void OnStepFinished();
    // The loader's ObjectsLoaded.
    void OnObjectsLoaded();

    // Frames between the level's load and the building state, and between that and the first step.
    int32_t settleFrames = 3;
    // The longest move of a drag's touch in one frame, in pixels.
    float dragStep = 24.0f;

private:
    int32_t m_Phase = kLoading;
    int32_t m_StepIndex = 0;
    int32_t m_StepFrame = 0;
    int32_t m_TargetSteps = 0;
    int32_t m_PlacedBefore = 0;
    QuarnEngine::Vector2 m_DragFrom{};
    QuarnEngine::Vector2 m_DragTo{};
    int32_t m_DragMoves = 0;
    Ref<System::String> m_LevelPath;
    Ref<Brenvik::LevelEntry> m_Level;
    Ref<System::String> m_Failure;
    int32_t m_Arrivals = 0;
    int32_t m_Broken = 0;
    int32_t m_Cost = 0;
    int32_t m_Steps = 0;
    uint64_t m_Hash = 0;

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<Brenvik::LevelSource> m_LevelSource;
    Ref<Brenvik::LevelSelection> m_LevelSelection;
    Ref<Brenvik::LevelObjectLoader> m_Loader;
    Ref<Brenvik::GameCamera> m_GameCamera;
    Ref<Brenvik::BridgeController> m_Controller;
    Ref<Brenvik::SimulationStepper> m_Stepper;
    Ref<Brenvik::FarseerWorld> m_World;
    Ref<Brenvik::LinkDragInput> m_DragInput;

    void FindScene();
    void LoadLevel();
    // Every record of the level has its object, or the run fails naming the file.
    void CheckObjects();
    void PlayStep();
    // The drag's frames: false while it goes on.
    bool PlayDrag(int32_t step);
    bool BeginDrag(int32_t step);
    // The end's screen pixel; false (failed) when the level or the bridge lacks its joint.
    bool ScreenPointOf(int32_t step, int32_t end, bool mustBeJoint, QuarnEngine::Vector2& pixel);
    Ref<Brenvik::BridgeJoint> JointAt(QuarnEngine::Vector2 modelPoint);
    void StartRun(int32_t step);
    void RecordAttempt();
    void Finish();
    void Fail(Ref<System::String> message);
    // "<build script>:<line>: " of the step.
    Ref<System::String> StepPlace(int32_t step);
    Ref<System::Action<>> m_StepFinished;
    Ref<System::Action<>> m_ObjectsLoaded;
    bool m_HaveObjects = false;
};
} // namespace SampleGame
