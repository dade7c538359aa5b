// The generated type proxies of every unit together: their assemblies and counts in registration
// order (the feature modules' four batches ahead of the core unit, the other units after it), one
// contiguous run of registry entries in that order, and, with only the core module loaded, every
// other assembly's proxy empty and silent through a load and an unload.
#include "Generated/Tests/CoreModuleFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Generated/AIAssetBundleClothInputScriptingProxies.h"
#include "Runtime/Scripting/Generated/ARInputLegacyAnalyticsVideoScriptingProxies.h"
#include "Runtime/Scripting/Generated/AnimationXRScriptingProxies.h"
#include "Runtime/Scripting/Generated/CoreScriptingProxies.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies1.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies2.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies3.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies4.h"
#include "Runtime/Scripting/Generated/ScriptingProxyNodes.h"
#include "Runtime/Scripting/ManagedProxyRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ScriptingProxyUnitsTests
{
using CoreModuleFixtures::Assembly;
using CoreModuleFixtures::CoreModuleTest;

// A stretch of neighbouring proxies in one unit that share an assembly name.
struct AssemblyRun
{
    const char* assembly;
    size_t count;
};

// The expected layout of one generated unit beside the two functions that give its actual
// contents, so a single loop can check units that have nothing in common but these signatures.
struct Unit
{
    const char* name;
    ScriptingTypeProxy* (*proxies)();
    size_t (*count)();
    // Listed as the unit's array is laid out, with the counts adding up to count().
    // FeatureScriptingProxies1 has runs of 10 and 2, so indexes 0 to 9 belong to the terrain
    // module and 10 and 11 to the UI elements module.
    std::vector<AssemblyRun> runs;
};

// In registration order.
const std::vector<Unit>& Units()
{
    // The order of the rows is itself checked: AllProxies flattens them as they stand, and the
    // registry test compares that list entry by entry. A new unit has to go in at its place in
    // registration, not at the end by habit.
    static const std::vector<Unit> units = {
        {"FeatureScriptingProxies1", &GetFeatureScriptingProxies1, &GetFeatureScriptingProxies1Count,
         {{"QuarnEngine.TerrainModule.dll", 10}, {"QuarnEngine.UIElementsModule.dll", 2}}},
        {"FeatureScriptingProxies2", &GetFeatureScriptingProxies2, &GetFeatureScriptingProxies2Count,
         {{"QuarnEngine.AccessibilityModule.dll", 1},
          {"QuarnEngine.AudioModule.dll", 7},
          {"QuarnEngine.DirectorModule.dll", 1},
          {"QuarnEngine.TextCoreModule.dll", 11},
          {"QuarnEngine.TilemapModule.dll", 5},
          {"QuarnEngine.UIModule.dll", 1},
          {"QuarnEngine.VRModule.dll", 1}}},
        {"FeatureScriptingProxies3", &GetFeatureScriptingProxies3, &GetFeatureScriptingProxies3Count,
         {{"QuarnEngine.IMGUIModule.dll", 13},
          {"QuarnEngine.ParticleSystemModule.dll", 5},
          {"QuarnEngine.PhysicsModule.dll", 10},
          {"QuarnEngine.TextRenderingModule.dll", 6}}},
        {"FeatureScriptingProxies4", &GetFeatureScriptingProxies4, &GetFeatureScriptingProxies4Count,
         {{"QuarnEngine.AndroidJNIModule.dll", 2},
          {"QuarnEngine.GridModule.dll", 1},
          {"QuarnEngine.QuarnWebRequestModule.dll", 4},
          {"QuarnEngine.VFXModule.dll", 9}}},
        {"CoreScriptingProxies", &GetCoreScriptingProxies, &GetCoreScriptingProxiesCount,
         {{"QuarnEngine.CoreModule.dll", 314},
          {"QuarnEngine.GameCenterModule.dll", 5},
          {"QuarnEngine.Physics2DModule.dll", 7}}},
        {"AIAssetBundleClothInputScriptingProxies", &GetAIAssetBundleClothInputScriptingProxies,
         &GetAIAssetBundleClothInputScriptingProxiesCount,
         {{"QuarnEngine.AIModule.dll", 3},
          {"QuarnEngine.AssetBundleModule.dll", 4},
          {"QuarnEngine.ClothModule.dll", 2},
          {"QuarnEngine.InputModule.dll", 1}}},
        {"ARInputLegacyAnalyticsVideoScriptingProxies", &GetARInputLegacyAnalyticsVideoScriptingProxies,
         &GetARInputLegacyAnalyticsVideoScriptingProxiesCount,
         {{"QuarnEngine.ARModule.dll", 1},
          {"QuarnEngine.InputLegacyModule.dll", 1},
          {"QuarnEngine.QuarnAnalyticsModule.dll", 6},
          {"QuarnEngine.VideoModule.dll", 14}}},
        {"AnimationXRScriptingProxies", &GetAnimationXRScriptingProxies, &GetAnimationXRScriptingProxiesCount,
         {{"QuarnEngine.AnimationModule.dll", 35}, {"QuarnEngine.XRModule.dll", 58}}},
    };
    return units;
}

// Every proxy of every unit, in registration order.
std::vector<const ScriptingTypeProxy*> AllProxies()
{
    // The pointers lead into the units' own arrays, so a test that loads or unloads modules sees
    // the proxies' present state through them and not a copy.
    std::vector<const ScriptingTypeProxy*> all;
    for (const Unit& unit : Units())
    {
        for (size_t i = 0; i < unit.count(); ++i)
            all.push_back(&unit.proxies()[i]);
    }
    return all;
}

// Searches the units in registration order and gives the first match, or null when no unit has the
// name. Callers assert on the result before they use it.
const ScriptingTypeProxy* FindProxy(const char* registeredName)
{
    for (const ScriptingTypeProxy* proxy : AllProxies())
    {
        if (std::strcmp(proxy->registeredName, registeredName) == 0)
            return proxy;
    }
    return nullptr;
}

TEST(ScriptingProxyUnits, HoldTheirAssembliesProxiesInRegistrationOrder)
{
    size_t total = 0;
    for (const Unit& unit : Units())
    {
        SCOPED_TRACE(unit.name);
        // Counts across all runs of the unit and is not reset between them, so each run has to
        // begin exactly where the one before it ended.
        size_t index = 0;
        for (const AssemblyRun& run : unit.runs)
        {
            SCOPED_TRACE(run.assembly);
            for (size_t i = 0; i < run.count; ++i, ++index)
            {
                // Guards the array access below: a unit shorter than its table ends the test here.
                // A unit longer than its table passes this loop and is caught by the comparison of
                // index with count() after it.
                ASSERT_LT(index, unit.count());
                EXPECT_STREQ(unit.proxies()[index].assembly, run.assembly) << unit.proxies()[index].registeredName;
            }
        }
        EXPECT_EQ(index, unit.count());
        total += unit.count();
    }
    // 89 of the first group of feature modules, 326 of the core unit, 32 of the other two units of the
    // second group and 93 of animation and XR.
    EXPECT_EQ(total, 540u);
    // The node count is a constant declared apart from the units' own counts, so the two can drift
    // when a proxy is added to one side only.
    EXPECT_EQ(kScriptingProxyNodeCount, total);
}

// The runtime statics ran at the test's start-up, as at the player's.
TEST(ScriptingProxyUnits, RegisterAsOneRunTheFeatureBatchesAheadOfTheCoreUnit)
{
    const ManagedProxyRegistry* registry = GetManagedProxyRegistry();
    ASSERT_NE(registry, nullptr);
    const std::vector<const ScriptingTypeProxy*> all = AllProxies();
    size_t first = 0;
    // If the first proxy is not registered at all, the loop ends with first equal to the
    // registry's count, and the assertion below then fails because the list is not empty.
    while (first < registry->GetCount() && registry->GetEntry(first).name != all.front()->registeredName)
        ++first;
    // Also keeps first + i within the registry for the loop that follows.
    ASSERT_LE(first + all.size(), registry->GetCount());
    // Stops at the first difference, since one missing or extra entry would shift all later ones
    // and report each of them.
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(registry->GetEntry(first + i).name, all[i]->registeredName) << i;
    // No other proxy of the system registers ahead of the first batch.
    for (size_t i = 0; i < first; ++i)
        EXPECT_EQ(std::string(registry->GetEntry(i).name).rfind("::Scripting::", 0), std::string::npos);
}

// The registered name spells out namespace and enclosing type, while the lookup key does not. A
// nested type such as ParticleSystem::Particle has an empty namespace and just its own name as the
// class, and a generic type trades the underscore of IntegratedSubsystem_1 for the backtick of
// IntegratedSubsystem`1.
TEST(ScriptingProxyUnits, NameAndKeyNestedAndGenericTypesByTheirRules)
{
    struct Case
    {
        // Selects the proxy; the other three members are what that proxy must hold.
        const char* registeredName;
        const char* assembly;
        // Dotted, and an empty string rather than null for nested types: EXPECT_STREQ treats null
        // and "" as different.
        const char* nameSpace;
        const char* className;
    };
    const Case cases[] = {
        {"::Scripting::QuarnEngine::Experimental::TerrainAPI::TerrainCallbacksProxy", "QuarnEngine.TerrainModule.dll",
         "QuarnEngine.Experimental.TerrainAPI", "TerrainCallbacks"},
        {"::Scripting::QuarnEngine::ParticleSystem::ParticleProxy", "QuarnEngine.ParticleSystemModule.dll", "", "Particle"},
        {"::Scripting::QuarnEngine::RemoteConfigSettingsHelper::TagProxy", "QuarnEngine.QuarnAnalyticsModule.dll", "",
         "Tag"},
        {"::Scripting::QuarnEngine::IntegratedSubsystem_1Proxy", "QuarnEngine.XRModule.dll", "QuarnEngine",
         "IntegratedSubsystem`1"},
        {"::Scripting::QuarnEngine::IntegratedSubsystemDescriptor_1Proxy", "QuarnEngine.XRModule.dll", "QuarnEngine",
         "IntegratedSubsystemDescriptor`1"},
        {"::Scripting::QuarnEngine::_AndroidJNIHelperProxy", "QuarnEngine.AndroidJNIModule.dll", "QuarnEngine",
         "_AndroidJNIHelper"},
        {"::Scripting::QuarnEngineInternal::WebRequestUtilsProxy", "QuarnEngine.QuarnWebRequestModule.dll",
         "QuarnEngineInternal", "WebRequestUtils"},
        {"::Scripting::QuarnEngine::SocialPlatforms::GameCenter::GcScoreDataProxy", "QuarnEngine.GameCenterModule.dll",
         "QuarnEngine.SocialPlatforms.GameCenter", "GcScoreData"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.registeredName);
        const ScriptingTypeProxy* proxy = FindProxy(c.registeredName);
        // Fatal, because the checks below read through the pointer.
        ASSERT_NE(proxy, nullptr);
        EXPECT_STREQ(proxy->assembly, c.assembly);
        EXPECT_STREQ(proxy->nameSpace, c.nameSpace);
        EXPECT_STREQ(proxy->className, c.className);
    }
    // The GUI content proxy is the first group's only one with fields, and it is no longer the core unit's.
    const ScriptingTypeProxy* content = FindProxy("::Scripting::QuarnEngine::GUIContentProxy");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fields, Scripting::QuarnEngine::GUIContentProxy::s_Fields);
    EXPECT_EQ(content->fieldCount, 3);
    // FindProxy does not tell which unit a proxy came from, so the core unit is searched on its
    // own to show that the name is absent there.
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
        EXPECT_STRNE(GetCoreScriptingProxies()[i].registeredName, content->registeredName);
}

// The fixture loads the core module only: every other assembly's proxy is in the not-found state.
TEST_F(CoreModuleTest, LeaveEveryOtherAssemblysProxiesEmptyAndSilentThroughALoadAndAnUnload)
{
    StartScripting(Assembly::Complete);
    ManagedProxyRegistry* registry = GetManagedProxyRegistry();
    // Created after scripting has started, so the start's own messages stay out and the checks
    // cover the release, the resolve and the later stop.
    LogCapture capture;
    // Releasing before resolving runs a full cycle on a live system and leaves the registry
    // resolved, which is the state the loop below examines.
    registry->ReleaseAll();
    registry->ResolveAll();
    EXPECT_TRUE(capture.GetEntries().empty()) << capture.GetConsoleText().c_str();
    // Keeps the loop from passing without having checked anything: 540 proxies less the core
    // module's 314 must leave 226.
    size_t others = 0;
    for (const ScriptingTypeProxy* proxy : AllProxies())
    {
        if (std::strcmp(proxy->assembly, "QuarnEngine.CoreModule.dll") == 0)
            continue;
        SCOPED_TRACE(proxy->registeredName);
        ++others;
        // Not found means all three together: no class, no target in the array and a handle of -1.
        EXPECT_EQ(proxy->klass, nullptr);
        EXPECT_FALSE(proxy->array.HasTarget());
        EXPECT_EQ(proxy->array.GetHandle(), -1);
    }
    EXPECT_EQ(others, 540u - 314u);
    using Scripting::QuarnEngine::GUIContentProxy;
    const struct
    {
        // A reference, so the checks read the proxy's own field object.
        const ScriptingProxyField& field;
        const char* name;
    } fields[] = {{GUIContentProxy::Text, "Text"}, {GUIContentProxy::Image, "Image"}, {GUIContentProxy::Tooltip, "Tooltip"}};
    for (const auto& entry : fields)
    {
        SCOPED_TRACE(entry.name);
        // An unresolved field has offset -1 and a null field pointer, yet keeps its name, which a
        // later resolve would need to look it up.
        EXPECT_EQ(entry.field.offset, -1);
        EXPECT_EQ(entry.field.field, nullptr);
        EXPECT_STREQ(entry.field.name, entry.name);
    }
    // The same capture is still in place, so the check after this covers the unload as well as
    // everything before it.
    StopScripting();
    EXPECT_TRUE(capture.GetEntries().empty()) << capture.GetConsoleText().c_str();
}
} // namespace ScriptingProxyUnitsTests
