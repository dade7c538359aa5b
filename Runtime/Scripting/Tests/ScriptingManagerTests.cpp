/*
 * Checks how the engine finds and pairs its script classes: lookup by assembly and name, the table
 * of well-known classes, the mapping between native types and script classes, and the calls made
 * at startup. The base fixture supplies a loaded manager in m_Manager, while many checks go
 * through global functions that answer from the manager in charge. Callbacks are plain functions
 * that record into variables at namespace scope, and these are reset before each use. One case
 * replaces the assembly list and another destroys the manager, so both look at the untouched state
 * first.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/LogSink/StackTraceProvider.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "ScriptAPI/Core/QuarnLogWriter.h"
#include "ScriptAPI/Core/StackTraceUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ScriptingManagerTests
{
using ScriptingTests::ScriptingFixture;

// Adds nothing to the base; the separate name gives these cases their own suite, since the suite
// is named after the fixture.
class ScriptingManagerFixture : public ScriptingFixture
{
};

// The file extension may be left out: "Game.dll" and "Game" lead to the same class. The last four
// rows give null for four reasons: the class lives in another module, in either direction, the
// assembly is unknown, or the class is.
TEST_F(ScriptingManagerFixture, ClassIsFoundWhenAskedByAssemblyFileOrPlainName)
{
    struct Case
    {
        const char* assembly;
        const char* nameSpace;
        const char* name;
        ScriptingClassPtr expected;
    };
    const Case cases[] = {
        {"Game.dll", "Game", "Mover", Game::Mover::StaticClass()},
        {"Game", "Game", "Mover", Game::Mover::StaticClass()},
        {"mscorlib.dll", "System", "String", ScriptingClassFromName(ScriptingGetCorlib(), "System", "String")},
        // Asked under the main assembly's name, a class of an engine module is found there.
        {"QuarnEngine.dll", "QuarnEngine", "StackTraceUtility", QuarnEngine::StackTraceUtility::StaticClass()},
        // Asked under a module's own name, only that module is searched.
        {"Game.dll", "QuarnEngine", "StackTraceUtility", nullptr},
        {"QuarnEngine.CoreModule.dll", "Game", "Mover", nullptr},
        {"Missing.dll", "Game", "Mover", nullptr},
        {"Game.dll", "Game", "Missing", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.assembly << " " << c.nameSpace << "." << c.name);
        EXPECT_EQ(FindScriptingClassInAssembly(c.assembly, c.nameSpace, c.name), c.expected);
    }
}

TEST_F(ScriptingManagerFixture, SlotIsEmptyWhenAnAssemblyCannotBeOpened)
{
    // Three assemblies give the indices 0 to 2. An index past either end, here 3 and -1, yields an
    // empty name and does not read outside the list.
    EXPECT_EQ(m_Manager->GetAssemblyCount(), 3);
    EXPECT_EQ(m_Manager->GetAssemblyName(1), "QuarnEngine.CoreModule.dll");
    EXPECT_TRUE(m_Manager->GetAssemblyName(3).empty());
    EXPECT_TRUE(m_Manager->GetAssemblyName(-1).empty());
    ScriptingImagePtr game = m_Manager->GetAssemblyImage(2);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(game), 2);
    // The core library takes up none of the manager's slots, so its image has no index.
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(ScriptingGetCorlib()), -1);

    // An assembly that cannot be opened leaves a null slot, an empty name and no class.
    dynamic_array<core::string> names;
    names.push_back(core::string("Game.dll"));
    names.push_back(core::string("Missing.dll"));
    names.push_back(core::string(""));
    // Left empty beside three names; the list of kinds need not match the names in length for the
    // loading to work.
    dynamic_array<int32_t> kinds;
    m_Manager->SetAssemblies(names, kinds);
    // SetAssemblies replaces the whole list and this call opens what is on it. An entry that fails
    // keeps its place, so the count stays 3 and the indices behind it do not shift.
    m_Manager->LoadAssemblies();
    EXPECT_EQ(m_Manager->GetAssemblyCount(), 3);
    EXPECT_EQ(m_Manager->GetAssemblyImage(1), nullptr);
    EXPECT_TRUE(m_Manager->GetAssemblyName(1).empty());
    EXPECT_EQ(m_Manager->GetAssemblyImage(2), nullptr);
    EXPECT_EQ(FindScriptingClassInAssembly("Missing.dll", "Game", "Mover"), nullptr);
    // A neighbour that could not be opened does not disturb lookups in the one that was.
    EXPECT_EQ(FindScriptingClassInAssembly("Game.dll", "Game", "Mover"), Game::Mover::StaticClass());
}

int g_TableCleanups = 0;
void CountTableCleanup()
{
    ++g_TableCleanups;
}

TEST_F(ScriptingManagerFixture, SlotManagerStaysInChargeWhenASecondIsMadeAndDestroyed)
{
    // Either half of the pair may be null; here just the clean-up is registered, to see when the
    // tables are torn down.
    RegisterScriptingClassesCallbacks(nullptr, &CountTableCleanup);
    g_TableCleanups = 0;
    EXPECT_EQ(GetScriptingManagerPtr(), m_Manager);
    EXPECT_FALSE(m_Manager->IsBeingDestroyed());
    const ObjectScriptingHooks* hooks = GetObjectScriptingHooks();
    ASSERT_NE(hooks, nullptr);
    {
        // Creation must not take the slot from the manager in charge, and destruction must not
        // tear down the state that all of them share.
        TestScriptingManager* second = Object::Produce<TestScriptingManager>();
        EXPECT_EQ(GetScriptingManagerPtr(), m_Manager);
        DestroySingleObject(second);
    }
    // The second one's end changed nothing: same manager, hooks still installed, tables still filled.
    EXPECT_EQ(GetScriptingManagerPtr(), m_Manager);
    EXPECT_EQ(GetObjectScriptingHooks(), hooks);
    EXPECT_NE(GetCommonScriptingClasses().string, nullptr);
    EXPECT_EQ(g_TableCleanups, 0); // the generated tables were not torn down under the first
    EXPECT_EQ(GetStackTraceProvider(), &GetLogMessageStackTrace);
    // Now the manager in charge ends, and what stayed in place above is taken down: the clean-up
    // callback runs once, the hooks and the stack trace provider become null, and a class lookup
    // answers null.
    DestroyManager();
    EXPECT_EQ(g_TableCleanups, 1);
    EXPECT_EQ(GetStackTraceProvider(), nullptr);
    EXPECT_EQ(GetScriptingManagerPtr(), nullptr);
    EXPECT_EQ(GetObjectScriptingHooks(), nullptr);
    EXPECT_EQ(GetCommonScriptingClasses().string, nullptr);
    EXPECT_EQ(FindScriptingClassInAssembly("Game.dll", "Game", "Mover"), nullptr);
}

class CommonScriptingClassesFixture : public ScriptingFixture
{
};

// Each slash steps into a nested class. "Route/Stop" fails because Stop sits one level deeper,
// inside Leg; an empty step, in the middle or at the end, matches nothing.
TEST_F(CommonScriptingClassesFixture, NestedClassIsFoundWhenEveryLevelOfThePathExists)
{
    ScriptingClassPtr stop = Game::Route::Leg::Stop::StaticClass();

    LogCapture capture;
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route/Leg/Stop"), stop);
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route/Stop"), nullptr);
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route//Stop"), nullptr);
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route/Leg/"), nullptr);
    // The optional lookup stays silent when it fails, while the required one below logs an error;
    // both return null.
    EXPECT_TRUE(capture.GetEntries().empty());

    EXPECT_EQ(GetRequiredScriptingClass("Game.dll", "Game", "Route/Stop"), nullptr);
    EXPECT_EQ(GetRequiredScriptingMethod("Game.dll", "Game", "Mover", "Fly"), nullptr);
    EXPECT_NE(GetRequiredScriptingMethod("Game.dll", "Game", "Mover", "Update"), nullptr);
    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    // Two failed lookups make two entries; the one for Update succeeds and adds none.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "Unable to find type [Game.dll]Game.Route/Stop");
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(entries[1].message, "Unable to find method Fly in [Game.dll]Game.Mover");
}

// Records the order in which callbacks run: positive numbers for set-ups, a negative one for the
// clean-up.
std::vector<int> g_Calls;
void SetupA()
{
    g_Calls.push_back(1);
}
void SetupB()
{
    g_Calls.push_back(2);
}
void CleanupA()
{
    g_Calls.push_back(-1);
}

TEST_F(CommonScriptingClassesFixture, CallbacksRunOnceInOrderWhenRegisteredTwice)
{
    RegisterScriptingClassesCallbacks(&SetupB, nullptr);
    RegisterScriptingClassesCallbacks(&SetupA, &CleanupA);
    RegisterScriptingClassesCallbacks(&SetupB, &CleanupA); // both already there
    g_Calls.clear();
    m_Manager->InitializeCommonClasses();
    // Initialising first runs the clean-ups, hence the leading -1, and then the set-ups in the
    // order in which they were first registered: SetupB (2) before SetupA (1). Had the third
    // registration added anything, -1 or 2 would appear twice.
    EXPECT_EQ(g_Calls, (std::vector<int>{-1, 2, 1}));
}

TEST_F(CommonScriptingClassesFixture, AllSlotsFillWithoutALogEntryWhenTheCoreLibraryIsComplete)
{
    LogCapture capture;
    m_Manager->InitializeCommonClasses();
    EXPECT_TRUE(capture.GetEntries().empty());

    const CommonScriptingClasses& table = GetCommonScriptingClasses();
    // The global function hands out the manager's own table, not a copy, so later changes to it
    // are seen by those who hold the reference.
    EXPECT_EQ(&table, &m_Manager->GetCommonClasses());
    // Reads the table as an array of pointers. This works as long as it holds nothing but
    // pointer-sized members and the slot count matches them, so adding a member means raising the
    // count too.
    const void* const* slots = reinterpret_cast<const void* const*>(&table);
    for (int i = 0; i < kCommonScriptingClassSlotCount; ++i)
    {
        // The trace counts from 1, so "slot 1" stands for slots[0].
        SCOPED_TRACE(testing::Message() << "slot " << i + 1);
        EXPECT_NE(slots[i], nullptr);
    }

    ScriptingImagePtr corlib = ScriptingGetCorlib();
    struct Case
    {
        ScriptingClassPtr slot;
        const char* nameSpace;
        const char* name;
    };
    // A table with two classes swapped would pass the null check above, so samples are compared
    // with a direct lookup by name.
    const Case cases[] = {
        {table.systemEnum, "System", "Enum"},
        {table.iEnumerator, "System.Collections", "IEnumerator"},
        {table.multicastDelegate, "System", "MulticastDelegate"},
        {table.hashtable, "System.Collections", "Hashtable"},
        {table.iDictionary, "System.Collections", "IDictionary"},
        {table.dateTime, "System", "DateTime"},
        {table.fixedBufferAttribute, "System.Runtime.CompilerServices", "FixedBufferAttribute"},
        {table.int32, "System", "Int32"},
        {table.doubleType, "System", "Double"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, ScriptingClassFromName(corlib, c.nameSpace, c.name));
    }
    EXPECT_EQ(table.engineCoreImage, ScriptingClassGetImage(QuarnEngine::Object::StaticClass()));
    // An array class is derived from its element class and the rank; 1 stands for the
    // one-dimensional array of floats.
    EXPECT_EQ(table.singleArray, ScriptingClassGetArrayClass(table.single, 1));
    EXPECT_STREQ(ScriptingMethodGetName(table.iEnumeratorGetCurrent), "get_Current");
    EXPECT_STREQ(ScriptingMethodGetName(table.iDisposableDispose), "Dispose");
    // Every delegate type derives from the multicast delegate class, as script code expects.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(ScriptRuntime::ClassOf<System::Action<int32_t>>(), table.multicastDelegate));
    // IList is an interface, so this check also answers for interfaces that a class implements and
    // not just for its base classes.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(table.arrayList, table.iList));
}

TEST_F(CommonScriptingClassesFixture, CleanupEmptiesEverySlot)
{
    // A table of the test's own, so the one that the manager hands out is not the one emptied
    // here.
    CommonScriptingClasses table{};
    InitializeCommonScriptingClasses(table);
    // Shows that the table was really filled; otherwise the null checks below would also pass on a
    // table that had never been touched.
    EXPECT_NE(table.iDisposableDispose, nullptr);
    CleanupCommonScriptingClasses(table);
    const void* const* slots = reinterpret_cast<const void* const*>(&table);
    for (int i = 0; i < kCommonScriptingClassSlotCount; ++i)
        EXPECT_EQ(slots[i], nullptr) << "slot " << i + 1;
}

// Classes unloaded, a type object's memory may come back as another class's type object: a thread's
// remembered answer for that address must not outlive the unload. A type object and two class records
// laid out at the offsets the runtime reports stand in for the freed and the reused memory; the thread
// that asks first and the one asking afterwards both read the reused address anew.
TEST_F(CommonScriptingClassesFixture, RememberedClassUserDataIsReadAnewWhenClassesAreUnloaded)
{
    ScriptingInitializeClassUserDataOffset();
    const size_t typeClassAt = ScriptingClassDetail::g_SystemTypeClassOffset.load();
    const size_t userDataAt = ScriptingClassGetUserDataOffset();
    // Just long enough to reach the offset: with 8-byte pointers, an offset of 16 gives 16 / 8 + 1
    // = 3 elements, and index 2 is the slot that the runtime reads.
    std::vector<void*> type(typeClassAt / sizeof(void*) + 1);
    std::vector<void*> unloaded(userDataAt / sizeof(void*) + 1);
    std::vector<void*> reused(userDataAt / sizeof(void*) + 1);
    // Just the addresses of these two integers matter; they serve as user data that can be told
    // apart.
    int unloadedRecord = 0;
    int reusedRecord = 0;
    unloaded[userDataAt / sizeof(void*)] = &unloadedRecord;
    reused[userDataAt / sizeof(void*)] = &reusedRecord;
    const auto typeNames = [&type, typeClassAt](std::vector<void*>& klass) { type[typeClassAt / sizeof(void*)] = klass.data(); };
    const auto systemType = reinterpret_cast<ScriptingSystemTypePtr>(type.data());
    // An offset that is no multiple of the pointer size would be rounded down by the index
    // division, and the value would sit in a slot other than the one the runtime reads.
    ASSERT_EQ(typeClassAt % sizeof(void*), 0u);
    ASSERT_EQ(userDataAt % sizeof(void*), 0u);

    typeNames(unloaded);
    EXPECT_EQ(ScriptingSystemTypeGetClassUserDataRemembered(systemType), &unloadedRecord);
    std::thread([systemType, &unloadedRecord] {
        EXPECT_EQ(ScriptingSystemTypeGetClassUserDataRemembered(systemType), &unloadedRecord);
    }).join();
    struct Case
    {
        const char* name;
        std::function<void()> unload;
    };
    const Case cases[] = {
        {"the scripting classes' clean-up", [] {
             // An empty table is enough here: the forgetting comes with the clean-up call and does
             // not depend on what the slots held.
             CommonScriptingClasses table{};
             CleanupCommonScriptingClasses(table);
         }},
        {"the forgetting call itself", [] { ScriptingForgetRememberedClassUserData(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        typeNames(unloaded);
        // The previous round left the reused record remembered for this address, so that answer
        // has to go before the old class can be read again.
        ScriptingForgetRememberedClassUserData();
        // Makes the thread remember the old answer. Without this the read after the unload would
        // be a first read and would show nothing about forgetting.
        ASSERT_EQ(ScriptingSystemTypeGetClassUserDataRemembered(systemType), &unloadedRecord);
        c.unload();
        typeNames(reused);
        EXPECT_EQ(ScriptingSystemTypeGetClassUserDataRemembered(systemType), &reusedRecord);
        // A thread started after the unload must also see the new record, and not an answer kept
        // from before it.
        std::thread([systemType, &reusedRecord] {
            EXPECT_EQ(ScriptingSystemTypeGetClassUserDataRemembered(systemType), &reusedRecord);
        }).join();
    }
    ScriptingForgetRememberedClassUserData(); // the stand-ins go with this test
}

TEST_F(CommonScriptingClassesFixture, MissingCoreLibraryNamesLogAndGiveNull)
{
    LogCapture capture;
    EXPECT_EQ(GetCorlibScriptingClass("System", "Missing"), nullptr);
    EXPECT_EQ(GetCorlibScriptingMethod("System", "IDisposable", "Close"), nullptr);
    EXPECT_EQ(GetCorlibScriptingMethod("System", "Missing", "Dispose"), nullptr); // no class: no runtime call
    EXPECT_NE(GetCorlibScriptingClass("System.Collections", "ArrayList"), nullptr);
    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    // Three failed lookups make three entries; the one for ArrayList succeeds and adds none.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "Unable to find corlib type System.Missing");
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(entries[1].message, "Unable to find method Close in corlib System.IDisposable");
    // When the class itself is missing, the method lookup still makes one entry, and that entry
    // names the method that was asked for.
    EXPECT_EQ(entries[2].message, "Unable to find method Dispose in corlib System.Missing");
}

// Uses no fixture, so no manager is set up here, and the assert stops the test if an earlier one
// left its manager behind. The table can then still be asked for: its slots read null, so callers
// need a null check per slot and not a check for the manager.
TEST(CommonScriptingClasses, TableIsEmptyWhenThereIsNoScriptingManager)
{
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    EXPECT_EQ(GetCommonScriptingClasses().systemObject, nullptr);
}

TEST_F(ScriptingManagerFixture, TypeWithoutAScriptClassMapsToItsNearestExposedBase)
{
    ScriptingClassPtr component = QuarnEngine::ScriptedTestComponent::StaticClass();
    ScriptingClassPtr engineObject = QuarnEngine::Object::StaticClass();
    struct Case
    {
        const TypeRecord* type;
        ScriptingClassPtr expected;
    };
    const Case cases[] = {
        {ScriptedTestComponent::GetTypeStatic(), component},
        // Its script namesake does not derive from the engine object class: the base's class counts.
        {UnexposedTestComponent::GetTypeStatic(), component},
        // Module "Test" has no assembly: every base up to the engine object is tried.
        {ScriptedTestObject::GetTypeStatic(), engineObject},
        {Object::GetTypeStatic(), engineObject},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type->name);
        // This direction climbs the native bases until a usable script class turns up, so several
        // native types can share one class.
        EXPECT_EQ(m_Manager->GetScriptingClassForType(c.type), c.expected);
    }
    // Only types with a class of their own are paired, and their class's user data is the type.
    EXPECT_EQ(m_Manager->GetNativeTypeForClass(component), ScriptedTestComponent::GetTypeStatic());
    EXPECT_EQ(ScriptingClassGetUserData(component), ScriptedTestComponent::GetTypeStatic());
    EXPECT_EQ(m_Manager->GetNativeTypeForClass(engineObject), Object::GetTypeStatic());
    // The class exists but is paired with no native type, so the way back gives null, although the
    // native type of the same name does map to a class.
    EXPECT_EQ(m_Manager->GetNativeTypeForClass(QuarnEngine::UnexposedTestComponent::StaticClass()), nullptr);
    EXPECT_EQ(m_Manager->GetNativeTypeForClass(Game::Mover::StaticClass()), nullptr);
    EXPECT_EQ(m_Manager->GetNativeTypeForClass(nullptr), nullptr);
}

TEST_F(ScriptingManagerFixture, CoreLibraryValueClassesMapToTheirNativeTypes)
{
    const CommonScriptingClasses& table = m_Manager->GetCommonClasses();
    struct Case
    {
        ScriptingClassPtr klass;
        const char* nativeName;
    };
    // Being in the core library is not enough to be paired: these three have a native type, while
    // the double class checked after the loop has none.
    const Case cases[] = {{table.int32, "int"}, {table.boolean, "bool"}, {table.single, "float"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nativeName);
        const TypeRecord* type = m_Manager->GetNativeTypeForClass(c.klass);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->name, c.nativeName);
    }
    EXPECT_EQ(m_Manager->GetNativeTypeForClass(table.doubleType), nullptr);
}

TEST_F(ScriptingManagerFixture, InstanceIsCreatedWithoutItsScriptConstructor)
{
    // A null class gives a null object, so the result of a failed class lookup can be passed
    // straight in.
    EXPECT_EQ(m_Manager->CreateInstance(nullptr), nullptr);
    ScriptingObjectPtr counter = m_Manager->CreateInstance(Game::Counter::StaticClass());
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(counter), Game::Counter::StaticClass());
}

std::vector<std::string> g_StartupCalls;
// Also records which synchronization context the main thread had by then.
void RecordStartupCall(const char* name, const char* argument)
{
    // The current context belongs to the calling thread, so this records the right one just when
    // it is called on the thread that runs the startup.
    ScriptRuntime::Ref<System::Threading::SynchronizationContext> context =
        System::Threading::SynchronizationContext::get_Current();
    g_StartupCalls.push_back(std::string(name) + "(" + argument + ") context: " +
                             (context.IsNull() ? "none" : context->GetClass()->GetName()));
}

TEST_F(ScriptingManagerFixture, StartupCallsReachScriptCodeInOrderAndAnExceptionIsOnlyLogged)
{
    const core::string directory = GetFileSystem().GetCurrentDirectory();
    // A known directory gets a closing slash, so "/work" becomes "/work/". An unknown one stays
    // empty, because a lone slash would name the root.
    const std::string folder = directory.empty() ? std::string() : std::string(directory.c_str()) + "/";
    QuarnEngine::g_OnStartupCall = &RecordStartupCall;
    // Makes the catcher's registration throw, so that this run also shows what an exception does
    // to the rest of the startup.
    QuarnEngine::UnhandledExceptionHandler::s_Fail = true;
    g_StartupCalls.clear();
    {
        LogCapture capture;
        m_Manager->RunStartup();
        dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u); // the catcher's exception; the sequence went on
        EXPECT_NE(std::string(entries[0].message.c_str()).find("no catcher today"), std::string::npos);
    }
    // Both are globals that outlive this test; left set, a later startup would still call the
    // recorder and fail in the catcher.
    QuarnEngine::g_OnStartupCall = nullptr;
    QuarnEngine::UnhandledExceptionHandler::s_Fail = false;
    // The main thread's synchronization context was installed before the catcher's registration.
    EXPECT_EQ(g_StartupCalls, (std::vector<std::string>{"RegisterUECatcher() context: QuarnSynchronizationContext"}));
    // Asserted first because the next line reads the string through this reference.
    ASSERT_FALSE(QuarnEngine::StackTraceUtility::GetProjectFolder().IsNull());
    EXPECT_EQ(QuarnEngine::StackTraceUtility::GetProjectFolder()->ToUtf8(), folder);
    // The class library was initialised first: script console output goes to the engine's console.
    EXPECT_TRUE(ScriptRuntime::Is<QuarnEngine::QuarnLogWriter>(System::Console::get_Out()));
    EXPECT_NE(GetCommonScriptingClasses().string, nullptr);
}
} // namespace ScriptingManagerTests
