/*
 * Turns input hooks and raised actions into text lines for tests to compare. The typed Note
 * overloads format their values and pass the text to the string overload, which adds the device
 * and stores the line. Take hands the stored lines to the test.
 */
#include "Game/Tests/InputTestScripts.h"

#include "Runtime/LogSink/Format.h"

namespace GameTests
{
void RecordingReceiver::Ctor()
{
    Brenvik::InputReceiver::Ctor();
    // The receiver listens to its own event, so raised actions join the hook calls in one list, in
    // order.
    add_ActionTriggered(Brenvik::ActionHandler::Bind<&RecordingReceiver::OnAction>(this));
}

std::string RecordingReceiver::PhaseName(InputPhase phase)
{
    static const char* const kNames[] = {"pressed", "held", "released"};
    return kNames[static_cast<int32_t>(phase)];
}

std::string RecordingReceiver::ActionName(Brenvik::InputAction action)
{
    static const char* const kNames[] = {"Left",   "Action1", "Action2",   "Down", "Up",       "Action5",  "Right",
                                         "Action7", "Submit",  "Secondary", "Hold", "Action11", "Alternate"};
    // Indexed by the action's numeric value, so the names must follow the enum's order: 3 gives
    // Down.
    return kNames[static_cast<int32_t>(action)];
}

void RecordingReceiver::OnAction(int32_t index, Brenvik::InputAction action, InputPhase phase)
{
    Note(Format("%d %s %s", index, ActionName(action).c_str(), PhaseName(phase).c_str()).c_str());
}

void RecordingReceiver::OnAxis(Ref<System::String> name, float value)
{
    Note(Format("axis %s %g", name->ToUtf8().c_str(), value).c_str());
}

void RecordingReceiver::OnButton(Ref<System::String> name, InputPhase phase)
{
    // Noted before the base call, so the button's line precedes those of actions the base raises.
    Note(Format("button %s %s", name->ToUtf8().c_str(), PhaseName(phase).c_str()).c_str());
    Brenvik::InputReceiver::OnButton(name, phase);
}

void RecordingReceiver::OnPadButton(int32_t button, int32_t index, InputPhase phase)
{
    if (button != claimedPadButton)
    {
        Brenvik::InputReceiver::OnPadButton(button, index, phase);
        return;
    }
    Note(Format("%d pad button %d %s", index, button, PhaseName(phase).c_str()).c_str());
}

void RecordingReceiver::Note(const std::string& line)
{
    static const char* const kDevices[] = {"touch", "mouse", "pad"};
    const int32_t device = static_cast<int32_t>(get_CurrentInputDevice());
    // A device value outside 0 to 2 is written as a question mark. Index 0, action 0, phase 0 on
    // device 2 gives "0 Left pressed [pad]".
    m_Lines.push_back(line + " [" + (device >= 0 && device <= 2 ? kDevices[device] : "?") + "]");
}

void RecordingReceiver::Note(int32_t index, const char* what, Vector2 value)
{
    // A negative index means the input has none, and the number is left out: "pointer 3,4" against
    // "0 dpad 1,0".
    Note(index < 0 ? Format("%s %g,%g", what, value.x, value.y).c_str()
                   : Format("%d %s %g,%g", index, what, value.x, value.y).c_str());
}

void RecordingReceiver::Note(int32_t index, const char* what, float value)
{
    Note(index < 0 ? Format("%s %g", what, value).c_str() : Format("%d %s %g", index, what, value).c_str());
}

std::vector<std::string> RecordingReceiver::Take()
{
    std::vector<std::string> lines;
    // The swap leaves the member empty, so a second call straight after returns no lines.
    lines.swap(m_Lines);
    return lines;
}
} // namespace GameTests
