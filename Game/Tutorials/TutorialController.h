#pragma once
// TutorialController: runs the current level's tutorial, one a level scene. It loads every block of the tutorial table
// when it initialises and starts the level's block when the scene start sequence has finished (at once when it already
// has), unless tutorials are off in the settings or the block's id is marked completed (a forced start runs it anyway).
// The step routine takes the steps in turn: a step may wait for an event, runs its command (highlights, shown children,
// the camera, the joint mover's mode, else the tutorial permissions), plays its voice with the effects volume lowered,
// and waits for its conditions (events fired by the game or the continue button, timeouts). Game notifications become
// events by name. A step whose routine fails (a camera index that is no number, a null highlight list) logs once and
// ends the tutorial through Ended, whose closing command restores the permissions. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Tutorials/Definitions/TutorialBlock.h"
#include "Game/Tutorials/Definitions/TutorialStep.h"

#include <cstdint>

namespace OstrevanAudio
{
class AudioObject;
}
namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
class AudioVolumeApplier;
class BridgeController;
class CameraInputController;
class GameSettings;
class JointMove;
class JointMover;
class SavedStatistics;
class LevelSource;
class LinkModeToggle;
class NamedFlagStore;
class SceneStartSequencer;
class SelectionController;
class TutorialPermissions;
class UiStateModel;

enum class TutorialState : int32_t
{
    Idle = 0,
    Running = 1,
    Finished = 2,
};

// The events the controller fires from game notifications; the tutorial table waits on these names.
namespace TutorialEvents
{
constexpr const char* kState1 = "StateSimulation";
constexpr const char* kState2 = "StateBuilding";
constexpr const char* kState3 = "StateSecondary";
constexpr const char* kMode2 = "JointModeMove";
constexpr const char* kMode3 = "JointModeDelete";
constexpr const char* kBridgeChanged = "BridgeChanged";
constexpr const char* kBridgeEmpty = "BridgeEmpty";
// No ':' or ',' in these: the names stand in condition texts.
constexpr const char* kUiStatePrefix = "UiState.";
constexpr const char* kUiStateSeparator = "=";
constexpr const char* kNotices[] = {"MoveStarted", "ResultReached", "MoveEnded", "JointPlaced", "LinkToggled", "Notice6"};
// The closing command sent when a tutorial ends.
constexpr const char* kClosingCommand = "AllPermissions:true";
} // namespace TutorialEvents

class TutorialController final : public StateListenerBehaviour
{
    SCRIPT_CLASS(TutorialController, StateListenerBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kCheckNamesDelay = 0.2f;
    // The joint mover's modes the tutorial names.
    SCRIPT_HIDDEN static constexpr int32_t kMoveJointMode = 2;
    SCRIPT_HIDDEN static constexpr int32_t kDeleteJointMode = 3;

    void Ctor();
    bool IsSingletonObject() override { return true; }
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnStateEvent2(LevelState previous, LevelState state) override;

    // The routine's handle, or null when nothing started (Ended was raised).
    Ref<Ostrevan::RoutineHandle> StartTutorial(bool force);
    Ref<Ostrevan::RoutineHandle> StartTutorial() { return StartTutorial(false); }
    void StopTutorial();
    void SkipTutorial();
    // Ends a running timeout wait in the next frame; event waits go on.
    void NextStep() { skipWait = true; }
    // Removes the first pending entry of the name; an event nothing waits for is dropped.
    void FireEvent(Ref<System::String> name);
    void FireDebugEvent() { FireEvent(debugEventName); }
    void ClearPendingEvents();
    bool HasTutorial(Ref<System::String> id);
    void LoadDefinitions();
    void MarkCurrentTutorialDone();
    void ExecuteCommand(Ref<System::String> command, Ref<System::String> argument);
    void PlayVoice(Ref<System::String> id);
    void StopVoice();
    // Whether every name of the argument (split at ',' and ' ') is a required name.
    bool CheckNames(Ref<System::String> argument);

    TutorialState get_State() { return state; }
    void set_State(TutorialState value) { state = value; }
    bool get_HighlightActive() { return highlightActive; }
    void set_HighlightActive(bool value) { highlightActive = value; }
    Ref<System::Collections::Generic::List<System::String>> get_HighlightedIds() { return highlightedIds; }
    bool get_TutorialEnabled() { return TutorialEnabled; }
    int32_t get_StepIndex() { return stepIndex; }

    SCRIPT_EVENT(Started, System::Action<>)
    SCRIPT_EVENT(Ended, System::Action<>)

    // Scene data.
    bool TutorialEnabled = false;
    Ref<System::String> debugEventName;
    float voiceVolumeFactor = 0.5f;
    Ref<System::Collections::Generic::List<System::String>> requiredNames;
    bool logCommands = false;

    Ref<UiStateModel> uiStates;
    Ref<GameTables> tables;
    Ref<SelectionController> operationTracker;
    Ref<BridgeController> construction;
    Ref<JointMover> jointMover;
    Ref<LinkModeToggle> linkToggler;
    Ref<NamedFlagStore> completionStore;
    Ref<CameraInputController> cameraControl;
    Ref<TutorialPermissions> permissions;
    Ref<SceneStartSequencer> startSequencer;
    Ref<LevelSource> levelSource;
    Ref<AudioVolumeApplier> optionsPage;
    Ref<GameSettings> gameOptions;
    // The player statistics whose growth marks the tutorial done (scene data).
    Ref<SavedStatistics> playerStatistics;
    Ref<System::Collections::Generic::Dictionary<System::String, TutorialBlock>> blocks;
    Ref<System::Collections::Generic::List<TutorialStep>> steps;
    Ref<System::Collections::Generic::List<System::String>> pendingEvents;
    Ref<System::String> jumpLabel;
    int32_t stepIndex = 0;
    Ref<Ostrevan::RoutineHandle> stepRoutine;
    Ref<OstrevanAudio::AudioObject> voice;
    float savedVolume = 0.0f;
    bool volumeLowered = false;
    bool skipWait = false;
    Ref<System::Collections::Generic::Dictionary<System::String, QuarnEngine::GameObject>> shownObjects;
    TutorialState state = TutorialState::Idle;
    bool highlightActive = false;
    Ref<System::Collections::Generic::List<System::String>> highlightedIds;
    Ref<System::String> CurrentVoiceId;
    bool TutorialStarted = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerator> StepRoutine();
    Ref<System::Collections::IEnumerator> FireLater(float seconds, Ref<System::String> name);
    SCRIPT_HIDDEN bool IsPending(const Ref<System::String>& name);
    SCRIPT_HIDDEN Ref<System::String> CurrentLevelId();
    SCRIPT_HIDDEN void Fire(const char* name);
    SCRIPT_HIDDEN void EndWithError(const std::string& message);
    void OnStartRequested() { StartTutorial(false); }
    void OnEndedHandler();
    void OnLevelResult();
    void OnUiStateChanged(Ref<System::String> key, Ref<System::String> oldValue, Ref<System::String> newValue);
    void OnBridgeChanged(bool value);
    void OnMove(Ref<JointMove> move);
    void OnMoveEnded(Ref<JointMove> move);
    void OnNotice1() { Fire(TutorialEvents::kNotices[0]); }
    void OnNotice2();
    void OnNotice3() { Fire(TutorialEvents::kNotices[2]); }
    void OnNotice4() { Fire(TutorialEvents::kNotices[3]); }
    // Modes 2 and 3 fire their events; the others nothing.
    void OnJointModeChanged(int32_t mode);
    void OnNotice5() { Fire(TutorialEvents::kNotices[4]); }
    void OnNotice6() { Fire(TutorialEvents::kNotices[5]); }

    Ref<System::Action<>> m_StartHandler;
    Ref<System::Action<>> m_LevelResultHandler;
    Ref<System::Action<>> m_StatisticsHandler;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::TutorialState)
