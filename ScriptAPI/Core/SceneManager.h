#pragma once
// QuarnEngine.SceneManagement: the Scene handle value, the load parameters, and the static class
// SceneManager through which game code lists, loads and moves between scenes and hears of scenes
// loaded, unloaded and activated. A synchronous load is an asynchronous one the engine must finish at
// the next frame: the returned scene is the last of the list, still loading until that frame.
// Main thread, except the event accessors (any thread).
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptEventDeclared.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::SceneManagement
{
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

enum class LocalPhysicsMode : int32_t
{
    None = 0,
    Physics2D = 1,
    Physics3D = 2,
};

// A scene of the engine's scene manager, by handle; 0 is no scene.
struct Scene
{
    SCRIPT_STRUCT(Scene)
    int32_t m_Handle;

    int32_t get_handle() const { return m_Handle; }
    // Null when no scene has the handle (any more).
    ScriptRuntime::Ref<System::String> get_name() const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const { return m_Handle; }
};

struct LoadSceneParameters
{
    SCRIPT_STRUCT(LoadSceneParameters)
    LoadSceneMode loadSceneMode;
    LocalPhysicsMode localPhysicsMode;

    void Ctor(LoadSceneMode mode)
    {
        loadSceneMode = mode;
        localPhysicsMode = LocalPhysicsMode::None;
    }
};

class SceneManager final : public System::Object
{
    SCRIPT_CLASS(SceneManager, System::Object)

public:
    using SceneLoadedAction = System::Action<Scene, LoadSceneMode>;
    using SceneUnloadedAction = System::Action<Scene>;
    using ActiveSceneChangedAction = System::Action<Scene, Scene>;

    static int32_t get_sceneCount();
    static Scene GetActiveScene();
    // An index outside the list raises IndexOutOfRangeException.
    static Scene GetSceneAt(int32_t index);

    // A scene that is not in the build settings is logged and nothing loads; the scene that was last
    // in the list is returned then.
    static Scene LoadScene(ScriptRuntime::Ref<System::String> sceneName);
    static Scene LoadScene(ScriptRuntime::Ref<System::String> sceneName, LoadSceneMode mode);
    static Scene LoadScene(ScriptRuntime::Ref<System::String> sceneName, LoadSceneParameters parameters);
    static Scene LoadScene(int32_t sceneBuildIndex);
    static Scene LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    // Null when the scene is not in the build settings (logged).
    static ScriptRuntime::Ref<AsyncOperation> LoadSceneAsync(ScriptRuntime::Ref<System::String> sceneName);
    static ScriptRuntime::Ref<AsyncOperation> LoadSceneAsync(ScriptRuntime::Ref<System::String> sceneName,
                                                             LoadSceneMode mode);
    static ScriptRuntime::Ref<AsyncOperation> LoadSceneAsync(int32_t sceneBuildIndex);
    // Moves a root game object to a loaded scene: a null or destroyed object raises ArgumentNullException,
    // a scene that is not valid or not loaded and a child object raise ArgumentException.
    static void MoveGameObjectToScene(ScriptRuntime::Ref<GameObject> go, Scene scene);

    SCRIPT_STATIC_EVENT_DECLARED(sceneLoaded, SceneLoadedAction)
    SCRIPT_STATIC_EVENT_DECLARED(sceneUnloaded, SceneUnloadedAction)
    SCRIPT_STATIC_EVENT_DECLARED(activeSceneChanged, ActiveSceneChangedAction)

    static inline ScriptRuntime::Ref<SceneLoadedAction> sceneLoaded;
    static inline ScriptRuntime::Ref<SceneUnloadedAction> sceneUnloaded;
    static inline ScriptRuntime::Ref<ActiveSceneChangedAction> activeSceneChanged;

private:
    // Called by the engine by name.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    static ScriptRuntime::Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(ScriptRuntime::Ref<System::String> sceneName,
                                                                              int32_t sceneBuildIndex,
                                                                              LoadSceneParameters parameters,
                                                                              bool mustCompleteNextFrame);
    static Scene LoadLast(ScriptRuntime::Ref<System::String> sceneName, int32_t sceneBuildIndex,
                          LoadSceneParameters parameters);
};
} // namespace QuarnEngine::SceneManagement

SCRIPT_ENUM(QuarnEngine::SceneManagement::LoadSceneMode)
SCRIPT_ENUM(QuarnEngine::SceneManagement::LocalPhysicsMode)
