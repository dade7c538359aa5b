/*
 * Starts the engine parts the script job tests need and supplies their shared helpers. GoogleTest
 * runs the global environment's SetUp before the first test, and its steps build on each other:
 * object model, script runtime, script classes, then the scripting manager. After that, the
 * fixture resets the static fields of JobMethods before each of its tests and frees all reflection
 * records afterwards.
 */
#include "Runtime/ScriptJobs/Tests/ScriptJobTestEnvironment.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

namespace ScriptJobTests
{
namespace
{
// The scripting manager of these tests (the script manager object's place in slot 5).
class JobTestScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(JobTestScriptingManager, ScriptingManager)
public:
    JobTestScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~JobTestScriptingManager() override = default;
};
QUARN_IMPLEMENT_OBJECT(JobTestScriptingManager, 930201, "", TypeFlags::None)

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        NotifyScriptingBindingObservers(kAddBindingName, reinterpret_cast<const void*>(&NativeAdd));
        StartupOptions options;
        // Supplies the manager class to object model start-up, ahead of the Object::Produce call
        // below that creates one.
        options.registerExtraClasses = [] { JobTestScriptingManager::RegisterClass("Core"); };
        // A fatal failure returns from SetUp at once, so the later steps do not run on a
        // half-started object model.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll"); // the main engine assembly, empty here
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterScriptJobTestScripts();
        ScriptingManager* manager = Object::Produce<JobTestScriptingManager>(); // lives for the process
        SetManagerInContext(kMonoManagerSlot, manager);
        dynamic_array<core::string> names;
        names.push_back(core::string("QuarnEngine.dll"));
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        names.push_back(core::string("ScriptJobTests.dll"));
        // Runs parallel to names: entry i is the kind of assembly i, so both lists must grow
        // together and in the same order.
        dynamic_array<int32_t> kinds;
        kinds.push_back(0);
        kinds.push_back(kScriptingAssemblyEngineModule);
        kinds.push_back(kScriptingAssemblyUserModule);
        manager->SetAssemblies(names, kinds);
        manager->RunStartup();
    }
};

// Environments are owned by GoogleTest once added.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

int32_t NativeAdd(int32_t a, int32_t b)
{
    return a + b;
}

ScriptingMethodPtr JobMethod(const char* name)
{
    return ScriptingClassGetMethodByName(ScriptRuntime::ClassOf<JobMethods>(), name, -1);
}

ScriptRuntime::Ref<ExecuteOne> ExecuteDelegate(const char* name)
{
    // The target is null because the JobMethods methods are static. The named method must fit
    // ExecuteOne, which takes one job pointer; ExecuteTwo takes two.
    return ExecuteOne::FromMethod(nullptr, JobMethod(name));
}

ScriptRuntime::Ref<ExecuteTwo> ExecutePairDelegate(const char* name)
{
    return ExecuteTwo::FromMethod(nullptr, JobMethod(name));
}

void ScriptJobFixture::SetUp()
{
    JobMethods::s_Calls = 0;
    JobMethods::s_AdditionalData = nullptr;
    JobMethods::s_PatchData = nullptr;
    // Starts as a non-null marker, so a test can tell a call that recorded null ranges from no
    // call at all.
    JobMethods::s_Ranges = reinterpret_cast<void*>(1);
    JobMethods::s_JobIndex = 0;
}

void ScriptJobFixture::TearDown()
{
    FreeAllJobReflectionData();
    // Comes after the records are freed, so that objects they were keeping can go before the next
    // test.
    ScriptingReachSafePoint();
}
} // namespace ScriptJobTests
