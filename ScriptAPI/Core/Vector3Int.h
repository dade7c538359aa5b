#pragma once
// QuarnEngine.Vector3Int: three 32-bit ints (12 bytes): grid cells and integer sizes. Plain value, any
// thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Vector3Int
{
    SCRIPT_STRUCT(Vector3Int)
    int32_t m_X;
    int32_t m_Y;
    int32_t m_Z;

    void Ctor(int32_t x, int32_t y, int32_t z)
    {
        m_X = x;
        m_Y = y;
        m_Z = z;
    }
    int32_t get_x() const { return m_X; }
    void set_x(int32_t value) { m_X = value; }
    int32_t get_y() const { return m_Y; }
    void set_y(int32_t value) { m_Y = value; }
    int32_t get_z() const { return m_Z; }
    void set_z(int32_t value) { m_Z = value; }
    ScriptRuntime::Ref<System::String> ToString() const;
};

static_assert(sizeof(Vector3Int) == 12, "natives read three ints");
} // namespace QuarnEngine
