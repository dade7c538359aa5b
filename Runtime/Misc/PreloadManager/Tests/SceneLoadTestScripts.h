#pragma once
// Script classes the scene-loading tests call by name: static methods that report to the test's hook
// when the engine runs them at a scene's load moments. The module "SceneLoadTests.dll" is generated
// from this header (Tests/Generated/SceneLoadTestScripts.cpp).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace SceneLoadTestScripts
{
class LoadMomentProbe : public System::Object
{
    SCRIPT_CLASS(LoadMomentProbe, System::Object)

public:
    static void BeforeSceneLoad() { Report("BeforeSceneLoad"); }
    static void AfterSceneLoad() { Report("AfterSceneLoad"); }

    SCRIPT_HIDDEN static inline void (*s_OnCall)(const char* name) = nullptr;

private:
    SCRIPT_HIDDEN static void Report(const char* name)
    {
        if (s_OnCall != nullptr)
            s_OnCall(name);
    }
};

void RegisterTestScripts();
} // namespace SceneLoadTestScripts
