#pragma once
// Script class of the developer panel tests: an overlay whose OnGUI draws one panel (expanded, from the
// top left of an 800-unit column) and keeps the cursor the panel returned.
#include "Libraries/Diagnostics/DebugGui/DebugPanel.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace GameTests
{
class PanelOverlay : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PanelOverlay, QuarnEngine::MonoBehaviour)

public:
    void OnGUI()
    {
        if (!panel.IsNull())
            cursor = panel->DrawDebugPanel(true, OstrevanDiagnostics::DebugGuiLayout{0.0f, 0.0f, 800.0f});
    }

    ScriptRuntime::Ref<OstrevanDiagnostics::IDebugPanel> panel;
    OstrevanDiagnostics::DebugGuiLayout cursor{0.0f, 0.0f, 0.0f};
};
} // namespace GameTests
