#pragma once
// QuarnEngine.EpochClock: the Unix epoch (1970-01-01 00:00:00, UTC) as a date-time value, and the
// class library's current local time. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class EpochClock final : public System::Object
{
    SCRIPT_CLASS(EpochClock, System::Object)

public:
    static System::DateTime get_now() { return System::DateTime::get_Now(); }

    // Constant-initialised, so it holds the epoch before any code runs.
    static inline System::DateTime s_Epoch =
        System::DateTime::FromTicks(System::DateTime::TicksFromParts(1970, 1, 1, 0, 0, 0), System::DateTimeKind::Utc);
};
} // namespace QuarnEngine
