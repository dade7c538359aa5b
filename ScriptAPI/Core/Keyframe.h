#pragma once
// QuarnEngine.Keyframe (seven 4-byte fields: time, value, the two slopes, the weighted mode and the two
// weights; 28 bytes, the engine's float key, copied whole across the curve natives) and
// QuarnEngine.WrapMode (how a curve continues past its keys; the curve natives convert it to the
// engine's own numbering and back). Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class WrapMode : int32_t
{
    Default = 0,
    Once = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};

struct Keyframe
{
    SCRIPT_STRUCT(Keyframe)
    float m_Time;
    float m_Value;
    float m_InSlope;
    float m_OutSlope;
    int32_t m_WeightedMode;
    float m_InWeight;
    float m_OutWeight;

    // The weights and the weighted mode are 0 here, unlike the engine's default key.
    void Ctor(float time, float value);
    void Ctor(float time, float value, float inSlope, float outSlope);

    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    float get_inSlope() const { return m_InSlope; }
    float get_outSlope() const { return m_OutSlope; }
    // Kept for old scripts: no field behind them, reading gives 0 and writing does nothing.
    int32_t get_inMode() const { return 0; }
    void set_inMode(int32_t) {}
    int32_t get_outMode() const { return 0; }
    void set_outMode(int32_t) {}
};
static_assert(sizeof(Keyframe) == 28, "a key crosses to the engine as seven 4-byte fields");
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::WrapMode)
