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

namespace ScriptingTests
{
class ScriptingFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new Mover that stays alive until the test ends (kept by the script-side registry field).
    Game::Mover* MakeMover();
    // Destroys the manager now (tests of behaviour without one); TearDown then does nothing more.
    void DestroyManager();

    ScriptingManager* m_Manager = nullptr;
};
} // namespace ScriptingTests
