#pragma once
// VLD_CompareExtensions: the exact and truncated comparisons the property setters use to skip a value
// that did not change, and the colour products of the vertex writers. Pure functions; any thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace Veldtype
{
struct VLD_CompareExtensions
{
    // The units before the first 0 unit.
    static ScriptRuntime::Ref<System::String> ArrayToString(ScriptRuntime::Ref<System::Array<char16_t>> chars);
    static bool Compare(QuarnEngine::Color32 a, QuarnEngine::Color32 b);
    static bool CompareRGB(QuarnEngine::Color32 a, QuarnEngine::Color32 b);
    static bool Compare(QuarnEngine::Color a, QuarnEngine::Color b);
    static bool CompareRGB(QuarnEngine::Color a, QuarnEngine::Color b);
    // Equal when every component times accuracy truncates to the same integer.
    static bool Compare(QuarnEngine::Vector3 a, QuarnEngine::Vector3 b, int32_t accuracy);
    static bool Compare(QuarnEngine::Quaternion a, QuarnEngine::Quaternion b, int32_t accuracy);
    // Each channel (a / 255 * b / 255 * 255), truncated.
    static QuarnEngine::Color32 MultiplyColor32(QuarnEngine::Color32 a, QuarnEngine::Color32 b);
    // Each channel (c / 255 * tint * 255) clamped to 0..255, truncated.
    static QuarnEngine::Color32 TintColor32(QuarnEngine::Color32 c, float tint);
};
} // namespace Veldtype
