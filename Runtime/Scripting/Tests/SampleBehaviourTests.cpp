// The engine's whole road to a script component, walked step by step by the test: the class
// by name, an instance made without its constructor and linked to its native object, the script
// constructor, then Awake and Update called through method handles looked up once.
#include "Runtime/Scripting/Tests/ScriptingTestScripts.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

namespace SampleBehaviourTests
{
using ScriptingTests::ScriptingFixture;

class SampleBehaviourFixture : public ScriptingFixture
{
};

TEST_F(SampleBehaviourFixture, BehaviourUpdatesWhenCreatedLinkedAndCalledThroughTheAccessLayer)
{
    ScriptingClassPtr moverClass = FindScriptingClassInAssembly("Game.dll", "Game", "Mover");
    ASSERT_NE(moverClass, nullptr);
    ScriptingMethodPtr awake = ScriptingClassGetMethodWithFlags(moverClass, "Awake", 0, kScriptingMethodInstanceOnly);
    ScriptingMethodPtr update = ScriptingClassGetMethodWithFlags(moverClass, "Update", 0, kScriptingMethodInstanceOnly);
    ASSERT_NE(awake, nullptr);
    ASSERT_NE(update, nullptr);

    ScriptedTestObject* host = Object::Produce<ScriptedTestObject>();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr instance = ScriptingObjectNewWithNativeObjectAndConstructor(moverClass, host, &exception);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(exception, nullptr);

    ScriptingInvocation awakeCall(instance, awake);
    awakeCall.SetContextInstanceID(host->GetInstanceID());
    awakeCall.Invoke(&exception);
    ScriptingInvocation updateCall(instance, update);
    updateCall.SetContextInstanceID(host->GetInstanceID());
    for (int frame = 0; frame < 3; ++frame)
        updateCall.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);

    Game::Mover* mover = static_cast<Game::Mover*>(instance);
    EXPECT_EQ(mover->m_State, Game::MoverState::Moving);
    EXPECT_EQ(mover->m_UpdateCount, 3);
    EXPECT_EQ(mover->m_Position.x, 3.0f); // speed 1 from the script constructor
    EXPECT_EQ(ScriptingObjectWithIntPtrField<Object>(instance).GetPtr(), host);
    DestroySingleObject(host);
}
} // namespace SampleBehaviourTests
