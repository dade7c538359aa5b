/*
 * Turns raw contact reports into queued records, raises the two events from those records, and
 * answers queries about slots and the pointer. The working order is to pass a report to
 * ProcessContact, read the queue and dispatch its records before the next report, because each
 * report empties the queue. ProcessContact raises no event itself. All bridge state is static, and
 * the methods that use slots, options or the queue call SetUp first, which does its work once
 * until ResetForTests clears its flag.
 */
#include "Libraries/Plugins/Input/TouchContactBridge.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace OstrevanPlugins
{
using QuarnEngine::Vector2;
using Records = System::Collections::Generic::List<ContactRecord>;

namespace
{
constexpr char kLogPrefix[] = "[TouchContactBridge] ";
constexpr char kLogSeparator[] = " | ";
constexpr char kMovedWhileUp[] = "Moved for a contact that is up: Began made first";
constexpr char kBeganWhileDown[] = "Began for a contact that is down: the earlier contact Ended first";
constexpr char kEndedWhileUp[] = "Ended for a contact that is up: ignored";
// The pieces carry their own spaces because LogLine joins parts without any.
constexpr char kDispatchPhase[] = "dispatch ";
constexpr char kDispatchPosition[] = " at ";
constexpr char kDispatchId[] = " contact ";
constexpr char kDispatchValue[] = " value ";

const char* PhaseName(ContactPhase phase)
{
    switch (phase)
    {
        case ContactPhase::Cancelled: return "Cancelled";
        case ContactPhase::Began: return "Began";
        case ContactPhase::Moved: return "Moved";
        case ContactPhase::Ended: return "Ended";
    }
    // Reached for a value outside the enum, which ProcessContact can queue; PhaseText then shows
    // the number.
    return nullptr;
}

Ref<System::Object> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// The phase by name, or its number when it is none of the four.
Ref<System::Object> PhaseText(ContactPhase phase)
{
    const char* name = PhaseName(phase);
    return Text(name != nullptr ? name : std::to_string(static_cast<int32_t>(phase)));
}

// For a Began of contact 3 the six parts are "dispatch ", "Began", " at ", the position, " contact
// " and 3. The caller tests the log switch, so nothing is boxed or built while it is off.
void LogDispatch(const ContactRecord& record, const char* last, Ref<System::Object> value)
{
    Ref<System::Array<System::Object>> parts = System::Array<System::Object>::New(6);
    (*parts)[0] = Text(kDispatchPhase);
    (*parts)[1] = PhaseText(record.phase);
    (*parts)[2] = Text(kDispatchPosition);
    (*parts)[3] = record.position.ToString();
    (*parts)[4] = Text(last);
    (*parts)[5] = value;
    TouchContactBridge::LogLine(parts);
}

void Add(ContactPhase phase, Vector2 position, const Ref<Records>& queue)
{
    Ref<ContactRecord> record = ScriptRuntime::New<ContactRecord>();
    record->phase = phase;
    record->position = position;
    queue->Add(record);
}

void LogInput(bool enabled, const char* message)
{
    if (!enabled)
        return;
    Ref<System::Array<System::Object>> parts = System::Array<System::Object>::New(1);
    (*parts)[0] = Text(message);
    TouchContactBridge::LogLine(parts);
}

// Checks the signed number before callers cast it to size_t, where -1 would turn into a huge
// index.
int32_t CheckedSlot(int32_t slot)
{
    if (slot < 0 || slot >= TouchContactBridge::kSlots)
        ScriptRuntime::ThrowIndexOutOfRange();
    return slot;
}
} // namespace

void ContactRecord::Dispatch(int32_t contactId)
{
    if (TouchContactBridge::get_logDispatch())
        LogDispatch(*this, kDispatchId, ScriptRuntime::Box(contactId));
    // The handlers are loaded once into a local, so an unsubscribe on another thread between the
    // test and the call cannot leave a null to invoke.
    if (Ref<ContactHandler> handlers = TouchContactBridge::contactEvent.LoadAtomic())
        handlers->Invoke(phase, contactId, position);
}

void ContactRecord::DispatchValue(float value)
{
    if (TouchContactBridge::get_logDispatch())
        LogDispatch(*this, kDispatchValue, ScriptRuntime::Box(value));
    // This event carries the value but no contact number.
    if (Ref<ContactValueHandler> handlers = TouchContactBridge::contactValueEvent.LoadAtomic())
        handlers->Invoke(phase, position, value);
}

void TouchContactBridge::SetUp()
{
    // Later calls stop here, so slots, option 3 and the queue are not wiped again.
    if (s_SetUp)
        return;
    s_SetUp = true;
    captureState = -1;
    s_CaptureOption3 = true;
    s_ContactDown.fill(false);
    s_ContactPositions.fill(Vector2{});
    s_EventQueue = ScriptRuntime::New<Records>();
    RestartCapture();
}

void TouchContactBridge::ResetForTests()
{
    // Clearing the flag makes the SetUp call at the end do its work again. SetUp restores option
    // 3, the slots, the queue and captureState; the lines between reset the fields that it leaves
    // alone. A new static field needs a place in one of the two.
    s_SetUp = false;
    contactEvent = Ref<ContactHandler>();
    contactValueEvent = Ref<ContactValueHandler>();
    s_CaptureOption1 = false;
    s_CaptureOption2 = false;
    s_LogContactInput = false;
    s_LogDispatch = false;
    s_PointerDown = false;
    s_PointerPosition = Vector2{};
    SetUp();
}

bool TouchContactBridge::IsCaptureActive()
{
    // The first set-up overwrites captureState and ends with 0, so a value of 1 assigned before it
    // would read as inactive here.
    SetUp();
    return captureState == kCaptureActive;
}

// option refers to one of the static option fields, so the assignment below changes the bridge
// itself.
void TouchContactBridge::SetOption(bool& option, bool value)
{
    // Must come before the comparison: SetUp turns option 3 on, so false stored ahead of the first
    // set-up would be lost.
    SetUp();
    if (option == value)
        return;
    // Stored before the restart so that the restart sees the new value. The restart puts
    // captureState back to 0, so a change also ends an active state.
    option = value;
    RestartCapture();
}

bool TouchContactBridge::get_captureOption1()
{
    SetUp();
    return s_CaptureOption1;
}
void TouchContactBridge::set_captureOption1(bool value)
{
    SetOption(s_CaptureOption1, value);
}
bool TouchContactBridge::get_captureOption2()
{
    SetUp();
    return s_CaptureOption2;
}
void TouchContactBridge::set_captureOption2(bool value)
{
    SetOption(s_CaptureOption2, value);
}
bool TouchContactBridge::get_captureOption3()
{
    SetUp();
    return s_CaptureOption3;
}
void TouchContactBridge::set_captureOption3(bool value)
{
    SetOption(s_CaptureOption3, value);
}
bool TouchContactBridge::get_logContactInput()
{
    // The log switches and the pointer fields need no SetUp, as it does not touch them.
    return s_LogContactInput;
}
void TouchContactBridge::set_logContactInput(bool value)
{
    s_LogContactInput = value;
}
bool TouchContactBridge::get_logDispatch()
{
    return s_LogDispatch;
}
void TouchContactBridge::set_logDispatch(bool value)
{
    s_LogDispatch = value;
}

bool TouchContactBridge::IsContactDown(int32_t slot)
{
    SetUp();
    return s_ContactDown[static_cast<size_t>(CheckedSlot(slot))];
}
bool TouchContactBridge::IsPointerDown()
{
    return s_PointerDown;
}
Vector2 TouchContactBridge::GetContactPosition(int32_t slot)
{
    SetUp();
    return s_ContactPositions[static_cast<size_t>(CheckedSlot(slot))];
}
Vector2 TouchContactBridge::GetPointerPosition()
{
    return s_PointerPosition;
}

// The pointer counts as one contact beside the eight slots, so the result runs from 0 to 9; the
// pointer and two slots down give 3.
int32_t TouchContactBridge::ActiveContactCount()
{
    SetUp();
    int32_t count = s_PointerDown ? 1 : 0;
    for (bool down : s_ContactDown)
        count += down ? 1 : 0;
    return count;
}

void TouchContactBridge::RestartCapture()
{
    // A platform capture layer would start a new capture here with the current options.
    ResetCapture();
}

void TouchContactBridge::ResetCapture()
{
    captureState = 0;
}

void TouchContactBridge::ResetPointer()
{
    s_PointerDown = true;
    s_PointerPosition = Vector2{};
}

// down is the caller's own flag and must be the same variable for every report of one contact,
// since it is the only memory of the earlier reports. The position goes into the records but not
// into the slot arrays.
void TouchContactBridge::ProcessContact(bool& down, int32_t kind, Vector2 position, Vector2 previousPosition)
{
    SetUp();
    // Empties the list in place, even for a report that is then ignored, so a reference taken from
    // get_eventQueue earlier shows the new contents.
    s_EventQueue->Clear();
    switch (static_cast<ContactPhase>(kind))
    {
        case ContactPhase::Cancelled:
            // A cancel reaches handlers as Ended, so they need no separate case for it; for a
            // contact that is up it leaves the queue empty.
            if (down)
            {
                down = false;
                Add(ContactPhase::Ended, position, s_EventQueue);
            }
            return;
        case ContactPhase::Began:
            if (down)
            {
                LogInput(s_LogContactInput, kBeganWhileDown);
                // The old contact ends where it last was, not where the new one starts. Began at
                // (5, 5) with previous position (3, 3) queues Ended at (3, 3), then Began at (5,
                // 5), and down stays true.
                Add(ContactPhase::Ended, previousPosition, s_EventQueue);
            }
            down = true;
            Add(ContactPhase::Began, position, s_EventQueue);
            return;
        case ContactPhase::Moved:
            if (!down)
            {
                LogInput(s_LogContactInput, kMovedWhileUp);
                down = true;
                // The made-up Began takes the same position as the Moved queued after it, so the
                // pair shows no travel.
                Add(ContactPhase::Began, position, s_EventQueue);
            }
            Add(ContactPhase::Moved, position, s_EventQueue);
            return;
        case ContactPhase::Ended:
            if (down)
            {
                down = false;
                Add(ContactPhase::Ended, position, s_EventQueue);
            }
            else
                LogInput(s_LogContactInput, kEndedWhileUp);
            return;
    }
    // Any other number keeps its value, because the enum has a fixed int32_t base, and the down
    // flag stays as it was.
    Add(static_cast<ContactPhase>(kind), position, s_EventQueue);
}

Ref<Records> TouchContactBridge::get_eventQueue()
{
    SetUp();
    return s_EventQueue;
}

void TouchContactBridge::LogLine(Ref<System::Array<System::Object>> parts)
{
    std::string line = kLogPrefix;
    line += ScriptRuntime::FormatValueToUtf8(ScriptRuntime::Box(QuarnEngine::Time::get_time()).Get(), {});
    line += kLogSeparator;
    // A null array still gives a line with prefix and time, and null parts are skipped. Strings
    // are added as they are; other values go through the formatter.
    if (parts)
        for (int32_t i = 0; i < parts->Length(); ++i)
            if (System::Object* part = (*parts)[i].Get())
                line += ScriptRuntime::Is<System::String>(part) ? static_cast<System::String*>(part)->ToUtf8()
                                                                : ScriptRuntime::FormatValueToUtf8(part, {});
    QuarnEngine::Debug::Log(System::String::FromUtf8(line));
}

void TouchContactBridge::SetContact(int32_t slot, bool down, Vector2 position)
{
    // Without this, a first SetUp run by a later query would clear the slot just written.
    SetUp();
    s_ContactDown[static_cast<size_t>(CheckedSlot(slot))] = down;
    // The slot was checked on the line before, so it can index directly here. The position is
    // stored for an up slot too.
    s_ContactPositions[static_cast<size_t>(slot)] = position;
}

void TouchContactBridge::SetPointer(bool down, Vector2 position)
{
    s_PointerDown = down;
    s_PointerPosition = position;
}
} // namespace OstrevanPlugins
