#pragma once
// Scenes for the level presentation's tests: the menu scene fixture's frames, with the engine's loading
// machinery (the persistent manager, reads, the preload manager's step in every frame, the loading hooks
// under the fixture's scene-load recorder), the application's bundle in a folder of the test's (so the
// streaming-assets folder is its Data/Raw), and bundle files written there from prefabs made in code
// (written, then destroyed, so that what a test finds was read from the file). The loaders and the
// loader's statics are cleared after each test.
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <string>
#include <vector>

class IAssetBundle;

namespace GameTests
{
class LevelPresentationSceneFixture : public MenuSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The streaming-assets folder (ends without "/").
    std::string StreamingAssets() const { return m_StreamingAssets; }
    // A prefab made in code below an inactive holder (so nothing on it wakes), for WriteBundle.
    Ref<QuarnEngine::GameObject> MakePrefab(const char* name, Ref<QuarnEngine::GameObject> parent = {});
    // Writes the prefabs (each with its children and components) into the streaming-assets folder as the
    // bundle of that name, each under its own name, then destroys them. False when the file is not written.
    bool WriteBundle(const std::string& name, std::vector<Ref<QuarnEngine::GameObject>> prefabs);
    // A manager on a new object below the scene's root, whose resolver offers it to lookups, initialised and
    // activated as the scene's would be (frames run).
    Ref<Brenvik::AssetBundleManager> MakeManager(std::initializer_list<const char*> bundleNames = {});
    // Frames until the condition holds, at most limit; the frames run. As the player's stepped frames do,
    // each first finishes the loads queued before it (a bundle's, an asset's), so how many frames a load
    // spans does not follow the loading thread's speed.
    template <class Condition> int RunFramesUntil(Condition condition, int limit = 120)
    {
        int frames = 0;
        while (!condition() && frames < limit)
        {
            FinishQueuedLoads();
            RunFrames(1);
            ++frames;
        }
        return frames;
    }
    static void FinishQueuedLoads();

private:
    FileSystemTestSupport::TemporaryFolder m_Folder;
    std::string m_StreamingAssets;
    Ref<QuarnEngine::GameObject> m_PrefabHolder;
    Ref<QuarnEngine::GameObject> m_SceneRoot;
    IAssetBundle* m_SavedInterface = nullptr;
};
} // namespace GameTests
