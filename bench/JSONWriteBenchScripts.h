#pragma once
// The script classes of the JSON writing benchmark (image "Bench.dll"): a record of twenty fields of
// mixed kinds, and a document of a hundred of them (two thousand fields).
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace JSONWriteBench
{
struct SCRIPT_ATTR(Serializable) BenchRecord
{
    SCRIPT_STRUCT(BenchRecord)
    int32_t m_Int;
    float m_Float;
    bool m_Bool;
    int64_t m_Long;
    QuarnEngine::Vector3 m_Position;
    double m_Double;
    int16_t m_Short;
    uint32_t m_UInt;
    QuarnEngine::Color m_Color;
    QuarnEngine::Vector2 m_Offset;
    QuarnEngine::Quaternion m_Rotation;
    uint8_t m_Byte;
    uint16_t m_UShort;
    uint64_t m_ULong;
    int8_t m_SByte;
    QuarnEngine::Rect m_Area;
    QuarnEngine::Vector2Int m_Cell;
    char16_t m_Char;
    QuarnEngine::Vector4 m_Weights;
    QuarnEngine::Color32 m_Tint;
};

class BenchDocument : public QuarnEngine::Object
{
    SCRIPT_CLASS(BenchDocument, QuarnEngine::Object)

public:
    ScriptRuntime::Ref<System::Array<BenchRecord>> m_Records;
};

void RegisterJSONWriteBenchScripts();
} // namespace JSONWriteBench
