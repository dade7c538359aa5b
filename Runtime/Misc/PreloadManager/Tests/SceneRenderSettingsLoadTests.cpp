// A level file whose render settings are damaged: stored bytes cut short, or another class's bytes
// stored as render settings. The load reports the render settings' error, the settings keep their
// defaults, and the scene's other objects load as usual.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"

#include <string>
#include <vector>

namespace
{
// The stored bytes a damaged level file holds for its render settings.
std::vector<uint8_t> DamagedRenderSettings(bool cut)
{
    Object* source = nullptr;
    if (cut)
    {
        RenderSettings* settings = Object::Produce<RenderSettings>();
        settings->Reset();
        // Linear fog and 4 bounces differ from the defaults the test expects, exponential squared
        // and 1, so a stored value that slipped through from the cut bytes would show.
        settings->SetFogMode(FogMode::kLinear);
        settings->SetReflectionBounces(4);
        source = settings;
    }
    else
        source = Object::Produce<PreloadData>(); // a few bytes of another class
    // The source is needed only for its bytes. It is destroyed right away, so LiveRenderSettings
    // doesn't count it among the loaded settings.
    std::vector<uint8_t> bytes = WriteObjectData(*source, {});
    DestroySingleObject(source);
    // Integer division rounds down, so 101 bytes become 50 and the data ends partway through.
    if (cut)
        bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<RenderSettings*> LiveRenderSettings()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(RenderSettings::GetTypeStatic(), objects);
    std::vector<RenderSettings*> found;
    // The search is by RenderSettings' own type, which is what makes the unchecked cast valid.
    for (Object* object : objects)
        found.push_back(static_cast<RenderSettings*>(object));
    return found;
}
} // namespace

TEST_F(SceneLoadTest, DamagedRenderSettingsReportTheirErrorAndTheScenesOtherObjectsLoad)
{
    static const char* const kRootComponents[] = {"Transform", nullptr};
    SetBuildScenes({"Cut", "Retyped"});
    for (int32_t index : {0, 1})
    {
        // Index 0 gets the shortened bytes and index 1 the bytes of a PreloadData object.
        const bool cut = index == 0;
        SCOPED_TRACE(cut ? "cut short" : "another class's bytes");
        const std::string levelFile = "level" + std::to_string(index);
        const std::string sharedFile = "sharedassets" + std::to_string(index) + ".assets";
        ObjectFileBuilder level;
        // Made live only to be written out. It is destroyed after the file is written and before
        // the load, so the "Bridge" found later comes from the file.
        GameObject& root = CreateActiveGameObjectWithComponents("Bridge", kRootComponents);
        level.AddHierarchy(root);
        // The bytes are stored under the render settings' class ID in both passes, so the reader
        // takes even the PreloadData bytes for render settings.
        level.AddData(RenderSettings::GetTypeStatic()->classID, 100, DamagedRenderSettings(cut));
        ASSERT_TRUE(level.WriteTo(PathOf(levelFile)));
        DestroyObjectHighLevel(&root);
        ObjectFileBuilder shared;
        // An empty preload object is enough here: the scene needs its shared-assets file but no
        // assets from it.
        PreloadData* preload = Object::Produce<PreloadData>();
        shared.Add(*preload, 1);
        ASSERT_TRUE(shared.WriteTo(PathOf(sharedFile)));
        DestroySingleObject(preload);
        // The load asks for bare names such as "level0"; the remaps lead them to the files in the
        // test's folder.
        GetPersistentManager().SetPathRemap(levelFile.c_str(), PathOf(levelFile).c_str());
        GetPersistentManager().SetPathRemap(sharedFile.c_str(), PathOf(sharedFile).c_str());

        // A new capture per pass, so the error reported for the first scene can't satisfy the
        // check for the second.
        LogCapture log;
        const std::string scenePath = std::string("Assets/Scenes/") + (cut ? "Cut" : "Retyped") + ".quarn";
        QuarnScene* scene = LoadSceneBlocking(scenePath.c_str(), levelFile.c_str(), sharedFile.c_str(), index,
                                              LoadSceneOperation::kFirstScene, 0);
        ASSERT_NE(scene, nullptr);
        // The damage is confined to one object: the scene still reaches the loaded state and keeps
        // its root.
        EXPECT_EQ(scene->GetLoadingState(), QuarnScene::LoadingState::Loaded);
        EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Bridge"}));
        EXPECT_TRUE(log.HasEntryContaining("RenderSettings: the stored render settings run past the end"))
            << log.GetConsoleText().c_str();
        const std::vector<RenderSettings*> settings = LiveRenderSettings();
        // Without this check the loop below would pass on an empty list and prove nothing about
        // the defaults.
        EXPECT_FALSE(settings.empty());
        for (const RenderSettings* loaded : settings)
        {
            EXPECT_EQ(loaded->GetFogMode(), FogMode::kExponentialSquared);
            EXPECT_EQ(loaded->GetReflectionBounces(), 1);
        }
    }
}
