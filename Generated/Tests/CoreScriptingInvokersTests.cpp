/*
 * Exercises the proxy methods through which engine code calls script methods held in the class
 * table. A test starts the fixture assembly, sets the wanted behaviour in GetScriptSide, calls an
 * invoker and compares what the script side recorded, what came back and what was logged. An
 * exception raised by the script goes to the caller's slot when one is passed and to the log
 * otherwise. With an empty table the invokers must call nothing. The script side keeps its
 * settings for the whole test, so a later call in the same test still sees an earlier flag.
 */
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"

#include "Generated/Tests/CoreModuleFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace CoreScriptingInvokersTests
{
using CoreModuleFixtures::Assembly;
using CoreModuleFixtures::GetScriptSide;
using namespace Scripting::QuarnEngine;
using Scripting::QuarnEngine::Experimental::GlobalIllumination::LightmappingProxy;
using Scripting::QuarnEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy;
using Scripting::QuarnEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettingsProxy;
using Scripting::QuarnEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy;
using Scripting::QuarnEngine::Rendering::BatchRendererGroupProxy;
using Scripting::QuarnEngine::Rendering::SupportedRenderingFeaturesProxy;

const char* const kRendering = "QuarnEngine.Experimental.Rendering";

class CoreInvokersTest : public CoreModuleFixtures::CoreModuleTest
{
protected:
    // Looks the class up in the Complete assembly whatever the test started, so callers start that
    // assembly first.
    ScriptingObjectPtr NewFixtureObject(const char* nameSpace, const char* classPath)
    {
        return ScriptingObjectNew(CoreModuleFixtures::FindFixtureClass(Assembly::Complete, nameSpace, classPath));
    }
};

// Gives false for null, so it can be applied directly to a slot that was never written. The class
// is matched by its short name, without the namespace.
bool IsInvalidOperation(ScriptingExceptionPtr exception)
{
    return exception != nullptr &&
           std::strcmp(ScriptingClassGetName(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(exception))),
                       "InvalidOperationException") == 0;
}

// One invoker call with and without an exception slot; `neutral` tells whether the result was the
// flavour's neutral value (false, 0, null, or nothing to check).
struct ThrowingCase
{
    const char* name;
    std::function<bool(ScriptingExceptionPtr*)> callReturnsNeutral;
};

// Each name must equal the method name the script side records, since the first test compares it
// with lastMethod. Invokers that return nothing report true, as they have no result to check.
std::vector<ThrowingCase> ThrowingCases()
{
    return {
        {"Internal_ApplicationWantsToQuit", [](ScriptingExceptionPtr* e) { return !ApplicationProxy::Internal_ApplicationWantsToQuit(e); }},
        {"Internal_ApplicationQuit", [](ScriptingExceptionPtr* e) { ApplicationProxy::Internal_ApplicationQuit(e); return true; }},
        {"InvokeFocusChanged", [](ScriptingExceptionPtr* e) { ApplicationProxy::InvokeFocusChanged(true, e); return true; }},
        {"CallOverridenDebugHandler",
         [](ScriptingExceptionPtr* e) { return !DebugProxy::CallOverridenDebugHandler(nullptr, nullptr, e); }},
        {"Internal_BuiltinRuntimeReflectionSystem_New",
         [](ScriptingExceptionPtr* e) {
             return BuiltinRuntimeReflectionSystemProxy::Internal_BuiltinRuntimeReflectionSystem_New(e) == nullptr;
         }},
        {"get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
         [](ScriptingExceptionPtr* e) {
             // A null here proves something only if the script side holds a non-null
             // reflectionSystem, because the fixture's getter reads that field. Both tests that
             // use these cases set it first.
             return ScriptableRuntimeReflectionSystemSettingsProxy::
                        get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(e) == nullptr;
         }},
        {"ExecuteTasks", [](ScriptingExceptionPtr* e) { QuarnSynchronizationContextProxy::ExecuteTasks(e); return true; }},
    };
}

TEST_F(CoreInvokersTest, LogsTheExceptionAndGivesTheNeutralResultWhenCalledWithoutASlot)
{
    StartScripting(Assembly::Complete);
    // The scripted method does its work before it raises, so its call count and name are recorded
    // even in these failing calls.
    GetScriptSide().throwAfterRunning = true;
    GetScriptSide().debugHandlerIgnoresLoggedExceptions = true; // the logged exceptions reach the log
    GetScriptSide().reflectionSystem = NewFixtureObject(kRendering, "ScriptableRuntimeReflectionSystemSettings");
    for (const ThrowingCase& c : ThrowingCases())
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        const int32_t callsBefore = GetScriptSide().calls;
        EXPECT_TRUE(c.callReturnsNeutral(nullptr));
        // Exactly one more call: the script log handler is run for the logged exception as well,
        // but it declines without being recorded. The CallOverridenDebugHandler case passes a null
        // exception, so there the handler runs as usual and counts.
        EXPECT_EQ(GetScriptSide().calls, callsBefore + 1);
        EXPECT_EQ(GetScriptSide().lastMethod, c.name);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        // The entry is read below, so a wrong count has to end the test here.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, LogType::Exception);
        // The fixture's text extractor gives nothing, so the entry names the exception's class.
        EXPECT_NE(std::strstr(entries[0].condition.c_str(), "InvalidOperationException"), nullptr);
    }
}

TEST_F(CoreInvokersTest, HandsTheExceptionBackUnloggedWhenCalledWithASlot)
{
    StartScripting(Assembly::Complete);
    GetScriptSide().throwAfterRunning = true;
    GetScriptSide().debugHandlerIgnoresLoggedExceptions = true; // the logged exceptions reach the log
    GetScriptSide().reflectionSystem = NewFixtureObject(kRendering, "ScriptableRuntimeReflectionSystemSettings");
    for (const ThrowingCase& c : ThrowingCases())
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        // A fresh null slot for each case, so an exception left by the previous one can't satisfy
        // the check.
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_TRUE(c.callReturnsNeutral(&exception));
        EXPECT_TRUE(IsInvalidOperation(exception));
        EXPECT_TRUE(capture.GetEntries().empty());
    }
    // The one invoker without a slot logs.
    LogCapture capture;
    // This call takes just the text. The throw flag is still set, so the script records the link,
    // raises, and the exception ends up as the single log entry.
    ApplicationProxy::InvokeDeepLinkActivated("quarn://level/7");
    EXPECT_EQ(GetScriptSide().lastString, "quarn://level/7");
    EXPECT_EQ(capture.GetEntries().size(), 1u);
}

TEST_F(CoreInvokersTest, GivesTheScriptResultsWhenNothingIsThrown)
{
    StartScripting(Assembly::Complete);
    // The slot starts with its own address, a non-null value that is never dereferenced, so that
    // the null check after the call shows the invoker cleared it.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(&exception); // cleared by the call
    GetScriptSide().wantsToQuit = true;
    EXPECT_TRUE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
    EXPECT_EQ(exception, nullptr);
    GetScriptSide().wantsToQuit = false;
    EXPECT_FALSE(ApplicationProxy::Internal_ApplicationWantsToQuit());

    // True goes first because lastBool starts as false; sending false alone would pass even if no
    // argument arrived.
    ApplicationProxy::InvokeFocusChanged(true);
    EXPECT_TRUE(GetScriptSide().lastBool);
    ApplicationProxy::InvokeFocusChanged(false);
    EXPECT_FALSE(GetScriptSide().lastBool);

    ScriptingObjectPtr thrown = NewFixtureObject("QuarnEngine", "QuarnException");
    ScriptingObjectPtr context = NewFixtureObject("QuarnEngine", "Object");
    GetScriptSide().debugHandlerTakesIt = true;
    // debugHandlerIgnoresLoggedExceptions is left off in this test, so the handler records a
    // non-null exception instead of declining it.
    EXPECT_TRUE(DebugProxy::CallOverridenDebugHandler(thrown, context));
    EXPECT_EQ(GetScriptSide().lastObjects[0], thrown);
    EXPECT_EQ(GetScriptSide().lastObjects[1], context);
    GetScriptSide().debugHandlerTakesIt = false;
    // The second object was recorded as context a moment ago, so finding null afterwards shows
    // that the null argument was really passed on.
    EXPECT_FALSE(DebugProxy::CallOverridenDebugHandler(thrown, nullptr));
    EXPECT_EQ(GetScriptSide().lastObjects[1], nullptr);

    ScriptingObjectPtr made = BuiltinRuntimeReflectionSystemProxy::Internal_BuiltinRuntimeReflectionSystem_New();
    EXPECT_EQ(ScriptingObjectGetClass(made),
              CoreModuleFixtures::FindFixtureClass(Assembly::Complete, kRendering, "BuiltinRuntimeReflectionSystem"));
    // The fixture's setter stores the object and its getter reads the same field, so the pair
    // checks an object argument and an object result in one round trip.
    ScriptableRuntimeReflectionSystemSettingsProxy::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(made);
    EXPECT_EQ(ScriptableRuntimeReflectionSystemSettingsProxy::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(),
              made);
}

TEST_F(CoreInvokersTest, PassesEveryArgumentFormWhenCalled)
{
    StartScripting(Assembly::Complete);
    ScriptingArrayPtr lights = ScriptingArrayNew(CoreModuleFixtures::FindFixtureClass(Assembly::Complete, "QuarnEngine", "Object"), 8, 3);
    int records[3] = {};
    // Covers an array, a raw address and a count in one call. The address arrives on the script
    // side as an integer and is compared as such, without reading the records.
    LightmappingProxy::RequestLights(lights, records, 3);
    EXPECT_EQ(GetScriptSide().lastObjects[0], reinterpret_cast<ScriptingObjectPtr>(lights));
    EXPECT_EQ(GetScriptSide().lastPointer, reinterpret_cast<intptr_t>(records));
    EXPECT_EQ(GetScriptSide().lastInt, 3);

    ScriptingObjectPtr group = NewFixtureObject("QuarnEngine.Rendering", "BatchRendererGroup");
    double cullingOutput = 0.0;
    float cullingParameters = 0.0f;
    // Two separate locals give two different addresses, so swapped arguments would be noticed.
    BatchRendererGroupProxy::InvokeOnPerformCulling(group, &cullingOutput, &cullingParameters);
    EXPECT_EQ(GetScriptSide().lastObjects[0], group);
    EXPECT_EQ(GetScriptSide().lastStruct[0], &cullingOutput); // by reference: the caller's records themselves
    EXPECT_EQ(GetScriptSide().lastStruct[1], &cullingParameters);

    struct Case
    {
        int32_t bakeType;
        bool supported;
    };
    // The script side answers true for bake type 2 by default, so the values on either side of it
    // must give false.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{4, false}})
    {
        SCOPED_TRACE(c.bakeType);
        // Starts as the opposite of the expected answer: for type 2 it is false and must become
        // true. An invoker that wrote nothing back would fail in every case.
        bool answer = !c.supported;
        SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(c.bakeType, &answer);
        EXPECT_EQ(answer, c.supported);
        EXPECT_EQ(GetScriptSide().lastInt, c.bakeType);
    }

    // There is no argument or result to compare, so the recorded method name is the evidence that
    // the call arrived.
    QuarnSynchronizationContextProxy::InitializeSynchronizationContext();
    EXPECT_EQ(GetScriptSide().lastMethod, "InitializeSynchronizationContext");
}

// The script method flips the flag and then, in the throwing cases, raises: the flag comes back either way.
TEST_F(CoreInvokersTest, WritesTheByReferenceFlagBackEvenWhenTheMethodThrew)
{
    StartScripting(Assembly::Complete);
    GetScriptSide().debugHandlerIgnoresLoggedExceptions = true; // the logged exception reaches the log
    ScriptingObjectPtr wrapper = NewFixtureObject(kRendering, "ScriptableRuntimeReflectionSystemWrapper");
    struct Case
    {
        bool throws;
        bool withSlot;
        bool flagBefore;
    };
    // The fields are throws, withSlot and flagBefore. All four pairs of the first two occur, and
    // the flag starts once as false and once as true both with and without a throw.
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "throws=" << c.throws << " slot=" << c.withSlot << " flag=" << c.flagBefore);
        LogCapture capture;
        GetScriptSide().throwAfterRunning = c.throws;
        bool flag = c.flagBefore;
        ScriptingExceptionPtr exception = nullptr;
        // The flag is passed by reference and the slot pointer is null in the cases without a
        // slot, which sends a thrown exception to the log.
        const bool result = ScriptableRuntimeReflectionSystemWrapperProxy::
            Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(wrapper, flag,
                                                                                 c.withSlot ? &exception : nullptr);
        EXPECT_EQ(flag, !c.flagBefore);
        // The result follows the flag even after a throw. In {true, true, false} the flag turns
        // true and the call must return true, not the neutral false that the other bool invokers
        // give.
        EXPECT_EQ(result, flag);
        EXPECT_EQ(GetScriptSide().lastTarget, wrapper);
        // Without a slot the local stays null, so an exception is expected here just for {true,
        // true, false}.
        EXPECT_EQ(IsInvalidOperation(exception), c.throws && c.withSlot);
        // One entry is expected for {true, false, true} and none for the other three cases.
        EXPECT_EQ(capture.GetEntries().size(), c.throws && !c.withSlot ? 1u : 0u);
    }
}

// With the empty core module every lookup misses, so each invoker finds a null method. It must
// then return its neutral value and leave by-reference arguments untouched.
TEST_F(CoreInvokersTest, CallsNothingAndGivesTheNeutralResultWhenTheSlotIsNull)
{
    LogCapture capture; // the required rows' misses
    StartScripting(Assembly::None);
    // Non-null again, to show that the slot is cleared even when no script method runs.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(&exception);
    EXPECT_FALSE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(DebugProxy::CallOverridenDebugHandler(nullptr, nullptr));
    EXPECT_EQ(BuiltinRuntimeReflectionSystemProxy::Internal_BuiltinRuntimeReflectionSystem_New(), nullptr);
    ApplicationProxy::InvokeDeepLinkActivated("quarn://ignored");
    ApplicationProxy::InvokeFocusChanged(true);
    // Starts as true so that the two outcomes differ: the call returns false while the flag keeps
    // its value. A result taken from the flag would be true here.
    bool flag = true;
    EXPECT_FALSE(ScriptableRuntimeReflectionSystemWrapperProxy::
                     Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(nullptr, flag));
    EXPECT_TRUE(flag);
    bool answer = true;
    // Type 2 would be answered with true by a running script, so the true that remains is no proof
    // on its own; the call count below settles it.
    SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(2, &answer);
    EXPECT_TRUE(answer);
    // The counter is reset before every test, so zero covers all the invoker calls above.
    EXPECT_EQ(GetScriptSide().calls, 0);
}
} // namespace CoreScriptingInvokersTests
