/*
 * Turns the trailer's timestamp into text: Format finds the trailer through the view, and
 * FormatTime converts and prints it.
 */
#include "Game/Options/SaveConflict/SaveTimeLabel.h"

#include <cstdio>

namespace Brenvik
{
Ref<System::String> SaveTimeLabel::FormatTime(System::DateTime savedAt)
{
    const System::DateTime local = savedAt.ToLocalTime();
    // A four-digit year gives 16 characters, as in 2024-03-05 07:09, so the buffer has room for
    // the terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", static_cast<int>(local.get_Year()),
                  static_cast<int>(local.get_Month()), static_cast<int>(local.get_Day()),
                  static_cast<int>(local.get_Hour()), static_cast<int>(local.get_Minute()));
    return System::String::FromUtf8(text);
}

Ref<System::String> SaveTimeLabel::Format(Ref<ConflictVersionView> from)
{
    Ref<SaveContainer> version = from ? from->get_Value() : Ref<SaveContainer>();
    if (!version || !version->Trailer)
        return System::String::Empty();
    return FormatTime(version->Trailer->Timestamp);
}
} // namespace Brenvik
