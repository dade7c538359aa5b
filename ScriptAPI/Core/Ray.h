#pragma once
// QuarnEngine.Ray (origin, then a direction stored normalised: 24 bytes, read by natives as six floats)
// and QuarnEngine.RangeInt (start and length). Plain values, any thread.
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Ray
{
    SCRIPT_STRUCT(Ray)
    Vector3 m_Origin;
    Vector3 m_Direction;

    // A direction too short to normalise is stored as zero: every point of the ray is then the origin.
    void Ctor(Vector3 origin, Vector3 direction);
    Vector3 get_origin() const { return m_Origin; }
    void set_origin(Vector3 value) { m_Origin = value; }
    Vector3 get_direction() const { return m_Direction; }
    void set_direction(Vector3 value) { m_Direction = value.get_normalized(); }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
    ScriptRuntime::Ref<System::String> ToString() const;
};

struct RangeInt
{
    SCRIPT_STRUCT(RangeInt)
    int32_t start;
    int32_t length;

    void Ctor(int32_t newStart, int32_t newLength)
    {
        start = newStart;
        length = newLength;
    }
    // Wraps as 32-bit script ints add.
    int32_t get_end() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length));
    }
};
} // namespace QuarnEngine
