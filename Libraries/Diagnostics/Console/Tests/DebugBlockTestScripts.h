#pragma once
// Script classes of the console's component-block tests: components whose marked members cover each kind
// a block draws (fields, properties, static members, methods with and without parameters and results,
// enumeration, boolean and text parameters, draw methods of both forms), names too wide for their columns,
// value texts of several lines, and a getter that throws on request; and a host whose OnGUI runs the GUI
// code the running test set (BlockPassBody).
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>
#include <functional>
#include <string>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::DebugGuiLayout;

// Generated: registers this folder's test script classes.
void RegisterDiagnosticsTestScripts();
// Registers them once for the whole test binary: a second registration would list every member twice.
inline void EnsureDiagnosticsTestScripts()
{
    static const bool s_Registered = (RegisterDiagnosticsTestScripts(), true);
    (void)s_Registered;
}

enum class BlockMode : int32_t
{
    Slow = 2,
    Steady = 0,
    Fast = 1
};

class BlockFields final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlockFields, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(DebugMember(true, true)) int32_t count = 4;
    SCRIPT_ATTR(DebugMember(true, true)) ScriptRuntime::Ref<System::String> note;
    SCRIPT_ATTR(DebugMember(true, true)) static inline float shared = 0.5f;
};

class BlockProperties final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlockProperties, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(DebugMember(true, true)) int32_t get_Level() { return level; }
    SCRIPT_ATTR(DebugMember(true, true)) static bool get_Ready() { return true; }
    // Raises while broken is set; the row after it is never drawn then.
    SCRIPT_ATTR(DebugMember(true, true)) int32_t get_Fragile();
    SCRIPT_ATTR(DebugMember(true, true)) int32_t get_Later() { return ++laterReads; }

    int32_t level = 9;
    bool broken = false;
    int32_t laterReads = 0;
};

class BlockMethods final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlockMethods, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(DebugMethod(true, true)) void Poke() { ++pokes; }
    SCRIPT_ATTR(DebugMethod(true, true)) int32_t Add(int32_t first, int32_t second)
    {
        ++adds;
        return first + second;
    }
    SCRIPT_ATTR(DebugMethod(true, true))
    ScriptRuntime::Ref<System::String> Describe(BlockMode mode, bool loud, ScriptRuntime::Ref<System::String> label);
    SCRIPT_ATTR(DebugMethod(true, true)) ScriptRuntime::Ref<System::String> Nothing() { return nullptr; }
    SCRIPT_ATTR(DebugMethod(true, true)) static double Half(double value) { return value / 2.0; }
    SCRIPT_ATTR(DebugMethod(true, true))
    void Configure(int32_t aParameterWhoseNameIsFarTooLongForTheLabelColumnOfAnyRow)
    {
        (void)aParameterWhoseNameIsFarTooLongForTheLabelColumnOfAnyRow;
    }

    int32_t pokes = 0;
    int32_t adds = 0;
};

class BlockDrawing final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlockDrawing, QuarnEngine::MonoBehaviour)

public:
    // Two rows, the second labelled.
    SCRIPT_ATTR(DebugDraw) DebugGuiLayout DrawRows(DebugGuiLayout layout, bool draw);
    SCRIPT_ATTR(DebugDraw) static DebugGuiLayout DrawPlain(DebugGuiLayout layout);

    int32_t drawn = 0;
    int32_t measured = 0;
};

// Every kind at once, with a member name wider than any name column.
class BlockEverything final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlockEverything, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(DebugMember(true, true)) int32_t aMemberNameSoLongThatNoNameColumnCanHoldItWhole = 1;
    SCRIPT_ATTR(DebugMember(true, true)) ScriptRuntime::Ref<System::String> lines;
    SCRIPT_ATTR(DebugMember(true, true)) static int32_t get_Total() { return 12; }
    SCRIPT_ATTR(DebugMethod(true, true)) void Reset() {}
    SCRIPT_ATTR(DebugMethod(true, true)) static BlockMode Pick(BlockMode mode, bool flip)
    {
        return flip ? BlockMode::Fast : mode;
    }
    SCRIPT_ATTR(DebugMethod(true, true)) void AMethodNameWiderThanTheButtonRowOfANarrowPanel() {}
    SCRIPT_ATTR(DebugDraw) DebugGuiLayout DrawRows(DebugGuiLayout layout, bool draw);
};

class BlockPassHost final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlockPassHost, QuarnEngine::MonoBehaviour)

public:
    void OnGUI();
};

inline std::function<void()>& BlockPassBody()
{
    static std::function<void()> body;
    return body;
}

inline void BlockPassHost::OnGUI()
{
    if (BlockPassBody())
        BlockPassBody()();
}
} // namespace DiagnosticsTests

SCRIPT_ENUM(DiagnosticsTests::BlockMode)
