#pragma once
// ReportOverlay: the tester's report overlay, one a process. From its wake on it keeps the run log (the
// previous run's file copied aside, then every message held, written to the current run's file and echoed
// to the system log) until it is destroyed. The files other code adds to attachments go with every report
// to the report server at serverHost and serverPort; reportTag names the build, sceneName the scene the
// overlay works in. Kept across scene loads only when requireTargets is set. Main thread.
#include "Libraries/Diagnostics/Report/ReportAttachment.h"
#include "Libraries/Diagnostics/Report/LogRecorder.h"
#include "Libraries/Diagnostics/Report/ReportSender.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanDiagnostics
{
class ReportOverlay final : public Ostrevan::SingletonMonoBehaviour<ReportOverlay>
{
    SCRIPT_CLASS(ReportOverlay, Ostrevan::SingletonMonoBehaviour<ReportOverlay>)

public:
    void Ctor();
    void Awake() override;
    void OnDestroy() override;

    // Flips forceEnabled of the overlay when there is one; logs a warning otherwise.
    static void Toggle();
    void ToggleForce();
    // A report with defaultUserText as the user text.
    void SendWithoutUi();
    // The Send button: the user text saved under its preferences key, the report sent, the status shown.
    void OnSendPressed();
    // The success text when the server gave the success reply, else the failure prefix and its reply.
    void UpdateStatus();
    static ScriptRuntime::Ref<System::String> ActiveSceneName();

    // The opening gesture, every frame: two fingers held still for holdSeconds (on the two targets when
    // requireTargets is set) open the report panel; a drift past 200 pixels cancels until the fingers are
    // lifted, any other number of fingers restarts the timing. Only in the scene named sceneName unless
    // forced on.
    void Update();
    // One frame of it at the time given, with the frame's touch count and its first two touches.
    SCRIPT_HIDDEN void StepGesture(float now, int32_t touchCount_, QuarnEngine::Touch first, QuarnEngine::Touch second);
    // Whether a position lies in a target's box (its tolerances right and up, then left and down).
    SCRIPT_HIDDEN bool OnTarget(QuarnEngine::Vector2 position, QuarnEngine::Vector2 target) const;
    SCRIPT_HIDDEN static constexpr float kMaximumDrift = 200.0f;

    // No report server ships with the game: these only name the defaults a build's scene replaces.
    SCRIPT_HIDDEN static constexpr const char* kDefaultServerHost = "localhost";
    SCRIPT_HIDDEN static constexpr const char* kDefaultServerPort = "7755";
    SCRIPT_HIDDEN static constexpr const char* kUserTextKey = "ReportOverlay.UserText";
    SCRIPT_HIDDEN static constexpr const char* kIdleStatus = "Ready to send";
    SCRIPT_HIDDEN static constexpr const char* kSuccessReply = "OK";
    SCRIPT_HIDDEN static constexpr const char* kSuccessStatus = "Report sent";
    SCRIPT_HIDDEN static constexpr const char* kFailurePrefix = "Not sent: ";
    SCRIPT_HIDDEN static constexpr const char* kNoOverlayWarning = "There is no report overlay to toggle";

    ScriptRuntime::Ref<System::Collections::Generic::List<ReportAttachment>> attachments;
    ScriptRuntime::Ref<System::String> reportTag;
    ScriptRuntime::Ref<System::String> sceneName;
    ScriptRuntime::Ref<System::String> serverPort;
    ScriptRuntime::Ref<System::String> serverHost;
    ScriptRuntime::Ref<System::String> defaultUserText;
    bool requireTargets = false;
    float holdSeconds = 3.0f;
    // Element 0: how far each target reaches right and up; element 1: left and down (screen pixels).
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector2>> targetTolerance;
    bool showPrevious = false;
    bool forceEnabled = false;
    bool canSend = true;
    bool visible = false;
    bool showReport = false;
    bool showLog = false;
    // The text field's contents, kept in the player preferences from one Send to the next start.
    ScriptRuntime::Ref<System::String> userText;
    ScriptRuntime::Ref<System::String> status;
    ScriptRuntime::Ref<LogRecorder> recorder;
    // Uploads the reports; it sends this overlay's attachments.
    ScriptRuntime::Ref<ReportSender> sender;
    // The gesture: the two targets, the last frame's touch count, when the hold began (0: none, -1:
    // cancelled), where the two fingers began and their last touches.
    QuarnEngine::Vector2 target0{};
    QuarnEngine::Vector2 target1{};
    bool onTargets = false;
    int32_t touchCount = 0;
    float gestureStart = 0.0f;
    QuarnEngine::Vector2 touchStart0{};
    QuarnEngine::Vector2 touchStart1{};
    QuarnEngine::Touch lastTouch0{};
    QuarnEngine::Touch lastTouch1{};
};
} // namespace OstrevanDiagnostics
