/*
 * Gives scene-loading tests a running engine and a world of their own. A global test environment
 * brings up the object model, the script runtime and the file reading before the tests run; the
 * fixture then adds a temporary folder, a persistent manager and an empty scene for each test. A
 * test writes its scenes as real files into that folder, where path remaps let the loader find
 * them by their short names. It then starts a load and pumps it with RunLoadUntilDone on its own
 * thread. TearDown stops the loading before it destroys what the loading may have made.
 */
#include "Runtime/PreloadManager/Tests/SceneLoadTestSupport.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/MiscTestClasses.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/QuarnScene.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Transform/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <thread>

QUARN_IMPLEMENT_OBJECT(SceneLoadTestScriptingManager, 950101, "", TypeFlags::None)

void RegisterSceneLoadTestClasses()
{
    // Looks the class up by its number first, so that a repeated call does not register it twice.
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
        // Started only if nothing in the process has done so yet, so this set-up can share a test
        // program with others that need the runtime.
        if (!ScriptRuntime::IsInitialized())
            ScriptRuntime::Initialize();
        SetupAwakeOrderTable();
        InitializeAsyncReadManager();
    }
};
// The initialiser does the work: it registers the environment before main runs the tests. The test
// framework takes ownership of the object, so nothing here deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// The object is reset, named and awakened before it gets its transform, and activated last, when
// it is complete. WriteScene relies on the transform to link parent and child.
GameObject* MakeGameObject(const std::string& name)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    gameObject->Reset();
    gameObject->SetName(name.c_str());
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AddComponent(*gameObject, Transform::GetTypeStatic());
    gameObject->Activate();
    return gameObject;
}
} // namespace SceneLoadTestSupportCpp

using namespace SceneLoadTestSupportCpp;

void SceneLoadTest::SetUp()
{
    // mkdtemp replaces the six X's in place, so this must be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/quarn-sceneload-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    m_Folder = made;
    InitPathNamePersistentManager();
    m_PlayerScene = GetSceneManager()->CreateAndActivateEmptyScene();
}

void SceneLoadTest::TearDown()
{
    // Goes first, so that no load is still being worked on while its scenes and objects are
    // destroyed below.
    ReleasePreloadManager();
    RuntimeSceneManager& scenes = *GetSceneManager();
    // Everything the test loaded or made goes, with every scene but the fixture's.
    DestroyWorldObjects();
    // Each removal shortens the list, so index 0 is the next scene until none is left.
    while (scenes.GetSceneCount() != 0)
        scenes.RemoveScene(scenes.GetSceneAt(0));
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(Object::GetTypeStatic(), objects);
    for (Object* object : objects)
    {
        if (object->GetInstanceID() > 0 && FindLiveObject(object->GetInstanceID()) == object)
            DestroySingleObject(object);
    }
    if (Object* build = GetManagerPtrFromContext(kBuildSettingsSlot))
    {
        // The slot is emptied before the object goes, so a look-up through the context cannot
        // return a destroyed object.
        SetManagerInContext(kBuildSettingsSlot, nullptr);
        DestroySingleObject(build);
    }
    CleanupPersistentManager();
    std::error_code error;
    // The overload with an error code does not throw; a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(m_Folder, error);
}

// The order of the names gives the build order: the first becomes entry 0. A name "Main" is stored
// as "Assets/Scenes/Main.quarn". TearDown destroys the object through its context slot.
void SceneLoadTest::SetBuildScenes(const std::vector<std::string>& names)
{
    BuildSettings* build = Object::Produce<BuildSettings>();
    build->Reset();
    for (const std::string& name : names)
        build->m_Scenes.push_back(core::string(("Assets/Scenes/" + name + ".quarn").c_str()));
    build->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    SetManagerInContext(kBuildSettingsSlot, build);
}

// Writes the two files of one scene; index 2 gives "level2" and "sharedassets2.assets". Each root
// name yields a root with one child, so "A" brings "A.Child" along. The objects are built live in
// the current world just to be written.
void SceneLoadTest::WriteScene(int32_t index, const std::vector<std::string>& roots,
                               const std::vector<std::string>& bundleDependencies)
{
    const std::string level = "level" + std::to_string(index);
    const std::string shared = "sharedassets" + std::to_string(index) + ".assets";
    ObjectFileBuilder levelFile;
    std::vector<GameObject*> made;
    for (const std::string& name : roots)
    {
        GameObject* root = MakeGameObject(name);
        GameObject* child = MakeGameObject(name + ".Child");
        child->QueryTransform()->SetParent(root->QueryTransform(), Transform::SetParentMode::LocalValuesStay);
        levelFile.AddHierarchy(*root);
        made.push_back(root);
    }
    ASSERT_TRUE(levelFile.WriteTo(PathOf(level)));
    // The originals go once they are written; otherwise FindNamed could return one of them instead
    // of the loaded copy.
    for (GameObject* root : made)
        DestroyObjectHighLevel(root);

    ObjectFileBuilder sharedFile;
    PreloadData* preload = Object::Produce<PreloadData>();
    PreloadData* asset = Object::Produce<PreloadData>(); // any named asset will do
    asset->SetName(("Shared" + std::to_string(index)).c_str());
    // The preload data names the asset, so a test can look for "Shared2" to see whether scene 2
    // brought its shared assets in.
    preload->GetAssets().push_back(PPtr<Object>(asset));
    for (const std::string& dependency : bundleDependencies)
        preload->GetDependencies().push_back(core::string(dependency.c_str()));
    sharedFile.Add(*preload, 1);
    sharedFile.Add(*asset, 2);
    ASSERT_TRUE(sharedFile.WriteTo(PathOf(shared)));
    DestroySingleObject(preload);
    DestroySingleObject(asset);

    // From here on a request for the short name is led to the file in the test's folder.
    GetPersistentManager().SetPathRemap(level.c_str(), PathOf(level).c_str());
    GetPersistentManager().SetPathRemap(shared.c_str(), PathOf(shared).c_str());
}

std::vector<std::string> SceneLoadTest::RootNames(const QuarnScene& scene)
{
    // A root without a game object is listed as "?", so the result has one entry per root, in the
    // scene's root order.
    std::vector<std::string> names;
    for (Transform* root = scene.GetFirstRoot(); root != nullptr; root = scene.GetNextRoot(*root))
        names.push_back(root->GetGameObjectPtr() != nullptr ? root->GetGameObjectPtr()->GetName() : "?");
    return names;
}

// Searches all live objects, assets as well as game objects, and returns the first match or null.
// Names should be unique within a test, since the search order is not fixed here.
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

// Returns the number of updates made: 0 if the operation was done already. A result equal to
// maxFrames can mean that it finished on the last update or not at all, so check IsDone
// afterwards.
int RunLoadUntilDone(LoadSceneOperation& operation, int maxFrames)
{
    int frames = 0;
    for (; !operation.IsDone() && frames < maxFrames; ++frames)
    {
        GetPreloadManager().UpdatePreloading();
        // Leaves the other threads time to read; without the pause the frame limit could run out
        // before a file is in.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}
