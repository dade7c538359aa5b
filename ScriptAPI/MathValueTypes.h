#pragma once
// The script API's math and colour value types that serialized script fields may hold. Their memory
// layout is the one the engine reads and writes in place (fields in declaration order, 4-byte
// components). The types with arithmetic have headers of their own, included here.
#include "ScriptAPI/Mathf.h"
#include "ScriptAPI/Quaternion.h"
#include "ScriptAPI/Vector2.h"
#include "ScriptAPI/Vector3.h"
#include "ScriptAPI/Vector4.h"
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
};

struct Color
{
    SCRIPT_STRUCT(Color)
    float r;
    float g;
    float b;
    float a;
};

struct Color32
{
    SCRIPT_STRUCT(Color32)
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

struct Rect
{
    SCRIPT_STRUCT(Rect)
    float m_XMin;
    float m_YMin;
    float m_Width;
    float m_Height;
};

struct RectInt
{
    SCRIPT_STRUCT(RectInt)
    int32_t m_XMin;
    int32_t m_YMin;
    int32_t m_Width;
    int32_t m_Height;
};

struct Bounds
{
    SCRIPT_STRUCT(Bounds)
    Vector3 m_Center;
    Vector3 m_Extents;
};

struct BoundsInt
{
    SCRIPT_STRUCT(BoundsInt)
    Vector3Int m_Position;
    Vector3Int m_Size;
};

// Column-major: m_Data[column * 4 + row].
struct Matrix4x4
{
    SCRIPT_STRUCT(Matrix4x4)
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;
};

struct LayerMask
{
    SCRIPT_STRUCT(LayerMask)
    int32_t m_Mask;
};

struct PropertyName
{
    SCRIPT_STRUCT(PropertyName)
    int32_t id;
};
} // namespace QuarnEngine

namespace QuarnEngine::Rendering
{
// 27 coefficients: 9 per colour channel.
struct SphericalHarmonicsL2
{
    SCRIPT_STRUCT(SphericalHarmonicsL2)
    float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
    float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
    float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;
};
} // namespace QuarnEngine::Rendering
