// The resource manager: its stored form (container by path, dependency records sorted on reading),
// the case-insensitive path lookup keeping stored order, finding by path and type, and the loading
// of an asset's dependencies (scripts first, cycles ended) from a data file.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace ResourceManagerTestsLocal
{
std::vector<std::pair<std::string, int32_t>> Entries(ResourceManager::Range range)
{
    std::vector<std::pair<std::string, int32_t>> out;
    for (auto it = range.first; it != range.second; ++it)
        out.emplace_back(it->first.c_str(), it->second.GetInstanceID());
    return out;
}

ResourceManager_Dependency Record(int32_t object, std::initializer_list<int32_t> dependencies)
{
    ResourceManager_Dependency record;
    record.m_Object = PPtr<Object>(object);
    for (int32_t id : dependencies)
        record.m_Dependencies.push_back(PPtr<Object>(id));
    return record;
}
} // namespace ResourceManagerTestsLocal

using namespace ResourceManagerTestsLocal;

TEST(ResourceManager, ReadsBackContainerInStoredOrderAndSortsDependencyRecordsWhenRead)
{
    ScopedSettings<ResourceManager> written;
    written->AddContainerEntry(core::string("textures/wood"), PPtr<Object>(40));
    written->AddContainerEntry(core::string("prefabs/bridge"), PPtr<Object>(12));
    written->AddContainerEntry(core::string("prefabs/bridge"), PPtr<Object>(11)); // same key, later
    written->AddContainerEntry(core::string("prefabs/bridgeend"), PPtr<Object>(13));
    written->AddDependentAsset(Record(30, {31, 32}));
    written->AddDependentAsset(Record(10, {}));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*written, bytes);

    ScopedSettings<ResourceManager> read;
    read->AddContainerEntry(core::string("stale"), PPtr<Object>(99)); // a read replaces what was there
    EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
    std::vector<std::pair<std::string, int32_t>> all;
    for (const auto& entry : read->GetContainer())
        all.emplace_back(entry.first.c_str(), entry.second.GetInstanceID());
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"prefabs/bridge", 12}, {"prefabs/bridge", 11}, {"prefabs/bridgeend", 13}, {"textures/wood", 40}};
    EXPECT_EQ(all, expected);
    ASSERT_EQ(read->GetDependentAssets().size(), 2u);
    EXPECT_EQ(read->GetDependentAssets()[0].m_Object.GetInstanceID(), 10);
    EXPECT_EQ(read->GetDependentAssets()[1].m_Object.GetInstanceID(), 30);
    ASSERT_EQ(read->GetDependentAssets()[1].m_Dependencies.size(), 2u);
    EXPECT_EQ(read->GetDependentAssets()[1].m_Dependencies[1].GetInstanceID(), 32);

    // The converting reader takes the same data through the declared type tree.
    TypeTree tree;
    GenerateObjectTree(*written, tree);
    ScopedSettings<ResourceManager> safe;
    EXPECT_EQ(SafeReadObject(*safe, tree, bytes), bytes.size());
    EXPECT_EQ(Entries(safe->FindContainerEntries("prefabs/bridge")), (std::vector<std::pair<std::string, int32_t>>{
                                                                          {"prefabs/bridge", 12}, {"prefabs/bridge", 11}}));
    EXPECT_EQ(safe->GetDependentAssets().size(), 2u);
}

TEST(ResourceManager, DeclaresContainerAndDependencyFieldsInItsTypeTree)
{
    ScopedSettings<ResourceManager> manager;
    TypeTree tree;
    GenerateObjectTree(*manager, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "ResourceManager");
    const TypeTreeIterator container = FindChildNamed(root, "m_Container");
    ASSERT_FALSE(container.IsNull());
    EXPECT_STREQ(container.Type(), "map");
    const TypeTreeIterator pair = FindChildNamed(FindChildNamed(container, "Array"), "data");
    ASSERT_FALSE(pair.IsNull());
    EXPECT_STREQ(pair.Type(), "pair");
    EXPECT_STREQ(FindChildNamed(pair, "first").Type(), "string");
    EXPECT_STREQ(FindChildNamed(pair, "second").Type(), "PPtr<Object>");
    const TypeTreeIterator dependents = FindChildNamed(root, "m_DependentAssets");
    ASSERT_FALSE(dependents.IsNull());
    EXPECT_STREQ(dependents.Type(), "vector");
    const TypeTreeIterator record = FindChildNamed(FindChildNamed(dependents, "Array"), "data");
    ASSERT_FALSE(record.IsNull());
    EXPECT_STREQ(record.Type(), "ResourceManager_Dependency");
    EXPECT_STREQ(FindChildNamed(record, "m_Object").Type(), "PPtr<Object>");
    EXPECT_STREQ(FindChildNamed(record, "m_Dependencies").Type(), "vector");
}

TEST(ResourceManager, FindsContainerEntriesIgnoringTheCaseOfASCIILettersOnly)
{
    ScopedSettings<ResourceManager> manager(kResourceManagerSlot);
    ASSERT_EQ(GetResourceManagerFromContext(), &*manager);
    manager->AddContainerEntry(core::string("levels/bridge1"), PPtr<Object>(5));
    manager->AddContainerEntry(core::string("levels/bridge1"), PPtr<Object>(3));
    manager->AddContainerEntry(core::string("levels/bridge10"), PPtr<Object>(7));
    manager->AddContainerEntry(core::string("sounds/\xC3\x84rger"), PPtr<Object>(9)); // "Ä" stays as stored
    manager->AddContainerEntry(core::string("Clips/ArrivalPulse"), PPtr<Object>(11)); // stored in lower case
    const struct
    {
        const char* path;
        std::vector<int32_t> ids;
    } cases[] = {
        {"levels/bridge1", {5, 3}},     {"Levels/BRIDGE1", {5, 3}}, {"levels/bridge", {}},
        {"levels/bridge10", {7}},       {"", {}},                   {"SOUNDS/\xC3\x84RGER", {9}},
        {"sounds/\xC3\xA4rger", {}}, // a different byte, not a case of the stored one
        {"Clips/ArrivalPulse", {11}},   {"clips/arrivalpulse", {11}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::vector<int32_t> ids;
        for (const auto& entry : Entries(manager->FindContainerEntries(c.path)))
            ids.push_back(entry.second);
        EXPECT_EQ(ids, c.ids);
    }
    SetSettingsInSlot(kResourceManagerSlot, nullptr);
}

TEST(ResourceManager, FindsTheFirstEntryOfThePathWhoseObjectIsOfTheAskedType)
{
    EnsureComponentTestModule();
    const char* const kComponents[] = {"Transform", "TestMulti", nullptr};
    GameObject& prefab = CreateGameObjectWithComponents("Deck", false, 0, kComponents);
    TestAsset* asset = Object::Produce<TestAsset>();
    ScopedSettings<ResourceManager> manager;
    manager->AddContainerEntry(core::string("props/deck"), PPtr<Object>(0)); // names nothing: skipped
    manager->AddContainerEntry(core::string("props/deck"), PPtr<Object>(asset));
    manager->AddContainerEntry(core::string("props/deck"), PPtr<Object>(&prefab));
    const struct
    {
        const char* path;
        const TypeRecord* type;
        Object* expected;
    } cases[] = {
        {"props/deck", TestAsset::GetTypeStatic(), asset},
        {"Props\\Deck", Object::GetTypeStatic(), asset}, // the first entry of any class
        {"props/deck", GameObject::GetTypeStatic(), &prefab},
        {"props/deck", TestMulti::GetTypeStatic(), prefab.QueryComponentByType(TestMulti::GetTypeStatic())},
        {"props/deck", Component::GetTypeStatic(), prefab.QueryComponentByType(Component::GetTypeStatic())},
        {"props/deck", TestSphere::GetTypeStatic(), nullptr},
        {"props/rail", TestAsset::GetTypeStatic(), nullptr},
        {"props/deck", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(manager->FindResourceOfType(c.path, c.type), c.expected);
    }
    DestroySingleObject(asset);
    DestroyObjectHighLevel(&prefab);
}

// A data file of assets and a resource manager whose records name them. Assets of class TestAsset
// stand for scripts; TestAssetUser components (classes unrelated to it) for the other assets.
class ResourceDependencyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureComponentTestModule();
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-resources-XXXXXX";
        const char* folder = mkdtemp(pattern.data());
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        for (int32_t id : m_IDs)
            DestroySingleObject(FindLiveObject(id));
        CleanupPersistentManager();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }

    // Writes `scripts` script stand-ins (path IDs 1..) and `others` other assets after them; their
    // instance IDs in m_IDs, in path-ID order, none loaded.
    void WriteAssets(int scripts, int others)
    {
        ObjectFileBuilder file;
        std::vector<Object*> made;
        for (int i = 0; i < scripts; ++i)
            made.push_back(Object::Produce<TestAsset>());
        for (int i = 0; i < others; ++i)
            made.push_back(Object::Produce<TestAssetUser>());
        for (Object* object : made)
            file.Add(*object);
        const std::string path = m_Folder + "/resources.assets";
        ASSERT_TRUE(file.WriteTo(path));
        for (Object* object : made)
            DestroySingleObject(object);
        for (size_t i = 0; i < made.size(); ++i)
            m_IDs.push_back(
                GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), static_cast<int64_t>(i + 1)));
    }
    std::vector<bool> Loaded() const
    {
        std::vector<bool> loaded;
        for (int32_t id : m_IDs)
            loaded.push_back(FindLiveObject(id) != nullptr);
        return loaded;
    }

    std::string m_Folder;
    std::vector<int32_t> m_IDs;
};

TEST_F(ResourceDependencyTest, LoadsOnlyScriptsOfTheWholeClosureInTheScriptWalkAndEndsCycles)
{
    WriteAssets(2, 3); // scripts S0 S1, others A2 A3 A4
    ScopedSettings<ResourceManager> manager;
    const std::vector<int32_t>& id = m_IDs;
    // A2 depends on A3 and S0; A3 depends on S1 and A4; A4 back on A2 (a cycle).
    manager->AddDependentAsset(Record(id[2], {id[3], id[0]}));
    manager->AddDependentAsset(Record(id[3], {id[1], id[4]}));
    manager->AddDependentAsset(Record(id[4], {id[2]}));

    // The scripts-only walk: both scripts, reached at depths one and two, and nothing else.
    manager->WalkDependencies(id[2], TestAsset::GetTypeStatic());
    EXPECT_EQ(Loaded(), (std::vector<bool>{true, true, false, false, false}));
    // The full walk: every dependency, the asset itself among them through the cycle.
    manager->WalkDependencies(id[2], nullptr);
    EXPECT_EQ(Loaded(), (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(ResourceDependencyTest, PathLookupLoadsTheEntrysDependenciesWithItsObject)
{
    WriteAssets(1, 2);
    ScopedSettings<ResourceManager> manager;
    const std::vector<int32_t>& id = m_IDs;
    manager->AddContainerEntry(core::string("bridges/long"), PPtr<Object>(id[1]));
    manager->AddDependentAsset(Record(id[1], {id[0], id[2]}));
    Object* found = manager->FindResourceOfType("Bridges/Long", TestAssetUser::GetTypeStatic());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetInstanceID(), id[1]);
    EXPECT_EQ(Loaded(), (std::vector<bool>{true, true, true}));
}

TEST_F(ResourceDependencyTest, EndsTheWalkAtAnAssetWithoutARecordOfItsOwn)
{
    WriteAssets(0, 4);
    ScopedSettings<ResourceManager> manager;
    const std::vector<int32_t>& id = m_IDs;
    manager->AddDependentAsset(Record(id[0], {id[1]}));
    // id[1] has no record, so its would-be dependency id[2] is never reached; id[3] is not named.
    manager->PreloadDependencies(id[0]);
    EXPECT_EQ(Loaded(), (std::vector<bool>{false, true, false, false}));

    // An asset without a record loads nothing at all.
    ScopedSettings<ResourceManager> empty;
    empty->PreloadDependencies(id[2]);
    EXPECT_EQ(FindLiveObject(id[2]), nullptr);
}
