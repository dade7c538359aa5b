/*
 * Turns an event name and a number into one line of text, logs it and appends it to a list shared
 * by the whole class.
 */
#include "Game/Spawners/TrackingReporter.h"

#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
void TrackingReporter::Track(int32_t value)
{
    // With eventName "door", Track(7) records "door 7"; a null name counts as empty text.
    const std::string name = eventName ? eventName->ToUtf8() : std::string();
    Ref<System::String> line = System::String::FromUtf8(name + " " + std::to_string(value));
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::Concat(SCRIPT_STR("Tracking event: ").Get(), line.Get())));
    get_Sent()->Add(line);
}

Ref<System::Collections::Generic::List<System::String>> TrackingReporter::get_Sent()
{
    // Made on first use, so callers need no null check.
    if (!s_Sent)
        s_Sent = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    return s_Sent;
}

void TrackingReporter::ClearSent()
{
    get_Sent()->Clear();
}
} // namespace Brenvik
