#pragma once
// What a clip's asset lets its clip do (looping, extrapolation, clip-in, speed changes, blends), reported
// by assets that implement ClipCapabilitySource; any other asset's clips only blend.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
enum class ClipCapabilities : int32_t
{
    None = 0,
    CanLoop = 1,
    CanExtrapolate = 2,
    CanClipIn = 4,
    CanChangeSpeed = 8,
    CanBlend = 16,
    All = -1,
};

constexpr ClipCapabilities operator&(ClipCapabilities a, ClipCapabilities b)
{
    return static_cast<ClipCapabilities>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool HasAny(ClipCapabilities set, ClipCapabilities wanted)
{
    return (static_cast<int32_t>(set) & static_cast<int32_t>(wanted)) != 0;
}

class ClipCapabilitySource
{
    SCRIPT_INTERFACE(ClipCapabilitySource)

public:
    virtual ClipCapabilities get_clipCaps() = 0;
};
} // namespace QuarnEngine::Timeline

SCRIPT_ENUM(QuarnEngine::Timeline::ClipCapabilities)
