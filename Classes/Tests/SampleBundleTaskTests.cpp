// The sample's level bundle in the streaming-assets folder of a written player, loaded the way level
// code loads it: the standard library's bundle task over player-loop frames gives the vehicle prefab,
// whose clone is a valid vehicle.
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/StandardScripts/Bundles/StreamingAssetBundles.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace SampleBundleTaskTests
{
using namespace PlayerStartupTests;
using ScriptRuntime::Ref;

[[noreturn]] void Fail(int status, const char* why)
{
    fprintf(stderr, "sample bundle task: %s\n", why);
    std::_Exit(status);
}

[[noreturn]] void LoadTheVehiclePrefabThroughTheBundleTaskAndExit()
{
    const std::string application = StartEngineOnSampleData(Fail);
    ApplicationFolderPaths folders;
    folders.bundlePath = application.c_str();
    SetApplicationFolders(folders);

    using Ostrevan::StreamingAssetBundles;
    Ref<System::Threading::Tasks::Task<QuarnEngine::GameObject>> task =
        StreamingAssetBundles::LoadAssetAsync<QuarnEngine::GameObject>(System::String::FromUtf8("levelobjects-sample"),
                                                                      System::String::FromUtf8("Vehicle"));
    constexpr int kFrameLimit = 600;
    // Each frame as the player's stepped frame: the bundle opens and queued loads finish first.
    for (int frame = 0; frame < kFrameLimit && !task->get_IsCompleted(); ++frame)
    {
        AssetBundleLoadFromFileAsyncOperation::WaitForBackgroundWork();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        PlayerLoop();
    }
    if (!task->get_IsCompleted())
        Fail(5, "the bundle task did not complete");
    if (task->get_IsFaulted())
        Fail(6, "the bundle task faulted");
    Ref<QuarnEngine::GameObject> prefab = task->get_Result();
    if (!prefab || prefab->get_name()->ToUtf8() != "Vehicle")
        Fail(7, "the bundle task gave no vehicle prefab");
    Ref<QuarnEngine::GameObject> clone = QuarnEngine::Object::Instantiate(prefab);
    if (!clone || !clone->GetComponent<Brenvik::Vehicle>() || !clone->GetComponent<Brenvik::Vehicle>()->IsValid())
        Fail(8, "a clone of the prefab is no valid vehicle");
    std::_Exit(0);
}

TEST(SampleBundleTask, LoadsTheVehiclePrefabFromTheStreamingAssetsBundleAndInstantiatesIt)
{
    EXPECT_EXIT(LoadTheVehiclePrefabThroughTheBundleTaskAndExit(), testing::ExitedWithCode(0), "");
}
} // namespace SampleBundleTaskTests
