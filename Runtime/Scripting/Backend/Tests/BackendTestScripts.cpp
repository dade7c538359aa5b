#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

namespace BackendTestScripts
{
void EnsureRegistered()
{
    static const bool s_Registered = []
    {
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterTestScripts();
        return true;
    }();
    (void)s_Registered;
}

void ScriptingTest::SetUp()
{
    EnsureRegistered();
    ScriptingReachSafePoint();
}

void ScriptingTest::TearDown()
{
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}
} // namespace BackendTestScripts
