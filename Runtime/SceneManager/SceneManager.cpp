/*
 * Owns the process's scene manager and moves root game objects between scenes. The scene list and
 * the loading stack each hold their own reference to a scene, while the active scene is a bare
 * pointer that has to be cleared before a scene goes away. SetGameObjectScene relinks the
 * transform first and then passes the change to the manager, which runs the listeners in
 * registration order and finally refreshes the object's activation.
 */
#include "Runtime/SceneManager/SceneManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/QuarnScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace SceneManagerCpp
{
RuntimeSceneManager* s_Manager = nullptr;
InitCleanupNode s_ManagerNode;

void CreateManager(void*)
{
    // A repeated creation pass keeps the existing manager and its scenes.
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW_ARGS(RuntimeSceneManager, kMemSceneManager, kMemSceneManager);
}

void DestroyManager(void*)
{
    QUARN_DELETE(s_Manager, kMemSceneManager);
    s_Manager = nullptr;
}

void RemoveFrom(dynamic_array<QuarnScene*>& list, QuarnScene* scene)
{
    // Takes out at most one entry, the one nearest the front, and gives back that entry's
    // reference. A scene that is not in the list keeps its count.
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == scene)
        {
            // The entry leaves the list before the release, which may free the scene, so the list
            // never holds a dangling pointer.
            list.erase(list.begin() + i);
            scene->Release();
            return;
        }
    }
}
} // namespace SceneManagerCpp

RuntimeSceneManager* GetSceneManager()
{
    return SceneManagerCpp::s_Manager;
}

void RegisterSceneManagerStatics(InitCleanupRegistry& registry)
{
    using namespace SceneManagerCpp;
    // Registering twice leaves a single node in the registry.
    if (!registry.Contains(s_ManagerNode))
        registry.AddNode(s_ManagerNode, &CreateManager, &DestroyManager, InitCleanupRegistry::kDefaultOrder, nullptr);
}

RuntimeSceneManager::RuntimeSceneManager(MemLabelId label) : m_Label(label), m_Scenes(label), m_LoadingScenes(label) {}

QuarnScene& RuntimeSceneManager::GetDontDestroyOnLoadScene()
{
    if (m_DontDestroyOnLoadScene == nullptr)
    {
        // This scene is kept outside m_Scenes, so GetSceneCount and GetSceneAt do not show it; the
        // member holds the reference from Create.
        m_DontDestroyOnLoadScene = QuarnScene::Create(TakeNextRuntimeInstanceID(), m_Label, "DontDestroyOnLoad", -1);
        m_DontDestroyOnLoadScene->SetLoadingState(QuarnScene::LoadingState::Loaded);
    }
    return *m_DontDestroyOnLoadScene;
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    m_ActiveScene = nullptr;
    // A scene on both lists has a reference for each, so this loop does not free it while m_Scenes
    // still holds its own.
    for (QuarnScene* scene : m_LoadingScenes)
        scene->Release();
    for (QuarnScene* scene : m_Scenes)
        scene->Release();
    if (m_DontDestroyOnLoadScene != nullptr)
        m_DontDestroyOnLoadScene->Release();
}

QuarnScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (QuarnScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return m_DontDestroyOnLoadScene != nullptr && m_DontDestroyOnLoadScene->GetHandle() == handle
               ? m_DontDestroyOnLoadScene
               : nullptr;
}

QuarnScene* RuntimeSceneManager::CreateScene(const char* path, int32_t buildIndex)
{
    QuarnScene* scene = QuarnScene::Create(TakeNextRuntimeInstanceID(), m_Label, path, buildIndex);
    // The list takes over the count of 1 that Create returns, so there is no Retain here. The
    // caller gets a borrowed pointer.
    m_Scenes.push_back(scene);
    return scene;
}

QuarnScene* RuntimeSceneManager::CreateEmptyScene()
{
    QuarnScene* scene = CreateScene("", -1);
    scene->SetLoadingState(QuarnScene::LoadingState::Loaded);
    return scene;
}

void RuntimeSceneManager::RemoveScene(QuarnScene* scene)
{
    // The "DontDestroyOnLoad" scene stays until the manager is destroyed.
    if (scene == nullptr || scene == m_DontDestroyOnLoadScene)
        return;
    // Cleared before the releases below, which may free the scene; the active pointer would not
    // keep it alive.
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    SceneManagerCpp::RemoveFrom(m_LoadingScenes, scene);
    SceneManagerCpp::RemoveFrom(m_Scenes, scene);
}

bool RuntimeSceneManager::SetActiveScene(QuarnScene* scene)
{
    // False also covers a scene that is already active, so the result means "changed", not "is
    // active now".
    if (scene == nullptr || !scene->IsLoaded() || scene == m_ActiveScene)
        return false;
    m_ActiveScene = scene;
    return true;
}

QuarnScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return GetSceneBeingLoaded();
}

void RuntimeSceneManager::PushLoadingScene(QuarnScene& scene)
{
    // The stack's own reference, given back by RemoveFrom when the scene is popped or removed.
    scene.Retain();
    m_LoadingScenes.push_back(&scene);
}

void RuntimeSceneManager::PopLoadingScene(QuarnScene& scene)
{
    SceneManagerCpp::RemoveFrom(m_LoadingScenes, &scene);
}

void RuntimeSceneManager::OnGameObjectChangedScene(GameObject& gameObject, QuarnScene* newScene, QuarnScene* oldScene)
{
    if (newScene == oldScene)
        return;
    // Read before any callback runs, because the object may be gone afterwards. The check in the
    // loop then compares only the address with what the registry finds for this ID, without
    // touching the object. An ID of 0 skips that check.
    const int32_t id = gameObject.GetInstanceID();
    for (size_t i = 0; i < m_ListenerCount; ++i)
    {
        const Listener listener = m_Listeners[i];
        listener.callback(gameObject, oldScene, listener.userData);
        // A listener may destroy the game object.
        if (id != 0 && FindLiveObject(id) != &gameObject)
            return;
    }
    gameObject.RefreshActivation();
}

bool RuntimeSceneManager::RegisterGameObjectChangedScene(GameObjectChangedSceneCallback callback, void* userData)
{
    if (callback == nullptr)
        return false;
    if (m_ListenerCount == kMaxListeners)
    {
        ErrorString("Scene change listener registration failed: the list is full.");
        return false;
    }
    // Duplicates are not filtered: a pair registered twice is called twice and takes two
    // unregistrations to remove.
    m_Listeners[m_ListenerCount++] = Listener{callback, userData};
    return true;
}

void RuntimeSceneManager::UnregisterGameObjectChangedScene(GameObjectChangedSceneCallback callback, void* userData)
{
    for (size_t i = 0; i < m_ListenerCount; ++i)
    {
        if (m_Listeners[i].callback == callback && m_Listeners[i].userData == userData)
        {
            // Later entries move down one place to keep the call order: removing B from A, B, C
            // leaves A, C and a count of 2.
            for (size_t j = i + 1; j < m_ListenerCount; ++j)
                m_Listeners[j - 1] = m_Listeners[j];
            --m_ListenerCount;
            return;
        }
    }
}

void SetGameObjectScene(GameObject& gameObject, QuarnScene* newScene, QuarnScene* oldScene)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr || newScene == nullptr)
        return;
    // Looked up before the unlinking below, which clears the transform's scene.
    QuarnScene* listed = transform->GetListedScene();
    if (listed == newScene)
        return;
    if (oldScene == nullptr)
        oldScene = listed;
    // The removal has to come first: AddRootTransform ignores a transform that is still linked,
    // which would leave it in the old scene's list.
    QuarnScene::RemoveRootTransform(*transform);
    QuarnScene::AddRootTransform(*newScene, *transform);
    // Without a manager the move still takes place, but no listener runs and activation is not
    // refreshed.
    if (RuntimeSceneManager* manager = GetSceneManager())
        manager->OnGameObjectChangedScene(gameObject, newScene, oldScene);
}
