// The bundle manager: names (last registration wins, either unload removes the name), scenes (never by
// name, by path and by file name, the first registration wins with one warning per scene), the files of
// a scene inside its mounted archive, the unload of a bundle whose archive is gone, and the dependency
// walk over three bundles A -> B -> C written by the bundle writer.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/GameCode/ScriptingDestroy.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace AssetBundleManagerTests
{
// Registers bundles with the manager, either made in code or opened from written files, and looks
// them up under the manager's read lock. Register keeps the bundles it makes in m_Made, and
// TearDown takes them out of the manager before destroying them, since the manager holds pointers.
// Bundles opened from files are not in that list: a test unloads those itself.
class AssetBundleManagerTest : public AssetBundleTestFixture
{
protected:
    void TearDown() override
    {
        // A test may have removed a bundle already, so the removal here can be the second for the
        // same pointer and has to do no harm.
        for (AssetBundle* bundle : m_Made)
        {
            GetAssetBundleManager().RemoveAssetBundle(bundle);
            DestroySingleObject(bundle);
        }
        AssetBundleTestFixture::TearDown();
    }
    // A bundle made in code, its keys as written (no lowering), registered.
    AssetBundle& Register(const char* name, bool scenes, std::vector<const char*> keys = {})
    {
        // Has no file behind it, so the unload of such a bundle finds no archive.
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->SetName(name);
        bundle->SetAssetBundleName(name);
        bundle->SetStreamedSceneAssetBundle(scenes);
        bundle->SetPathFlags(0);
        bundle->SetExplicitDataLayout(true);
        // The keys point to no asset; the registry tests need only the names.
        for (const char* key : keys)
            bundle->AddAsset(key, PPtr<Object>());
        // Noted before the registration, so TearDown knows the bundle by the time the manager
        // does.
        m_Made.push_back(bundle);
        GetAssetBundleManager().AddAssetBundle(*bundle);
        return *bundle;
    }
    // The lock covers only the lookup. The pointer is used after it is released, which holds here
    // because the test itself does the unloading.
    static AssetBundle* ByName(const char* name)
    {
        AssetBundleManager& manager = GetAssetBundleManager();
        manager.ReadLock();
        AssetBundle* found = manager.FindBundleByName(name);
        manager.ReadUnlock();
        return found;
    }
    // Finds by scene name, never by bundle name. The manager's copy of the full path goes into
    // *path when the caller wants it, and is empty when nothing was found.
    static AssetBundle* SceneBundle(const char* name, std::string* path = nullptr)
    {
        AssetBundleManager& manager = GetAssetBundleManager();
        core::string scenePath(kMemTempAlloc);
        manager.ReadLock();
        AssetBundle* found = manager.FindSceneBundle(name, &scenePath);
        manager.ReadUnlock();
        if (path != nullptr)
            *path = scenePath.c_str();
        return found;
    }

    std::vector<AssetBundle*> m_Made;
};

TEST_F(AssetBundleManagerTest, ANameFindsTheBundleRegisteredLastAndUnloadingEitherRemovesIt)
{
    // Both bundles take the name "shared". The second registration moves the name to the second
    // bundle, and removing the first then erases the entry, although the second is still
    // registered.
    AssetBundle& first = Register("shared", false);
    AssetBundle& second = Register("shared", false);
    EXPECT_EQ(ByName("shared"), &second);
    GetAssetBundleManager().RemoveAssetBundle(&first);
    EXPECT_EQ(ByName("shared"), nullptr) << "the name goes whatever bundle it pointed to";
    // Null is accepted and changes nothing.
    GetAssetBundleManager().RemoveAssetBundle(nullptr);

    // An opened bundle is also found by its file's lowered name.
    AssetBundleDescription description;
    // A bundle with no assets will do, as only its names count. Its inner file is called
    // "CAB-Props", and the lowered form "cab-props" is a second key.
    description.name = "Props";
    std::string error;
    const std::string path = m_Folder / "props";
    ASSERT_TRUE(WriteAssetBundle(path, description, &error)) << error;
    AssetBundle* opened = OpenAssetBundleFile(path.c_str());
    ASSERT_NE(opened, nullptr) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(ByName("Props"), opened);
    EXPECT_EQ(ByName("cab-props"), opened);
    // Takes out both keys, the given name and that of the file.
    UnloadAssetBundle(*opened, true);
    EXPECT_EQ(ByName("Props"), nullptr);
    EXPECT_EQ(ByName("cab-props"), nullptr);
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleManagerTest, ScenesAreFoundByPathAndFileNameAndTheFirstRegistrationWins)
{
    // Scene bundles use the scene paths as container keys, and these paths are what the manager
    // registers.
    AssetBundle& levels = Register("levels", true, {"Assets/Scenes/Harbour.quarn", "Assets/Scenes/Dock.quarn"});
    EXPECT_EQ(CountEntries(m_Log, LogType::Warning), 0);
    // Harbour and Dock are taken by "levels" and give one warning each; Quay is new and goes to
    // "more". A clash thus costs the later bundle only the scenes concerned, not the whole
    // registration.
    AssetBundle& more = Register("more", true, {"Assets/Scenes/Harbour.quarn", "Assets/Scenes/Dock.quarn",
                                                "Assets/Scenes/Quay.quarn"});
    EXPECT_EQ(CountEntries(m_Log, LogType::Warning), 2) << "one per scene registered already";
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Scene 'Assets/Scenes/Harbour.quarn' from AssetBundle 'more' is already registered with another AssetBundle 'levels'."))
        << m_Log.GetConsoleText().c_str();

    struct Case
    {
        const char* name;
        AssetBundle* bundle;
        const char* path;
    };
    // A scene answers to its full path, its file name without the extension, or the end of its
    // path. The last three miss: the case of "harbour" differs, "levels" is a bundle and not a
    // scene, and no bundle has a Pier.
    const Case cases[] = {
        {"Harbour", &levels, "Assets/Scenes/Harbour.quarn"},
        {"Assets/Scenes/Harbour.quarn", &levels, "Assets/Scenes/Harbour.quarn"},
        {"Scenes/Harbour", &levels, "Assets/Scenes/Harbour.quarn"},
        {"Quay", &more, "Assets/Scenes/Quay.quarn"},
        {"harbour", nullptr, ""},
        {"levels", nullptr, ""},
        {"Assets/Scenes/Pier.quarn", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path;
        // The path reported is the full key of the scene, however short the name asked for.
        EXPECT_EQ(SceneBundle(c.name, &path), c.bundle);
        EXPECT_EQ(path, c.path);
    }
    EXPECT_EQ(ByName("levels"), nullptr) << "a scene bundle has no name entry";

    // Harbour was listed by "more" too but belongs to "levels", so removing "more" may take only
    // the entries that point to it.
    GetAssetBundleManager().RemoveAssetBundle(&more);
    EXPECT_EQ(SceneBundle("Harbour"), &levels) << "the other bundle's scenes stay";
    EXPECT_EQ(SceneBundle("Quay"), nullptr);
}

TEST_F(AssetBundleManagerTest, ASceneMapsToItsHashOrItsBuildPlayerNameInsideTheMountedArchive)
{
    AssetBundleDescription description;
    description.name = "levels";
    description.sceneBundle = true;
    // With no path flags the keys stay as written, upper case included, as the expected scene
    // paths below require.
    description.pathFlags = 0;
    description.explicitDataLayout = true;
    // A scene entry has a path and no object.
    description.assets = {{"Assets/Scenes/Harbour.quarn", nullptr}, {"Assets/Scenes/Quay.quarn", nullptr}};
    // Only Harbour gets a hash. Quay has none, so its file falls back to "BuildPlayer-" and the
    // scene's file name.
    description.sceneHashes = {{"Assets/Scenes/Harbour.quarn", "5f3a9c"}};
    std::string error;
    const std::string path = m_Folder / "levels";
    ASSERT_TRUE(WriteAssetBundle(path, description, &error)) << error;
    AssetBundle* bundle = OpenAssetBundleFile(path.c_str());
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();

    struct Case
    {
        const char* name;
        const char* scenePath;
        const char* sceneFile;
    };
    const Case cases[] = {
        {"Harbour", "Assets/Scenes/Harbour.quarn", "archive:/5f3a9c"},
        {"Assets/Scenes/Quay.quarn", "Assets/Scenes/Quay.quarn", "archive:/BuildPlayer-Quay"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::string scenePath(kMemTempAlloc), sceneFile(kMemTempAlloc), shared(kMemTempAlloc);
        // Works only while the bundle is mounted, since the paths lead into its archive.
        ASSERT_TRUE(GetIAssetBundle()->GetSceneFilePaths(c.name, scenePath, sceneFile, shared));
        EXPECT_STREQ(scenePath.c_str(), c.scenePath);
        EXPECT_STREQ(sceneFile.c_str(), c.sceneFile);
        // The shared assets lie beside the scene under the same name with a suffix: for Harbour
        // that is archive:/5f3a9c.sharedAssets.
        EXPECT_EQ(std::string(shared.c_str()), std::string(c.sceneFile) + ".sharedAssets");
    }
    // Starts with a text so that a write by the failing call would show.
    core::string untouched("kept", kMemTempAlloc), file(kMemTempAlloc), shared(kMemTempAlloc);
    EXPECT_FALSE(GetIAssetBundle()->GetSceneFilePaths("Pier", untouched, file, shared));
    EXPECT_STREQ(untouched.c_str(), "kept");
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(GetIAssetBundle()->GetSceneFilePaths("Harbour", untouched, file, shared)) << "gone with the bundle";
}

TEST_F(AssetBundleManagerTest, UnloadingABundleWithoutArchiveOnlyLeavesTheRegistryWithOneError)
{
    // Made in code, so the unload finds no archive to take down.
    AssetBundle& bundle = Register("orphan", false);
    const int32_t instanceID = bundle.GetInstanceID();
    UnloadAssetBundle(bundle, true);
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1);
    EXPECT_TRUE(m_Log.HasEntryContaining("Resource file has already been unloaded.")) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(ByName("orphan"), nullptr);
    // The caller asked for the loaded objects to go as well, yet without an archive the unload
    // stops after the registry. TearDown then destroys the bundle.
    EXPECT_EQ(FindLiveObject(instanceID), &bundle) << "nothing else: the object stays";
}

TEST_F(AssetBundleManagerTest, TheInterfaceTellsBundlesApartAndDestructionRefusesThem)
{
    AssetBundle& bundle = Register("props", false);
    // The lambda is called on the spot and returns the finished table. The IDs 41 and 42 need no
    // live objects, because the preload list is made of numbers only.
    bundle.SetPreloadTable([] {
        dynamic_array<PPtr<Object>> table(kMemTempAlloc);
        table.push_back(PPtr<Object>(41));
        table.push_back(PPtr<Object>(42));
        return table;
    }());
    // The entry starts at 0 and spans 2, so its range is the whole table: 41 and 42.
    bundle.AddAsset("crate", AssetInfo{0, 2, PPtr<Object>(7)});
    IAssetBundle& bundles = *GetIAssetBundle();
    EXPECT_TRUE(bundles.IsAssetBundleType(AssetBundle::GetTypeStatic()));
    EXPECT_FALSE(bundles.IsAssetBundleType(NamedObject::GetTypeStatic()));
    EXPECT_STREQ(bundles.GetArchivePrefix(), "archive:/");

    dynamic_array<int32_t> list(kMemTempAlloc);
    // A value that is there from the start shows two things: failing calls leave the list alone,
    // and a successful one appends to it instead of replacing it.
    list.push_back(-1);
    // A live object of another type, which the interface must tell from a bundle before it looks
    // for the key.
    PreloadData* stranger = Object::Produce<PreloadData>();
    EXPECT_FALSE(bundles.GetPreloadForAsset(stranger, "crate", list)) << "no bundle";
    EXPECT_FALSE(bundles.GetPreloadForAsset(nullptr, "crate", list));
    EXPECT_FALSE(bundles.GetPreloadForAsset(&bundle, "barrel", list));
    EXPECT_EQ(list.size(), 1u) << "left unchanged";
    EXPECT_TRUE(bundles.GetPreloadForAsset(&bundle, "crate", list));
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{-1, 41, 42}));

    // Refused with an error although the bundle is alive and registered; only an unload may end
    // it.
    Scripting::DestroyObjectFromScriptingImmediate(&bundle, true, nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle."))
        << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(FindLiveObject(bundle.GetInstanceID()), &bundle);
    // The count stays at the one error of the refused bundle, so this destruction added none.
    Scripting::DestroyObjectFromScriptingImmediate(stranger, true, nullptr);
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1) << "other objects are destroyed as ever";

    // Without the module's interface nothing is a bundle.
    GetAssetBundleManager().RemoveAssetBundle(&bundle);
    // The refusal comes through this interface. With none set, the same call destroys the bundle,
    // which is why it was taken out of the manager first.
    SetIAssetBundle(nullptr);
    Scripting::DestroyObjectFromScriptingImmediate(&bundle, true, nullptr);
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1);
    // TearDown would otherwise use the pointer of an object that no longer exists.
    m_Made.clear(); // destroyed above
    // Put back for TearDown and for the tests that run after this one.
    SetIAssetBundle(&s_Interface);
}

// Three bundles, each depending on the next: the asset "a" of A preloads an object of B, whose asset
// preloads an object of C, whose asset preloads a second object of C.
class DependencyWalkTest : public AssetBundleManagerTest
{
protected:
    // Makes four objects, writes them into three files, destroys them and opens the files, so that
    // whatever the tests see was read from a bundle.
    void SetUp() override
    {
        AssetBundleManagerTest::SetUp();
        for (const char* name : {"a1", "b1", "c1", "c2"})
        {
            m_Objects.push_back(Object::Produce<PreloadData>());
            m_Objects.back()->SetName(name);
        }
        PreloadData* a1 = m_Objects[0];
        PreloadData* b1 = m_Objects[1];
        PreloadData* c1 = m_Objects[2];
        PreloadData* c2 = m_Objects[3];
        // Objects are stored from path ID 2 on, after the bundle object.
        Write("c", {{"c", c1}}, {{c1, c2}}, {c1, c2}, {}, {}, {});
        // The last argument tells where the foreign object lies: c1 is found through external 1,
        // the only one listed, at path ID 2, being the first object stored in C. The bundle for A
        // refers to b1 in the same way.
        Write("b", {{"b", b1}}, {{b1, c1}}, {b1}, {"c"}, {"archive:/CAB-c"}, {{c1->GetInstanceID(), {1, 2}}});
        Write("a", {{"a", a1}}, {{a1, b1}}, {a1}, {"b"}, {"archive:/CAB-b"}, {{b1->GetInstanceID(), {1, 2}}});
        // The pointers in m_Objects must not be followed after this; the tests work with instance
        // IDs instead.
        for (PreloadData* object : m_Objects)
            DestroySingleObject(object);
        // Dependencies are opened before the bundles that refer to them, which also fixes the
        // order of m_Bundles: index 0 is C, 1 is B and 2 is A.
        for (const char* name : {"c", "b", "a"})
        {
            AssetBundle* bundle = OpenAssetBundleFile((m_Folder / name).c_str());
            ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
            m_Bundles.push_back(bundle);
        }
    }
    void TearDown() override
    {
        // A test that unloads a bundle itself sets its entry to null, and this loop passes over
        // it.
        for (AssetBundle* bundle : m_Bundles)
            if (bundle != nullptr)
                UnloadAssetBundle(*bundle, true);
        AssetBundleManagerTest::TearDown();
    }
    // Parameters are taken by value and moved on, so the callers can pass braced lists. A failed
    // write ends only this function, with the failure recorded for the test.
    void Write(const char* name, std::vector<std::pair<std::string, Object*>> assets,
               std::vector<std::vector<Object*>> preloads, std::vector<Object*> objects,
               std::vector<std::string> dependencies, std::vector<std::string> externals, ReferenceTable references)
    {
        AssetBundleDescription description;
        description.name = name;
        description.assets = std::move(assets);
        description.preloads = std::move(preloads);
        description.objects = std::move(objects);
        description.dependencies = std::move(dependencies);
        description.externals = std::move(externals);
        description.externalReferences = std::move(references);
        std::string error;
        ASSERT_TRUE(WriteAssetBundle(m_Folder / name, description, &error)) << error;
    }
    // The instance ID of the loaded bundle's object of that name, which is then destroyed so that the
    // walk has something to load.
    int32_t Unload(AssetBundle& bundle, const char* asset)
    {
        for (const auto& [key, info] : bundle.GetContainer())
            if (key == asset)
            {
                dynamic_array<int32_t> range(kMemTempAlloc);
                // The range comes from the preload table and holds the asset itself along with
                // what it needs, some of it perhaps from another bundle.
                bundle.AppendPreloadForAsset(info.asset.GetInstanceID(), range);
                // IDs whose objects are not in memory are skipped. The entry and its ID stay in
                // the container, so the ID remains good for the walk.
                for (int32_t id : range)
                    if (Object* object = FindLiveObject(id))
                        DestroySingleObject(object);
                return info.asset.GetInstanceID();
            }
        // No entry has that key; 0 is the ID of no object.
        return 0;
    }
    // The manager changes the list in place. The copy is sorted because the order is not part of
    // what is tested, while duplicates are kept, so an ID added twice would make the comparison
    // fail.
    std::vector<int32_t> Walk(int32_t bundleInstanceID, std::vector<int32_t> start)
    {
        dynamic_array<int32_t> list(kMemTempAlloc);
        list.assign(start.begin(), start.end());
        GetAssetBundleManager().CollectPreloadDependenciesOfBundle(bundleInstanceID, list, false);
        std::vector<int32_t> result(list.begin(), list.end());
        std::sort(result.begin(), result.end());
        return result;
    }
    // Brings the expected IDs into the order Walk returns, as instance IDs are handed out at run
    // time and their order is not known here.
    static std::vector<int32_t> Sorted(std::vector<int32_t> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<PreloadData*> m_Objects;
    std::vector<AssetBundle*> m_Bundles; // c, b, a
};

TEST_F(DependencyWalkTest, TheWalkBringsInTheRangesOfTheBundlesDependedOnOnce)
{
    AssetBundle& a = *m_Bundles[2];
    dynamic_array<int32_t> rangeOfB(kMemTempAlloc), rangeOfC(kMemTempAlloc);
    // Each call destroys what is live of that range but leaves the bundle open; the IDs returned
    // are the input for the walks.
    const int32_t c1 = Unload(*m_Bundles[0], "c");
    const int32_t b1 = Unload(*m_Bundles[1], "b");
    const int32_t a1 = Unload(a, "a");
    // C's range for c1 is c1 and then c2, as written in SetUp, so index 1 is the only way here to
    // learn the ID of c2.
    m_Bundles[0]->AppendPreloadForAsset(c1, rangeOfC);
    ASSERT_EQ(rangeOfC.size(), 2u);
    const int32_t c2 = rangeOfC[1];
    // The ranges form a chain: a1 needs b1 in B, b1 needs c1 in C, and c1 needs c2. From a1 alone
    // the walk must reach all four.
    EXPECT_EQ(Walk(a.GetInstanceID(), {a1}), Sorted({a1, b1, c1, c2}));
    // One ID twice in the start list and one that the walk would add anyway: neither may appear
    // twice in the result.
    EXPECT_EQ(Walk(a.GetInstanceID(), {a1, b1, a1}), Sorted({a1, b1, c1, c2})) << "each ID once";

    UnloadAssetBundle(*m_Bundles[0], true);
    // Keeps TearDown from unloading the bundle a second time.
    m_Bundles[0] = nullptr;
    // B's own range still names c1, but the range that added c2 was C's and went with it.
    EXPECT_EQ(Walk(a.GetInstanceID(), {a1}), Sorted({a1, b1, c1})) << "C's object stays, its range adds nothing";
    EXPECT_EQ(CountEntries(m_Log, LogType::Warning), 0) << m_Log.GetConsoleText().c_str();

    // No bundle has this ID, so the walk has nowhere to start; it logs and gives the list back as
    // it was.
    const std::vector<int32_t> stale = Walk(0x7ffffff0, {a1});
    EXPECT_EQ(stale, (std::vector<int32_t>{a1})) << "left unchanged";
    EXPECT_TRUE(m_Log.HasEntryContaining("Asset bundle was already unloaded.")) << m_Log.GetConsoleText().c_str();

    // The interface walks the named bundles only.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> list(kMemTempAlloc);
    // Both lists are empty: with no bundle named there is nothing to walk.
    GetIAssetBundle()->CollectPreloadDependencies(names, list);
    EXPECT_TRUE(list.empty()) << "nothing for an empty list";
    names.emplace_back("b");
    list.push_back(b1);
    // Starts from b1 in B alone. C is unloaded by now, so only c1 from B's range is added, and
    // nothing of A comes in because A was not named.
    GetIAssetBundle()->CollectPreloadDependencies(names, list);
    std::vector<int32_t> fromB(list.begin(), list.end());
    std::sort(fromB.begin(), fromB.end());
    EXPECT_EQ(fromB, Sorted({b1, c1}));
}
} // namespace AssetBundleManagerTests
