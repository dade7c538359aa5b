#pragma once
// How a curve continues before its first and after its last key. The curve stores the internal
// CurveWrap numbers; scripts see the WrapMode numbers. Both numberings are stored in data files.
#include <cstdint>

enum class CurveWrap : int32_t
{
    PingPong = 0,
    Repeat = 1,
    Clamp = 2,
    Default = 3,  // behaves as Repeat, but is always evaluated without the cache
};

// The script-facing values.
enum class WrapMode : int32_t
{
    Default = 0,
    Once = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};

// WrapMode 0..4 give Default, Clamp, Repeat, Clamp, PingPong; every other value gives Clamp.
constexpr int32_t WrapModeToCurveWrap(int32_t wrapMode)
{
    constexpr int32_t kTable[5] = {3, 2, 1, 2, 0};
    return (wrapMode >= 0 && wrapMode <= 4) ? kTable[wrapMode] : static_cast<int32_t>(CurveWrap::Clamp);
}

// CurveWrap 0..3 give PingPong, Loop, ClampForever, Default; every other value gives ClampForever.
constexpr int32_t CurveWrapToWrapMode(int32_t curveWrap)
{
    constexpr int32_t kTable[4] = {4, 2, 8, 0};
    return (curveWrap >= 0 && curveWrap <= 3) ? kTable[curveWrap] : static_cast<int32_t>(WrapMode::ClampForever);
}
