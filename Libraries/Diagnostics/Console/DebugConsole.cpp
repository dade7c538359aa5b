/*
 * Collects log messages as they arrive and, while enabled, draws them in each GUI pass below the
 * inspected components, all inside one scrolled panel. Awake creates the log list before hooking
 * the log relay, and OnEnable rebuilds the sorted component list that the panel walks. Each pass
 * first adds up the content's size and then draws it, so the measuring and drawing methods must
 * use the same gaps and row heights, or the scroll range will not fit what is shown. Styles are
 * rebuilt on the first pass, on a change of screen size and on a change of opacity.
 */
#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/Console/ConsoleStrings.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace OstrevanDiagnostics
{
using QuarnEngine::GUI;
using QuarnEngine::GUIContent;
using QuarnEngine::GUIStyle;
using QuarnEngine::LogType;
using QuarnEngine::Rect;
using QuarnEngine::Screen;
using QuarnEngine::Vector2;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;
using System::Collections::Generic::List;

namespace
{
// The button column's rows sit this far apart, and the two scroll buttons this much lower still.
constexpr float kButtonGap = 2.0f;
constexpr float kToggleDrop = 22.0f;
constexpr float kScrollButtonsDrop = 60.0f;
// The panel's rows start this far in from its left edge and leave this much for a scroll bar.
constexpr float kPanelInset = 3.0f;
constexpr float kScrollBarRoom = 15.0f;
// The panel's background box reaches past any scrolled content.
constexpr float kBackgroundExtent = 10000000.0f;

float ScreenWidth()
{
    return static_cast<float>(Screen::get_width());
}

float ScreenHeight()
{
    return static_cast<float>(Screen::get_height());
}

// The gap above the first block: half a row and half a spacing.
float HalfRowGap()
{
    // Used by both InspectorHeight and DrawPanel, which keeps the measured and drawn starting
    // points equal.
    return (DebugGuiScale::get_RowHeight() + DebugGuiScale::get_Spacing()) / 2.0f;
}

// The entry's display text, built when still empty.
Ref<String> DisplayText(const Ref<DebugLogEntry>& entry)
{
    // Empty text is the mark for not built yet. An entry whose text really is empty, such as a
    // plain log of an empty message, is simply built again on each call with the same result.
    if (String::IsNullOrEmpty(entry->text.Get()))
        entry->BuildText();
    return entry->text;
}
} // namespace

void DebugLogEntry::Ctor(Ref<String> message_, Ref<String> stackTrace_, LogType logType_)
{
    System::Object::Ctor();
    message = message_;
    stackTrace = stackTrace_;
    logType = logType_;
    text = String::Empty();
}

void DebugLogEntry::BuildText()
{
    // The present text is passed as the fallback, so an unhandled log type leaves it as it was.
    text = DisplayText(message, stackTrace, logType, text);
}

Ref<String> DebugLogEntry::DisplayText(Ref<String> message, Ref<String> stackTrace, LogType logType,
                                       Ref<String> otherwise)
{
    const char* prefix = nullptr;
    // Log and Assert return at once, without the stack trace; the other handled types only choose
    // a prefix and share the join below. An error "Disk full" with the trace "at Save" becomes
    // "Error: Disk full", a newline, then "at Save".
    switch (logType)
    {
    case LogType::Log:
        return message;
    case LogType::Assert:
        return ConsoleStrings::Joined({ConsoleStrings::Text(kAssertPrefix), message});
    case LogType::Error:
        prefix = kErrorPrefix;
        break;
    case LogType::Warning:
        prefix = kWarningPrefix;
        break;
    case LogType::Exception:
        prefix = kExceptionPrefix;
        break;
    default:
        return otherwise;
    }
    // The separator is added even when the stack trace is empty, so such a text ends in a newline.
    return ConsoleStrings::Joined(
        {ConsoleStrings::Text(prefix), message, ConsoleStrings::Text(kStackTraceSeparator), stackTrace});
}

void DebugConsole::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    tags = New<List<String>>();
    foldouts = New<System::Collections::Generic::Dictionary<String, bool>>();
    content = New<GUIContent>();
}

void DebugConsole::Awake()
{
    SingletonMonoBehaviour<DebugConsole>::Awake();
    // Must exist before HookLog, which adds an entry at once and lets the relay add more from then
    // on.
    log = New<List<DebugLogEntry>>(kInitialLogCapacity);
    HookLog();
    registry = New<InspectorRegistry>(tags);
    set_enabled(false);
    const Ref<System::Array<String>> names = QuarnEngine::QualitySettings::get_names();
    // Logged after the hook is in place, so the line comes back through the relay into this
    // console's own list.
    QuarnEngine::Debug::Log(ConsoleStrings::Joined(
        {ConsoleStrings::Text(kQualityText), (*names)[QuarnEngine::QualitySettings::GetQualityLevel()]}));
    // Kept in a field because OnDestroy has to hand the same delegate back to unsubscribe.
    sceneLoadedHandler =
        QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction::Bind<&DebugConsole::OnSceneLoaded>(this);
    QuarnEngine::SceneManagement::SceneManager::add_sceneLoaded(sceneLoadedHandler);
}

void DebugConsole::OnEnable()
{
    // Made anew each time the console is enabled, so the blocks follow the tags as they stand now.
    registry = New<InspectorRegistry>(tags);
    const Ref<List<InspectedObject>> objects = registry->GetAll();
    std::vector<Ref<InspectedComponent>> found;
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        const Ref<List<InspectedComponent>> ofObject = (*objects)[i]->components;
        for (int32_t j = 0; j < ofObject->Count(); ++j)
            found.push_back((*ofObject)[j]);
    }
    // Sorts by class name. The sort is stable, so several components of one class keep the order
    // in which the registry returned them.
    std::stable_sort(found.begin(), found.end(),
                     [](const Ref<InspectedComponent>& a, const Ref<InspectedComponent>& b)
                     {
                         return String::Compare(a->componentType->get_Name().Get(), b->componentType->get_Name().Get(),
                                                System::StringComparison::CurrentCulture) < 0;
                     });
    components = New<List<InspectedComponent>>(static_cast<int32_t>(found.size()));
    for (const Ref<InspectedComponent>& component : found)
        components->Add(component);
}

void DebugConsole::OnDisable()
{
    // Lets go of the inspected components while hidden. The null is a normal state that
    // InspectorHeight and DrawPanel check for.
    components = nullptr;
}

void DebugConsole::OnDestroy()
{
    SingletonMonoBehaviour<DebugConsole>::OnDestroy();
    QuarnEngine::SceneManagement::SceneManager::remove_sceneLoaded(sceneLoadedHandler);
}

void DebugConsole::OnSceneLoaded(QuarnEngine::SceneManagement::Scene, QuarnEngine::SceneManagement::LoadSceneMode)
{
    // Called directly, so the registry and the component list are rebuilt for the new scene even
    // if the console was already disabled.
    OnEnable();
    set_enabled(false);
}

void DebugConsole::AddEntry(Ref<String> message, Ref<String> stackTrace, LogType logType)
{
    // Can run in the middle of a GUI pass, when measuring or drawing itself logs; loops over the
    // log therefore fix their count before they start.
    log->Add(New<DebugLogEntry>(message, stackTrace, logType));
}

void DebugConsole::HookLog()
{
    Ostrevan::LogMessageHook::add_MessageReceived(
        QuarnEngine::Application::LogCallback::Bind<&DebugConsole::AddEntry>(this));
    // Added straight to the list instead of being logged, so no other listener receives it. In
    // frame 12 the entry reads "12: console started".
    const std::string frame = std::to_string(QuarnEngine::Time::get_frameCount());
    AddEntry(ConsoleStrings::Joined({String::FromUtf8(frame), ConsoleStrings::Text(kStartedText)}), String::Empty(),
             LogType::Log);
}

void DebugConsole::BuildStyles()
{
    // The styles derive from the skin current at the time of the call; the callers in this class
    // all run inside OnGUI.
    const Ref<QuarnEngine::GUISkin> skin = GUI::get_currentSkin();
    DebugGuiStyles::Build(opacity, skin->get_label(), skin->get_box(), skin->get_textField(), skin->get_button());
}

void DebugConsole::OnScreenSizeChanged()
{
    BuildStyles();
}

void DebugConsole::OnGUI()
{
    if (!stylesReady)
    {
        BuildStyles();
        stylesReady = true;
    }
    // The stored size starts at 0 x 0, so the first pass also counts as a change of size.
    if (Screen::get_width() != lastScreenWidth || Screen::get_height() != lastScreenHeight)
    {
        lastScreenWidth = Screen::get_width();
        lastScreenHeight = Screen::get_height();
        OnScreenSizeChanged();
    }
    DrawPanel();

    // On a 1000 x 500 screen the column is 100 wide and starts at x = 900, with buttons 50 high:
    // close at y = 0, the toggle at 50 + 22 = 72, top at 2 * 52 + 60 = 164 and bottom at 3 * 52 +
    // 60 = 216. The panel's scroll area is closed by now, so the buttons do not scroll with it.
    const float buttonWidth = kButtonShare * ScreenWidth();
    const float buttonHeight = kButtonShare * ScreenHeight();
    const float left = ScreenWidth() - buttonWidth;
    const auto row = [&](float top) { return Rect{left, top, buttonWidth, buttonHeight}; };
    const Ref<GUIStyle> button = DebugGuiStyles::get_Button();
    // Disabling may clear the component list in mid-pass. The rest of the method still runs, and
    // ContentSize copes with the null list.
    if (GUI::Button(row(0.0f), ConsoleStrings::Text(kCloseCaption), button))
        set_enabled(false);
    if (GUI::Button(row(2.0f * (buttonHeight + kButtonGap) + kScrollButtonsDrop), ConsoleStrings::Text(kToTopCaption),
                    button))
        ScrollToTop();
    if (GUI::Button(row(3.0f * (buttonHeight + kButtonGap) + kScrollButtonsDrop),
                    ConsoleStrings::Text(kToBottomCaption), button))
        ScrollToBottom();
    DrawTranslucencyToggle(row(buttonHeight + kToggleDrop));
}

void DebugConsole::ScrollToTop()
{
    scroll = Vector2{0.0f, 0.0f};
}

void DebugConsole::ScrollToBottom()
{
    // This is the full content height, more than is needed to show the last line: with 3000 pixels
    // of content on a 500-pixel screen, 2500 would do. No limit is applied here, and the
    // horizontal position is kept.
    scroll.y = ContentSize().y;
}

void DebugConsole::DrawTranslucencyToggle(Rect position)
{
    // Anything other than exactly 1 counts as translucent, so a tap at an opacity of 0.5 makes the
    // console opaque.
    const bool translucent = opacity != kOpaqueOpacity;
    // The checkbox returns the state after this event; an unchanged state means no tap, and the
    // styles are not rebuilt.
    if (GUI::Checkbox(position, translucent, ConsoleStrings::Text(kTranslucentCaption), DebugGuiStyles::get_Button()) ==
        translucent)
        return;
    opacity = translucent ? kOpaqueOpacity : kTranslucentOpacity;
    BuildStyles();
}

void DebugConsole::DrawPanel()
{
    GUI::set_depth(0);
    // Measured before the scroll area opens, because the area needs the full content size up
    // front.
    const Vector2 size = ContentSize();
    const float width = PanelWidth();
    scroll = TouchScrollView(Rect{0.0f, 0.0f, width, ScreenHeight()}, scroll,
                             Rect{0.0f, 0.0f, std::max(width, size.x), size.y}, scrollFingerId);
    // Drawn inside the scroll area and thus moved along with the content, which is why it is made
    // so large.
    GUI::DrawBox(Rect{0.0f, 0.0f, kBackgroundExtent, kBackgroundExtent}, GUIContent::get_none(),
                 DebugGuiStyles::get_ConsolePanelBox());
    // With a panel 900 wide, rows start at x = 3 and are 900 - 15 - 3 = 882 wide, ending at 885
    // and leaving 15 for the scroll bar.
    DebugGuiLayout layout{kPanelInset, HalfRowGap(), width - kScrollBarRoom - kPanelInset};
    if (!components.IsNull())
        for (int32_t i = 0; i < components->Count(); ++i)
            layout = DrawBlock((*components)[i], layout);
    // The counterpart of the spacing that InspectorHeight adds at its end.
    layout.y += DebugGuiScale::get_Spacing();
    DrawLog(layout);
    GUI::EndScrollArea();
}

Vector2 DebugConsole::ContentSize()
{
    const Vector2 logSize = LogSize();
    return Vector2{std::max(PanelWidth(), logSize.x), InspectorHeight() + logSize.y};
}

float DebugConsole::InspectorHeight()
{
    float height = HalfRowGap();
    if (!components.IsNull())
        for (int32_t i = 0; i < components->Count(); ++i)
            height += BlockHeight((*components)[i]);
    return height + DebugGuiScale::get_Spacing();
}

Vector2 DebugConsole::LogSize()
{
    const float header = DebugGuiScale::get_RowHeight();
    // A hidden log takes up its header row only, so its entries are neither measured nor given a
    // display text here.
    if (!logVisible)
        return Vector2{0.0f, header};
    const Ref<GUIStyle> style = DebugGuiStyles::get_LogLine();
    Vector2 size{0.0f, header};
    // Measuring may log (a style without a font says so): what it adds waits for the next pass.
    const int32_t count = log->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        content->set_text(DisplayText((*log)[i]));
        const Vector2 line = style->CalcSize(content);
        size.x = std::max(size.x, line.x);
        size.y += line.y;
    }
    return size;
}

DebugGuiLayout DebugConsole::DrawLog(DebugGuiLayout layout)
{
    const Ref<GUIStyle> section = DebugGuiStyles::get_ConsoleSectionBox();
    const Ref<String> header = ConsoleStrings::Joined(
        {ConsoleStrings::Text(logVisible ? kLogShownPrefix : kLogHiddenPrefix), ConsoleStrings::Text(kLogTitle)});
    const Rect headerRow = DebugGuiLayout::NextRow(layout, section, Ref<GUIContent>());
    // A tap takes effect within the same pass: the entries are skipped or drawn at once, although
    // the size measured earlier still reflects the old state.
    logVisible = GUI::Checkbox(headerRow, logVisible, header, section);
    if (!logVisible)
        return layout;
    const Ref<GUIStyle> line = DebugGuiStyles::get_LogLine();
    const int32_t count = log->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        content->set_text(DisplayText((*log)[i]));
        const Vector2 size = line->CalcSize(content);
        GUI::Label(Rect{layout.x, layout.y, size.x, size.y}, content, line);
        // Each entry advances by its own measured height, as LogSize counts it, since texts with a
        // stack trace span several lines.
        layout.y += size.y;
    }
    return layout;
}

Vector2 DebugConsole::TouchScrollView(Rect position, Vector2 scroll, Rect view, int32_t& fingerId)
{
    scroll = GUI::BeginScrollArea(position, scroll, view);
    const Ref<System::Array<QuarnEngine::Touch>> touches = QuarnEngine::Input::get_touches();
    for (int32_t i = 0; i < touches->Length(); ++i)
    {
        const QuarnEngine::Touch touch = (*touches)[i];
        const QuarnEngine::TouchPhase phase = touch.get_phase();
        // A finger is taken up only if none is tracked and it comes down inside the panel, so a
        // touch that starts on the button column never drags. Further fingers are ignored until
        // the tracked one lifts.
        if (phase == QuarnEngine::TouchPhase::Began && fingerId == -1)
        {
            if (position.Contains(TouchGuiPosition(touch.get_position())))
                fingerId = touch.get_fingerId();
        }
        else if (touch.get_fingerId() == fingerId)
        {
            // Touch positions grow upwards while the scroll offset grows downwards, hence the
            // opposite signs. A finger moving up 10 pixels adds 3 to scroll.y, and the content
            // moves up with it.
            const Vector2 delta = TouchFrameDelta(touch);
            scroll.x -= delta.x * kTouchScrollFactor;
            scroll.y += delta.y * kTouchScrollFactor;
            // Checked after the movement is applied, so the finger's last step still counts before
            // it is released.
            if (phase == QuarnEngine::TouchPhase::Ended || phase == QuarnEngine::TouchPhase::Canceled)
                fingerId = -1;
        }
    }
    return scroll;
}

Vector2 DebugConsole::TouchFrameDelta(QuarnEngine::Touch touch)
{
    // With a frame time of 0.032 and a touch time of 0.016 the scale is 2, and a delta of 5 pixels
    // counts as 10. A touch time of 0 gives infinity or NaN in float division, and a frame time of
    // 0 would stop the drag; the check below replaces these with 1.
    float scale = QuarnEngine::Time::get_deltaTime() / touch.get_deltaTime();
    if (scale == 0.0f || std::isinf(scale) || std::isnan(scale))
        scale = 1.0f;
    const Vector2 delta = touch.get_deltaPosition();
    return Vector2{delta.x * scale, delta.y * scale};
}

Vector2 DebugConsole::TouchGuiPosition(Vector2 screenPosition)
{
    // On a screen 500 high, a touch at y = 450 is at y = 50 in GUI coordinates.
    return Vector2{screenPosition.x, ScreenHeight() - screenPosition.y};
}

float DebugConsole::PanelWidth()
{
    // Uses the same share as the button column in OnGUI, so the two meet without a gap: 900 and
    // 100 on a screen 1000 wide.
    return ScreenWidth() - kButtonShare * ScreenWidth();
}
} // namespace OstrevanDiagnostics
