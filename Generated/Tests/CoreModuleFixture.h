#pragma once
// Test assemblies for the core module's class table and proxies, built in code from the table's own
// rows and the proxy list: each holds every class and method they name (nested classes registered
// as the script modules register them), one may leave a class out, and the table's invoker methods
// run scripted behaviours. A test's scripting manager loads "QuarnEngine.CoreModule.dll" (empty in
// this binary) first and a fixture assembly behind it as an engine module, so lookups under the core
// module's name reach the fixture's classes. Main thread.
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace CoreModuleFixtures
{
enum class Assembly
{
    None,                  // only the empty core module: every lookup misses
    Complete,              // every class and method of the table and the proxies
    WithoutWaitForSeconds, // the same without QuarnEngine.WaitForSeconds (a required row)
    WithoutExcludeFromCoverage, // the same without QuarnEngine.TestTools.ExcludeFromCoverageAttribute (optional)
    WithoutObject,              // the same without QuarnEngine.Object (a required row)
};

// What the fixture's script methods do and what they saw, reset before every test.
struct ScriptSide
{
    bool throwAfterRunning = false; // every scripted method raises InvalidOperationException after its work
    bool wantsToQuit = true;
    int32_t supportedBakeType = 2;   // the one light bake type the render pipeline answers true for
    bool leavesBakeAnswer = false;   // the bake-type query writes no answer
    bool debugHandlerTakesIt = true;
    // The script log handler declines, unrecorded, every exception the engine hands it to log (the
    // tests of logging by the invokers themselves); called with a null exception it runs as usual.
    bool debugHandlerIgnoresLoggedExceptions = false;
    int32_t calls = 0; // of scripted methods
    std::string lastMethod;
    bool lastBool = false;
    int32_t lastInt = 0;
    intptr_t lastPointer = 0;
    void* lastStruct[2] = {};
    std::string lastString;
    ScriptingObjectPtr lastObjects[2] = {};
    ScriptingObjectPtr lastTarget = nullptr;
    ScriptingObjectPtr reflectionSystem = nullptr; // set by the settings' setter, read by its getter
};
ScriptSide& GetScriptSide();

// The class that the fixture assembly defines under the name (nested as Outer/Inner); null when absent.
ScriptingClassPtr FindFixtureClass(Assembly assembly, const char* nameSpace, const char* classPath);

class CoreModuleTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A scripting manager over the core module and the fixture assembly, started (tables built,
    // proxies resolved). Replaces the test's earlier manager.
    void StartScripting(Assembly assembly);
    // Destroys the manager: the tables are freed and the proxies released.
    void StopScripting();

    ScriptingManager* m_Manager = nullptr;
};
} // namespace CoreModuleFixtures
