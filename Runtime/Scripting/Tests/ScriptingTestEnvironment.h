#pragma once
// Shared set-up of the scripting tests: the object model and the script runtime start once per test
// binary (never torn down, like the engine's), with the test scripts and one native test class.
// Each fixture test gets a fresh scripting manager over the test assemblies and ends at a safe point.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/ScriptingTestScripts.h"

#include <gtest/gtest.h>

// A native engine object that script wrappers are linked to.
class ScriptedTestObject : public EditorExtension
{
    QUARN_DECLARE_OBJECT(ScriptedTestObject, EditorExtension)
public:
    ScriptedTestObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

// The scripting manager of the tests (the script manager object's place): slot 5 holds one per test.
class TestScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(TestScriptingManager, ScriptingManager)
public:
    TestScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~TestScriptingManager() override = default;
};

// A native engine class of the core module with a script class of its own (QuarnEngine.ScriptedTestComponent),
// and one derived from it without one.
class ScriptedTestComponent : public EditorExtension
{
    QUARN_DECLARE_OBJECT(ScriptedTestComponent, EditorExtension)
public:
    ScriptedTestComponent(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

class UnexposedTestComponent : public ScriptedTestComponent
{
    QUARN_DECLARE_OBJECT(UnexposedTestComponent, ScriptedTestComponent)
public:
    UnexposedTestComponent(MemLabelId label, ObjectCreationMode mode) : ScriptedTestComponent(label, mode) {}
};

namespace ScriptingTests
{
// Starts a scripting manager over the test assemblies in slot 5.
TestScriptingManager* MakeScriptingManager();

class ScriptingFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new Mover that stays alive until the test ends (kept by the script-side registry field).
    Game::Mover* MakeMover();
    // Destroys the manager now (tests of behaviour without one); TearDown then does nothing more.
    void DestroyManager();

    TestScriptingManager* m_Manager = nullptr;
};
} // namespace ScriptingTests
