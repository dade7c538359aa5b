#pragma once
// The game tests' count of captured log entries of one type.
#include "Runtime/LogSink/LogCapture.h"

namespace GameTests
{
inline int CountOf(const LogCapture& log, LogType type)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.type == type ? 1 : 0;
    return count;
}
} // namespace GameTests
