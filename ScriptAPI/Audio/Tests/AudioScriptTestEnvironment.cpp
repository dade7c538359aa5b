// The audio script tests' one environment: the object model, the script runtime with the core and
// audio script images, and every native binding, whose registration order is recorded as it happens.
#include "ScriptAPI/Audio/Tests/AudioScriptTestEnvironment.h"

#include "Generated/ScriptBindingRegistration.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace AudioScriptTests
{
namespace
{
std::vector<std::string>& Registered()
{
    static std::vector<std::string> s_Names;
    return s_Names;
}

void RecordBinding(const char* bindingName, const void*)
{
    Registered().push_back(bindingName);
}

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAudioModuleScripts();
        AddScriptingBindingObserver(&RecordBinding);
        RegisterAllBindings();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

const std::vector<std::string>& RegisteredBindingNames()
{
    return Registered();
}
} // namespace AudioScriptTests
