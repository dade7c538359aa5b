/*
 * Puts the engine's loading machinery around each test, writes prefabs made in code to bundle
 * files, and makes the manager that loads bundles. WriteBundle flattens each prefab's hierarchy
 * into one object list, writes the file and destroys the prefabs. The preload manager is stepped
 * through a function that SetUp hands to the player loop. SetUp and TearDown depend on their
 * order, because the base fixture saves and restores the async operation hooks in the middle of
 * both.
 */
#include "Game/Tests/LevelPresentationSceneFixture.h"

#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Libraries/StandardScripts/Behaviours/ComponentResolverBehaviour.h"
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

#include <sys/stat.h>

namespace GameTests
{
namespace LevelPresentationSceneFixtureCpp
{
AssetBundleInterfaceImpl s_Interface;

// Looks the manager up at each call, so no pointer to it is kept from one test to the next.
void UpdatePreloading()
{
    GetPreloadManager().UpdatePreloading();
}

::GameObject& Native(const Ref<QuarnEngine::GameObject>& gameObject)
{
    // The script object must still have its native object, since the cached pointer is
    // dereferenced as it is.
    return *static_cast<::GameObject*>(gameObject->GetCachedPtr());
}

// The game object, its components, then its children the same way.
void CollectHierarchy(::GameObject& gameObject, std::vector<Object*>& objects)
{
    // Parents come before their children: a root with one child gives the root, the root's
    // components, the child, then the child's components.
    objects.push_back(&gameObject);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        objects.push_back(gameObject.GetComponentPtrAtIndex(i));
    Transform& transform = *gameObject.QueryTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(transform.GetChild(i).GetGameObject(), objects);
}
} // namespace LevelPresentationSceneFixtureCpp
using namespace LevelPresentationSceneFixtureCpp;

void LevelPresentationSceneFixture::FinishQueuedLoads()
{
    if (GetPreloadManager().HasPendingOperations())
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

void LevelPresentationSceneFixture::SetUp()
{
    // What the player's start-up does before its first scene; the hooks before the fixture keeps them.
    SetupAwakeOrderTable();
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
    InstallScriptLoadingHooks();
    MenuSceneFixture::SetUp();
    SetPlayerLoopPreloadingUpdate(&UpdatePreloading);
    m_SavedInterface = GetIAssetBundle();
    // The static interface is installed only where none is present. The saved pointer is null in
    // that case, and TearDown puts the null back.
    if (m_SavedInterface == nullptr)
        SetIAssetBundle(&s_Interface);
    ApplicationFolderPaths folders;
    folders.bundlePath = m_Folder.Path();
    SetApplicationFolders(folders);
    // mkdir creates one level at a time, so Data has to exist before Data/Raw.
    mkdir((m_Folder / "Data").c_str(), 0755);
    m_StreamingAssets = m_Folder / "Data/Raw";
    mkdir(m_StreamingAssets.c_str(), 0755);
    m_PrefabHolder = Make("prefab holder");
    m_PrefabHolder->SetActive(false);
    m_SceneRoot = Make("level scene");
    m_SceneRoot->AddComponent<Ostrevan::EagerComponentResolver>();
}

void LevelPresentationSceneFixture::TearDown()
{
    // The loop ends because each Unload shortens this list. Taking index 0 afresh every time means
    // the removal skips no loader.
    if (Ref<System::Collections::Generic::List<Brenvik::AssetBundleLoader>> loaders = Brenvik::AssetBundleManager::Loaders)
        while (loaders->Count() > 0)
            (*loaders)[0]->Unload();
    // These statics outlive the fixture, and left set they would carry one test's objects and
    // handlers into the next.
    Brenvik::AssetBundleManager::Loaders = nullptr;
    Brenvik::LevelObjectLoader::ObjectsLoaded = nullptr;
    Brenvik::LevelObjectLoader::instance = nullptr;
    m_PrefabHolder = nullptr;
    m_SceneRoot = nullptr;
    // The base restores the hooks and removes its scene here, while the preload and persistent
    // managers still exist.
    MenuSceneFixture::TearDown();
    ReleasePreloadManager();
    SetPlayerLoopPreloadingUpdate(nullptr);
    CleanupPersistentManager();
    ResetApplicationFolders();
    SetIAssetBundle(m_SavedInterface);
}

Ref<QuarnEngine::GameObject> LevelPresentationSceneFixture::MakePrefab(const char* name, Ref<QuarnEngine::GameObject> parent)
{
    // A given parent replaces the holder, so the new object stays asleep only if that parent is
    // itself inactive or below something inactive.
    return Make(name, parent ? parent : m_PrefabHolder);
}

bool LevelPresentationSceneFixture::WriteBundle(const std::string& name, std::vector<Ref<QuarnEngine::GameObject>> prefabs)
{
    AssetBundleDescription bundle;
    bundle.name = name;
    for (const Ref<QuarnEngine::GameObject>& prefab : prefabs)
    {
        CollectHierarchy(Native(prefab), bundle.objects);
        // Only the root is listed as an asset, under its own name. Its components and children go
        // in as plain objects.
        bundle.assets.emplace_back(prefab->get_name()->ToUtf8(), &Native(prefab));
    }
    std::string error;
    const bool written = WriteAssetBundle(m_StreamingAssets + "/" + name, bundle, &error);
    // The description holds raw pointers to the native objects, so the prefabs may go only after
    // the write. They are destroyed even when it fails, and the caller must not use them after
    // either result.
    for (const Ref<QuarnEngine::GameObject>& prefab : prefabs)
        QuarnEngine::Object::DestroyImmediate(prefab);
    return written;
}

Ref<Brenvik::AssetBundleManager> LevelPresentationSceneFixture::MakeManager(std::initializer_list<const char*> bundleNames)
{
    Ref<QuarnEngine::GameObject> go = Make("bundles", m_SceneRoot);
    // Inactive while the manager is added and filled, so that it wakes with its version text and
    // bundle names in place. On an active object it would wake inside AddComponent, before it had
    // them.
    go->SetActive(false);
    Ref<Brenvik::AssetBundleManager> manager = go->AddComponent<Brenvik::AssetBundleManager>();
    manager->versionText = Text("1");
    for (const char* name : bundleNames)
        manager->bundleNames->Add(Text(name));
    go->SetActive(true);
    RunFrames(1);
    return manager;
}
} // namespace GameTests
