#pragma once
// ReportOverlay: the tester's report overlay, one a process. From its wake on it keeps the run log (the
// previous run's file copied aside, then every message held, written to the current run's file and echoed
// to the system log) until it is destroyed. The files other code adds to attachments go with every report
// to the report server at serverHost and serverPort; reportTag names the build, sceneName the scene the
// overlay works in. Kept across scene loads only when requireTargets is set. Its GUI is laid out on a
// reference screen of 800 x 480 units that the GUI matrix stretches over the real screen; closed, it draws
// nothing. Main thread.
#include "Libraries/Diagnostics/Report/ReportAttachment.h"
#include "Libraries/Diagnostics/Report/LogRecorder.h"
#include "Libraries/Diagnostics/Report/ReportSender.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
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
    // The GUI pass: nothing while closed; open, a box over the screen, the Log / Report switch, the log view
    // or the report panel (name field, status, Send) and Close, all in reference units.
    void OnGUI();
    SCRIPT_HIDDEN void DrawPanel();
    SCRIPT_HIDDEN void DrawLogView();
    SCRIPT_HIDDEN void DrawReportPanel();
    // Heights and places of the shown list's new entries, below the measured ones.
    void MeasureNewEntries();
    void DrawLogLines();
    // The engine's scroll view, which one finger (the first to touch down inside it) drags vertically, by
    // the frame's touches once a frame (on the repaint).
    QuarnEngine::Vector2 BeginTouchScrollView(QuarnEngine::Rect view, QuarnEngine::Vector2 scroll_,
                                              QuarnEngine::Rect content);
    // A touch position (y up from the bottom) with y measured from the top.
    static QuarnEngine::Vector2 TouchToGui(QuarnEngine::Vector2 position);
    static QuarnEngine::Vector2 FrameTouchDelta(QuarnEngine::Touch touch);
    // A relative position or rectangle in reference units.
    SCRIPT_HIDDEN static QuarnEngine::Vector2 OnReference(QuarnEngine::Vector2 relative);
    SCRIPT_HIDDEN static QuarnEngine::Rect OnReference(QuarnEngine::Rect relative);
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::Generic::List<CapturedLogEntry>> ShownList();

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
    SCRIPT_HIDDEN static constexpr const char* kShowLogCaption = "Log";
    SCRIPT_HIDDEN static constexpr const char* kShowReportCaption = "Report";
    SCRIPT_HIDDEN static constexpr const char* kSendCaption = "Send";
    SCRIPT_HIDDEN static constexpr const char* kCloseCaption = "Close";
    SCRIPT_HIDDEN static constexpr const char* kNameLabel = "Tester:";
    SCRIPT_HIDDEN static constexpr const char* kCurrentRunCaption = "This run";
    SCRIPT_HIDDEN static constexpr const char* kPreviousRunCaption = "Previous run";
    SCRIPT_HIDDEN static constexpr const char* kLogStyleName = "ReportLog";
    // The reference screen every position is laid out on.
    SCRIPT_HIDDEN static constexpr float kReferenceWidth = 800.0f;
    SCRIPT_HIDDEN static constexpr float kReferenceHeight = 480.0f;
    // Room the log view keeps for its scroll bar.
    SCRIPT_HIDDEN static constexpr float kScrollBarRoom = 20.0f;
    // Scroll units per pixel a finger moves.
    SCRIPT_HIDDEN static constexpr float kTouchScrollFactor = 0.3f;

    ScriptRuntime::Ref<System::Collections::Generic::List<ReportAttachment>> attachments;
    ScriptRuntime::Ref<System::String> reportTag;
    ScriptRuntime::Ref<System::String> sceneName;
    ScriptRuntime::Ref<System::String> serverPort;
    ScriptRuntime::Ref<System::String> serverHost;
    ScriptRuntime::Ref<System::String> defaultUserText;
    // Every button's size and the base of the other controls' sizes, in reference units; the positions and
    // areas below are fractions of the reference screen (the unused ones are kept for the scenes that set
    // them).
    QuarnEngine::Vector2 buttonSize{110.0f, 30.0f};
    QuarnEngine::Vector2 closeButtonPos{0.85f, 0.9f};
    QuarnEngine::Vector2 unusedPositionA{0.85f, 0.6f};
    QuarnEngine::Vector2 logButtonPos{0.85f, 0.7f};
    QuarnEngine::Vector2 unusedPositionB{0.85f, 0.5f};
    QuarnEngine::Vector2 unusedPositionC{0.8f, 0.4f};
    QuarnEngine::Rect logArea{0.0f, 0.0f, 0.85f, 1.0f};
    // All zero unless the scene sets it, which hides the previous-run toggle.
    QuarnEngine::Rect previousToggleArea{0.0f, 0.0f, 0.0f, 0.0f};
    QuarnEngine::Rect reportArea{0.6f, 0.0f, 0.4f, 0.25f};
    QuarnEngine::Vector2 labelPos{0.65f, 0.0f};
    QuarnEngine::Vector2 unusedPositionD{0.65f, 0.3f};
    QuarnEngine::Vector2 sendButtonPos{0.65f, 0.1f};
    QuarnEngine::Vector2 statusPos{0.79f, 0.1f};
    QuarnEngine::Vector2 referenceSize{kReferenceWidth, kReferenceHeight};
    // Given to the button, text-field and toggle styles on every pass.
    int32_t fontSize = 0;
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
    QuarnEngine::Vector2 scroll{};
    // Per log list: the summed heights of its measured entries and how many are measured.
    int32_t currentContentHeight = 0;
    int32_t previousContentHeight = 0;
    int32_t currentMeasuredCount = 0;
    int32_t previousMeasuredCount = 0;
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> logStyle;
    // Copies of the skin's styles, made on the first pass.
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> buttonStyle;
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> textFieldStyle;
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> toggleStyle;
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
    // The finger dragging the log view, -1 when none.
    int32_t scrollFinger = -1;
    // The screen at creation, and the reference screen's scale onto it.
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    QuarnEngine::Vector3 guiScale{1.0f, 1.0f, 1.0f};
    ScriptRuntime::Ref<QuarnEngine::GUIContent> measuringContent;
};
} // namespace OstrevanDiagnostics
