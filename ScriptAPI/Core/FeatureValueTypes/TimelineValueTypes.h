#pragma once
// The timeline's value types that stand on their own: a position on a timeline as a whole count of
// ticks. Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
struct TimelineTicks
{
    SCRIPT_STRUCT(TimelineTicks)
    int64_t m_Count;

    void Ctor(int64_t count) { m_Count = count; }
    TimelineTicks get_previous() const { return TimelineTicks{static_cast<int64_t>(static_cast<uint64_t>(m_Count) - 1)}; }
    TimelineTicks get_next() const { return TimelineTicks{static_cast<int64_t>(static_cast<uint64_t>(m_Count) + 1)}; }
    bool Equals(TimelineTicks other) const { return m_Count == other.m_Count; }
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Count) ^ static_cast<int32_t>(m_Count >> 32); }
};
static_assert(sizeof(TimelineTicks) == 8);
} // namespace QuarnEngine::Timeline
