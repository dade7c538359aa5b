#pragma once
// The state record an animator fills for one layer. Names of states and tags are compared by their hash
// (Animator.StringToHash, a CRC-32 of the UTF-8 text). Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
struct AnimatorStateInfo
{
    SCRIPT_STRUCT(AnimatorStateInfo)
    int32_t m_Name;           // the state's hash within its layer
    int32_t m_Path;           // the hash of its full path ("Layer.State")
    int32_t m_FullPath;       // the hash of its full path with the state machine names
    float m_NormalizedTime;   // whole loops in the integer part, progress in the fraction
    float m_Length;           // seconds
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;            // the hash of the state's tag
    int32_t m_Loop;

    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    // Whether the state's tag hash is the hash of the text (the empty text and null hash to 0).
    bool IsTag(ScriptRuntime::Ref<System::String> tag) const;
    // Whether the text's hash is the full path's, the name's or the path's hash (in that order).
    bool IsName(ScriptRuntime::Ref<System::String> name) const;
};
static_assert(sizeof(AnimatorStateInfo) == 36);
static_assert(offsetof(AnimatorStateInfo, m_Path) == 4 && offsetof(AnimatorStateInfo, m_FullPath) == 8 &&
              offsetof(AnimatorStateInfo, m_NormalizedTime) == 12 && offsetof(AnimatorStateInfo, m_Length) == 16 &&
              offsetof(AnimatorStateInfo, m_Speed) == 20 && offsetof(AnimatorStateInfo, m_SpeedMultiplier) == 24 &&
              offsetof(AnimatorStateInfo, m_Tag) == 28 && offsetof(AnimatorStateInfo, m_Loop) == 32);
} // namespace QuarnEngine
