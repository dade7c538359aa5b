#pragma once
// The script API's math and colour value types that serialized script fields may hold. Their memory
// layout is the one the engine reads and writes in place (fields in declaration order, 4-byte
// components). The types with arithmetic have headers of their own, included here.
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector3Int.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct BoundsInt
{
    SCRIPT_STRUCT(BoundsInt)
    Vector3Int m_Position;
    Vector3Int m_Size;
};

// A set of layers: bit n is layer n.
struct LayerMask
{
    SCRIPT_STRUCT(LayerMask)
    int32_t m_Mask;

    int32_t get_value() const { return m_Mask; }
    void set_value(int32_t value) { m_Mask = value; }
    static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit(int32_t bits) { return LayerMask{bits}; }
    // The layer of that name, -1 when no layer has it.
    static int32_t NameToLayer(ScriptRuntime::Ref<System::String> layerName);
    // The bits of the named layers (unknown names add nothing); a null array raises ArgumentNullException.
    static int32_t GetMask(ScriptRuntime::Ref<System::Array<System::String>> layerNames);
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
