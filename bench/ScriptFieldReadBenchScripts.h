#pragma once
// The script class of the script-field reading benchmark (image "Bench.dll"): twenty serialized
// fields of the common kinds, as a script component might hold.
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace ScriptFieldReadBench
{
class BenchFields : public QuarnEngine::Object
{
    SCRIPT_CLASS(BenchFields, QuarnEngine::Object)

public:
    int32_t m_A0 = 0, m_A1 = 0, m_A2 = 0, m_A3 = 0, m_A4 = 0;
    float m_B0 = 0, m_B1 = 0, m_B2 = 0, m_B3 = 0, m_B4 = 0;
    bool m_C0 = false, m_C1 = false;
    int64_t m_D0 = 0, m_D1 = 0;
    QuarnEngine::Vector3 m_E0, m_E1;
    double m_F0 = 0, m_F1 = 0;
    int16_t m_G0 = 0;
    uint32_t m_H0 = 0;
};

void RegisterBenchFieldScripts();
} // namespace ScriptFieldReadBench
