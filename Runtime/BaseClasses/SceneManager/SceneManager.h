#pragma once
// The runtime scene manager: the list of scenes (creation order; the script API's scene indices),
// the scenes still loading, the stack of scenes in their load's main-thread completion (its top
// receives the roots that wake up from loading), the active scene, the "DontDestroyOnLoad" scene,
// the unloading of scenes and the notification that a game object changed scene. Starting a scene
// load (which needs the preload manager) lives with the load operations in Runtime/Misc/PreloadManager.
//
// One instance (GetSceneManager), created by the init/clean-up registry. Threads: main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <set>

class GameObject;
class Object;
class InitCleanupRegistry;
class QuarnScene;

class RuntimeSceneManager
{
public:
    // Called after a game object moved from oldScene (may be null) to its new scene.
    using GameObjectChangedSceneCallback = void (*)(GameObject& gameObject, QuarnScene* oldScene, void* userData);
    static constexpr size_t kMaxListeners = 16;

    explicit RuntimeSceneManager(MemLabelId label);
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // Searches the scene list, then the "DontDestroyOnLoad" scene.
    virtual QuarnScene* GetSceneByHandle(int32_t handle) const;

    // A new scene, not loaded, appended to the scene list (which holds its reference).
    QuarnScene* CreateScene(const char* path, int32_t buildIndex, const char* sharedAssetsFile = "",
                            MemLabelId label = kMemSceneManager);
    // A new loaded scene without a path, with its default level game managers.
    QuarnScene* CreateEmptyScene();
    // An empty scene that becomes the active one (the player makes one before its first scene).
    QuarnScene* CreateAndActivateEmptyScene();
    // Leaves the lists (and the active place) and drops their references.
    void RemoveScene(QuarnScene* scene);
    size_t GetSceneCount() const { return m_Scenes.size(); }
    QuarnScene* GetSceneAt(size_t index) const { return index < m_Scenes.size() ? m_Scenes[index] : nullptr; }
    // Made on first use, so that bringing the manager up takes no identity from the instance-ID
    // counter (the first objects of a fresh process get fixed IDs).
    QuarnScene& GetDontDestroyOnLoadScene();

    // True when the scene is loaded and became active.
    bool SetActiveScene(QuarnScene* scene);
    // The active scene, else the top of the loading stack, else null.
    QuarnScene* GetActiveScene() const;

    // Every listed scene whose state is not "not loaded".
    void GetLoadedScenes(dynamic_array<QuarnScene*>& scenes) const;

    // Scenes whose load operation has not completed (each holds a reference); state "loading".
    void AddLoadingScene(QuarnScene& scene);
    bool IsLoadingScenes() const { return !m_LoadingScenes.empty(); }
    // The integrating stack: scenes in their load's main-thread completion.
    void PushIntegratingScene(QuarnScene& scene);
    void PopIntegratingScene(QuarnScene& scene);
    // Top of the integrating stack, or null.
    QuarnScene* GetSceneBeingLoaded() const
    {
        return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
    }
    // The top of the integrating stack becomes loaded and leaves the loading list and the stack;
    // it becomes active when no scene is. mode: 0 single, 1 additive, 2 the first scene.
    void FinishSceneLoad(QuarnScene& scene, int32_t mode);

    // False outside the list, while loading or unloading, and (warned) for the last loaded scene.
    bool CanUnloadScene(QuarnScene* scene) const;
    // Destroys the scene's contents and removes it from the list; false when it cannot be unloaded.
    bool UnloadScene(QuarnScene* scene, bool destroyOwnedObjects);
    // Destroys the roots' game objects (and the owned objects when asked), then the level managers.
    void UnloadSceneContents(QuarnScene& scene, bool destroyOwnedObjects);
    // After the world's objects were destroyed: every loaded or unloading scene leaves the list
    // (scenes still loading stay); no scene is active afterwards.
    void FinishUnloadingScenes();
    // The player quits: scenes still loading are unloaded and dropped.
    void AbortLoadingScenesAtQuit();
    // Source's roots move to the end of destination's; source is unloaded.
    virtual void MergeScenes(QuarnScene* source, QuarnScene* destination);

    // A root game object (or a component's) moves to the "DontDestroyOnLoad" scene; false (warned)
    // for a child, false (silent) for an object that is neither.
    bool DontDestroyOnLoad(Object& object);
    // The instance IDs of the "DontDestroyOnLoad" scene's game objects and of everything they
    // reference, followed through serialized references.
    void CollectDontDestroyOnLoadObjectIDs(std::set<int32_t>& instanceIDs);

    // Nothing when the scenes are equal; otherwise the listeners run and the game object's
    // activation is re-evaluated.
    void NotifyGameObjectChangedScene(GameObject& gameObject, QuarnScene* newScene, QuarnScene* oldScene);
    // False (logged) when the list is full.
    bool RegisterGameObjectChangedScene(GameObjectChangedSceneCallback callback, void* userData);
    void UnregisterGameObjectChangedScene(GameObjectChangedSceneCallback callback, void* userData);

private:
    struct Listener
    {
        GameObjectChangedSceneCallback callback;
        void* userData;
    };

    MemLabelId m_Label;
    dynamic_array<QuarnScene*> m_Scenes;            // each holds a reference
    dynamic_array<QuarnScene*> m_LoadingScenes;     // each holds a reference
    QuarnScene* m_ActiveScene = nullptr;            // no reference
    dynamic_array<QuarnScene*> m_IntegratingScenes; // each holds a reference while it integrates
    QuarnScene* m_DontDestroyOnLoadScene = nullptr;
    Listener m_Listeners[kMaxListeners] = {};
    size_t m_ListenerCount = 0;
};

// Null outside the registry's start-up and clean-up passes.
RuntimeSceneManager* GetSceneManager();

// What the script side hears of scenes, as its scene manager class's internal methods take it
// (handles, 0 for none): a scene finished loading (mode 0 single, 1 additive, 2 the first scene),
// a scene's contents were unloaded, the active scene changed. The scripting layer registers its
// callers here; with nothing registered the scene manager works all the same. Main thread.
struct SceneScriptCallbacks
{
    CallbackArray<int32_t, int32_t> sceneLoaded;
    CallbackArray<int32_t> sceneUnloaded;
    CallbackArray<int32_t, int32_t> activeSceneChanged;
};
SceneScriptCallbacks& GetSceneScriptCallbacks();
// Enters the manager's creation and destruction into the init/clean-up registry.
void RegisterSceneManagerStatics(InitCleanupRegistry& registry);

// Moves a root game object into `newScene`'s root list and notifies the scene manager; nothing when
// it is already there, when it has no transform or when it is not a root (a child follows its root).
// `oldScene` null: the scene it was listed in.
void SetGameObjectScene(GameObject& gameObject, QuarnScene* newScene, QuarnScene* oldScene);
