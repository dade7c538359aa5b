#pragma once
// A wall clock in seconds (from DateTime ticks of 100 ns), a process-wide mark to measure from, and a
// text as an in-memory stream of its UTF-8 bytes. Any thread; Mark writes one shared value unguarded.
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstdint>

namespace Ostrevan
{
class SystemExtensions : public System::Object
{
    SCRIPT_CLASS(SystemExtensions, System::Object)

public:
    // Local time in seconds since 0001-01-01.
    static double NowSeconds();
    // Seconds from time (a UTC time) to now in UTC.
    static double SecondsSince(System::DateTime time);
    // Stores NowSeconds as the mark and returns it.
    static double Mark();
    // NowSeconds minus the mark (the full time when no mark was taken).
    static double SecondsSinceMark();
    // Seconds on the UTC wall clock since the library's start reference (its first call), at the clock's
    // full 100 ns resolution.
    static double SecondsSinceStart();
    // A writable stream over the text's UTF-8 bytes (no byte-order mark), at position 0; a null text
    // raises NullReferenceException.
    static ScriptRuntime::Ref<System::IO::MemoryStream> ToStream(ScriptRuntime::Ref<System::String> text);

private:
    static inline double s_Mark = 0.0;
    static inline int64_t s_StartTicks = 0;
    static inline bool s_Started = false;
};
} // namespace Ostrevan
