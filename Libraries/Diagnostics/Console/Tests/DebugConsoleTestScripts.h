#pragma once
// Script classes of the developer console tests: a host whose OnGUI runs the GUI code the running test
// set (ConsoleGUIBody), for code that must run inside a GUI pass.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <functional>

namespace DiagnosticsTests
{
// Registers the classes below ("DebugConsoleTests.dll"; Generated/DebugConsoleTestScripts.cpp).
void RegisterDebugConsoleTestScripts();

class ConsoleGUIHost final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ConsoleGUIHost, QuarnEngine::MonoBehaviour)

public:
    void OnGUI();
};

inline std::function<void()>& ConsoleGUIBody()
{
    static std::function<void()> body;
    return body;
}

inline void ConsoleGUIHost::OnGUI()
{
    if (ConsoleGUIBody())
        ConsoleGUIBody()();
}
} // namespace DiagnosticsTests
