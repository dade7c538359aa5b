#pragma once
// Script classes of the developer panel tests: an overlay whose OnGUI draws one panel (expanded, from
// the top left of an 800-unit column) and keeps the cursor the panel returned, and a host whose OnGUI
// runs the GUI code the running test set (GUIPassBody).
#include "Libraries/Diagnostics/DebugGui/DebugPanel.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <functional>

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

class GUIPassHost : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GUIPassHost, QuarnEngine::MonoBehaviour)

public:
    void OnGUI();
};

inline std::function<void()>& GUIPassBody()
{
    static std::function<void()> body;
    return body;
}

inline void GUIPassHost::OnGUI()
{
    if (GUIPassBody())
        GUIPassBody()();
}
} // namespace GameTests
