#pragma once
// RunDriver: automation of ours that plays the sample level as a player would and reports the run
// (SampleGame/README.md). A click in a scene with an event system, a tap always, and start where the
// scene has one are touches on the control's place that the event system must turn into its click
// (RunDriverTaps.cpp); elsewhere a click runs the button's click path or switches the toggle on. A console
// line calls the named method of this driver through the developer console, shown for that frame.
// Its summary answers the shell (IRunSummary.h). Bad input is logged naming the file (and the script's
// line) and quits with status 1 without an outcome. Main thread.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/BuildingInput/LinkDragInput.h"
#include "Game/Camera/GameCamera.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Simulation/WorldHash.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "SampleGame/Scripts/BuildScript.h"
#include "SampleGame/Scripts/IRunSummary.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequest.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Toggle.h"
#include "StandIns/ScriptRuntime/Stopwatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SampleGame
{
using ScriptRuntime::Ref;

// Where the driver is in the run.
enum class RunPhase : int32_t
{
    Loading = 0,
    Settling = 1,
    Playing = 2,
    Running = 3,
    Done = 4,
    Failed = 5,
    AwaitingObjects = 6,
    Menu = 7,
    Fetching = 8,
};

class RunDriver final : public QuarnEngine::MonoBehaviour, public IRunSummary
{
    SCRIPT_CLASS(RunDriver, QuarnEngine::MonoBehaviour)

public:
    // The longest wait for a level fetched from an http or https address, in seconds of wall time
    // (however many frames pass meanwhile).
    static constexpr float kFetchSeconds = 30.0f;
    SCRIPT_HIDDEN static constexpr const char* kSampleLevel = "/Levels/sample.level";

    void Update();
    // Folds the arrival zone's marker's local scale into the pulse hash, every frame the level's
    // objects are there; with the host's pulse trace also logs it with the frame and the zone's count.
    void LateUpdate();
    void OnDestroy();
    // "arrivals=A broken=B cost=C steps=S hash=H pulse=P" once the run is over; else why there is none.
    Ref<System::String> RunSummary() override;
    // Called after every simulation step while the run lasts.
    void OnStepFinished();
    // The loader's ObjectsLoaded.
    void OnObjectsLoaded();
    // The count of the script's steps that belong to the menu scene.
    SCRIPT_HIDDEN static size_t MenuStepCount(const std::vector<BuildStep>& script);
    SCRIPT_ATTR(DebugMember(true, true)) RunPhase get_Phase() { return m_Phase; }
    // The position of the joint of that name, in model units with one decimal ("(0.0, 0.0)" for the left
    // anchor); kNoJointText when the scene has no such joint.
    SCRIPT_ATTR(DebugMethod(true, true)) Ref<System::String> JointPosition(Ref<System::String> name);
    // The methods a build script's console line may call: the ones the developer console lists for
    // this driver, with their parameters' names.
    SCRIPT_HIDDEN std::vector<BuildScriptConsoleMethod> ConsoleMethods();
    // What JointPosition answers for a name no joint has.
    SCRIPT_HIDDEN static constexpr const char* kNoJointText = "no such joint";

    // Frames between the level's load and the building state, and between that and the first step.
    int32_t settleFrames = 3;
    // The longest move of a drag's touch in one frame, in pixels.
    float dragStep = 24.0f;

private:
    RunPhase m_Phase = RunPhase::Loading;
    int32_t m_StepIndex = 0;
    int32_t m_StepFrame = 0;
    int32_t m_TargetSteps = 0;
    int32_t m_PlacedBefore = 0;
    QuarnEngine::Vector2 m_DragFrom{};
    QuarnEngine::Vector2 m_DragTo{};
    int32_t m_DragMoves = 0;
    Ref<System::String> m_LevelPath;
    Ref<QuarnEngine::Networking::QuarnWebRequest> m_Fetch;
    // Started with the fetch: the monotonic clock (Stopwatch's, which tests may drive), never the frames'.
    Ref<System::Diagnostics::Stopwatch> m_FetchWait;
    Ref<Brenvik::LevelEntry> m_Level;
    Ref<System::String> m_Failure;
    int32_t m_Arrivals = 0;
    int32_t m_Broken = 0;
    int32_t m_Cost = 0;
    int32_t m_Steps = 0;
    uint64_t m_Hash = 0;
    // The arrival zone's animator, its count of arrivals as last seen, and its child "Marker", which
    // the animator pulses at each arrival; the FNV-1a hash of the marker's local scale, frame by frame.
    Ref<QuarnEngine::Animator> m_ZoneAnimator;
    Ref<Brenvik::ArrivalZone> m_Zone;
    int32_t m_ZoneArrivals = 0;
    Ref<QuarnEngine::Transform> m_Marker;
    uint64_t m_Pulse = Brenvik::kRunHashStart;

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
    // The arrival zone's animator and marker, once the level's objects are placed.
    void FindArrivalPulse();
    // Sets the animator's "Arrived" in the frame the zone's arrival count rises.
    void WatchArrivals();
    // False (stopped) when the build script cannot be used; true without one.
    bool ReadBuildScript();
    // Reads the level the host names: a file, or an http or https address fetched through a web
    // request (the loading phase then polls it each frame, at most kFetchSeconds of wall time,
    // RunPhase::Fetching).
    void LoadLevel();
    void PollFetch();
    // The level's entry (m_Level), named for the level file, and its selection in the level source.
    void NewLevelEntry();
    void SelectLevel();
    // The level file's bytes, from the file or the fetch: decoded, checked and handed to the level source.
    void UseLevelBytes(Ref<System::Array<uint8_t>> bytes);
    // False (failed, naming the file) for a level the level object loader would refuse: one whose content
    // the level hash table does not record under the entry's name. The loader would go back to the menu,
    // and the run would go on without an outcome.
    bool IsRecordedByHashTable(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document);
    // Every record of the level has its object, or the run fails naming the file.
    void CheckObjects();
    // In the level scene, after the build script and the level file the host names (RunHost.h) were read,
    // the level handed to the level source, the level object loader's objects built from the level's bundle,
    // the scene's start sequence over and building entered as the level session would: the script's steps
    // after the menu part, a frame at a time.
    void PlayStep();
    // In the menu scene (a scene without a state broadcaster): waits for the scene's start sequence, then
    // plays the build script's menu part: its leading click, tap and wait steps up to the last click,
    // which is to load the level scene; the level scene's driver goes on after them. Then nothing until the scene goes.
    void PlayMenuStep();
    // A click's or a tap's frames: false while it goes on, or (failed) when the path names no active
    // object (or a hidden one), one without a button or toggle, a disabled one, one off the canvas or the
    // screen or covered by another, or the tap clicked nothing; true at once for a click by call. A tap
    // needs the scene's event system.
    bool Click(int32_t step);
    // The active object at m_TapPath into m_TapTarget; false (failed) when there is none, saying
    // whether it is hidden.
    bool FindTapTarget(int32_t step);
    // The first frame of a tap on m_TapTarget: false, and failed when the control is disabled or cannot
    // be tapped.
    bool StartTap(int32_t step);
    // The tap's later frames: the touch's end, then waiting for the click; true once clicked.
    bool PlayTapFrames(int32_t step);
    // A start step's frames: with an event system a tap on the level's start button, which must start
    // the run; without one the run started by call. True once the run started.
    bool PressStart(int32_t step);
    // Where the tap of the step lands, its control listened to; false when it cannot be tapped (failed,
    // or, while m_TapWaits allows, waiting a frame for the control to be reached).
    bool BeginTap(int32_t step);
    void EndTap();
    void OnTapClicked() { m_TapClicked = true; }
    void OnTapToggled(bool) { m_TapClicked = true; }
    // The drag's frames: false while it goes on. A drag is a touch on the screen, moved at most dragStep
    // pixels a frame, that the pointer input and the link builder turn into a link.
    bool PlayDrag(int32_t step);
    bool BeginDrag(int32_t step);
    // The screen pixel of the drag's start (which must be a joint) or end; false (failed) when the level
    // or the bridge lacks its joint.
    bool ScreenPointOf(int32_t step, bool isStart, QuarnEngine::Vector2& pixel);
    // The active game object of that name's bridge joint, or null.
    static Ref<Brenvik::BridgeJoint> FindJoint(Ref<System::String> name);
    // A console step: shows the scene's developer console with its log block open and calls the method
    // through it at once, its line printed, so that the console's frame shows the call and its answer.
    // False (failed) when the scene has no console, it lists no such method or the call raises.
    bool OpenConsole(int32_t step);
    // In the first frame after OpenConsole: the console hidden again. Nothing while none is shown.
    void CloseConsole();
    Ref<Brenvik::BridgeJoint> JointAt(QuarnEngine::Vector2 modelPoint);
    // The run's steps counted from the start on, and the attempt recorded.
    void StartRun(int32_t step);
    void RecordAttempt();
    void Finish();
    // Lays the outcome line out with the built-in font and logs the label's counts and size.
    void LogOutcomeLabel(Ref<System::String> outcome);
    void Fail(Ref<System::String> message);
    // Fail for a problem already logged.
    void Stop(Ref<System::String> failure);
    // "<build script>:<line>: " of the step.
    Ref<System::String> StepPlace(int32_t step);
    QuarnEngine::Vector2 m_TapPixel{};
    // The tapped object's path as the step names it (or, for start, the start button's).
    SCRIPT_HIDDEN std::string m_TapPath;
    // Frames the current tap has waited for its control to be reached.
    int32_t m_TapWaits = 0;
    Ref<QuarnEngine::GameObject> m_TapTarget;
    bool m_TapClicked = false;
    Ref<QuarnEngine::UI::Button> m_TapButton;
    Ref<QuarnEngine::UI::Toggle> m_TapToggle;
    Ref<System::Action<>> m_TapClickListener;
    Ref<System::Action<bool>> m_TapToggleListener;
    Ref<System::Action<>> m_StepFinished;
    Ref<System::Action<>> m_ObjectsLoaded;
    bool m_HaveObjects = false;
    // The console step whose console is shown (-1 for none), the frame it was shown in, and the console.
    int32_t m_ConsoleStep = -1;
    int32_t m_ConsoleFrame = 0;
    Ref<OstrevanDiagnostics::DebugConsole> m_Console;
    SCRIPT_HIDDEN std::vector<BuildStep> m_Script;
};
} // namespace SampleGame

SCRIPT_ENUM(SampleGame::RunPhase)
