// The XR runtime idle with no device: the step slots and frame hooks its lists fill, the lists each
// step raises, the player's frame steps around them, the pause list's chained result, the subsystem
// manager's teardown order, and the input registry's answers without a subsystem.
#include "Modules/XR/PreInit/XRPlayerLoopCallbacks.h"
#include "Modules/XR/PreInit/XRPreInit.h"
#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Subsystems/Input/XRInputStatics.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerFrameRendering.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace XRRuntimeTests
{
// One log shared by the recorders and the teardown parts below. It outlives each test, so a test
// has to clear it before it counts on the contents.
std::vector<std::string> s_Calls;

// The list hands back the pointer given at registration, here a string literal, which stays valid
// for the whole run.
void Record(void* name)
{
    s_Calls.push_back(static_cast<const char*>(name));
}

// Registers a recorder on each list for its lifetime.
struct ListRecorders
{
    struct Entry
    {
        CallbackArray<>* list;
        const char* name;
    };
    std::vector<Entry> entries;

    ListRecorders()
    {
        s_Calls.clear();
        XRPlayerLoopCallbacks& callbacks = GetXRPlayerLoopCallbacks();
        // The spare and afterGPUSync lists get recorders too, so a step that raised one of them by
        // mistake would show up as an extra name.
        entries = {{&callbacks.earlyUpdateA, "earlyA"},       {&callbacks.earlyUpdateB, "earlyB"},
                   {&callbacks.update, "update"},             {&callbacks.fixedUpdate, "fixed"},
                   {&callbacks.frameStarted, "started"},      {&callbacks.frameComplete, "complete"},
                   {&callbacks.postPresent, "present"},       {&callbacks.spare, "spare"},
                   {&callbacks.afterGPUSync, "afterGPUSync"}};
        // The cast is needed only because the user data is a plain void pointer; Record does no
        // more than read the text.
        for (const Entry& entry : entries)
            entry.list->Register(&Record, const_cast<char*>(entry.name));
    }
    ~ListRecorders()
    {
        // The lists are global and outlive this object. An entry is taken out by the same function
        // and pointer pair it was added with; one left behind would keep writing to the log in
        // later tests.
        for (const Entry& entry : entries)
            entry.list->Unregister(&Record, const_cast<char*>(entry.name));
    }
};

TEST(XRPlayerLoopCallbacks, FillsTheThreeStepsAndTheThreeFrameHooksAtStart)
{
    // Nothing in this test registers anything, so a filled list shows that the module did so at
    // start.
    ASSERT_NE(GetXRPlayerLoopCallbacks().update.GetCount(), 0u); // the input registry's entry
    const PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    EXPECT_EQ(table.callbacks[FindPlayerLoopStep("Initialization/XREarlyUpdate")], &RaiseXREarlyUpdate);
    EXPECT_EQ(table.callbacks[FindPlayerLoopStep("EarlyUpdate/XRUpdate")], &RaiseXRUpdate);
    EXPECT_EQ(table.callbacks[FindPlayerLoopStep("FixedUpdate/XRFixedUpdate")], &RaiseXRFixedUpdate);
    EXPECT_EQ(table.hooks.xrFrameStarted, &RaiseXRFrameStarted);
    EXPECT_EQ(table.hooks.xrFrameComplete, &RaiseXRFrameComplete);
    EXPECT_EQ(table.hooks.xrFramePostPresent, &RaiseXRFramePostPresent);
}

TEST(XRPlayerLoopCallbacks, EachStepRaisesItsOwnListsAndTheFixedListOncePerFixedStep)
{
    // Other listeners already on these lists are called as well but don't write to the log, so the
    // comparison sees the recorders alone.
    ListRecorders recorders;
    // One frame with two fixed steps, as the player loop runs its phases.
    RaiseXREarlyUpdate();
    RaiseXRUpdate();
    RaiseXRFixedUpdate();
    RaiseXRFixedUpdate();
    RaiseXRFrameStarted();
    RaiseXRFrameComplete();
    RaiseXRFramePostPresent();
    // Fixed appears twice for two fixed steps, and each early step raises list A before list B.
    // The two lists that no step raises are missing.
    const std::vector<std::string> expected{"earlyA", "earlyB", "update", "fixed", "fixed",
                                            "started", "complete", "present"};
    EXPECT_EQ(s_Calls, expected);
    s_Calls.clear();
    // A frame without a fixed step.
    RaiseXREarlyUpdate();
    RaiseXRUpdate();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"earlyA", "earlyB", "update"}));
}

TEST(XRPlayerLoopCallbacks, ThePlayersFrameStepsRaiseCompleteAndPresentOnlyOnFramesThatRender)
{
    struct Case
    {
        const char* step;
        bool rendering;
        std::vector<std::string> raised;
    };
    // The start is raised whether or not the frame renders; complete and present need rendering to
    // be on.
    const Case cases[] = {{"PostLateUpdate/PlayerSendFrameStarted", true, {"started"}},
                          {"PostLateUpdate/PlayerSendFrameStarted", false, {"started"}},
                          {"PostLateUpdate/PlayerSendFrameComplete", true, {"complete"}},
                          {"PostLateUpdate/PlayerSendFrameComplete", false, {}},
                          {"PostLateUpdate/PlayerSendFramePostPresent", true, {"present"}},
                          {"PostLateUpdate/PlayerSendFramePostPresent", false, {}}};
    // The player's own slots, put back afterwards: this module's tests run without the player.
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // A full copy, not a reference: the next call overwrites slots in the global table, and the
    // copy is what restores them at the end.
    const PlayerLoopStepTable saved = table;
    RegisterPlayerCallbacks();
    ListRecorders recorders;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.step << " rendering=" << c.rendering);
        s_Calls.clear();
        // This switch is global too, which is why it is set back to true after the loop.
        SetFrameRenderingEnabled(c.rendering);
        const PlayerLoopCallback step = table.callbacks[FindPlayerLoopStep(c.step)];
        ASSERT_NE(step, nullptr);
        step();
        EXPECT_EQ(s_Calls, c.raised);
    }
    SetFrameRenderingEnabled(true);
    table = saved;
}

// Can only lower the result: a pause turns true into false, while an unpause passes on what came
// in, so an earlier refusal would survive.
void Veto(bool paused, bool& result)
{
    result = result && !paused;
}

// Notes the result as it arrives and leaves it unchanged. Registered after Veto, it sees what Veto
// made of it.
void SeesChainedResult(void* seen, bool, bool& result)
{
    static_cast<std::vector<bool>*>(seen)->push_back(result);
}

TEST(XRPlayerLoopCallbacks, ChainsThePauseListsResultsAndHearsThePlayersPause)
{
    XRPlayerLoopCallbacks& callbacks = GetXRPlayerLoopCallbacks();
    std::vector<bool> seen;
    EXPECT_TRUE(callbacks.RaisePause(true)); // an empty list answers true
    callbacks.pause.Register(&Veto);
    callbacks.pause.Register(&SeesChainedResult, &seen);
    EXPECT_FALSE(callbacks.RaisePause(true));
    EXPECT_TRUE(callbacks.RaisePause(false));
    // The player's own pause event reaches the same list, which gives the third entry. The three
    // calls pass true, false, true and so record false, true, false.
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    callbacks.pause.Unregister(&Veto);
    // The entry points at a local vector, so it has to go before the test returns.
    callbacks.pause.Unregister(&SeesChainedResult, &seen);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST(XRRuntimeIdle, AnswersNoDeviceAndMakesNoScriptCall)
{
    // The rest of the test depends on this: with no scripting manager, the frame below has to get
    // by without a script call.
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    XRInputSubsystemRegistry& registry = GetXRInputSubsystemRegistry();
    EXPECT_EQ(registry.GetDevice(0), nullptr);
    // The cast comes before the shift because an int can't be shifted by 32 bits. The result is 5
    // in the upper half and 1 in the lower.
    EXPECT_EQ(registry.GetDevice(uint64_t(5) << 32 | 1), nullptr);
    uint8_t buffer[4] = {};
    EXPECT_EQ(registry.SendDeviceCommand(1, 0, buffer, sizeof(buffer)), kXRDeviceCommandNoSubsystem);
    // Every listener is there in its order, and a frame finds nothing to do.
    XRInputListenerSet& listeners = GetXRInputListeners();
    const dynamic_array<IXRInputSubsystemListener*>& order = registry.GetListeners();
    // The first five places are read by index, so the list must be at least that long; further
    // listeners may follow.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], &listeners.disconnectedDevices);
    EXPECT_EQ(order[1], &listeners.devices);
    EXPECT_EQ(order[2], &listeners.inputManager);
    EXPECT_EQ(order[3], &listeners.newInput);
    EXPECT_EQ(order[4], &listeners.tracking);
    RaiseXREarlyUpdate();
    RaiseXRUpdate();
    RaiseXRFrameStarted();
    RaiseXRFrameComplete();
    EXPECT_TRUE(listeners.devices.GetQueue().empty());
    EXPECT_TRUE(listeners.inputManager.GetDevices().empty());
    EXPECT_TRUE(listeners.tracking.GetNodes().empty());
    EXPECT_TRUE(listeners.newInput.GetDevices().empty());
    // The published objects of the module exist from start; the notification before the graphics
    // device registers the pre-initialisation table though the configuration names no library.
    EXPECT_EQ(GetXRPreInit(), &GetXRPreInitObject());
    PluginInterfaceRegistry* plugins = GetPluginInterfaceRegistry();
    // With the key set, the notification below could load a library and register a provider, and
    // the last checks would no longer hold.
    ASSERT_FALSE(GetBootConfig().HasKey(kXRPreInitBootKey));
    GetGlobalCallbacks().beforeGfxDeviceCreation.Invoke();
    EXPECT_NE(plugins->FindInterface(kXRPreInitInterfaceGUID), nullptr);
    EXPECT_FALSE(GetXRPreInitObject().HasProvider());
    EXPECT_EQ(plugins->FindInterface(kXRTraceInterfaceGUID), &GetXRTraceInterface());
    EXPECT_EQ(plugins->FindInterface(kXRStatsInterfaceGUID), &GetXRStatsInterface());
    // Checked last, so neither the frame raised above nor looking up the stats table has created
    // the object.
    EXPECT_EQ(GetXRStatsIfCreated(), nullptr);
}

// Parts that write what happens to them into s_Calls.
struct TestInstance final : XRSubsystemInstance
{
    XRSubsystemHandle* handle;
    std::string name;
    TestInstance(XRSubsystemHandle* h, std::string n) : handle(h), name(std::move(n)) {}
    // Reads the handle while being destroyed, so the handle has to outlive the instance. The word
    // at the end tells whether the first field was reset before the delete or still held its
    // pointer.
    ~TestInstance() override { s_Calls.push_back("destroy " + name + (handle->m_Words[0] ? " held" : " cleared")); }
    void Stop() override { s_Calls.push_back("stop " + name); }
    XRSubsystemHandle* GetHandle() override { return handle; }
};
// This one has no logging destructor: the object lives on the test's stack, so the manager may
// stop it but must not free it.
struct TestProvider final : IXRSubsystemProvider
{
    void Stop() override { s_Calls.push_back("stop provider"); }
};
struct TestDescriptor final : XRSubsystemDescriptorBase
{
    ~TestDescriptor() override { s_Calls.push_back("destroy descriptor"); }
};
struct TestObject final : XRManagedObject
{
    ~TestObject() override { s_Calls.push_back("destroy object"); }
};

TEST(XRSubsystemManager, TearsDownInstancesThenProvidersDescriptorsAndOwnedObjects)
{
    s_Calls.clear();
    XRSubsystemHandle handles[2];
    int anchor = 0;
    // Any pointer that isn't null will do; it only has to differ from the cleared state.
    handles[0].m_Words[0] = handles[1].m_Words[0] = &anchor;
    TestProvider provider;
    {
        // The teardown runs in the destructor at the end of this inner block, while the handles
        // and the provider declared outside are still alive.
        XRSubsystemManager manager;
        // The kinds are added in the reverse of the order they are torn down in, while the two
        // instances are expected in the order they were added.
        manager.AddOwnedObject(QUARN_NEW(TestObject, kMemVR));
        manager.AddDescriptor(QUARN_NEW(TestDescriptor, kMemVR));
        manager.AddProvider(&provider);
        // Freed with its strings and map (leak detection watches).
        XRLibraryRecord* library = QUARN_NEW(XRLibraryRecord, kMemVR);
        library->m_Library.m_Handle[0] = &anchor;
        library->m_Metadata[core::string("key")] = core::string("value");
        manager.AddLibrary(library);
        manager.AddInstance(QUARN_NEW_ARGS(TestInstance, kMemVR, &handles[0], "a"));
        manager.AddInstance(QUARN_NEW_ARGS(TestInstance, kMemVR, &handles[1], "b"));
        manager.SetStarted(true);
    }
    // Both instances are stopped before either is destroyed, and each handle is already cleared by
    // the time its instance goes. The library record writes nothing to the log, so it doesn't
    // appear.
    const std::vector<std::string> expected{"stop a",        "stop b",             "destroy a cleared", "destroy b cleared",
                                            "stop provider", "destroy descriptor", "destroy object"};
    EXPECT_EQ(s_Calls, expected);
    EXPECT_EQ(handles[0].m_Words[0], nullptr);
}
} // namespace XRRuntimeTests
