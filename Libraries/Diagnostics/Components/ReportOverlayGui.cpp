// The report overlay's GUI pass: the panel, the log views with their touch scrolling and the report
// controls, laid out in reference units under the GUI matrix.
#include "Libraries/Diagnostics/Components/ReportOverlay.h"
#include "Libraries/Diagnostics/Console/DebugConsole.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <algorithm>

namespace OstrevanDiagnostics
{
using QuarnEngine::GUI;
using QuarnEngine::GUIStyle;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;
using EntryList = System::Collections::Generic::List<CapturedLogEntry>;

// Saves the GUI depth and matrix, draws the panel in reference units and puts both back at the
// end. The scene check sits between the saving and the restoring, so the branch that hides the
// overlay restores them too.
void ReportOverlay::OnGUI()
{
    if (!visible)
        return;
    const int32_t depth = GUI::get_depth();
    GUI::set_depth(0);
    // Width and height scale separately: a screen twice as wide as the reference and equally high
    // gives x 2 and y 1. BeginTouchScrollView divides by the same factors, so they must be set
    // before the panel is drawn.
    guiScale = QuarnEngine::Vector3{screenWidth / kReferenceWidth, screenHeight / kReferenceHeight, 1.0f};
    // The styles are copies of the skin's own, made once on the first visible pass, so the font
    // size set below changes the copies and leaves the skin alone.
    if (buttonStyle.IsNull())
    {
        const Ref<QuarnEngine::GUISkin> skin = GUI::get_currentSkin();
        buttonStyle = New<GUIStyle>(skin->get_button());
        textFieldStyle = New<GUIStyle>(skin->get_textField());
        toggleStyle = New<GUIStyle>(skin->get_toggle());
    }
    toggleStyle->set_fontSize(fontSize);
    buttonStyle->set_fontSize(fontSize);
    textFieldStyle->set_fontSize(fontSize);
    const QuarnEngine::Matrix4x4 matrix = QuarnEngine::GUIClip::GetMatrix();
    QuarnEngine::GUIClip::SetMatrix(QuarnEngine::Matrix4x4::TRS(QuarnEngine::Vector3::get_zero(),
                                                                QuarnEngine::Quaternion::get_identity(), guiScale));
    // Unless forced on, the overlay closes itself in a scene other than sceneName. Views, send
    // permission and status are reset together, so none of them carries over to a later opening.
    if (!forceEnabled && !String::Equals(ActiveSceneName().Get(), sceneName.Get()))
    {
        canSend = true;
        visible = false;
        showReport = false;
        showLog = false;
        status = String::FromUtf8(kIdleStatus);
    }
    else
        DrawPanel();
    QuarnEngine::GUIClip::SetMatrix(matrix);
    GUI::set_depth(depth);
}

void ReportOverlay::DrawPanel()
{
    GUI::DrawBox(Rect{0.0f, 0.0f, kReferenceWidth, kReferenceHeight}, String::Empty());
    const Vector2 logButton = OnReference(logButtonPos);
    // Positions are fractions of the panel, while buttonSize is already in reference units and is
    // used as it is. The caption names the view that a press leads to. The press is handled before
    // the flags are read below, so this same pass draws the new choice.
    if (GUI::Button(Rect{logButton.x, logButton.y, buttonSize.x, buttonSize.y},
                    String::FromUtf8(showLog ? kShowReportCaption : kShowLogCaption), buttonStyle))
    {
        showLog = !showLog;
        showReport = !showReport;
        status = String::FromUtf8(kIdleStatus);
    }
    if (showLog)
        DrawLogView();
    if (showReport)
        DrawReportPanel();
    const Vector2 close = OnReference(closeButtonPos);
    if (GUI::Button(Rect{close.x, close.y, buttonSize.x, buttonSize.y}, String::FromUtf8(kCloseCaption), buttonStyle))
    {
        // Closing leaves showLog, showReport and the status as they are, unlike the scene check in
        // OnGUI, which resets them.
        visible = false;
        canSend = true;
    }
}

void ReportOverlay::DrawLogView()
{
    logStyle->set_name(String::FromUtf8(kLogStyleName));
    // Must come before contentHeight is read, so that entries logged since the last pass count
    // towards the scrollable height.
    MeasureNewEntries();
    const Rect toggle = OnReference(previousToggleArea);
    GUI::DrawBox(toggle, String::Empty());
    // The checkbox can switch lists after the measuring above. For the rest of that pass the other
    // list shows only as far as it was measured earlier; the next pass measures what remains.
    showPrevious = GUI::Checkbox(toggle, showPrevious,
                                 String::FromUtf8(showPrevious ? kPreviousRunCaption : kCurrentRunCaption), toggleStyle);
    const Rect view = OnReference(logArea);
    const int32_t contentHeight = showPrevious ? previousContentHeight : currentContentHeight;
    // The content starts at the view's own corner, so DrawLogLines can place lines in panel
    // coordinates. It is narrower by kScrollBarRoom, which leaves space for the vertical bar.
    const Rect content{view.m_XMin, view.m_YMin, view.m_Width - kScrollBarRoom, static_cast<float>(contentHeight)};
    GUI::DrawBox(view, String::Empty());
    GUI::DrawBox(view, String::Empty());
    scroll = BeginTouchScrollView(view, scroll, content);
    DrawLogLines();
    GUI::EndScrollArea();
}

void ReportOverlay::DrawReportPanel()
{
    GUI::DrawBox(OnReference(reportArea), String::Empty());
    const Vector2 label = OnReference(labelPos);
    GUI::Label(Rect{label.x, label.y, buttonSize.x, buttonSize.y}, String::FromUtf8(kNameLabel), logStyle);
    userText = GUI::TextInput(Rect{label.x + buttonSize.x, label.y, 1.5f * buttonSize.x, buttonSize.y}, userText,
                              textFieldStyle);
    const Vector2 statusAt = OnReference(statusPos);
    GUI::Label(Rect{statusAt.x, statusAt.y, 1.5f * buttonSize.x, 2.0f * buttonSize.y}, status, logStyle);
    // After a send the button stays off while the status shows success (or nothing new); a failure
    // enables it again.
    const auto waiting = [&]
    {
        // The status text itself is the state that is tested, so whatever sets it must use exactly
        // these constants for the button to stay off. A null status counts as an empty text.
        const std::string shown = status.IsNull() ? std::string() : status->ToUtf8();
        return !canSend && (shown == kSuccessStatus || shown == kIdleStatus);
    };
    if (!canSend)
    {
        if (waiting())
            GUI::set_enabled(false);
        else
            canSend = true;
    }
    const Vector2 send = OnReference(sendButtonPos);
    if (GUI::Button(Rect{send.x, send.y, 0.8f * buttonSize.x, buttonSize.y}, String::FromUtf8(kSendCaption),
                    buttonStyle))
    {
        OnSendPressed();
        // A press finds canSend true, because a false value has either disabled the button or just
        // been raised above. The flip therefore makes the next pass judge the status that the send
        // left behind.
        canSend = !canSend;
    }
    // The enabled flag belongs to the whole GUI, so without this the close button, drawn later in
    // DrawPanel, would be disabled as well.
    if (waiting())
        GUI::set_enabled(true);
}

// The list, its content height and its measured count are all picked by showPrevious and must stay
// matched, or one list would be laid out with the other's numbers.
Ref<EntryList> ReportOverlay::ShownList()
{
    return showPrevious ? recorder->previous : recorder->current;
}

// Lays out only the entries added since the last call and stores each one's height and offset in
// the entry, so drawing needs no measuring. With three entries of height 20.5 in one pass, the
// offsets are 0, 20.5 and 41, and the total is kept as the whole number 61, where the next pass
// goes on.
void ReportOverlay::MeasureNewEntries()
{
    const Ref<EntryList> list = ShownList();
    int32_t& contentHeight = showPrevious ? previousContentHeight : currentContentHeight;
    int32_t& measured = showPrevious ? previousMeasuredCount : currentMeasuredCount;
    // Measuring may itself log into the list: those entries wait for the next pass.
    const int32_t count = list->Count();
    float y = static_cast<float>(contentHeight);
    const float width = logArea.m_Width * kReferenceWidth - kScrollBarRoom;
    for (int32_t i = measured; i < count; ++i)
    {
        const Ref<CapturedLogEntry> entry = (*list)[i];
        measuringContent->set_text(entry->BuildText());
        const float height = logStyle->CalcHeight(measuringContent, width);
        entry->height = height;
        entry->y = y;
        y += height;
        contentHeight = static_cast<int32_t>(y);
    }
    // The count never falls, even when the list is shorter than before; DrawLogLines checks the
    // list's real length for that reason.
    measured = std::max(measured, count);
}

void ReportOverlay::DrawLogLines()
{
    const Ref<EntryList> list = ShownList();
    const int32_t measured = showPrevious ? previousMeasuredCount : currentMeasuredCount;
    const float x = logArea.m_XMin * kReferenceWidth;
    const float top = logArea.m_YMin * kReferenceHeight;
    const float width = logArea.m_Width * kReferenceWidth - kScrollBarRoom;
    // Entries beyond the measured count have no height or offset yet, so they are left out until
    // the next measuring.
    for (int32_t i = 0; i < measured && i < list->Count(); ++i)
    {
        const Ref<CapturedLogEntry> entry = (*list)[i];
        GUI::Label(Rect{x, top + entry->y, width, entry->height}, entry->BuildText(), logStyle);
    }
}

// Opens a scroll area and adds finger dragging to the offset it returns. The area is open on both
// return paths, so the caller must always end it.
Vector2 ReportOverlay::BeginTouchScrollView(Rect view, Vector2 scroll_, Rect content)
{
    Vector2 result = GUI::BeginScrollArea(view, scroll_, content);
    // A frame runs the GUI for several events (layout, input, repaint) but moves its touches once.
    const Ref<QuarnEngine::Event> current = QuarnEngine::Event::get_current();
    if (current.IsNull() || current->get_type() != QuarnEngine::EventType::Repaint)
        return result;
    const Ref<System::Array<QuarnEngine::Touch>> touches = QuarnEngine::Input::get_touches();
    for (int32_t i = 0; i < touches->Length(); ++i)
    {
        const QuarnEngine::Touch touch = (*touches)[i];
        const QuarnEngine::TouchPhase phase = touch.get_phase();
        const Vector2 position = touch.get_position();
        // Touches count pixels from the bottom, the GUI counts reference units from the top. On a
        // screen 1200 high with a y scale of 2, a touch at 1000 lands at (1200 - 1000) / 2 = 100.
        const Vector2 onReference{position.x / guiScale.x,
                                  (static_cast<float>(QuarnEngine::Screen::get_height()) - position.y) / guiScale.y};
        // A value of -1 means that no finger is scrolling. A finger takes over only if it goes
        // down inside the view, so drags begun elsewhere and second fingers are ignored.
        if (phase == QuarnEngine::TouchPhase::Began && scrollFinger == -1 && view.Contains(onReference))
            scrollFinger = touch.get_fingerId();
        else if (touch.get_fingerId() == scrollFinger)
        {
            // The last movement is added before the finger is released, so the frame in which it
            // lifts still scrolls.
            result.y += FrameTouchDelta(touch).y * kTouchScrollFactor;
            if (phase == QuarnEngine::TouchPhase::Ended || phase == QuarnEngine::TouchPhase::Canceled)
                scrollFinger = -1;
        }
    }
    return result;
}

// Flips the y axis only; the result stays in pixels, without the division by guiScale done in
// BeginTouchScrollView.
Vector2 ReportOverlay::TouchToGui(Vector2 position)
{
    return Vector2{position.x, static_cast<float>(QuarnEngine::Screen::get_height()) - position.y};
}

Vector2 ReportOverlay::FrameTouchDelta(QuarnEngine::Touch touch)
{
    return DebugConsole::TouchFrameDelta(touch);
}

Vector2 ReportOverlay::OnReference(Vector2 relative)
{
    return Vector2{relative.x * kReferenceWidth, relative.y * kReferenceHeight};
}

// Position and size are both fractions here: a width of 0.5 becomes half of kReferenceWidth.
Rect ReportOverlay::OnReference(Rect relative)
{
    return Rect{relative.m_XMin * kReferenceWidth, relative.m_YMin * kReferenceHeight,
                relative.m_Width * kReferenceWidth, relative.m_Height * kReferenceHeight};
}
} // namespace OstrevanDiagnostics
