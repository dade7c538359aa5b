#pragma once
// Script classes of the inspector tests: components whose members cover the discovery rules (markers on
// fields, properties, static members, overrides and base classes, draw methods of good and bad
// signatures) and one without any marker.
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace DiagnosticsTests
{
using OstrevanDiagnostics::DebugGuiLayout;

// Registers the classes below ("DiagnosticsTests.dll"; Generated/DiagnosticsTestScripts.cpp).
void RegisterDiagnosticsTestScripts();

class UnmarkedProbe final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(UnmarkedProbe, QuarnEngine::MonoBehaviour)

public:
    int32_t Count() { return count; }

    int32_t count = 0;
};

class ProbeBase : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ProbeBase, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(DebugMethod(true, true)) virtual int32_t Total() { return basePrivate; }

    SCRIPT_ATTR(DebugMember(true, true)) int32_t baseShared = 1;
    SCRIPT_ATTR(DebugMember(true, false)) int32_t baseOwn = 2;

private:
    SCRIPT_ATTR(DebugMember(true, true)) int32_t basePrivate = 3;
};

class Probe final : public ProbeBase
{
    SCRIPT_CLASS(Probe, ProbeBase)

public:
    // No marker of its own: the overridden method's counts.
    int32_t Total() override { return 40; }
    SCRIPT_ATTR(DebugMember(true, true)) int32_t get_Level() { return 7; }
    SCRIPT_ATTR(DebugMember(true, true)) static int32_t get_Instances() { return instances; }
    SCRIPT_ATTR(DebugMethod(true, true)) static int32_t Twice(int32_t value) { return 2 * value; }
    // Marked both ways: callable only.
    SCRIPT_ATTR(DebugMethod(true, true)) SCRIPT_ATTR(DebugDraw) DebugGuiLayout Both(DebugGuiLayout layout)
    {
        return layout;
    }
    SCRIPT_ATTR(DebugDraw) DebugGuiLayout DrawRows(DebugGuiLayout layout, bool draw);
    SCRIPT_ATTR(DebugDraw) DebugGuiLayout DrawPlain(DebugGuiLayout layout);
    SCRIPT_ATTR(DebugDraw) DebugGuiLayout DrawCounted(DebugGuiLayout layout, int32_t rows)
    {
        layout.y += static_cast<float>(rows);
        return layout;
    }
    SCRIPT_ATTR(DebugDraw) DebugGuiLayout DrawFlagged(int32_t rows, bool draw)
    {
        return DebugGuiLayout{0.0f, draw ? 1.0f : 0.0f, static_cast<float>(rows)};
    }
    SCRIPT_ATTR(DebugDraw) float DrawHeight(DebugGuiLayout layout) { return layout.y; }

    SCRIPT_ATTR(DebugMember(false, true)) float whileActive = 0.5f;
    SCRIPT_ATTR(DebugMember(true, true)) static inline int32_t instances = 0;
    // What the draw methods were asked (the flag, -1 for none) and how often.
    int32_t lastDrawFlag = -1;
    int32_t draws = 0;
};
} // namespace DiagnosticsTests
