// The asset bundle manager and its loaders over bundle files in the streaming-assets folder, in stepped
// frames: one name asked for twice (from two managers) gives one loader and one read; a missing file
// warns, the loader goes and a later request makes a fresh one; variants a, b, a (the other variant's
// objects destroyed) and the loaded one again; version texts; downloads from a "file://" address (progress,
// bundle, error) and from another scheme; load-all; the prefab source over the loaded bundles.
#include "Game/LevelLoading/AssetBundleLoader.h"
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Game/Tests/LevelPresentationSceneFixture.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GameTests
{
namespace AssetBundleManagerTests
{
using Brenvik::AssetBundleLoader;
using Brenvik::AssetBundleManager;

// Holds what the cases share: writing a one-prefab bundle, telling when a loader is over, and
// fetching a prefab through the coroutine LoadAsset. The loader list is static on
// AssetBundleManager, so the counts in the tests cover the loaders of all managers together.
class AssetBundleManagerTest : public LevelPresentationSceneFixture
{
public:
    // A bundle holding one prefab of that name.
    void WriteProps(const std::string& bundle, const char* prefab)
    {
        // A failed ASSERT returns from this helper only: the calling test is marked as failed but
        // runs on without the bundle.
        ASSERT_TRUE(WriteBundle(bundle, {MakePrefab(prefab)}));
    }
    static bool HasEnded(const Ref<AssetBundleLoader>& loader)
    {
        // A loader whose file is missing gets destroyed, so a gone loader counts as ended, and
        // that is asked before its Status is read.
        return !loader || loader->Status == AssetBundleLoader::kTaskCompleted || loader->Status == AssetBundleLoader::kTaskFailed;
    }
    // The prefab a loader's LoadAsset gives, frames run until it came.
    Ref<QuarnEngine::GameObject> PrefabFrom(const Ref<AssetBundleLoader>& loader, const char* name)
    {
        // Owned jointly with the callback, so a callback that came after this function had
        // returned would still write to live storage.
        auto found = std::make_shared<Ref<QuarnEngine::GameObject>>();
        // A flag of its own is needed because a null prefab is a valid answer, as for "Barrel" in
        // the first test; waiting for a non-null prefab would miss it.
        auto done = std::make_shared<bool>(false);
        loader->StartRoutine(loader->LoadAsset<QuarnEngine::GameObject>(
            Text(name), System::Action<Ref<QuarnEngine::GameObject>>::FromLambda([found, done](Ref<QuarnEngine::GameObject> prefab) {
                *found = prefab;
                *done = true;
            })));
        RunFramesUntil([done] { return *done; });
        return *found;
    }
    int Count(const char* text) const { return CountLogged(text); }
};

TEST_F(AssetBundleManagerTest, OneNameAskedForTwiceFromTwoManagersIsOneLoaderAndOneRead)
{
    WriteProps("props", "Crate");
    Ref<AssetBundleManager> first = MakeManager();
    Ref<AssetBundleManager> second = MakeManager();
    Ref<AssetBundleLoader> loader = first->GetOrCreateLoader(Text("props"));
    EXPECT_EQ(second->GetOrCreateLoader(Text("props")).Get(), loader.Get());
    EXPECT_EQ(first->GetOrCreateLoader(Text("props")).Get(), loader.Get());
    EXPECT_EQ(loader->get_gameObject().Get(), first->get_gameObject().Get()) << "on its maker's object";
    // No frame has been stepped since the request, so nothing can have been loaded yet.
    EXPECT_EQ(loader->get_Progress(), 0.0f);
    const int frames = RunFramesUntil([&] { return HasEnded(loader); });
    EXPECT_LE(frames, 3);
    EXPECT_EQ(loader->Status, AssetBundleLoader::kTaskCompleted);
    ASSERT_TRUE(loader->bundle);
    EXPECT_EQ(loader->get_Progress(), 1.0f);
    // Reads are counted through the log: three requests from two managers must leave a single
    // "loading" line.
    EXPECT_EQ(Count("Asset bundles: loading props"), 1) << "one read";
    EXPECT_EQ(Count("Asset bundles: props loaded"), 1);
    EXPECT_EQ(AssetBundleManager::get_Loaders()->Count(), 1);

    Ref<QuarnEngine::GameObject> crate = PrefabFrom(loader, "Crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(PrefabFrom(loader, "Crate").Get(), crate.Get()) << "from the asset cache";
    EXPECT_FALSE(PrefabFrom(loader, "Barrel")) << "none of that name";

    AssetBundleManager::Unload(Text("props"));
    // The destruction is given one frame to take effect before the references are tested; a
    // reference to a destroyed object then converts to false.
    RunFrames(1);
    EXPECT_FALSE(loader) << "the loader goes with its bundle";
    EXPECT_FALSE(crate) << "and what was taken from it";
    EXPECT_EQ(AssetBundleManager::get_Loaders()->Count(), 0);
}

TEST_F(AssetBundleManagerTest, AMissingFileWarnsAndTheLoaderGoesSoALaterRequestTriesAfresh)
{
    Ref<AssetBundleManager> manager = MakeManager();
    Ref<AssetBundleLoader> loader = manager->GetOrCreateLoader(Text("nowhere"));
    RunFramesUntil([&] { return HasEnded(loader); });
    // HasEnded can be true by status alone, so one more frame runs before the loader is expected
    // to be gone.
    RunFrames(1);
    EXPECT_EQ(Count("Asset bundles: nowhere did not load"), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 1);
    EXPECT_FALSE(loader) << "destroyed";
    EXPECT_EQ(AssetBundleManager::get_Loaders()->Count(), 0);

    // The file appears under the very name that has just failed, so only a new loader with a new
    // read can find it.
    WriteProps("nowhere", "Crate");
    Ref<AssetBundleLoader> again = manager->GetOrCreateLoader(Text("nowhere"));
    EXPECT_TRUE(again);
    RunFramesUntil([&] { return HasEnded(again); });
    EXPECT_TRUE(again->bundle) << "the file is there now";
    // One line for the failed attempt and one for the fresh loader, as the log is not cleared
    // between them; a remembered failure would leave it at 1.
    EXPECT_EQ(Count("Asset bundles: loading nowhere"), 2);
}

TEST_F(AssetBundleManagerTest, OneVariantOfABaseStaysLoadedAndTheOthersObjectsGoWithIt)
{
    WriteProps("props@v.a", "Crate");
    WriteProps("props@v.b", "Crate");
    Ref<AssetBundleManager> manager = MakeManager();
    auto loaded = std::make_shared<int>(0);
    // Runs one variant load up to its callback. The counter is not reset between calls, so the
    // four loads a, b, a, a must bring it to 4.
    auto LoadVariant = [&](const char* name) {
        manager->StartRoutine(manager->LoadVariant(Text(name), System::Action<>::FromLambda([loaded] { ++*loaded; })));
        const int before = *loaded;
        RunFramesUntil([&] { return *loaded > before; });
    };
    LoadVariant("props@v.a");
    ASSERT_EQ(AssetBundleManager::get_Loaders()->Count(), 1);
    Ref<AssetBundleLoader> a = (*AssetBundleManager::get_Loaders())[0];
    Ref<QuarnEngine::GameObject> crateOfA = PrefabFrom(a, "Crate");
    ASSERT_TRUE(crateOfA);

    LoadVariant("props@v.b");
    ASSERT_EQ(AssetBundleManager::get_Loaders()->Count(), 1);
    // Index 0 is b's loader only because a's has left the list; the count of 1 above makes sure of
    // that.
    Ref<AssetBundleLoader> b = (*AssetBundleManager::get_Loaders())[0];
    EXPECT_EQ(b->bundleName->ToUtf8(), "props@v.b");
    EXPECT_FALSE(crateOfA) << "a's objects were destroyed with it, before b loaded";
    EXPECT_TRUE(b->bundle);
    EXPECT_EQ(Count("Asset bundles: unloading the other variant props@v.a"), 1);

    LoadVariant("props@v.a");
    ASSERT_EQ(AssetBundleManager::get_Loaders()->Count(), 1);
    EXPECT_EQ((*AssetBundleManager::get_Loaders())[0]->bundleName->ToUtf8(), "props@v.a");
    EXPECT_FALSE(b);

    // The count so far is the reference, as this variant has been loaded twice by now; only an
    // increase would show another read.
    const int reads = Count("Asset bundles: loading props@v.a");
    LoadVariant("props@v.a");
    EXPECT_EQ(Count("Asset bundles: the variant is loaded already"), 1);
    EXPECT_EQ(Count("Asset bundles: loading props@v.a"), reads) << "no read for the loaded variant";
    EXPECT_EQ(*loaded, 4) << "onLoaded every time";

    // A name without the marker before its last two characters names no variant.
    manager->StartRoutine(manager->LoadVariant(Text("props"), System::Action<>::FromLambda([loaded] { ++*loaded; })));
    // No callback is expected for this name, so a fixed number of frames is run instead of waiting
    // for the counter, which must stay at 4.
    RunFrames(2);
    EXPECT_EQ(*loaded, 4);
    EXPECT_EQ(Count("Asset bundles: props names no variant"), 1);
    EXPECT_FALSE(AssetBundleManager::IsVariantName(Text("x@v")));
    EXPECT_TRUE(AssetBundleManager::IsVariantName(Text("x@v.b")));
}

TEST_F(AssetBundleManagerTest, TheVersionTextIsADecimalIntegerOrTheVersionIsZeroWithAWarning)
{
    struct Case
    {
        const char* text;
        int32_t version;
        bool warns;
    };
    // The rows cover signs, surrounding blanks and both ends of the 32-bit range: 2147483647 is
    // kept, while 2147483648 is one too large and gives 0 with a warning. The smallest value is
    // written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
    // applied.
    const Case cases[] = {{"12", 12, false},  {" -3 ", -3, false},    {"+7", 7, false},          {"2147483647", 2147483647, false},
                          {"-2147483648", -2147483647 - 1, false}, {"", 0, true}, {"1.5", 0, true}, {"abc", 0, true},
                          {"2147483648", 0, true}, {"+", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        Ref<QuarnEngine::GameObject> go = Make("bundles");
        // Kept inactive while the fields are set, so that the manager initialises with this row's
        // text once the object is activated.
        go->SetActive(false);
        Ref<AssetBundleManager> manager = go->AddComponent<AssetBundleManager>();
        manager->versionText = Text(c.text);
        // No row expects 99, so a version that was never written shows up, in the rows that expect
        // 0 as well.
        manager->version = 99;
        // Cleared for each row, so the warnings counted below belong to this text alone.
        m_Log.Clear();
        go->SetActive(true);
        RunFrames(1);
        EXPECT_EQ(manager->version, c.version);
        EXPECT_EQ(CountOf(m_Log, LogType::Warning), c.warns ? 1 : 0) << m_Log.GetConsoleText().c_str();
    }
}

TEST_F(AssetBundleManagerTest, ADownloadReadsAFileAddressAndFailsAnyOtherSchemeNamingIt)
{
    WriteProps("props", "Crate");
    struct Case
    {
        const char* what;
        std::string baseUrl;
        const char* error;
    };
    const Case cases[] = {
        {"a file address", "file://" + StreamingAssets() + "/", nullptr},
        {"a file address without the file", "file:///no/such/folder/", "Cannot read the asset bundle file /no/such/folder/props"},
        {"another scheme", "https://cdn.invalid/bundles/",
         "Cannot download https://cdn.invalid/bundles/props: this build has no web requests, only file:// addresses are read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<AssetBundleManager> manager = MakeManager();
        manager->download = true;
        manager->baseUrl = Text(c.baseUrl.c_str());
        m_Log.Clear();
        Ref<AssetBundleLoader> loader = manager->GetOrCreateLoader(Text("props"));
        // What the loader shows its listeners before it destroys itself at the end of that frame.
        // (An address of another scheme fails within the request, before this listener is there.)
        auto seenError = std::make_shared<std::string>(loader->get_Error().IsNull() ? "" : loader->get_Error()->ToUtf8());
        auto seenProgress = std::make_shared<float>(loader->get_Progress());
        loader->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([seenError, seenProgress](Ostrevan::IChangeSource* source) {
            // The listener is handed only the change interface, so the loader has to be recovered
            // from it to read its progress and error.
            AssetBundleLoader* changed = dynamic_cast<AssetBundleLoader*>(source);
            *seenProgress = changed->get_Progress();
            // Only a real error is copied, so a later notification without one cannot wipe the
            // text already seen.
            if (!changed->get_Error().IsNull())
                *seenError = changed->get_Error()->ToUtf8();
        }));
        RunFramesUntil([&] { return HasEnded(loader); });
        if (c.error == nullptr)
        {
            ASSERT_TRUE(loader);
            EXPECT_TRUE(loader->bundle);
            EXPECT_EQ(loader->get_Progress(), 1.0f);
            EXPECT_TRUE(loader->get_Error().IsNull());
            // The next row asks for the same name, and the loader list outlives this row's
            // manager; if this loader stayed, the next request would be given it and its failure
            // would not be tested.
            loader->Unload();
            RunFrames(1);
            continue;
        }
        // Checked on the copies taken by the listener, because the loader itself may be destroyed
        // by now.
        EXPECT_EQ(*seenError, c.error);
        EXPECT_NE(*seenProgress, 1.0f) << "the progress keeps its last value";
        EXPECT_TRUE(m_Log.HasEntryContaining((std::string("Asset bundles: props did not load: ") + c.error).c_str()));
        RunFrames(1);
        EXPECT_FALSE(loader);
        EXPECT_EQ(AssetBundleManager::get_Loaders()->Count(), 0);
    }
}

TEST_F(AssetBundleManagerTest, LoadAllTakesUpTheNamesAndTheSourceGivesTheFirstBundlesPrefab)
{
    WriteProps("props", "Crate");
    ASSERT_TRUE(WriteBundle("more", {MakePrefab("Crate"), MakePrefab("Barrel")}));
    // Three names are taken up but one of them is a variant name, hence three log lines and two
    // loaders below.
    Ref<AssetBundleManager> manager = MakeManager({"props", "more", "left@v.a"});
    RunFramesUntil([&] { return manager->Status == AssetBundleManager::kTaskCompleted; });
    EXPECT_EQ(manager->Status, AssetBundleManager::kTaskCompleted);
    EXPECT_EQ(Count("Asset bundles: taking up "), 3);
    ASSERT_EQ(AssetBundleManager::get_Loaders()->Count(), 2) << "the variant name is left to LoadVariant";

    struct Asked
    {
        const char* key;
        const char* bundle; // whose prefab came; null for none
    };
    // "Crate" lies in both bundles and must come from "props", which was named first; "Barrel"
    // lies only in "more", and "Lamp" in neither, which must give null and an error listing the
    // bundles searched.
    const Asked asked[] = {{"Crate", "props"}, {"Barrel", "more"}, {"Lamp", nullptr}};
    for (const Asked& a : asked)
    {
        SCOPED_TRACE(a.key);
        m_Log.Clear();
        auto came = std::make_shared<Ref<QuarnEngine::GameObject>>();
        auto done = std::make_shared<bool>(false);
        manager->Load(Text(a.key), Brenvik::PrefabCallback::FromLambda([came, done](Ref<QuarnEngine::GameObject> prefab) {
                          *came = prefab;
                          *done = true;
                      }));
        RunFramesUntil([done] { return *done; });
        // Checked by itself, since a callback that never came would otherwise look like the null
        // answer the "Lamp" row expects.
        ASSERT_TRUE(*done);
        if (a.bundle == nullptr)
        {
            EXPECT_FALSE(*came);
            EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
            EXPECT_TRUE(m_Log.HasEntryContaining("Asset bundles: no bundle holds a prefab named \"Lamp\" (looked in: props, more)"))
                << m_Log.GetConsoleText().c_str();
            continue;
        }
        ASSERT_TRUE(*came);
        EXPECT_EQ((*came)->get_name()->ToUtf8(), a.key);
        Ref<AssetBundleLoader> owner;
        // The loader is found by its bundle name, so the check does not depend on the order of the
        // list.
        for (int32_t i = 0; i < AssetBundleManager::get_Loaders()->Count(); ++i)
            if ((*AssetBundleManager::get_Loaders())[i]->bundleName->ToUtf8() == a.bundle)
                owner = (*AssetBundleManager::get_Loaders())[i];
        // Both bundles hold a prefab called "Crate", so the name cannot tell them apart, but the
        // object can. This relies on a loader giving the same object each time it is asked, which
        // the first test checks.
        EXPECT_EQ(PrefabFrom(owner, a.key).Get(), came->Get()) << "the first loader's prefab";
    }
}
} // namespace AssetBundleManagerTests
} // namespace GameTests
