// Scenes inside a bundle the bundle writer built, opened by the asset-bundle module and loaded through
// the scene load by name and by path: the level's objects present, its shared assets read from the
// bundle's archive, a scene stored under its hash as well as one under its "BuildPlayer-" name, and
// nothing found once the bundle is unloaded.
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AssetBundleSceneLoadTests
{
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class AssetBundleSceneLoadTest : public SceneLoadTest
{
protected:
    void SetUp() override
    {
        SceneLoadTest::SetUp();
        m_SavedInterface = GetIAssetBundle();
        if (m_SavedInterface == nullptr)
            SetIAssetBundle(&s_Interface);
    }
    void TearDown() override
    {
        SceneLoadTest::TearDown();
        SetIAssetBundle(m_SavedInterface);
    }

    // The scene's roots once loaded additively by that name; empty when it did not load.
    std::vector<std::string> LoadRoots(const char* name)
    {
        LoadSceneOperation* operation = LoadSceneAsyncNameIndex(name, -1, LoadSceneOperation::kAdditive, 0, false);
        if (operation == nullptr)
            return {};
        RunLoadUntilDone(*operation);
        EXPECT_TRUE(operation->IsDone());
        QuarnScene* scene = operation->GetScene();
        operation->Release();
        return scene != nullptr ? RootNames(*scene) : std::vector<std::string>();
    }

    static inline AssetBundleInterfaceImpl s_Interface;
    IAssetBundle* m_SavedInterface = nullptr;
};

TEST_F(AssetBundleSceneLoadTest, ASceneInsideABundleLoadsByNameAndByPathWithItsSharedAssetsFromTheArchive)
{
    WriteScene(1, {"Boat", "Pier"});
    WriteScene(2, {"Lamp"});
    // Names kept as written (an explicit layout without name indices), so the paths compare exactly.
    AssetBundleDescription description;
    description.name = "harbour";
    description.sceneBundle = true;
    description.explicitDataLayout = true;
    description.pathFlags = 0;
    description.assets = {{"Assets/Bundled/Harbour.quarn", nullptr}, {"Assets/Bundled/Lighthouse.quarn", nullptr}};
    description.sceneHashes = {{"Assets/Bundled/Lighthouse.quarn", "5d41402abc4b2a76"}};
    description.extraFiles = {{"BuildPlayer-Harbour", ReadAll(PathOf("level1"))},
                              {"BuildPlayer-Harbour.sharedAssets", ReadAll(PathOf("sharedassets1.assets"))},
                              {"5d41402abc4b2a76", ReadAll(PathOf("level2"))},
                              {"5d41402abc4b2a76.sharedAssets", ReadAll(PathOf("sharedassets2.assets"))}};
    const std::string path = PathOf("harbour.bundle");
    std::string error;
    ASSERT_TRUE(WriteAssetBundle(path, description, &error)) << error;
    LogCapture log;
    AssetBundle* bundle = OpenAssetBundleFile(path.c_str());
    ASSERT_NE(bundle, nullptr) << log.GetConsoleText().c_str();

    EXPECT_EQ(LoadRoots("Harbour"), (std::vector<std::string>{"Boat", "Pier"})) << log.GetConsoleText().c_str();
    const Object* shared = FindNamed("Shared1");
    ASSERT_NE(shared, nullptr) << "the scene's shared assets came with it";
    EXPECT_STREQ(GetPersistentManager().GetPathName(shared->GetInstanceID()).c_str(), "archive:/BuildPlayer-Harbour.sharedAssets");
    EXPECT_EQ(LoadRoots("Assets/Bundled/Harbour.quarn"), (std::vector<std::string>{"Boat", "Pier"})) << "by its path";
    EXPECT_EQ(LoadRoots("Lighthouse"), (std::vector<std::string>{"Lamp"})) << "stored under its hash";
    const Object* lighthouseShared = FindNamed("Shared2");
    ASSERT_NE(lighthouseShared, nullptr);
    EXPECT_STREQ(GetPersistentManager().GetPathName(lighthouseShared->GetInstanceID()).c_str(),
                 "archive:/5d41402abc4b2a76.sharedAssets");
    EXPECT_FALSE(log.HasEntryContaining("couldn't be loaded")) << log.GetConsoleText().c_str();

    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("archive:/BuildPlayer-Harbour"));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("archive:/5d41402abc4b2a76.sharedAssets"));
    EXPECT_TRUE(LoadRoots("Harbour").empty()) << "gone with its bundle";
    EXPECT_TRUE(log.HasEntryContaining("Scene 'Harbour' couldn't be loaded"));
}
} // namespace AssetBundleSceneLoadTests
