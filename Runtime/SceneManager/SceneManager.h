#pragma once
// The runtime scene manager, as far as the object model needs it: the list of scenes, the stack of
// scenes being loaded (its top receives the roots that wake up from loading), the active scene, the
// "DontDestroyOnLoad" scene, and the notification that a game object changed scene. Loading and
// unloading of scene files complete it later.
//
// One instance (GetSceneManager), created by the init/clean-up registry. Threads: main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GameObject;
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
    QuarnScene* CreateScene(const char* path, int32_t buildIndex);
    // A new loaded scene without a path.
    QuarnScene* CreateEmptyScene();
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

    // The loading stack: a scene whose objects are being loaded.
    void PushLoadingScene(QuarnScene& scene);
    void PopLoadingScene(QuarnScene& scene);
    bool IsLoadingScenes() const { return !m_LoadingScenes.empty(); }
    // Top of the loading stack, or null.
    QuarnScene* GetSceneBeingLoaded() const { return m_LoadingScenes.empty() ? nullptr : m_LoadingScenes.back(); }

    // Nothing when the scenes are equal; otherwise the listeners run and the game object's
    // activation is re-evaluated.
    void OnGameObjectChangedScene(GameObject& gameObject, QuarnScene* newScene, QuarnScene* oldScene);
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
    dynamic_array<QuarnScene*> m_Scenes;        // each holds a reference
    dynamic_array<QuarnScene*> m_LoadingScenes; // each holds a reference
    QuarnScene* m_ActiveScene = nullptr;        // no reference
    QuarnScene* m_DontDestroyOnLoadScene = nullptr;
    Listener m_Listeners[kMaxListeners] = {};
    size_t m_ListenerCount = 0;
};

// Null outside the registry's start-up and clean-up passes.
RuntimeSceneManager* GetSceneManager();
// Enters the manager's creation and destruction into the init/clean-up registry.
void RegisterSceneManagerStatics(InitCleanupRegistry& registry);

// Moves a root game object into `newScene`'s root list and notifies the scene manager; nothing when
// it is already there, when it has no transform or when it is not a root (a child follows its root).
// `oldScene` null: the scene it was listed in.
void SetGameObjectScene(GameObject& gameObject, QuarnScene* newScene, QuarnScene* oldScene);
