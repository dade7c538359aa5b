#pragma once
// PlatformServiceSettings: what the platform-services layer keeps for the whole process: the name of the
// scene a hidden scene returns to, recorded by whoever opens it, and the operation that loads it again.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class PlatformServiceSettings final : public System::Object
{
    SCRIPT_CLASS(PlatformServiceSettings, System::Object)

public:
    // Loads the scene named ReturnSceneName (single mode); nothing without a name.
    static void ReturnToScene();

    static inline ScriptRuntime::Ref<System::String> ReturnSceneName;
};
} // namespace OstrevanDiagnostics
