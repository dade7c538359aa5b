#pragma once
// QuarnEngine.Touch: one finger on the screen in the current frame, as the platform's touch table
// reports it (68 bytes, copied whole from the engine). Script code reads it through the accessors;
// the other fields travel with the value. Plain values, any thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// Where a touch is in its life; each phase is seen in exactly one frame except stationary.
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1, // a remote's touch surface: no screen position
    Stylus = 2,
};

struct Touch
{
    SCRIPT_STRUCT(Touch)
    int32_t m_FingerId;             // the touch's slot in the platform table (0..127), stable while it lasts
    Vector2 m_Position;             // screen pixels, origin at the bottom left
    Vector2 m_RawPosition;          // the platform's view location
    Vector2 m_PositionDelta;        // movement since the previous frame
    float m_TimeDelta;              // seconds between the touch's platform events; 0 when it begins
    int32_t m_TapCount;
    TouchPhase m_Phase;
    TouchType m_Type;
    float m_Pressure;               // 1 when the device reports no force
    float m_MaximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;          // radians; stylus only
    float m_AzimuthAngle;           // radians; stylus only

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    TouchPhase get_phase() const { return m_Phase; }
    TouchType get_type() const { return m_Type; }
    // The same fields under the names the touch script API also offers.
    Vector2 get_positionDelta() const { return m_PositionDelta; }
    float get_timeDelta() const { return m_TimeDelta; }
};
static_assert(sizeof(Touch) == 68, "the engine copies 68-byte touches");
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::TouchPhase)
SCRIPT_ENUM(QuarnEngine::TouchType)
