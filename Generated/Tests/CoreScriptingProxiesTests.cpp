/*
 * Checks a static table of script class proxies in two states: the fixed data of its rows, and the
 * class pointer and pinned array that a row gains while a scripting assembly is loaded. The plain
 * tests read the table and the registry its rows are linked into, without loading an assembly
 * themselves. The fixture tests go through StartScripting and StopScripting, which fill the rows
 * and empty them again. Table and registry are shared by the whole process, so a reference taken
 * from them shows a row's present state.
 */
#include "Runtime/Scripting/Generated/CoreScriptingProxies.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Generated/Tests/CoreModuleFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ManagedProxyRegistry.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace CoreScriptingProxiesTests
{
using CoreModuleFixtures::Assembly;
using CoreModuleFixtures::CoreModuleTest;

const char* const kPlayerLoop = "QuarnEngine.Experimental.PlayerLoop";
const char* const kCoreModule = "QuarnEngine.CoreModule.dll";
const char* const kPhysics2DModule = "QuarnEngine.Physics2DModule.dll";
const char* const kGameCenterModule = "QuarnEngine.GameCenterModule.dll";
// The three counts cut the table into runs by position: rows 0 to 313, 314 to 318 and 319 to 325,
// 326 rows in total. A row added to one module moves the runs behind it, so that module's count
// has to change with it.
constexpr size_t kCoreModuleProxyCount = 314;
constexpr size_t kGameCenterModuleProxyCount = 5;
constexpr size_t kPhysics2DModuleProxyCount = 7;

// Scans the table and returns the live row, not a copy, so a caller that keeps the reference sees
// klass and array change with later loads and unloads. A name that isn't found marks the test as
// failed without ending it, and row 0 stands in so that the caller still has a valid reference.
ScriptingTypeProxy& FindProxy(const char* registeredName)
{
    ScriptingTypeProxy* proxies = GetCoreScriptingProxies();
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        if (std::strcmp(proxies[i].registeredName, registeredName) == 0)
            return proxies[i];
    }
    ADD_FAILURE() << "no proxy " << registeredName;
    return proxies[0];
}

// Counts matching pairs of registry entry and table row, so a row linked twice adds two and
// entries of other proxies add nothing. A repeated registration therefore shows as a surplus over
// the table's size.
size_t CountRegistryEntriesOfCoreProxies()
{
    const ManagedProxyRegistry* registry = GetManagedProxyRegistry();
    size_t count = 0;
    for (size_t i = 0; i < registry->GetCount(); ++i)
    {
        for (size_t p = 0; p < GetCoreScriptingProxiesCount(); ++p)
            count += registry->GetEntry(i).name == GetCoreScriptingProxies()[p].registeredName ? 1 : 0;
    }
    return count;
}

TEST(CoreScriptingProxies, NameAndKeyEveryTypeWhenGenerated)
{
    // The core module's proxies, then the game service's, then the 2D physics module's.
    ASSERT_EQ(GetCoreScriptingProxiesCount(), kCoreModuleProxyCount + kGameCenterModuleProxyCount + kPhysics2DModuleProxyCount);
    size_t nested = 0;
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        const ScriptingTypeProxy& proxy = GetCoreScriptingProxies()[i];
        const char* assembly = i < kCoreModuleProxyCount                                 ? kCoreModule
                               : i < kCoreModuleProxyCount + kGameCenterModuleProxyCount ? kGameCenterModule
                                                                                         : kPhysics2DModule;
        EXPECT_STREQ(proxy.assembly, assembly) << proxy.registeredName;
        nested += proxy.nameSpace[0] == '\0' ? 1 : 0;
    }
    EXPECT_EQ(nested, 117u);
    EXPECT_STREQ(FindProxy("::Scripting::QuarnEngine::ContactPoint2DProxy").assembly, kPhysics2DModule);
    EXPECT_EQ(FindProxy("::Scripting::QuarnEngine::ContactPoint2DProxy").elementSize, 56);
    EXPECT_STREQ(GetCoreScriptingProxies()[0].registeredName, "::Scripting::Quarn::Collections::AllocatorProxy");
    struct Case
    {
        const char* registeredName;
        const char* nameSpace;
        const char* className;
    };
    // The rows cover the naming rules: a nested type has an empty namespace and drops its outer
    // types from the class name, a leading underscore in a namespace stays, and a generic type
    // ends in _1 in the registered name but in a backtick and 1 in the class name.
    const Case cases[] = {
        {"::Scripting::Quarn::Profiling::ProfilerMarker::AutoScopeProxy", "", "AutoScope"},
        {"::Scripting::QuarnEngine::Experimental::PlayerLoop::EarlyUpdate::XRUpdateProxy", "", "XRUpdate"},
        {"::Scripting::QuarnEngine::_Scripting::APIUpdating::APIUpdaterRuntimeHelpersProxy",
         "QuarnEngine._Scripting.APIUpdating", "APIUpdaterRuntimeHelpers"},
        {"::Scripting::QuarnEngine::Events::QuarnEvent_1Proxy", "QuarnEngine.Events", "QuarnEvent`1"},
        {"::Scripting::QuarnEngine::ExposedReference_1Proxy", "QuarnEngine", "ExposedReference`1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.registeredName);
        const ScriptingTypeProxy& proxy = FindProxy(c.registeredName);
        EXPECT_STREQ(proxy.nameSpace, c.nameSpace);
        EXPECT_STREQ(proxy.className, c.className);
    }
    EXPECT_EQ(FindProxy("::Scripting::QuarnEngine::Vector3Proxy").elementSize, 12);
    EXPECT_EQ(FindProxy("::Scripting::QuarnEngine::BoundsProxy").elementSize, 24);
}

// The runtime statics ran at the test's start-up (as at the player's): one run of entries in table order.
TEST(CoreScriptingProxies, RegisterOnceInTableOrderWhenTheRuntimeStaticsRun)
{
    const ManagedProxyRegistry* registry = GetManagedProxyRegistry();
    ASSERT_NE(registry, nullptr);
    const ScriptingTypeProxy* proxies = GetCoreScriptingProxies();
    size_t first = 0;
    // Other proxies may precede the table in the registry, so the run is looked for by its first
    // name. If it is missing, first ends at GetCount(), and the ASSERT_LE below fails before
    // GetEntry is called past the end.
    while (first < registry->GetCount() && registry->GetEntry(first).name != proxies[0].registeredName)
        ++first;
    ASSERT_LE(first + GetCoreScriptingProxiesCount(), registry->GetCount());
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
        EXPECT_EQ(registry->GetEntry(first + i).name, proxies[i].registeredName) << i;
    // The loop above proves one complete run; the equal total proves that there is no further
    // entry for these rows before or after it.
    EXPECT_EQ(CountRegistryEntriesOfCoreProxies(), GetCoreScriptingProxiesCount());

    RegisterCoreScriptingProxies(); // a second call links nothing new
    InitCleanupRegistry::ExecuteInitializations(); // the engine's later pass: done nodes do not run again
    EXPECT_EQ(CountRegistryEntriesOfCoreProxies(), GetCoreScriptingProxiesCount());
}

TEST_F(CoreModuleTest, PinAZeroLengthArrayOfTheirClassWhileLoaded)
{
    StartScripting(Assembly::Complete);
    ScriptingTypeProxy* proxies = GetCoreScriptingProxies();
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        const ScriptingTypeProxy& proxy = proxies[i];
        SCOPED_TRACE(proxy.registeredName);
        if (std::strcmp(proxy.assembly, kCoreModule) != 0)
        {
            // The fixture loads the core module only: another module's proxies stay empty and silent.
            EXPECT_EQ(proxy.klass, nullptr);
            EXPECT_FALSE(proxy.array.HasTarget());
            continue;
        }
        ASSERT_NE(proxy.klass, nullptr);
        // Nested types are left out of this comparison: with an empty namespace their lookup can
        // land on a like-named class of another outer type, so for them it is enough that klass
        // isn't null.
        if (proxy.nameSpace[0] != '\0')
        {
            EXPECT_EQ(proxy.klass, CoreModuleFixtures::FindFixtureClass(Assembly::Complete, proxy.nameSpace, proxy.className));
        }
        EXPECT_EQ(proxy.array.GetKind(), ScriptingGCHandleKind::Strong);
        ASSERT_TRUE(proxy.array.HasTarget());
        ScriptingObjectPtr array = proxy.array.Resolve();
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(array)), 0);
    }
    StopScripting();
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        SCOPED_TRACE(proxies[i].registeredName);
        EXPECT_EQ(proxies[i].klass, nullptr);
        EXPECT_FALSE(proxies[i].array.HasTarget());
        EXPECT_EQ(proxies[i].array.GetKind(), ScriptingGCHandleKind::None);
    }
}

TEST_F(CoreModuleTest, StayEmptyAndSilentWhenTheirClassIsMissing)
{
    {
        LogCapture capture; // the table's required rows
        StartScripting(Assembly::None);
    }
    ManagedProxyRegistry* registry = GetManagedProxyRegistry();
    // Begins after the load, so the missing classes reported there don't count; what is checked is
    // the silence of ReleaseAll and ResolveAll.
    LogCapture capture;
    registry->ReleaseAll(); // nothing was pinned: nothing to free
    registry->ResolveAll();
    EXPECT_TRUE(capture.GetEntries().empty());
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        const ScriptingTypeProxy& proxy = GetCoreScriptingProxies()[i];
        SCOPED_TRACE(proxy.registeredName);
        EXPECT_EQ(proxy.klass, nullptr);
        EXPECT_FALSE(proxy.array.HasTarget());
    }
}

TEST_F(CoreModuleTest, PinANewArrayAtEveryLoadAndFreeTheOldOne)
{
    StartScripting(Assembly::Complete);
    const ScriptingTypeProxy& proxy = FindProxy("::Scripting::QuarnEngine::TransformProxy");
    // Kept as a plain number, since proxy is a live row and its array handle is replaced at the
    // next load.
    const int64_t firstHandle = proxy.array.GetHandle();
    ASSERT_NE(ScriptingGCHandle::ResolveTarget(firstHandle), nullptr);
    StopScripting();
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(firstHandle), nullptr); // released at the unload
    StartScripting(Assembly::Complete);
    ASSERT_TRUE(proxy.array.HasTarget());
    EXPECT_NE(ScriptingGCHandle::ResolveTarget(proxy.array.GetHandle()), nullptr);

    // A resolve without an unload before it (a set-up run twice) lets the earlier array go.
    const int64_t secondHandle = proxy.array.GetHandle();
    GetManagedProxyRegistry()->ResolveAll();
    // This also requires that the new array got another handle number: if the old number were
    // given out again, it would resolve to the new array and not to null.
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(secondHandle), nullptr);
    EXPECT_NE(ScriptingGCHandle::ResolveTarget(proxy.array.GetHandle()), nullptr);
}

// The proxies look nested types up by the empty namespace and the bare name, where the first of two
// like-named classes registered wins; the class table's slots, looked up by path, keep them apart.
TEST_F(CoreModuleTest, ShareOneClassBetweenLikeNamedNestedStepsWhenLookedUpByBareName)
{
    struct Case
    {
        // first and second are the tails of the registered names, with colons; the paths name the
        // same types for the fixture's lookup, with a slash between outer and nested type.
        const char* first;
        const char* second;
        const char* firstPath;
        const char* secondPath;
    };
    const Case cases[] = {
        {"EarlyUpdate::ClearLines", "FixedUpdate::ClearLines", "EarlyUpdate/ClearLines", "FixedUpdate/ClearLines"},
        {"EarlyUpdate::UpdateCanvasRectTransform", "PostLateUpdate::UpdateCanvasRectTransform",
         "EarlyUpdate/UpdateCanvasRectTransform", "PostLateUpdate/UpdateCanvasRectTransform"},
        {"PostLateUpdate::UpdateVideo", "PreUpdate::UpdateVideo", "PostLateUpdate/UpdateVideo", "PreUpdate/UpdateVideo"},
        {"PostLateUpdate::ScriptRunDelayedDynamicFrameRate", "Update::ScriptRunDelayedDynamicFrameRate",
         "PostLateUpdate/ScriptRunDelayedDynamicFrameRate", "Update/ScriptRunDelayedDynamicFrameRate"},
    };
    // The fixture registers the steps in the table's order: in each case the first phase's class comes first.
    StartScripting(Assembly::Complete);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        const std::string prefix = "::Scripting::QuarnEngine::Experimental::PlayerLoop::";
        // For the first case this builds
        // ::Scripting::QuarnEngine::Experimental::PlayerLoop::EarlyUpdate::ClearLinesProxy. The
        // temporary string may go at the end of the statement, as the returned reference points
        // into the table.
        const ScriptingTypeProxy& first = FindProxy((prefix + c.first + "Proxy").c_str());
        const ScriptingTypeProxy& second = FindProxy((prefix + c.second + "Proxy").c_str());
        const ScriptingClassPtr firstRegistered = CoreModuleFixtures::FindFixtureClass(Assembly::Complete, kPlayerLoop, c.firstPath);
        ASSERT_NE(firstRegistered, nullptr);
        EXPECT_EQ(first.klass, firstRegistered);
        EXPECT_EQ(second.klass, firstRegistered);
        // The path of the second step must not lead to the first step's class, so the shared klass
        // above comes from the lookup by bare name.
        EXPECT_NE(CoreModuleFixtures::FindFixtureClass(Assembly::Complete, kPlayerLoop, c.secondPath), firstRegistered);
        EXPECT_TRUE(second.array.HasTarget());
    }
}

// The fixture's Object has no fields: the field stays unresolved (the class itself is found).
TEST_F(CoreModuleTest, LeavesTheObjectFieldUnresolvedWhenTheClassLacksIt)
{
    StartScripting(Assembly::Complete);
    const ScriptingTypeProxy& object = FindProxy("::Scripting::QuarnEngine::ObjectProxy");
    EXPECT_NE(object.klass, nullptr);
    // fields points at the static CachedPtr itself, so the checks below look at the same field
    // that the row refers to. An unresolved field keeps its name, while offset -1 and a null field
    // mark it as not found.
    EXPECT_EQ(object.fields, &Scripting::QuarnEngine::ObjectProxy::CachedPtr);
    EXPECT_EQ(Scripting::QuarnEngine::ObjectProxy::CachedPtr.offset, -1);
    EXPECT_EQ(Scripting::QuarnEngine::ObjectProxy::CachedPtr.field, nullptr);
    EXPECT_STREQ(Scripting::QuarnEngine::ObjectProxy::CachedPtr.name, "CachedPtr");
}
} // namespace CoreScriptingProxiesTests
