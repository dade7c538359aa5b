// Built-in resources found by name and class, unloaded and found again (and the refusal when the
// default resource file is absent), the script API's lookup, and counted asset references keeping assets through an unload.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/AssetReference.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/Tests/MiscScriptingManager.h"
#include "Runtime/Misc/Tests/ResourceTestScripts.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

TEST(BuiltinResources, LookupLogsAndGivesNullWhenTheDefaultResourceFileIsAbsent)
{
    LogCapture log;
    ClearBuiltinResources();
    if (!AreBuiltinResourcesReady())
    {
        // Before the table is filled only "Soft.psd" is looked up (and fails); others stay silent.
        EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Arial.ttf")), nullptr);
        EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Soft.psd")), nullptr);
        EXPECT_TRUE(log.HasEntryContaining("The resource Soft.psd could not be loaded from the resource file!"));
        log.Clear();
    }
    InitializeBuiltinResources();
    EXPECT_TRUE(AreBuiltinResourcesReady());
    EXPECT_EQ(GetBuiltinResourceCount(), 99u);
    // No default resource file exists here: every lookup reports the name and gives null.
    EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Arial.ttf")), nullptr);
    EXPECT_TRUE(log.HasEntryContaining("The resource Arial.ttf could not be loaded from the resource file!"));
    EXPECT_EQ(GetBuiltinResourceInstanceID(Transform::GetTypeStatic(), "Arial.ttf"), 0);
    ClearBuiltinResources();
    EXPECT_EQ(GetBuiltinResourceCount(), 0u);
    // The ready flag stays: lookups after clearing still report.
    log.Clear();
    EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Cube.fbx")), nullptr);
    EXPECT_TRUE(log.HasEntryContaining("The resource Cube.fbx could not be loaded from the resource file!"));
}

TEST(AssetReference, CountsFollowHandlesWhenCopiedAssignedAndReleased)
{
    constexpr int32_t kID = 777001;
    {
        AssetReference a(kID);
        AssetReference b(a);
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 2);
        b = a; // same ID: no change
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 2);
        AssetReference other(kID + 1);
        b = other;
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 1);
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID + 1), 2);
    }
    EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 0);
    EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID + 1), 0);
}

TEST(AssetReference, HeldAssetSurvivesUnloadUntilEveryHandleLetsGo)
{
    EnsureComponentTestModule();
    TestAsset* asset = Object::Produce<TestAsset>();
    asset->SetIsPersistent(true);
    const int32_t id = asset->GetInstanceID();
    {
        AssetReference first(id);
        {
            AssetReference second(id);
            GarbageCollectSharedAssets(true, false);
            EXPECT_EQ(FindLiveObject(id), asset);
        }
        GarbageCollectSharedAssets(true, false);
        EXPECT_EQ(FindLiveObject(id), asset);
    }
    GarbageCollectSharedAssets(true, false);
    EXPECT_EQ(FindLiveObject(id), nullptr);
}

namespace ResourcesTestsLocal
{
// A default resource file of test assets behind the built-in table's path, and a table whose rows
// name those classes: "Soft.psd" (a TestAsset) and "Arial.ttf" twice, as a TestAsset and as a
// TestAssetUser.
class BuiltinResourceFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureComponentTestModule();
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-builtin-XXXXXX";
        const char* folder = mkdtemp(pattern.data());
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
        InitPathNamePersistentManager();
        ObjectFileBuilder file;
        TestAsset* soft = Object::Produce<TestAsset>();
        TestAsset* arialAsset = Object::Produce<TestAsset>();
        TestAssetUser* arialUser = Object::Produce<TestAssetUser>();
        file.Add(*soft, 10001);
        file.Add(*arialAsset, 10100);
        file.Add(*arialUser, 10102);
        const std::string path = m_Folder + "/default resources";
        ASSERT_TRUE(file.WriteTo(path));
        DestroySingleObject(soft);
        DestroySingleObject(arialAsset);
        DestroySingleObject(arialUser);
        GetPersistentManager().SetPathRemap(kDefaultResourcePath, path.c_str());
        static const BuiltinResourceRow kRows[] = {
            {10102, "Arial.ttf", "TestAssetUser"},
            {10001, "Soft.psd", "TestAsset"},
            {10100, "Arial.ttf", "TestAsset"},
        };
        InitializeBuiltinResources(kRows, 3);
    }
    void TearDown() override
    {
        ClearBuiltinResources();
        CleanupPersistentManager();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }

    std::string m_Folder;
    LogCapture m_Log;
};
} // namespace ResourcesTestsLocal

using ResourcesTestsLocal::BuiltinResourceFileTest;

TEST_F(BuiltinResourceFileTest, FindsOneObjectPerNameAndExactClassWhenLookedUp)
{
    Object* soft = GetBuiltinResource(TestAsset::GetTypeStatic(), core::string("Soft.psd"));
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetInstanceID(), GetBuiltinResourceInstanceID(TestAsset::GetTypeStatic(), "Soft.psd"));
    Object* arialAsset = GetBuiltinResource(TestAsset::GetTypeStatic(), core::string("Arial.ttf"));
    Object* arialUser = GetBuiltinResource(TestAssetUser::GetTypeStatic(), core::string("Arial.ttf"));
    ASSERT_NE(arialAsset, nullptr);
    ASSERT_NE(arialUser, nullptr);
    EXPECT_NE(arialAsset, arialUser);
    EXPECT_TRUE(arialUser->IsDerivedFrom(TestAssetUser::GetTypeStatic()));
    EXPECT_TRUE(m_Log.GetEntries().empty());

    // A base class of the entry's, another class, another case of the name: nothing, reported.
    const struct
    {
        const TypeRecord* type;
        const char* name;
    } misses[] = {{Object::GetTypeStatic(), "Soft.psd"},
                  {TestAssetUser::GetTypeStatic(), "Soft.psd"},
                  {TestAsset::GetTypeStatic(), "soft.psd"}};
    for (const auto& miss : misses)
    {
        SCOPED_TRACE(miss.name);
        m_Log.Clear();
        EXPECT_EQ(GetBuiltinResource(miss.type, core::string(miss.name)), nullptr);
        EXPECT_TRUE(m_Log.HasEntryContaining(
            (std::string("The resource ") + miss.name + " could not be loaded from the resource file!").c_str()));
    }
}

TEST_F(BuiltinResourceFileTest, UnloadedResourceLoadsAgainUnderItsIDWhenNextLookedUp)
{
    const int32_t id = GetBuiltinResourceInstanceID(TestAsset::GetTypeStatic(), "Soft.psd");
    ASSERT_NE(id, 0);
    EXPECT_EQ(FindLiveObject(id), nullptr) << "filling the table loads nothing";
    ASSERT_NE(GetBuiltinResource(TestAsset::GetTypeStatic(), core::string("Soft.psd")), nullptr);
    EXPECT_NE(FindLiveObject(id), nullptr);

    UnloadBuiltinResource(TestAsset::GetTypeStatic(), "Soft.psd");
    EXPECT_EQ(FindLiveObject(id), nullptr);
    Object* again = GetBuiltinResource(TestAsset::GetTypeStatic(), core::string("Soft.psd"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), id);

    // Not loaded, or no such entry: nothing happens.
    const int32_t userID = GetBuiltinResourceInstanceID(TestAssetUser::GetTypeStatic(), "Arial.ttf");
    UnloadBuiltinResource(TestAssetUser::GetTypeStatic(), "Arial.ttf");
    UnloadBuiltinResource(TestAsset::GetTypeStatic(), "Missing.png");
    EXPECT_EQ(FindLiveObject(userID), nullptr);
    EXPECT_EQ(FindLiveObject(id), again);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

namespace ResourcesTestsLocal
{
// The built-in resource file with the script runtime and a scripting manager: the native TestAsset
// and TestAssetUser are wrapped by QuarnEngine.TestAsset and QuarnEngine.TestAssetUser.
class BuiltinResourceForScriptTest : public BuiltinResourceFileTest
{
protected:
    void SetUp() override
    {
        BuiltinResourceFileTest::SetUp();
        m_Manager = StartMiscScriptingManager();
        // The engine's script module here lacks classes the scripting set-up asks for; not this test's concern.
        m_Log.Clear();
    }
    void TearDown() override
    {
        BuiltinResourceFileTest::TearDown(); // the loaded resources go first, their wrappers die
        DestroySingleObject(m_Manager);
        ScriptingReachSafePoint();
    }

    MiscTestScriptingManager* m_Manager = nullptr;
};
} // namespace ResourcesTestsLocal

using ResourcesTestsLocal::BuiltinResourceForScriptTest;

TEST_F(BuiltinResourceForScriptTest, ScriptLookupGivesTheWrapperOnlyWhenItIsOfTheAskedClass)
{
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    ScriptingObjectPtr soft =
        GetBuiltinResourceForScript(QuarnEngine::TestAsset::StaticClass(), core::string("Soft.psd"), &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(soft), QuarnEngine::TestAsset::StaticClass());
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(soft),
              GetBuiltinResourceInstanceID(TestAsset::GetTypeStatic(), "Soft.psd"));
    EXPECT_TRUE(m_Log.GetEntries().empty());

    // The native type stands for the class: a lookup by the engine root class finds no entry.
    EXPECT_EQ(GetBuiltinResourceForScript(QuarnEngine::Object::StaticClass(), core::string("Soft.psd"), &exception),
              nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("The resource Soft.psd could not be loaded from the resource file!"));

    // Found and loaded, but the object's wrapper is of a class that does not derive from the asked one.
    m_Log.Clear();
    Object* user = GetBuiltinResource(TestAssetUser::GetTypeStatic(), core::string("Arial.ttf"));
    ASSERT_NE(user, nullptr);
    ScriptingObjectNewWithNativeObject(QuarnEngine::Object::StaticClass(), user);
    EXPECT_EQ(
        GetBuiltinResourceForScript(QuarnEngine::TestAssetUser::StaticClass(), core::string("Arial.ttf"), &exception),
        nullptr);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(BuiltinResourceForScriptTest, EmptyPathGivesAnArgumentExceptionAndNoLookup)
{
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(GetBuiltinResourceForScript(QuarnEngine::TestAsset::StaticClass(), core::string(), &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->GetClass()->GetFullName(), "System.ArgumentException");
    EXPECT_EQ(exception->GetMessage()->ToUtf8(), "Invalid path");
    EXPECT_TRUE(m_Log.GetEntries().empty());
}
