#pragma once
// DebugConsole: the full-screen developer overlay, one a process. One scrolled panel shows the inspector
// (a foldable block per marked component of the objects under the console's tags, live values, callable
// methods with typed-in parameters, draw methods) and every message logged since the console woke; a
// column of large buttons on the right closes it, makes it translucent and jumps to the top or bottom.
// One finger drags the panel. It hides itself when it wakes and on every scene load; other code shows it
// by enabling it. The log keeps capturing while hidden and is never cleared. Every GUI pass measures the
// content before drawing it, so marked values are read and draw methods run twice a pass. Main thread.
#include "Libraries/Diagnostics/Console/DebugMethodEntry.h"
#include "Libraries/Diagnostics/Console/DebugParameterEntry.h"
#include "Libraries/Diagnostics/Console/InspectedComponent.h"
#include "Libraries/Diagnostics/Console/InspectorRegistry.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanDiagnostics
{
// One captured log message; its display text is built on first need and kept.
class DebugLogEntry final : public System::Object
{
    SCRIPT_CLASS(DebugLogEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::String> message_, ScriptRuntime::Ref<System::String> stackTrace_,
              QuarnEngine::LogType logType_);

    // The prefixes of the display text by log type, and what separates the message from its stack trace.
    SCRIPT_HIDDEN static constexpr const char* kErrorPrefix = "Error: ";
    SCRIPT_HIDDEN static constexpr const char* kAssertPrefix = "Assert: ";
    SCRIPT_HIDDEN static constexpr const char* kWarningPrefix = "Warning: ";
    SCRIPT_HIDDEN static constexpr const char* kExceptionPrefix = "Exception: ";
    SCRIPT_HIDDEN static constexpr const char* kStackTraceSeparator = "\n";
    // The message alone for a plain log; a prefix and the message for an assert; a prefix, the message, a
    // separator and the stack trace for an error, warning or exception; empty for any other type.
    void BuildText();
    // That text for any message (the report overlay's entries share it); otherwise for any other type.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::String> DisplayText(ScriptRuntime::Ref<System::String> message,
                                                                        ScriptRuntime::Ref<System::String> stackTrace,
                                                                        QuarnEngine::LogType logType,
                                                                        ScriptRuntime::Ref<System::String> otherwise);

    ScriptRuntime::Ref<System::String> message;
    ScriptRuntime::Ref<System::String> stackTrace;
    QuarnEngine::LogType logType = QuarnEngine::LogType::Log;
    ScriptRuntime::Ref<System::String> text;
};

class DebugConsole final : public Ostrevan::SingletonMonoBehaviour<DebugConsole>
{
    SCRIPT_CLASS(DebugConsole, Ostrevan::SingletonMonoBehaviour<DebugConsole>)

public:
    void Ctor();

    // ---- The console: lifecycle, panel, log, button column, touch scrolling (DebugConsole.cpp) ----
    void Awake() override;
    void OnEnable();
    void OnDisable();
    void OnDestroy() override;
    void OnGUI();
    void OnSceneLoaded(QuarnEngine::SceneManagement::Scene scene, QuarnEngine::SceneManagement::LoadSceneMode mode);

    // The log relay's listener: appends an entry with an empty display text.
    void AddEntry(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String> stackTrace,
                  QuarnEngine::LogType logType);
    void HookLog();
    // The shared developer GUI styles and the two box styles at the current opacity.
    void BuildStyles();
    void OnScreenSizeChanged();
    void ScrollToTop();
    void ScrollToBottom();
    void DrawTranslucencyToggle(QuarnEngine::Rect position);
    void DrawPanel();
    // The scrolled area: the inspector's height plus the log's; at least the panel's width.
    QuarnEngine::Vector2 ContentSize();
    float InspectorHeight();
    QuarnEngine::Vector2 LogSize();
    DebugGuiLayout DrawLog(DebugGuiLayout layout);
    // A scroll area that one tracked finger drags; fingerId is -1 while no finger is tracked.
    static QuarnEngine::Vector2 TouchScrollView(QuarnEngine::Rect position, QuarnEngine::Vector2 scroll,
                                                QuarnEngine::Rect view, int32_t& fingerId);
    // The touch's movement over this frame's time: its delta position scaled by the frame time over the
    // touch's own (1 when that ratio is 0, infinite or not a number).
    static QuarnEngine::Vector2 TouchFrameDelta(QuarnEngine::Touch touch);
    // A touch's screen position in GUI coordinates (y down).
    static QuarnEngine::Vector2 TouchGuiPosition(QuarnEngine::Vector2 screenPosition);
    // The panel's width: the screen less the button column.
    static float PanelWidth();

    // The console's own texts: the button column's captions, the log header, what follows the frame
    // number in the first entry and what precedes the quality level's name in the second.
    SCRIPT_HIDDEN static constexpr const char* kCloseCaption = "Close";
    SCRIPT_HIDDEN static constexpr const char* kTranslucentCaption = "See through";
    SCRIPT_HIDDEN static constexpr const char* kToTopCaption = "Top";
    SCRIPT_HIDDEN static constexpr const char* kToBottomCaption = "Bottom";
    SCRIPT_HIDDEN static constexpr const char* kLogShownPrefix = "[-] ";
    SCRIPT_HIDDEN static constexpr const char* kLogHiddenPrefix = "[+] ";
    SCRIPT_HIDDEN static constexpr const char* kLogTitle = "Log";
    SCRIPT_HIDDEN static constexpr const char* kStartedText = ": console started";
    SCRIPT_HIDDEN static constexpr const char* kQualityText = "Quality level: ";

    // ---- The inspector's component blocks (DebugConsoleBlocks.cpp) ----
    // Draws one component's block, its header always, its members while open, and returns the moved layout.
    DebugGuiLayout DrawBlock(ScriptRuntime::Ref<InspectedComponent> component, DebugGuiLayout layout);
    // What drawing the block will advance the layout by.
    float BlockHeight(ScriptRuntime::Ref<InspectedComponent> component);
    // What a click on the method's button does: the parameters' texts read as arguments (nothing is called
    // when one does not read), the call on the component, and for a method with a value its result text,
    // which is also returned (empty for a void method).
    ScriptRuntime::Ref<System::String> CallMethod(ScriptRuntime::Ref<InspectedComponent> component,
                                                  ScriptRuntime::Ref<DebugMethodEntry> method);
    // A short label of a parameter's or result's type.
    static ScriptRuntime::Ref<System::String> TypeLabel(ScriptRuntime::Ref<System::Type> type);
    // The text's width in the developer label style plus the spacing, whole pixels.
    static int32_t TextWidth(ScriptRuntime::Ref<System::String> text);

    // The blocks' fixed texts.
    SCRIPT_HIDDEN static constexpr const char* kOpenHeaderPrefix = "[-] ";
    SCRIPT_HIDDEN static constexpr const char* kClosedHeaderPrefix = "[+] ";
    SCRIPT_HIDDEN static constexpr const char* kBlockKeySeparator = " / ";
    SCRIPT_HIDDEN static constexpr const char* kValuePrefix = "= ";
    // What a member whose value is null shows.
    SCRIPT_HIDDEN static constexpr const char* kNullValueText = "(none)";
    SCRIPT_HIDDEN static constexpr const char* kParameterTypeOpening = " (";
    SCRIPT_HIDDEN static constexpr const char* kParameterTypeClosing = ")";
    SCRIPT_HIDDEN static constexpr const char* kNextNameCaption = "Next";
    // The result caption before the first call, then around the result's type.
    SCRIPT_HIDDEN static constexpr const char* kResultPendingCaption = "Returns ";
    SCRIPT_HIDDEN static constexpr const char* kResultCaptionOpening = "Result (";
    SCRIPT_HIDDEN static constexpr const char* kResultCaptionClosing = "): ";
    // A boolean parameter's texts, which DebugValueText::Parse reads back as true and false.
    SCRIPT_HIDDEN static constexpr const char* kFalseText = "false";
    // The type labels; a 64-bit integer shares the integer's, a GameObject is typed in by its name.
    SCRIPT_HIDDEN static constexpr const char* kTextTypeLabel = "text";
    SCRIPT_HIDDEN static constexpr const char* kIntegerTypeLabel = "integer";
    SCRIPT_HIDDEN static constexpr const char* kBooleanTypeLabel = "true or false";
    SCRIPT_HIDDEN static constexpr const char* kSingleTypeLabel = "number";
    SCRIPT_HIDDEN static constexpr const char* kDoubleTypeLabel = "precise number";
    SCRIPT_HIDDEN static constexpr const char* kVoidTypeLabel = "nothing";
    SCRIPT_HIDDEN static constexpr const char* kGameObjectTypeLabel = "object name";

private:
    // The block's foldout key: the game object's name, the separator and the component's class text.
    ScriptRuntime::Ref<System::String> BlockKey(ScriptRuntime::Ref<InspectedComponent> component);
    // Whether the block is open; a key seen for the first time is stored closed.
    bool IsOpen(ScriptRuntime::Ref<System::String> key);
    // The foldouts and the shared content, made on first need.
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, bool>> Foldouts();
    ScriptRuntime::Ref<QuarnEngine::GUIContent> SharedContent();
    // The header row's toggle; a tap stores the new state for the next pass.
    void DrawHeader(ScriptRuntime::Ref<InspectedComponent> component, ScriptRuntime::Ref<System::String> key,
                    bool open, DebugGuiLayout& layout);
    static float HeaderHeight();
    // A field's or property's row: its value read now, its text kept on the record.
    void DrawFieldRow(ScriptRuntime::Ref<InspectedComponent> component, ScriptRuntime::Ref<DebugFieldEntry> field,
                      DebugGuiLayout& layout);
    void DrawPropertyRow(ScriptRuntime::Ref<InspectedComponent> component,
                         ScriptRuntime::Ref<DebugPropertyEntry> property, DebugGuiLayout& layout);
    // The row heights, widening the component's name column to the member's name.
    float FieldRowHeight(ScriptRuntime::Ref<InspectedComponent> component, ScriptRuntime::Ref<DebugFieldEntry> field);
    float PropertyRowHeight(ScriptRuntime::Ref<InspectedComponent> component,
                            ScriptRuntime::Ref<DebugPropertyEntry> property);
    void DrawMemberRow(ScriptRuntime::Ref<InspectedComponent> component, ScriptRuntime::Ref<System::String> name,
                       ScriptRuntime::Ref<System::String> valueText, DebugGuiLayout& layout);
    float MemberRowHeight(ScriptRuntime::Ref<InspectedComponent> component, ScriptRuntime::Ref<System::String> name,
                          ScriptRuntime::Ref<System::String> valueText);
    // The same from the row's text (its value text behind the value prefix), as a record keeps it.
    // They take the references in place: each runs for every row twice a pass.
    SCRIPT_HIDDEN void DrawMemberRowText(const ScriptRuntime::Ref<InspectedComponent>& component,
                                         const ScriptRuntime::Ref<System::String>& name,
                                         const ScriptRuntime::Ref<System::String>& rowText, DebugGuiLayout& layout);
    SCRIPT_HIDDEN float MemberRowTextHeight(const ScriptRuntime::Ref<InspectedComponent>& component,
                                            const ScriptRuntime::Ref<System::String>& name,
                                            const ScriptRuntime::Ref<System::String>& rowText);
    // The button, a row per parameter and the result row of a callable method.
    DebugGuiLayout DrawMethod(ScriptRuntime::Ref<InspectedComponent> component,
                              ScriptRuntime::Ref<DebugMethodEntry> method, DebugGuiLayout layout);
    static float MethodHeight(ScriptRuntime::Ref<DebugMethodEntry> method);
    void DrawResultRow(ScriptRuntime::Ref<DebugMethodEntry> method, DebugGuiLayout& layout);
    // A draw method run to draw (true) or to measure (false).
    static DebugGuiLayout CallDrawMethod(ScriptRuntime::Ref<InspectedComponent> component,
                                         ScriptRuntime::Ref<DebugDrawMethodEntry> drawMethod, DebugGuiLayout layout,
                                         bool draw);
    static float DrawMethodHeight(ScriptRuntime::Ref<InspectedComponent> component,
                                  ScriptRuntime::Ref<DebugDrawMethodEntry> drawMethod);
    // The parameter editors over the row right of the label, each writing the parameter's text.
    static void DrawTextEditor(ScriptRuntime::Ref<DebugParameterEntry> parameter, float labelWidth,
                               QuarnEngine::Rect row);
    static void DrawEnumerationEditor(ScriptRuntime::Ref<DebugParameterEntry> parameter, float labelWidth,
                                      QuarnEngine::Rect row);
    static void DrawBooleanEditor(ScriptRuntime::Ref<DebugParameterEntry> parameter, float labelWidth,
                                  QuarnEngine::Rect row);

public:
    // ---- State ----
    QuarnEngine::Vector2 scroll{};
    int32_t scrollFingerId = -1;
    ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> tags;
    SCRIPT_ATTR(Tooltip("If true the log is visible.\nIf false the log is still being captured but not currently shown."))
    bool logVisible = true;
    float opacity = 1.0f;
    int32_t lastScreenWidth = 0;
    int32_t lastScreenHeight = 0;
    ScriptRuntime::Ref<InspectorRegistry> registry;
    ScriptRuntime::Ref<System::Collections::Generic::List<DebugLogEntry>> log;
    ScriptRuntime::Ref<System::Collections::Generic::List<InspectedComponent>> components;
    bool stylesReady = false;
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, bool>> foldouts;
    ScriptRuntime::Ref<QuarnEngine::GUIContent> content;
    ScriptRuntime::Ref<QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction> sceneLoadedHandler;

    static constexpr int32_t kInitialLogCapacity = 500;
    static constexpr float kTranslucentOpacity = 0.3f;
    static constexpr float kOpaqueOpacity = 1.0f;
    // A touch drag moves the panel by this share of the finger's movement.
    static constexpr float kTouchScrollFactor = 0.3f;
    // The button column's share of the screen's width and height.
    static constexpr float kButtonShare = 0.1f;
    // Members of an open block are inset by this many pixels on each side.
    static constexpr float kBlockInset = 5.0f;
    // Field and property rows are this many pixels shorter than a row, per line.
    static constexpr float kMemberRowTrim = 3.0f;
    // Names and labels take at most this share of their row.
    static constexpr float kNameColumnShare = 0.75f;
};
} // namespace OstrevanDiagnostics
