/*
 * Keeps the runtime's scenes as reference-counted records in several lists and moves them between
 * not loaded, loading, loaded and unloading. A load goes through CreateScene, AddLoadingScene,
 * PushIntegratingScene and FinishSceneLoad; an unload goes through CanUnloadScene,
 * UnloadSceneContents and RemoveScene. When a root changes scene, the root lists are updated first
 * and NotifyGameObjectChangedScene then tells the listeners and re-evaluates activation. Listeners
 * run synchronously in the middle of these steps, so FinishSceneLoad and UnloadSceneContents hold
 * an extra reference, and NotifyGameObjectChangedScene keeps checking that its object is alive.
 */
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>

namespace SceneManagerCpp
{
RuntimeSceneManager* s_Manager = nullptr;
InitCleanupNode s_ManagerNode;
// Static rather than a manager member, so callers registered here stay registered when the manager
// is destroyed and created again.
SceneScriptCallbacks s_ScriptCallbacks;

void NotifySceneUnloaded(QuarnScene& scene)
{
    GetGlobalCallbacks().sceneUnloaded.Invoke(scene.GetHandle());
    s_ScriptCallbacks.sceneUnloaded.Invoke(scene.GetHandle());
}

void CreateManager(void*)
{
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW_ARGS(RuntimeSceneManager, kMemSceneManager, kMemSceneManager);
}

void DestroyManager(void*)
{
    QUARN_DELETE(s_Manager, kMemSceneManager);
    s_Manager = nullptr;
}

// A missing scene counts as one with the default mask.
uint64_t CullingMaskOf(const QuarnScene* scene)
{
    return scene != nullptr ? scene->GetSceneCullingMask() : QuarnScene::kDefaultSceneCullingMask;
}

bool PhysicsScenesDiffer(const QuarnScene& a, const QuarnScene& b)
{
    return a.GetPhysicsScene2D() != b.GetPhysicsScene2D() || a.GetPhysicsScene3D() != b.GetPhysicsScene3D();
}

// Takes the first matching entry out of the list and gives up the one reference that entry held; a
// scene that is not listed keeps its count. The entry goes before the Release, because that may
// free the record.
void RemoveFrom(dynamic_array<QuarnScene*>& list, QuarnScene* scene)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == scene)
        {
            list.erase(list.begin() + i);
            scene->Release();
            return;
        }
    }
}
} // namespace SceneManagerCpp

SceneScriptCallbacks& GetSceneScriptCallbacks()
{
    return SceneManagerCpp::s_ScriptCallbacks;
}

RuntimeSceneManager* GetSceneManager()
{
    return SceneManagerCpp::s_Manager;
}

void RegisterSceneManagerStatics(InitCleanupRegistry& registry)
{
    using namespace SceneManagerCpp;
    if (!registry.Contains(s_ManagerNode))
        registry.AddNode(s_ManagerNode, &CreateManager, &DestroyManager, InitCleanupRegistry::kDefaultOrder, nullptr);
}

RuntimeSceneManager::RuntimeSceneManager(MemLabelId label)
    : m_Label(label), m_Scenes(label), m_LoadingScenes(label), m_IntegratingScenes(label)
{
}

// This scene never enters m_Scenes, so it does not appear in the scene count or in
// GetLoadedScenes, and CanUnloadScene refuses it. It is marked loaded at once because no load
// operation will finish it.
QuarnScene& RuntimeSceneManager::GetDontDestroyOnLoadScene()
{
    if (m_DontDestroyOnLoadScene == nullptr)
    {
        m_DontDestroyOnLoadScene = QuarnScene::Create(TakeNextRuntimeInstanceID(), m_Label, "DontDestroyOnLoad", -1);
        m_DontDestroyOnLoadScene->SetLoadingState(QuarnScene::LoadingState::Loaded);
    }
    return *m_DontDestroyOnLoadScene;
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    // Nothing is unloaded or announced here; each list only gives back its own references. A scene
    // that sits in two lists holds two and goes with the last one.
    m_ActiveScene = nullptr;
    for (QuarnScene* scene : m_IntegratingScenes)
        scene->Release();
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

QuarnScene* RuntimeSceneManager::CreateScene(const char* path, int32_t buildIndex, const char* sharedAssetsFile,
                                             MemLabelId label)
{
    QuarnScene* scene = QuarnScene::Create(TakeNextRuntimeInstanceID(), label, path, buildIndex, sharedAssetsFile);
    // The reference from Create passes to the list without a Retain, so callers get a borrowed
    // pointer that holds until RemoveScene or an unload.
    m_Scenes.push_back(scene);
    return scene;
}

QuarnScene* RuntimeSceneManager::CreateEmptyScene()
{
    QuarnScene* scene = CreateScene("", -1, "", m_Label);
    scene->ExtractLevelGameManagers(nullptr);
    // SetActiveScene refuses a scene that is not loaded and registers its level managers, so both
    // steps must come before activation.
    scene->SetLoadingState(QuarnScene::LoadingState::Loaded);
    return scene;
}

QuarnScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    QuarnScene* scene = CreateEmptyScene();
    SetActiveScene(scene);
    return scene;
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<QuarnScene*>& scenes) const
{
    scenes.clear();
    for (QuarnScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() != QuarnScene::LoadingState::NotLoaded)
            scenes.push_back(scene);
    }
}

void RuntimeSceneManager::AddLoadingScene(QuarnScene& scene)
{
    scene.SetLoadingState(QuarnScene::LoadingState::Loading);
    scene.Retain();
    m_LoadingScenes.push_back(&scene);
}

void RuntimeSceneManager::FinishSceneLoad(QuarnScene& scene, int32_t mode)
{
    // The top of the stack wins over the argument: with A pushed before B, a call for A finishes
    // B. The argument counts only when the stack is empty.
    QuarnScene* top = GetSceneBeingLoaded();
    if (top == nullptr)
        top = &scene;
    top->SetLoadingState(QuarnScene::LoadingState::Loaded);
    top->Retain(); // the lists below may hold its last references
    SceneManagerCpp::RemoveFrom(m_LoadingScenes, top);
    PopIntegratingScene(*top);
    // The state is already loaded here, without which SetActiveScene would refuse. Activation
    // comes before sceneLoaded, so a script listener finds an active scene.
    if (m_ActiveScene == nullptr)
        SetActiveScene(top);
    SceneManagerCpp::s_ScriptCallbacks.sceneLoaded.Invoke(top->GetHandle(), mode);
    top->Release();
}

bool RuntimeSceneManager::CanUnloadScene(QuarnScene* scene) const
{
    // The search compares pointers only, so a scene that has left the list is refused without
    // being read.
    if (scene == nullptr || std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    switch (scene->GetLoadingState())
    {
    case QuarnScene::LoadingState::NotLoaded:
        return true;
    case QuarnScene::LoadingState::Loading:
    case QuarnScene::LoadingState::Unloading:
        return false;
    case QuarnScene::LoadingState::Loaded:
        break;
    }
    for (QuarnScene* other : m_Scenes)
    {
        if (other != scene && other->IsLoaded())
            return true;
    }
    WarningString(Format("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                         "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                         scene->GetPath(), scene->GetBuildIndex())
                      .c_str());
    return false;
}

bool RuntimeSceneManager::UnloadScene(QuarnScene* scene, bool destroyOwnedObjects)
{
    if (!CanUnloadScene(scene))
        return false;
    // From here a nested UnloadScene for the same scene, say from a listener, is refused by
    // CanUnloadScene.
    scene->SetLoadingState(QuarnScene::LoadingState::Unloading);
    UnloadSceneContents(*scene, destroyOwnedObjects);
    RemoveScene(scene);
    return true;
}

void RuntimeSceneManager::UnloadSceneContents(QuarnScene& scene, bool destroyOwnedObjects)
{
    scene.Retain(); // destroying its objects must not free the record under us
    if (m_ActiveScene == &scene)
    {
        // Cleared first, so SetActiveScene reports no previous scene (handle 0). The first loaded
        // scene in list order takes over: for A (active), B (not loaded), C (loaded) that is C.
        // With none, no scene is active.
        m_ActiveScene = nullptr;
        for (QuarnScene* other : m_Scenes)
        {
            if (other != &scene && other->IsLoaded() && SetActiveScene(other))
                break;
        }
    }
    // Each pass must take the head off the list or the loop would not end. Destroying normally
    // does so; the branches below unlist a head that is still there.
    while (Transform* root = scene.GetFirstRoot())
    {
        GameObject* gameObject = root->GetGameObjectPtr();
        if (gameObject == nullptr || DestroyObjectHighLevel(gameObject) == 0)
            QuarnScene::RemoveRootTransform(*root); // refused or bare: it leaves the list all the same
        else if (scene.GetFirstRoot() == root)
            QuarnScene::RemoveRootTransform(*root);
    }
    if (destroyOwnedObjects)
    {
        dynamic_array<int32_t> owned(kMemTempAlloc);
        // Swapped out so that destruction cannot change the array being walked.
        owned.swap(scene.GetOwnedObjects());
        for (int32_t id : owned)
        {
            if (Object* object = FindLiveObject(id))
                DestroySingleObject(object);
        }
    }
    // Announced after the objects are gone but before the level managers go and the state turns to
    // not loaded.
    SceneManagerCpp::NotifySceneUnloaded(scene);
    scene.DestroyLevelGameManagers();
    scene.SetLoadingState(QuarnScene::LoadingState::NotLoaded);
    scene.Release();
}

void RuntimeSceneManager::FinishUnloadingScenes()
{
    for (QuarnScene* scene : m_Scenes)
    {
        const QuarnScene::LoadingState state = scene->GetLoadingState();
        if (state == QuarnScene::LoadingState::Loaded || state == QuarnScene::LoadingState::Unloading)
        {
            // The scenes are still listed while the listeners run, so a handle can be looked up;
            // the list is split only afterwards.
            scene->SetLoadingState(QuarnScene::LoadingState::Unloading);
            SceneManagerCpp::NotifySceneUnloaded(*scene);
        }
    }
    m_ActiveScene = nullptr;
    dynamic_array<QuarnScene*> kept(m_Label);
    dynamic_array<QuarnScene*> leaving(kMemTempAlloc);
    // Only loading scenes are kept. A scene in the not loaded state leaves as well, without a
    // notification or the clean-up below.
    for (QuarnScene* scene : m_Scenes)
        (scene->GetLoadingState() == QuarnScene::LoadingState::Loading ? kept : leaving).push_back(scene);
    m_Scenes.swap(kept);
    for (QuarnScene* scene : leaving)
    {
        if (scene->GetLoadingState() == QuarnScene::LoadingState::Unloading)
        {
            scene->DestroyLevelGameManagers();
            scene->ForgetRoots();
        }
        scene->Release();
    }
}

void RuntimeSceneManager::AbortLoadingScenesAtQuit()
{
    dynamic_array<QuarnScene*> loading(kMemTempAlloc);
    loading.swap(m_LoadingScenes);
    for (QuarnScene* scene : loading)
    {
        scene->Release();
        UnloadSceneContents(*scene, false);
        SceneManagerCpp::RemoveFrom(m_Scenes, scene);
    }
}

void RuntimeSceneManager::MergeScenes(QuarnScene* source, QuarnScene* destination)
{
    if (source == nullptr || destination == nullptr || source->GetHandle() == destination->GetHandle())
        return;
    dynamic_array<Transform*> roots(kMemTempAlloc);
    // Gathered before the move, since afterwards source no longer has a chain of its own to
    // follow.
    for (Transform* root = source->GetFirstRoot(); root != nullptr; root = source->GetNextRoot(*root))
        roots.push_back(root);
    destination->TakeRootsFrom(*source);
    for (Transform* root : roots)
    {
        if (GameObject* gameObject = root->GetGameObjectPtr())
            NotifyGameObjectChangedScene(*gameObject, destination, source);
    }
    // Listeners hear of the moved roots first, then of the merge, then of the unload if
    // UnloadScene accepts it.
    GetGlobalCallbacks().scenesMerged.Invoke(source, destination);
    UnloadScene(source, false);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = DynamicObjectCast<GameObject>(&object);
    if (gameObject == nullptr)
    {
        if (Quarn::Component* component = DynamicObjectCast<Quarn::Component>(&object))
            gameObject = component->GetGameObjectPtr();
    }
    if (gameObject == nullptr)
        return false;
    Transform* transform = gameObject->QueryTransform();
    QUARN_WARN_RETURN_IF(transform == nullptr || transform->GetParent() != nullptr, false,
                         "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    // Fetched after the checks, so a refused object does not cause the scene to be made.
    QuarnScene& keep = GetDontDestroyOnLoadScene();
    // Read before the unlisting below, which would lose it.
    QuarnScene* old = transform->GetListedScene();
    if (old == &keep)
        return true;
    QuarnScene::RemoveRootTransform(*transform);
    QuarnScene::AddRootTransform(keep, *transform);
    NotifyGameObjectChangedScene(*gameObject, &keep, old);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjectIDs(std::set<int32_t>& instanceIDs)
{
    instanceIDs.clear();
    // Reads the member instead of calling GetDontDestroyOnLoadScene(), which would create the
    // scene just to find it empty.
    if (m_DontDestroyOnLoadScene == nullptr)
        return;
    for (Transform* root = m_DontDestroyOnLoadScene->GetFirstRoot(); root != nullptr;
         root = m_DontDestroyOnLoadScene->GetNextRoot(*root))
    {
        if (GameObject* gameObject = root->GetGameObjectPtr())
            CollectReferencedObjects(*gameObject, instanceIDs);
    }
}

void RuntimeSceneManager::RemoveScene(QuarnScene* scene)
{
    if (scene == nullptr || scene == m_DontDestroyOnLoadScene)
        return;
    // The active pointer holds no reference, so it must be cleared before the releases below can
    // free the record. No contents are destroyed and no listener is told.
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    SceneManagerCpp::RemoveFrom(m_IntegratingScenes, scene);
    SceneManagerCpp::RemoveFrom(m_LoadingScenes, scene);
    SceneManagerCpp::RemoveFrom(m_Scenes, scene);
}

bool RuntimeSceneManager::SetActiveScene(QuarnScene* scene)
{
    if (scene == nullptr || !scene->IsLoaded() || scene == m_ActiveScene)
        return false;
    QuarnScene* previous = m_ActiveScene;
    // Set before the callbacks, so listeners calling GetActiveScene() get the new scene.
    m_ActiveScene = scene;
    scene->RegisterLevelGameManagers();
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous, scene);
    SceneManagerCpp::s_ScriptCallbacks.activeSceneChanged.Invoke(previous != nullptr ? previous->GetHandle() : 0,
                                                                 scene->GetHandle());
    return true;
}

QuarnScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return GetSceneBeingLoaded();
}

void RuntimeSceneManager::PushIntegratingScene(QuarnScene& scene)
{
    scene.Retain();
    m_IntegratingScenes.push_back(&scene);
}

void RuntimeSceneManager::PopIntegratingScene(QuarnScene& scene)
{
    // Takes out the given scene wherever it sits, not the top: popping A from A, B leaves B being
    // loaded.
    SceneManagerCpp::RemoveFrom(m_IntegratingScenes, &scene);
}

void RuntimeSceneManager::NotifyGameObjectChangedScene(GameObject& gameObject, QuarnScene* newScene, QuarnScene* oldScene)
{
    using SceneManagerCpp::CullingMaskOf;
    using SceneManagerCpp::PhysicsScenesDiffer;
    if (newScene == oldScene)
        return;
    // Read up front, because the object cannot be asked for it once a listener has destroyed it.
    // An object with ID 0 is not looked up and counts as alive.
    const int32_t id = gameObject.GetInstanceID();
    // A listener may destroy the game object.
    auto stillAlive = [&] { return id == 0 || FindLiveObject(id) == &gameObject; };
    GetGlobalCallbacks().gameObjectChangedScene.Invoke(gameObject, oldScene);
    for (size_t i = 0; i < m_ListenerCount && stillAlive(); ++i)
    {
        // Copied, because the callback may unregister and shift the array.
        const Listener listener = m_Listeners[i];
        listener.callback(gameObject, oldScene, listener.userData);
    }
    if (!stillAlive())
        return;
    // Its physics components belong to the old scene's physics scenes: going inactive and active
    // again moves them into the new scene's.
    if (gameObject.IsActive() && (newScene == nullptr || (oldScene != nullptr && PhysicsScenesDiffer(*oldScene, *newScene))))
    {
        // An active object is cycled when there is no new scene or when the physics scenes differ.
        // Coming from no scene, or between scenes that share physics, it only gets the refresh
        // below.
        gameObject.Deactivate(DeactivateOperation::Normal);
        if (!stillAlive())
            return;
        gameObject.Activate();
        if (!stillAlive())
            return;
    }
    else
    {
        gameObject.RefreshActivation();
    }
    // No scene counts as the default mask, so going from none to a scene with that mask stays
    // silent.
    if (CullingMaskOf(newScene) != CullingMaskOf(oldScene) && stillAlive())
        GetGlobalCallbacks().gameObjectSceneCullingMaskChanged.Invoke(gameObject);
}

bool RuntimeSceneManager::RegisterGameObjectChangedScene(GameObjectChangedSceneCallback callback, void* userData)
{
    if (callback == nullptr)
        return false;
    QUARN_FAIL_RETURN_IF(m_ListenerCount == kMaxListeners, false,
                         "Scene change listener registration failed: the list is full.");
    // Duplicates are not looked for: a pair registered twice runs twice and needs two
    // unregistrations.
    m_Listeners[m_ListenerCount++] = Listener{callback, userData};
    return true;
}

void RuntimeSceneManager::UnregisterGameObjectChangedScene(GameObjectChangedSceneCallback callback, void* userData)
{
    for (size_t i = 0; i < m_ListenerCount; ++i)
    {
        if (m_Listeners[i].callback == callback && m_Listeners[i].userData == userData)
        {
            // Closes the gap and keeps the call order: removing B from A, B, C puts C in slot 1
            // and the count at 2. The old last slot keeps its copy, which no loop reads.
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
    QuarnScene* listed = transform->GetListedScene();
    if (listed == newScene)
        return;
    // A caller's oldScene only changes what listeners are told; the root leaves the list it is in
    // either way.
    if (oldScene == nullptr)
        oldScene = listed;
    QuarnScene::RemoveRootTransform(*transform);
    QuarnScene::AddRootTransform(*newScene, *transform);
    if (RuntimeSceneManager* manager = GetSceneManager())
        manager->NotifyGameObjectChangedScene(gameObject, newScene, oldScene);
}
