/*
 * Checks the engine class list and the module list against expected tables, and against what
 * registration really leaves behind. A global environment runs the start-up to its object model
 * stage before the first test, and the class tests then only read the resulting type records. The
 * module tests change process-wide state: they empty the module registry, fill it in the
 * start-up's order, and empty it again at the end. Order matters in both tables, since rows are
 * compared by index.
 */
#include "Generated/EngineClassRegistration.h"
#include "Generated/ModuleRegistration.h"

#include "Modules/AssetBundle/AssetBundleModule.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Modules/PerformanceReporting/PerformanceReportingModule.h"
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/QuarnWebRequestModule.h"
#include "Modules/TLS/TLSModule.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/JobsModule.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace EngineRegistrationListTests
{
// gtest runs SetUp once before the first test of the whole program, not just before the tests next
// to it. By then the static initialisers that precede main have run, so the start-up can use what
// they set up. A fatal failure here keeps gtest from running the tests at all, which spares them
// lookups in a type manager that was never filled.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions())); }
};
// Adding the environment from a static initialiser gets it in before RUN_ALL_TESTS, with no need
// for a special main. gtest takes ownership of the object and deletes it, so it must come from new
// and must not be deleted here; the pointer just gives the initialiser a variable to fill.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// One row holds the facts that a class list entry and a type record have in common. A class
// without a namespace has an empty string here, not null, because the field is compared with
// EXPECT_STREQ, which treats null and an empty string as different.
struct ExpectedClass
{
    const char* name;
    int32_t persistentID;
    const char* nameSpace;
    // The direct base, by name. It may stand later in the table than the class that uses it:
    // Camera in row 0 derives from Behaviour in row 1, and that one from Component in row 2.
    const char* baseName;
    bool isAbstract;
    const char* moduleName;
};

// The engine's native classes in registration order, written out independently of the list's table.
const ExpectedClass kExpectedClasses[] = {
    {"Camera", 20, "", "Behaviour", false, "Core"},
    {"Behaviour", 8, "", "Component", true, "Core"},
    {"Component", 2, "Quarn", "EditorExtension", false, "Core"},
    {"EditorExtension", 18, "", "Object", true, "Core"},
    {"ReflectionProbe", 215, "", "Behaviour", false, "Core"},
    {"QualitySettings", 47, "", "GlobalGameManager", false, "Core"},
    {"GlobalGameManager", 6, "", "GameManager", true, "Core"},
    {"GameManager", 9, "", "Object", true, "Core"},
    {"TrailRenderer", 96, "", "Renderer", false, "Core"},
    {"Renderer", 25, "", "Component", true, "Core"},
    {"LineRenderer", 120, "", "Renderer", false, "Core"},
    {"RenderSettings", 104, "", "LevelGameManager", false, "Core"},
    {"LevelGameManager", 3, "", "GameManager", true, "Core"},
    {"Shader", 48, "", "NamedObject", false, "Core"},
    {"ShaderVariantCollection", 200, "", "NamedObject", false, "Core"},
    {"NamedObject", 130, "", "EditorExtension", true, "Core"},
    {"Material", 21, "", "NamedObject", false, "Core"},
    {"Projector", 119, "", "Behaviour", false, "Core"},
    {"Light", 108, "", "Behaviour", false, "Core"},
    {"MeshFilter", 33, "", "Component", false, "Core"},
    {"MeshRenderer", 23, "", "Renderer", false, "Core"},
    {"GraphicsSettings", 30, "", "GlobalGameManager", false, "Core"},
    {"Mesh", 43, "", "NamedObject", false, "Core"},
    {"Texture", 27, "", "NamedObject", true, "Core"},
    {"Texture2D", 28, "", "Texture", false, "Core"},
    {"Cubemap", 89, "", "Texture2D", false, "Core"},
    {"Texture3D", 117, "", "Texture", false, "Core"},
    {"Texture2DArray", 187, "", "Texture", false, "Core"},
    {"CubemapArray", 188, "", "Texture", false, "Core"},
    {"RenderTexture", 84, "", "Texture", false, "Core"},
    {"CustomRenderTexture", 86, "", "RenderTexture", false, "Core"},
    {"GUIElement", 133, "", "Behaviour", true, "Core"},
    {"GUILayer", 92, "", "Behaviour", false, "Core"},
    {"GameObject", 1, "", "EditorExtension", false, "Core"},
    {"MonoBehaviour", 114, "", "Behaviour", false, "Core"},
    {"TextAsset", 49, "", "NamedObject", false, "Core"},
    {"ComputeShader", 72, "", "NamedObject", false, "Core"},
    {"LowerResBlitTexture", 1480428607, "", "Texture", false, "Core"},
    {"PreloadData", 150, "", "NamedObject", false, "Core"},
    {"RectTransform", 224, "UI", "Transform", false, "Core"},
    {"Transform", 4, "", "Component", false, "Core"},
    {"SpriteRenderer", 212, "", "Renderer", false, "Core"},
    {"Sprite", 213, "", "NamedObject", false, "Core"},
    {"SpriteAtlas", 687078895, "", "NamedObject", false, "Core"},
    {"Rigidbody", 54, "", "Component", false, "Physics"},
    {"Collider", 56, "", "Component", true, "Physics"},
    {"MeshCollider", 64, "", "Collider", false, "Physics"},
    {"CapsuleCollider", 136, "", "Collider", false, "Physics"},
    {"BoxCollider", 65, "", "Collider", false, "Physics"},
    {"SphereCollider", 135, "", "Collider", false, "Physics"},
    {"CanvasGroup", 225, "UI", "Behaviour", false, "UI"},
    {"CanvasRenderer", 222, "UI", "Component", false, "UI"},
    {"Canvas", 223, "UI", "Behaviour", false, "UI"},
    {"Font", 128, "TextRendering", "NamedObject", false, "TextRendering"},
    {"TextMesh", 102, "TextRendering", "Component", false, "TextRendering"},
    {"Rigidbody2D", 50, "", "Component", false, "Physics2D"},
    {"Collider2D", 53, "", "Behaviour", true, "Physics2D"},
    {"EdgeCollider2D", 68, "", "Collider2D", false, "Physics2D"},
    {"PolygonCollider2D", 60, "", "Collider2D", false, "Physics2D"},
    {"PhysicsMaterial2D", 62, "", "NamedObject", false, "Physics2D"},
    {"AnimationClip", 74, "", "Motion", false, "Animation"},
    {"Motion", 207, "", "NamedObject", true, "Animation"},
    {"Animator", 95, "", "Behaviour", false, "Animation"},
    {"AnimatorOverrideController", 221, "", "RuntimeAnimatorController", false, "Animation"},
    {"RuntimeAnimatorController", 93, "", "NamedObject", true, "Animation"},
    {"Animation", 111, "", "Behaviour", false, "Animation"},
    {"AssetBundle", 142, "", "NamedObject", false, "AssetBundle"},
    {"AudioClip", 83, "", "SampleClip", false, "Audio"},
    {"SampleClip", 271, "", "NamedObject", false, "Audio"},
    {"AudioListener", 81, "", "AudioBehaviour", false, "Audio"},
    {"AudioBehaviour", 180, "", "Behaviour", true, "Audio"},
    {"AudioSource", 82, "", "AudioBehaviour", false, "Audio"},
    {"AudioMixerGroup", 273, "", "NamedObject", false, "Audio"},
    {"AudioMixer", 24100, "", "NamedObject", false, "Audio"},
    {"AudioReverbZone", 167, "", "Behaviour", false, "Audio"},
    {"PlayableDirector", 320, "", "Behaviour", false, "Director"},
    {"ParticleSystem", 198, "", "Component", false, "ParticleSystem"},
    {"ParticleSystemRenderer", 199, "", "Renderer", false, "ParticleSystem"},
    {"SkinnedMeshRenderer", 137, "", "Renderer", false, "Core"},
    {"Joint", 57, "Quarn", "Component", true, "Physics"},
    {"AvatarMask", 319, "", "NamedObject", false, "Animation"},
    {"MonoScript", 115, "", "TextAsset", false, "Core"},
    {"QuarnConnectSettings", 310, "", "GlobalGameManager", false, "QuarnConnect"},
    {"AudioManager", 11, "", "GlobalGameManager", false, "Audio"},
    {"PlayerSettings", 129, "", "GlobalGameManager", false, "Core"},
    {"PhysicsManager", 55, "", "GlobalGameManager", false, "Physics"},
    {"PhysicMaterial", 134, "", "NamedObject", false, "Physics"},
    {"TimeManager", 5, "", "GlobalGameManager", false, "Core"},
    {"InputManager", 13, "", "GlobalGameManager", false, "Core"},
    {"TagManager", 78, "", "GlobalGameManager", false, "Core"},
    {"DelayedCallManager", 98, "", "GlobalGameManager", false, "Core"},
    {"BuildSettings", 141, "", "GlobalGameManager", false, "Core"},
    {"RuntimeInitializeOnLoadManager", 300, "", "GlobalGameManager", false, "Core"},
    {"ResourceManager", 147, "", "GlobalGameManager", false, "Core"},
    {"ScriptMapper", 94, "", "GlobalGameManager", false, "Core"},
    {"MonoManager", 116, "", "GlobalGameManager", false, "Core"},
    {"Physics2DSettings", 19, "", "GlobalGameManager", false, "Physics2D"},
    {"LightProbes", 258, "", "NamedObject", false, "Core"},
    {"AnimatorController", 91, "", "RuntimeAnimatorController", false, "Animation"},
    {"CGProgram", 109, "", "TextAsset", false, "Core"},
    {"LightmapSettings", 157, "", "LevelGameManager", false, "Core"},
    {"Avatar", 90, "", "NamedObject", false, "Animation"},
    {"LODGroup", 205, "", "Component", false, "Core"},
    {"FlareLayer", 124, "", "Behaviour", false, "Core"},
    {"Flare", 121, "", "NamedObject", false, "Core"},
    {"ConstraintComponent", 2200, "", "Behaviour", true, "Animation"},
    {"PositionConstraint", 2201, "", "ConstraintComponent", false, "Animation"},
    {"RotationConstraint", 2202, "", "ConstraintComponent", false, "Animation"},
    {"ScaleConstraint", 2203, "", "ConstraintComponent", false, "Animation"},
    {"ParentConstraint", 2204, "", "ConstraintComponent", false, "Animation"},
    {"AimConstraint", 2205, "", "ConstraintComponent", false, "Animation"},
    {"LookAtConstraint", 2206, "", "ConstraintComponent", false, "Animation"},
};
} // namespace EngineRegistrationListTests

TEST(EngineClassList, ListsTheEngineClassesInOrderWithTheirDescriptorDataWhenRead)
{
    using namespace EngineRegistrationListTests;
    constexpr size_t kExpectedCount = sizeof(kExpectedClasses) / sizeof(kExpectedClasses[0]);
    // The size above follows from the table, so the literal 112 guards the table itself: a row
    // dropped both here and in the list would otherwise go unnoticed.
    ASSERT_EQ(kExpectedCount, 112u);
    // Fatal, because the loop indexes both tables with the same i and a shorter list would be read
    // past its end.
    ASSERT_EQ(GetEngineClassListEntryCount(), kExpectedCount);
    const EngineClassListEntry* entries = GetEngineClassListEntries();
    for (size_t i = 0; i < kExpectedCount; ++i)
    {
        const ExpectedClass& expected = kExpectedClasses[i];
        const EngineClassListEntry& entry = entries[i];
        SCOPED_TRACE(testing::Message() << i << " " << expected.name);
        EXPECT_STREQ(entry.name, expected.name);
        EXPECT_EQ(entry.persistentID, expected.persistentID);
        EXPECT_STREQ(entry.nameSpace, expected.nameSpace);
        EXPECT_STREQ(entry.baseName, expected.baseName);
        EXPECT_EQ(entry.isAbstract, expected.isAbstract);
        EXPECT_STREQ(entry.moduleName, expected.moduleName);
    }
    // The two IDs beyond 16 bits are stored as they are, as signed 32-bit values.
    EXPECT_EQ(entries[37].persistentID, 1480428607);
    // The name ties the ID to its row: if the order changes, this check tells a moved row from a
    // wrong ID.
    EXPECT_STREQ(entries[37].name, "LowerResBlitTexture");
    EXPECT_EQ(entries[43].persistentID, 687078895);
    EXPECT_STREQ(entries[43].name, "SpriteAtlas");
}

// A class the list registers must carry the descriptor data the list gives for it, and one the list
// holds as pending must not be registered by anyone else under that name.
TEST(EngineClassList, RegisteredClassesMatchTheirEntriesWhenTheStartUpRegisteredThem)
{
    const EngineClassListEntry* entries = GetEngineClassListEntries();
    size_t registered = 0;
    for (size_t i = 0; i < GetEngineClassListEntryCount(); ++i)
    {
        const EngineClassListEntry& entry = entries[i];
        SCOPED_TRACE(entry.name);
        const TypeRecord* record = GetTypeManager().FindTypeByName(entry.name);
        // A pending entry has no record to compare. Once such a class gets registered, its entry
        // must be switched to registered as well, or this branch fails.
        if (!entry.registered)
        {
            EXPECT_EQ(record, nullptr) << "registered, but the list holds it as pending";
            continue;
        }
        ++registered;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classID, entry.persistentID);
        EXPECT_STREQ(record->nameSpace, entry.nameSpace);
        // The base must be linked, not just named. The list gives a base for the classes it holds,
        // so a null here is an error, and the next line would dereference it.
        ASSERT_NE(record->baseType, nullptr);
        EXPECT_STREQ(record->baseType->name, entry.baseName);
        EXPECT_EQ(record->isAbstract, entry.isAbstract);
        EXPECT_STREQ(record->moduleName, entry.moduleName);
        // The way back from the ID must end at the same record. It would not if another type had
        // taken the ID, even though the lookup by name still succeeds.
        EXPECT_EQ(GetTypeManager().FindTypeByClassID(entry.persistentID), record);
    }
    // Without this, a list with nothing but pending entries would pass, since the comparisons
    // above would never run.
    EXPECT_GT(registered, 0u);
}

TEST(EngineClassList, BuiltinTypesComeFirstWhenTheListRuns)
{
    // Both ends are included, so twelve IDs are looked up. None of them may be missing, and their
    // records must carry an instance size of 0.
    for (int32_t id = 100000; id <= 100011; ++id)
    {
        SCOPED_TRACE(id);
        const TypeRecord* record = GetTypeManager().FindTypeByClassID(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->instanceSize, 0);
    }
}

namespace EngineRegistrationListTests
{
// Registers the modules the way the start-up's module step does.
void RegisterModulesAsTheStartUpDoes()
{
    // Empties the registry first, whatever the start-up or an earlier test left in it; otherwise
    // the calls below would add to those entries and shift the indexes that the tests rely on.
    CleanupModules();
    // These two go in ahead of the list, which gives TLS index 0 and Jobs index 1. RegisterModules
    // then brings TLS a second time, at index 26.
    RegisterModule_TLSEarly();
    RegisterModule_Jobs();
    RegisterModules();
}
} // namespace EngineRegistrationListTests

TEST(ModuleList, RegistersEveryModuleInOrderWithTLSTwiceWhenTheStartUpRegisters)
{
    using namespace EngineRegistrationListTests;
    RegisterModulesAsTheStartUpDoes();
    // There are 28 entries for 27 different modules, as TLS appears twice. Registration doesn't
    // drop a name it already holds, so both entries are expected. A new module has to be added
    // here at the place where RegisterModules puts it, not at the end.
    const char* const expected[] = {"TLS",
                                    "Jobs",
                                    "Core",
                                    "Animation",
                                    "AssetBundle",
                                    "Audio",
                                    "DSPGraph",
                                    "Director",
                                    "ParticleSystem",
                                    "Physics",
                                    "Physics2D",
                                    "TextRendering",
                                    "UI",
                                    "QuarnConnect",
                                    "QuarnAnalytics",
                                    "AndroidJNI",
                                    "InputLegacy",
                                    "IMGUI",
                                    "ImageConversion",
                                    "Terrain",
                                    "QuarnWebRequest",
                                    "QuarnWebRequestAssetBundle",
                                    "GameCenter",
                                    "UIElements",
                                    "Grid",
                                    "JSONSerialize",
                                    "TLS",
                                    "PerformanceReporting"};
    ASSERT_EQ(GetRegisteredModuleCount(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < GetRegisteredModuleCount(); ++i)
    {
        const ModuleDescription* module = GetRegisteredModule(i);
        SCOPED_TRACE(expected[i]);
        EXPECT_STREQ(module->name, expected[i]);
        // Both hooks are demanded of a module, so one with nothing to do at load or unload still
        // has to supply a function.
        EXPECT_NE(module->initialize, nullptr);
        EXPECT_NE(module->cleanup, nullptr);
        // Only the animation module requires components (its six pairs, which its own tests check); an
        // empty table is a null pointer and 0.
        if (std::string(module->name) == "Animation")
        {
            EXPECT_NE(module->componentRequirements, nullptr);
            EXPECT_EQ(module->componentRequirementCount, 6u);
            continue;
        }
        EXPECT_EQ(module->componentRequirements, nullptr);
        EXPECT_EQ(module->componentRequirementCount, 0u);
    }
    CleanupModules();
}

TEST(ModuleList, LoadsEveryModuleAndUnloadsItWhenInitialisedAndCleanedUp)
{
    using namespace EngineRegistrationListTests;
    // Pairs a module's name with the function that tells whether it is loaded, so that three
    // rounds of checks can share one table: after registration, after initialisation and after
    // clean-up.
    struct Flag
    {
        const char* name;
        bool (*loaded)();
    };
    // A sample of eight modules. The names are only used in failure messages; nothing looks them
    // up in the registry.
    const Flag flags[] = {{"TLS", &IsModuleLoaded_TLS},
                          {"Jobs", &IsModuleLoaded_Jobs},
                          {"Core", &IsModuleLoaded_Core},
                          {"ParticleSystem", &IsModuleLoaded_ParticleSystem},
                          {"JSONSerialize", &IsModuleLoaded_JSONSerialize},
                          {"QuarnWebRequest", &IsModuleLoaded_QuarnWebRequest},
                          {"Grid", &IsModuleLoaded_Grid},
                          {"PerformanceReporting", &IsModuleLoaded_PerformanceReporting}};
    RegisterModulesAsTheStartUpDoes();
    // Registration alone must not load a module. With the flags known to be clear here, a true
    // value in the next round can only come from InitializeModules.
    for (const Flag& flag : flags)
        EXPECT_FALSE(flag.loaded()) << flag.name;
    // The manager is one object for the whole process. Its state is read before InitializeModules
    // starts it, as afterwards it can't be told whether it was already running.
    const bool managerBefore = QuarnWebRequestManager::Get().IsInitialised();
    InitializeModules();
    for (const Flag& flag : flags)
        EXPECT_TRUE(flag.loaded()) << flag.name;
    // The web request module's hooks start and stop its manager (stopping aborts running requests).
    EXPECT_TRUE(QuarnWebRequestManager::Get().IsInitialised());
    // TLS's second pair of entries ran after the first and found the flag set; the clean-up list runs
    // top to bottom, so its second clean-up finds the flag already cleared and leaves it so.
    CleanupModules();
    for (const Flag& flag : flags)
        EXPECT_FALSE(flag.loaded()) << flag.name;
    EXPECT_FALSE(QuarnWebRequestManager::Get().IsInitialised());
    // CleanupModules also drops the entries, so initialising the modules again needs a fresh
    // registration.
    EXPECT_EQ(GetRegisteredModuleCount(), 0u);
    // Clean-up has stopped the manager in either case, so it is started again just when it was
    // running at the read above.
    if (managerBefore)
        QuarnWebRequestManager::Get().Initialise();
}
