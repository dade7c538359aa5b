/*
 * Keeps two tables indexed by log type, the kind in use and the forced kind. The sink reads only
 * the first, because forcing a kind writes it to both. While a forced slot is set,
 * SetStackTraceLogType has no effect on that type. Types outside the tables are ignored on writing
 * and read as None or not forced.
 */
#include "Runtime/LogSink/StackTraceLogType.h"

#include <atomic>

namespace StackTraceLogTypeFile
{
// Relaxed atomics: any reporting thread reads these while start-up may still be writing them, and
// a reader seeing the old kind for one entry is harmless.
std::atomic<int32_t> s_Kinds[kLogTypeCount] = {
    static_cast<int32_t>(StackTraceLogType::ScriptOnly), // Error
    static_cast<int32_t>(StackTraceLogType::ScriptOnly), // Assert
    static_cast<int32_t>(StackTraceLogType::ScriptOnly), // Warning
    static_cast<int32_t>(StackTraceLogType::None),       // Log
    static_cast<int32_t>(StackTraceLogType::ScriptOnly), // Exception
    static_cast<int32_t>(StackTraceLogType::ScriptOnly), // Debug
};
// The -1 is the numeric value of kStackTraceLogTypeNotForced; the two must stay equal, since slots
// are returned by a plain cast.
std::atomic<int32_t> s_Forced[kLogTypeCount] = {-1, -1, -1, -1, -1, -1};

bool IsValidType(LogType type)
{
    int index = static_cast<int>(type);
    return index >= 0 && index < kLogTypeCount;
}
} // namespace StackTraceLogTypeFile

StackTraceLogType GetStackTraceLogType(LogType type)
{
    using namespace StackTraceLogTypeFile;
    if (!IsValidType(type))
        return StackTraceLogType::None;
    return static_cast<StackTraceLogType>(s_Kinds[static_cast<int>(type)].load(std::memory_order_relaxed));
}

void SetStackTraceLogType(LogType type, StackTraceLogType kind)
{
    using namespace StackTraceLogTypeFile;
    if (!IsValidType(type))
        return;
    int index = static_cast<int>(type);
    // After Log is forced to Full, setting it to ScriptOnly returns here and Log still reads Full.
    if (s_Forced[index].load(std::memory_order_relaxed) != -1)
        return;
    s_Kinds[index].store(static_cast<int32_t>(kind), std::memory_order_relaxed);
}

void ForceStackTraceLogType(LogType type, StackTraceLogType kind)
{
    using namespace StackTraceLogTypeFile;
    if (!IsValidType(type))
        return;
    int index = static_cast<int>(type);
    s_Forced[index].store(static_cast<int32_t>(kind), std::memory_order_relaxed);
    // Lifting a force stores -1 in the forced slot only. In s_Kinds it would be read back as a
    // kind that is none of the enumerators.
    if (kind != kStackTraceLogTypeNotForced)
        s_Kinds[index].store(static_cast<int32_t>(kind), std::memory_order_relaxed);
}

void ForceStackTraceLogTypeAll(StackTraceLogType kind)
{
    // Given kStackTraceLogTypeNotForced, this lifts the force from every type.
    for (int i = 0; i < kLogTypeCount; ++i)
        ForceStackTraceLogType(static_cast<LogType>(i), kind);
}

StackTraceLogType GetForcedStackTraceLogType(LogType type)
{
    using namespace StackTraceLogTypeFile;
    if (!IsValidType(type))
        return kStackTraceLogTypeNotForced;
    return static_cast<StackTraceLogType>(s_Forced[static_cast<int>(type)].load(std::memory_order_relaxed));
}
