#pragma once
// A test copy of the legacy input module's script class that the GUI dispatch calls: it counts the
// dispatch's reports that the GUI used the mouse. Registered into "QuarnEngine.InputLegacyModule.dll"
// from this header (Tests/Generated/InputLegacyTestScripts.cpp).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class SendMouseEvents final : public System::Object
{
    SCRIPT_CLASS(SendMouseEvents, System::Object)

public:
    static void SetMouseMoved() { ++s_MouseMovedCalls; }
    static void DoSendMouseEvents(int32_t) {}

    SCRIPT_HIDDEN static inline int32_t s_MouseMovedCalls = 0;
};
} // namespace QuarnEngine

namespace IMGUITests
{
// Registers the module's class (generated). Main thread, once, after the engine's modules.
void RegisterInputLegacyTestScripts();
} // namespace IMGUITests
