/*
 * Formats input callbacks as text and runs the overlay's GUI pass. The multi-argument Note
 * overloads and NoteButton build a line and pass it to the one-argument Note, which appends it to
 * m_Lines, and Take hands the collected lines over. OnGUI is separate and touches only the
 * overlay's own fields.
 */
#include "Libraries/AudioToolkit/Tests/InputTestScripts.h"

#include "Libraries/AudioToolkit/Input/InputSettings.h"

#include "Runtime/LogSink/Format.h"

namespace AudioToolkitTests
{
std::string RecordingInputListener::PhaseName(ButtonPhase phase)
{
    static const char* const kNames[] = {"down", "held", "up"};
    // The phase's numeric value is the index, unchecked, so the names must stay in enumerator
    // order and a new phase needs a name here.
    return kNames[static_cast<int32_t>(phase)];
}

void RecordingInputListener::OnDPadDirection(int32_t player, DPadDirection direction, ButtonPhase phase)
{
    static const char* const kDirections[] = {"left", "up", "right", "down"};
    Note(Format("%d dpad %s %s", player, kDirections[static_cast<int32_t>(direction)], PhaseName(phase).c_str()).c_str());
}

void RecordingInputListener::OnKeyboardAxis(ScriptRuntime::Ref<System::String> axis, float value)
{
    Note(Format("axis %s %g", axis->ToUtf8().c_str(), value).c_str());
}

void RecordingInputListener::OnKeyboardButton(ScriptRuntime::Ref<System::String> button, ButtonPhase phase)
{
    Note(Format("button %s %s", button->ToUtf8().c_str(), PhaseName(phase).c_str()).c_str());
}

void RecordingInputListener::Note(int32_t player, const char* what, Vector2 value)
{
    // Player 0 is left out of the line: "move" at (3, 4.5) gives "move 3,4.5", while player 2
    // would give "2 move 3,4.5".
    Note(player == 0 ? Format("%s %g,%g", what, value.x, value.y).c_str()
                     : Format("%d %s %g,%g", player, what, value.x, value.y).c_str());
}

void RecordingInputListener::Note(int32_t player, const char* what, float value)
{
    Note(player == 0 ? Format("%s %g", what, value).c_str() : Format("%d %s %g", player, what, value).c_str());
}

void RecordingInputListener::NoteButton(int32_t player, int32_t button, ButtonPhase phase)
{
    Note(Format("%d button%d %s", player, button, PhaseName(phase).c_str()).c_str());
}

std::vector<std::string> RecordingInputListener::Take()
{
    std::vector<std::string> lines;
    // Swapping with the empty local also clears the member, so a second call in a row returns
    // nothing.
    lines.swap(m_Lines);
    return lines;
}

void InputRowsOverlay::OnGUI()
{
    cursor = OstrevanAudio::InputSettings::DrawDebugRows(showListeners, start);
}
} // namespace AudioToolkitTests
