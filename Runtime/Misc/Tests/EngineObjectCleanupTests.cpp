// The teardown of every object at shutdown: scene game objects first (those kept out of scenes
// later), then every other object, the managers last, the player settings at the very end. In a
// child process: it destroys everything the process holds.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineObjectCleanup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Tests/TestFolders.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace EngineObjectCleanupTestsLocal
{
struct Ids
{
    int32_t root = 0, child = 0, keptOut = 0, keptOutBare = 0, asset = 0, keptOutAsset = 0;
    int32_t time = 0, settings = 0;
};
Ids g_Ids;
int g_Failures = 0;

void Expect(bool condition)
{
    if (!condition)
        ++g_Failures;
}

int32_t MakeGameObject(bool withTransform, uint32_t hideFlags)
{
    GameObject* gameObject = Object::Produce<GameObject>(0, kMemBaseObject, ObjectCreationMode::Default);
    gameObject->Reset();
    if (withTransform)
        AddComponent(*gameObject, Transform::GetTypeStatic());
    gameObject->SetHideFlags(hideFlags);
    return gameObject->GetInstanceID();
}

bool IsLive(int32_t id)
{
    return FindLiveObject(id) != nullptr;
}
} // namespace EngineObjectCleanupTestsLocal

using namespace EngineObjectCleanupTestsLocal;

TEST(EngineObjectCleanupDeathTest, DestroysSceneObjectsFirstAndThePlayerSettingsLast)
{
    EXPECT_EXIT(
        {
            g_Ids.root = MakeGameObject(true, 0);
            g_Ids.child = MakeGameObject(true, 0);
            static_cast<GameObject*>(FindLiveObject(g_Ids.child))
                ->QueryTransform()
                ->SetParent(static_cast<GameObject*>(FindLiveObject(g_Ids.root))->QueryTransform());
            g_Ids.keptOut = MakeGameObject(true, 4);
            g_Ids.keptOutBare = MakeGameObject(false, 4);
            PreloadData* asset = Object::Produce<PreloadData>(0, kMemBaseObject, ObjectCreationMode::Default);
            g_Ids.asset = asset->GetInstanceID();
            PreloadData* keptOutAsset = Object::Produce<PreloadData>(0, kMemBaseObject, ObjectCreationMode::Default);
            keptOutAsset->SetHideFlags(4);
            g_Ids.keptOutAsset = keptOutAsset->GetInstanceID();
            TimeManager* time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
            SetManagerInContext(kTimeManagerSlot, time);
            g_Ids.time = time->GetInstanceID();
            PlayerSettings* settings = Object::Produce<PlayerSettings>(0, kMemBaseObject, ObjectCreationMode::Default);
            SetManagerInContext(kPlayerSettingsSlot, settings);
            g_Ids.settings = settings->GetInstanceID();

            GetGlobalCallbacks().sceneObjectsCleanedUp.Register([] {
                Expect(!IsLive(g_Ids.root) && !IsLive(g_Ids.child) && !IsLive(g_Ids.keptOut));
                Expect(!IsLive(g_Ids.asset));
                Expect(IsLive(g_Ids.keptOutBare) && IsLive(g_Ids.keptOutAsset)); // kept out of scenes: later
                Expect(IsLive(g_Ids.time) && IsLive(g_Ids.settings));            // managers: last
            });
            GetGlobalCallbacks().objectsCleanupFinished.Register([] {
                Expect(!IsLive(g_Ids.keptOutBare) && !IsLive(g_Ids.keptOutAsset));
                Expect(!IsLive(g_Ids.time) && !IsLive(g_Ids.settings));
                Expect(GetManagerPtrFromContext(kTimeManagerSlot) == nullptr);
                Expect(GetManagerPtrFromContext(kPlayerSettingsSlot) == nullptr);
                Expect(GetLiveObjectCount() == 0);
            });
            CleanupAllObjects();
            std::_Exit(g_Failures);
        },
        testing::ExitedWithCode(0), "");
}

// A loaded asset goes with the rest, forgotten by its file, though the load before took the
// persistent manager's lock and then the registry's: the clean-up must not take them the other way
// round (a loading thread still running would deadlock it; ThreadSanitizer reports the order).
TEST(EngineObjectCleanupDeathTest, DestroysLoadedAssetsWhenAFileLoadTookThePersistentManagerLockFirst)
{
    EXPECT_EXIT(
        {
            std::string pattern = TestFolders::TemporaryFolder() + "/quarn-cleanup-XXXXXX";
            const char* folder = mkdtemp(pattern.data());
            Expect(folder != nullptr);
            const std::string path = std::string(folder != nullptr ? folder : "") + "/assets";
            EnsureComponentTestModule();
            InitPathNamePersistentManager();
            {
                ObjectFileBuilder file;
                TestAsset* source = Object::Produce<TestAsset>();
                file.Add(*source, 1);
                Expect(file.WriteTo(path));
                DestroySingleObject(source);
            }
            PersistentManager& manager = GetPersistentManager();
            // An ID handed out before the load: the load looks it up under its own lock.
            const int32_t asset = manager.GetInstanceIDFromPathAndFileID(path.c_str(), 1);
            manager.LoadFileCompletely(path.c_str());
            Expect(IsLive(asset) && FindLiveObject(asset)->IsPersistent());

            CleanupAllObjects();
            Expect(!IsLive(asset));
            Expect(!manager.IsObjectAvailable(asset));
            Expect(GetLiveObjectCount() == 0);
            std::error_code error;
            std::filesystem::remove_all(folder != nullptr ? folder : "", error);
            std::_Exit(g_Failures);
        },
        testing::ExitedWithCode(0), "");
}
