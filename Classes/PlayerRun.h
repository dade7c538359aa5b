#pragma once
// The shell's state, one object for the process (GetPlayerRun): the player's life, the application
// delegate, the frame pump's state, the run's options and what its summary counts. The shell's files
// keep their state here, not in statics of their own, so one place shows all a run carries. Main
// thread, except where a member says otherwise.
#include "Classes/FrameDriver/DeviceCallCapture.h"
#include "Classes/FrameDriver/FrameCapture.h"
#include "Classes/FrameDriver/PlayerFrameOptions.h"
#include "Classes/PlayerScaledCapture.h"
#include "Classes/FrameDriver/PlayerRenderingAPI.h"
#include "Classes/PlayerShell.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

class AssetCatalogFileSystemHandler;
class FrameDriver;
class QuarnAppController;
class TouchScriptPlayer;

// The touch phases a frame touch can be in, Began to Canceled.
constexpr size_t kTouchPhaseCount = static_cast<size_t>(TouchPhase::Canceled) + 1;

struct PlayerRun
{
    // The player's life (PlayerShell.cpp).
    bool shutDown = false;
    bool inputSamplingStarted = false;
    // A pause (true) or resume (false) message marked for the next frame's deferred step.
    bool pauseMessageScheduled = false;
    bool hasPendingPauseMessage = false;
    bool pendingPauseValue = false;
    AssetCatalogFileSystemHandler* assetCatalog = nullptr;
    MessageToEveryoneSender sender = nullptr; // null: every active game object
    // What the first scene held once it was integrated: its boot objects may load the next scene
    // within the same blocking load.
    bool firstSceneIntegrated = false;
    core::string firstSceneName;
    size_t firstSceneRoots = 0;
    // Set by the SIGINT and SIGTERM handlers; the frame pump reads it after its frame.
    volatile sig_atomic_t quitSignalled = 0;

    // The live application delegate, or null (QuarnAppController.cpp).
    QuarnAppController* controller = nullptr;

    // The frame pump, while frames run (QuarnAppController.cpp).
    FrameDriver* frameDriver = nullptr;
    int64_t frameLimit = -1; // "-frames N": the quit flag rises after the N-th frame
    // Stepped frames: each one first finishes the loads queued before it (QuarnAppController.cpp).
    bool steppedFrames = false;
    int64_t framesRun = 0;
    double framesStart = 0.0;
    // The touch script that plays, while the player runs one (QuarnAppController.cpp); the shut-down
    // unloads it.
    TouchScriptPlayer* touchScript = nullptr;
    // Frame touches seen by phase while a touch script plays (reported at the end of the frames).
    int64_t touchPhaseCounts[kTouchPhaseCount] = {};
    int64_t TouchesIn(TouchPhase phase) const { return touchPhaseCounts[static_cast<size_t>(phase)]; }

    // The rendering API chosen at launch (QuarnAppController.cpp).
    PlayerRenderingAPI renderingAPI;

    // The run's options: the frames, and what the run driver asks its host for (PlayerRun.cpp).
    PlayerFrameOptions frameOptions;
    // The frames "-screenshot" saves, captured after each frame's rendering step (QuarnAppController.cpp).
    FrameCapture frameCapture;
    // "-record-device-calls": the frames' neutral call lists, recorded around each frame (QuarnAppController.cpp).
    DeviceCallCapture deviceCallCapture;
    // "-capture": the render scaler's capture, asked for before its frame (QuarnAppController.cpp).
    PlayerScaledCapture scaledCapture;
    // "-save-font-atlas <file>": written at the last frame, while the font is alive; false after a failed write.
    std::string fontAtlasPath;
    bool fontAtlasSaved = true;
    // "-audio-wav <file>": closed before the summary (PlayerAudio.h); false after an incomplete file.
    std::string audioWavPath;
    bool audioWritten = true;
    // The samples the kit's host clock has been moved on by in a stepped run (PlayerAudio.cpp); its
    // clock starts at 0 with its system.
    uint64_t audioSamplesAdvanced = 0;
    bool hasLevelPath = false;
    std::string levelPath;
    bool hasBuildScript = false;
    std::string buildScriptPath;
    bool tracePulse = false;

    // The errors logged since the first scene began to load (PlayerRunSummary.cpp); fed from the log's
    // other threads too.
    std::atomic<int64_t> errors{0};
    bool countingErrors = false;
};

PlayerRun& GetPlayerRun();

// Adds the run host's natives (SampleGame/Scripts/RunHost.h) to the script runtime's internal-call
// table; before script code calls them.
void RegisterRunHostNatives();
// Reads the run driver's options ("-level <file>", "-buildscript <file>", "-trace-pulse") into the run object; the
// driver reads the files themselves.
void ReadRunOptions();
void ClearRunOptions();
