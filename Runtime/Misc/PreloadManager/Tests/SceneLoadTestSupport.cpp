/*
 * Prepares the engine once per test binary and gives each scene-loading test its own folder,
 * persistent manager and empty active scene. A test writes its scene files through the fixture,
 * starts a load, and drives an asynchronous one with RunLoadUntilDone, which pumps the preload
 * manager on the calling thread. Teardown runs in a fixed order, from the preload manager through
 * objects and scenes to the persistent manager and the files on disk, because each step removes
 * something the later ones no longer need.
 */
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/Tests/MiscTestClasses.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/Tests/TestSceneFiles.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/TestFolders.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <thread>

// The class ID here and the one looked up in RegisterSceneLoadTestClasses must stay the same,
// since that lookup is what prevents a second registration.
QUARN_IMPLEMENT_OBJECT(SceneLoadTestScriptingManager, 950101, "", TypeFlags::None)

void RegisterSceneLoadTestClasses()
{
    if (GetTypeManager().FindTypeByClassID(950101) == nullptr)
        SceneLoadTestScriptingManager::RegisterClass("Core");
}

namespace SceneLoadTestSupportCpp
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = &RegisterMiscTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        // The script runtime may already be running in this process, so it is started only when
        // needed.
        if (!ScriptRuntime::IsInitialized())
            ScriptRuntime::Initialize();
        SetupAwakeOrderTable();
        InitializeAsyncReadManager();
    }
};
// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace SceneLoadTestSupportCpp

using namespace SceneLoadTestSupportCpp;

void SceneLoadTest::SetUp()
{
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable buffer, and it
    // returns null when it can't create the folder.
    std::string pattern = TestFolders::TemporaryFolder() + "/quarn-sceneload-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    m_Folder = made;
    InitPathNamePersistentManager();
    m_PlayerScene = GetSceneManager()->CreateAndActivateEmptyScene();
}

void SceneLoadTest::TearDown()
{
    ReleasePreloadManager();
    RuntimeSceneManager& scenes = *GetSceneManager();
    // Everything the test loaded or made goes, with every scene but the fixture's.
    DestroyWorldObjects();
    // Removing the first scene shifts the rest down, so index 0 is taken until the count reaches
    // zero.
    while (scenes.GetSceneCount() != 0)
        scenes.RemoveScene(scenes.GetSceneAt(0));
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(Object::GetTypeStatic(), objects);
    for (Object* object : objects)
    {
        if (object->GetInstanceID() > 0 && FindLiveObject(object->GetInstanceID()) == object)
            DestroySingleObject(object);
    }
    TestSceneFiles::RemoveBuildScenes();
    CleanupPersistentManager();
    // With an error code remove_all doesn't throw; a folder that can't be deleted doesn't fail the
    // test.
    std::error_code error;
    std::filesystem::remove_all(m_Folder, error);
}

void SceneLoadTest::SetBuildScenes(const std::vector<std::string>& names)
{
    TestSceneFiles::SetBuildScenes(names);
}

void SceneLoadTest::WriteScene(int32_t index, const std::vector<std::string>& roots,
                               const std::vector<std::string>& bundleDependencies)
{
    ASSERT_TRUE(TestSceneFiles::WriteScene(m_Folder, index, roots, bundleDependencies));
}

std::vector<std::string> SceneLoadTest::RootNames(const QuarnScene& scene)
{
    std::vector<std::string> names;
    // A root without a game object is listed as "?", so the list keeps its length and order.
    for (Transform* root = scene.GetFirstRoot(); root != nullptr; root = scene.GetNextRoot(*root))
        names.push_back(root->GetGameObjectPtr() != nullptr ? root->GetGameObjectPtr()->GetName() : "?");
    return names;
}

Object* SceneLoadTest::FindNamed(const char* name)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(Object::GetTypeStatic(), objects);
    for (Object* object : objects)
    {
        // Components answer with their game object's name; the game object is the one wanted.
        if (DynamicObjectCast<Quarn::Component>(object) == nullptr && std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

int RunLoadUntilDone(LoadSceneOperation& operation, int maxFrames)
{
    // Returns 0 for an operation that is already done and maxFrames when the limit ran out, so
    // callers check IsDone. The sleep leaves the loading thread time between updates.
    int frames = 0;
    for (; !operation.IsDone() && frames < maxFrames; ++frames)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}
