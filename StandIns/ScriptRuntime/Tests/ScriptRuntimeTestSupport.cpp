#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include "ScriptAPI/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

namespace ScriptRuntimeTests
{
void EnsureRuntime()
{
    static const bool s_Started = []
    {
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        Sample::RegisterSampleScripts();
        RegisterTestClasses();
        return true;
    }();
    (void)s_Started;
}

std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return exception.Get()->GetClass()->GetFullName();
    }
    return "";
}
} // namespace ScriptRuntimeTests
