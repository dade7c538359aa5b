#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"

#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace ScriptAPITests
{
void EnsureCoreModuleScripts()
{
    static const bool s_Registered = [] {
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        return true;
    }();
    (void)s_Registered;
}
} // namespace ScriptAPITests
