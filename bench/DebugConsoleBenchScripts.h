#pragma once
// The script component DebugConsoleBench inspects: ten marked members, six fields and four properties,
// of the types the game marks (integers, singles, texts, booleans, 2-vectors). The values are set per
// object so the 30 blocks show different texts. The module "DebugConsoleBench.dll" is generated from this
// header (Generated/DebugConsoleBench.cpp).
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

namespace DebugConsoleBench
{
// How many times InspectedGauge.get_Ratio has been called: the benchmark counts the reads a pass makes.
inline int64_t s_RatioReads = 0;

class InspectedGauge final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(InspectedGauge, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(DebugMember(true, true)) float get_Ratio()
    {
        ++s_RatioReads;
        return speed / 3.0f;
    }
    SCRIPT_ATTR(DebugMember(true, true)) ScriptRuntime::Ref<System::String> get_Title() { return title; }
    SCRIPT_ATTR(DebugMember(true, true)) bool get_Grounded() { return (hits & 1) == 0; }
    SCRIPT_ATTR(DebugMember(true, true)) QuarnEngine::Vector2 get_Anchor() { return anchor; }

    SCRIPT_ATTR(DebugMember(true, true)) int32_t hits = 0;
    SCRIPT_ATTR(DebugMember(true, true)) float speed = 0.0f;
    SCRIPT_ATTR(DebugMember(true, true)) ScriptRuntime::Ref<System::String> label;
    SCRIPT_ATTR(DebugMember(true, true)) bool armed = false;
    SCRIPT_ATTR(DebugMember(true, true)) QuarnEngine::Vector2 offset{};
    SCRIPT_ATTR(DebugMember(true, true)) int32_t lane = 0;
    ScriptRuntime::Ref<System::String> title;
    QuarnEngine::Vector2 anchor{};
};

// The module "DebugConsoleBench.dll"; once, after the diagnostics module.
void RegisterDebugConsoleBenchScripts();
} // namespace DebugConsoleBench
