#pragma once
// Thread priority levels and their mapping to POSIX scheduling priorities. The mapping is kept
// separate from Thread so it can be checked without starting threads.
#include <algorithm>

enum class ThreadPriority : int
{
    Low = 0,
    BelowNormal = 1,
    Normal = 2,
    AboveNormal = 3,
    High = 4,
    Realtime = 5,
};

// Level -> POSIX priority: 15, 20, 25, 25, 35, 45. AboveNormal deliberately shares Normal's value;
// any level outside 0..5 is treated as Normal.
constexpr int SchedulingPriorityForLevel(ThreadPriority level)
{
    switch (level)
    {
    case ThreadPriority::Low:
        return 15;
    case ThreadPriority::BelowNormal:
        return 20;
    case ThreadPriority::Normal:
        return 25;
    case ThreadPriority::AboveNormal:
        return 25;
    case ThreadPriority::High:
        return 35;
    case ThreadPriority::Realtime:
        return 45;
    }
    return 25;
}

// The table value clamped into the range the thread's scheduling policy allows.
constexpr int ClampedSchedulingPriority(ThreadPriority level, int policyMinimum, int policyMaximum)
{
    return std::clamp(SchedulingPriorityForLevel(level), policyMinimum, policyMaximum);
}

// Reverse mapping for a priority the system adjusted: the level whose table value it is, or
// 'unchanged' when no level maps to it (25 reads back as Normal, never AboveNormal).
constexpr ThreadPriority LevelForSchedulingPriority(int priority, ThreadPriority unchanged)
{
    switch (priority)
    {
    case 15:
        return ThreadPriority::Low;
    case 20:
        return ThreadPriority::BelowNormal;
    case 25:
        return ThreadPriority::Normal;
    case 35:
        return ThreadPriority::High;
    case 45:
        return ThreadPriority::Realtime;
    default:
        return unchanged;
    }
}
