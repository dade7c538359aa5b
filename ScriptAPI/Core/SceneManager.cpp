/*
 * Forwards scene queries, loads and moves from script code to engine functions found by their full
 * script signature, and passes the engine's scene notifications on to script delegates. The
 * LoadScene overloads funnel into LoadLast, which requests the load and then reads the last entry
 * of the scene list. The LoadSceneAsync overloads go straight to LoadSceneAsyncNameIndexInternal
 * and hand back its operation. Both routes share that one internal call and differ in its
 * mustCompleteNextFrame flag. The event fields are shared between threads, so adding, removing and
 * reading handlers take s_EventLock.
 */
#include "ScriptAPI/Core/SceneManager.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/SceneManager/LoadSceneParameters.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"

#include <mutex>

namespace QuarnEngine::SceneManagement
{
namespace SceneManagerCpp
{
// The event fields may be changed from any thread; one lock orders the read-combine-store of each.
std::mutex s_EventLock;

// Without the lock, two threads adding handlers at once could both start from the same old value,
// and the later store would drop the other's handler.
template <class Action>
void Combine(ScriptRuntime::Ref<Action>& field, const ScriptRuntime::Ref<Action>& handler)
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    field += handler;
}

template <class Action>
void Remove(ScriptRuntime::Ref<Action>& field, const ScriptRuntime::Ref<Action>& handler)
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    field -= handler;
}

// Returns its own reference, and the lock is released on return, before the caller invokes
// anything. A handler may therefore add or remove handlers while it runs; std::mutex is not
// recursive, so invoking under the lock would block there.
template <class Action> ScriptRuntime::Ref<Action> Read(const ScriptRuntime::Ref<Action>& field)
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    return field;
}
} // namespace SceneManagerCpp

ScriptRuntime::Ref<System::String> Scene::get_name() const
{
    // A function-local static, so the lookup object is built on the first call and reused. The
    // template argument gives the C++ type of the function and the string its script signature;
    // both must describe the same function.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_SceneManagement_Scene__GetNameInternal> s_Call(
        "QuarnEngine.SceneManagement.Scene::GetNameInternal(System.Int32)");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()(m_Handle));
}

bool Scene::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    // A null result from AsBoxed counts as unequal, so the handle is read only from a real boxed
    // Scene.
    const Scene* scene = AsBoxed<Scene>(other);
    return scene != nullptr && scene->m_Handle == m_Handle;
}

int32_t SceneManager::get_sceneCount()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_SceneManagement_SceneManager__get_sceneCount>
        s_Call("QuarnEngine.SceneManagement.SceneManager::get_sceneCount()");
    return s_Call.Get()();
}

Scene SceneManager::GetActiveScene()
{
    static ScriptRuntime::InternalCall<
        ScriptBindingTypes::QuarnEngine_SceneManagement_SceneManager__GetActiveScene_Injected>
        s_Call("QuarnEngine.SceneManagement.SceneManager::GetActiveScene_Injected(QuarnEngine.SceneManagement.Scene&)");
    // The engine returns the scene through the pointer. Starting from handle 0 means the result
    // reads as no scene if nothing is written.
    Scene scene{0};
    s_Call.Get()(&scene.m_Handle);
    return scene;
}

Scene SceneManager::GetSceneAt(int32_t index)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_SceneManagement_SceneManager__GetSceneAt_Injected>
        s_Call("QuarnEngine.SceneManagement.SceneManager::GetSceneAt_Injected(System.Int32,QuarnEngine."
               "SceneManagement.Scene&)");
    Scene scene{0};
    s_Call.Get()(index, &scene.m_Handle);
    return scene;
}

ScriptRuntime::Ref<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(
    ScriptRuntime::Ref<System::String> sceneName, int32_t sceneBuildIndex, LoadSceneParameters parameters,
    bool mustCompleteNextFrame)
{
    static ScriptRuntime::InternalCall<
        ScriptBindingTypes::QuarnEngine_SceneManagement_SceneManager__LoadSceneAsyncNameIndexInternal_Injected>
        s_Call("QuarnEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected(System.String,"
               "System.Int32,QuarnEngine.SceneManagement.LoadSceneParameters&,System.Boolean)");
    // The cast below hands the script struct to the engine as its own type of the same name. Only
    // the size is checked here, so the order and meaning of the fields must be kept in step by
    // hand.
    static_assert(sizeof(LoadSceneParameters) == sizeof(::LoadSceneParameters));
    ScriptingObjectPtr operation = s_Call.Get()(sceneName.Get(), sceneBuildIndex,
                                                reinterpret_cast<const ::LoadSceneParameters*>(&parameters),
                                                mustCompleteNextFrame);
    return ScriptRuntime::Ref<AsyncOperation>::FromObject(operation);
}

Scene SceneManager::LoadLast(ScriptRuntime::Ref<System::String> sceneName, int32_t sceneBuildIndex,
                             LoadSceneParameters parameters)
{
    // The load has to be requested before the count is read, because the new scene is expected at
    // the end of the list. With one scene present, an additive load makes the count 2 and index 1
    // is returned. The operation is dropped, as callers of LoadScene get the scene instead.
    LoadSceneAsyncNameIndexInternal(sceneName, sceneBuildIndex, parameters, true);
    return GetSceneAt(get_sceneCount() - 1);
}

Scene SceneManager::LoadScene(ScriptRuntime::Ref<System::String> sceneName)
{
    // A scene is identified either by name, with -1 as the build index, or by build index, with a
    // null name. The overloads below keep to the same pairing.
    return LoadLast(sceneName, -1, LoadSceneParameters{LoadSceneMode::Single, LocalPhysicsMode::None});
}

Scene SceneManager::LoadScene(ScriptRuntime::Ref<System::String> sceneName, LoadSceneMode mode)
{
    return LoadLast(sceneName, -1, LoadSceneParameters{mode, LocalPhysicsMode::None});
}

Scene SceneManager::LoadScene(ScriptRuntime::Ref<System::String> sceneName, LoadSceneParameters parameters)
{
    return LoadLast(sceneName, -1, parameters);
}

Scene SceneManager::LoadScene(int32_t sceneBuildIndex)
{
    return LoadLast(nullptr, sceneBuildIndex, LoadSceneParameters{LoadSceneMode::Single, LocalPhysicsMode::None});
}

Scene SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    return LoadLast(nullptr, sceneBuildIndex, parameters);
}

ScriptRuntime::Ref<AsyncOperation> SceneManager::LoadSceneAsync(ScriptRuntime::Ref<System::String> sceneName)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1,
                                           LoadSceneParameters{LoadSceneMode::Single, LocalPhysicsMode::None}, false);
}

ScriptRuntime::Ref<AsyncOperation> SceneManager::LoadSceneAsync(ScriptRuntime::Ref<System::String> sceneName,
                                                                LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, LoadSceneParameters{mode, LocalPhysicsMode::None}, false);
}

ScriptRuntime::Ref<AsyncOperation> SceneManager::LoadSceneAsync(int32_t sceneBuildIndex)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex,
                                           LoadSceneParameters{LoadSceneMode::Single, LocalPhysicsMode::None}, false);
}

void SceneManager::MoveGameObjectToScene(ScriptRuntime::Ref<GameObject> go, Scene scene)
{
    static ScriptRuntime::InternalCall<
        ScriptBindingTypes::QuarnEngine_SceneManagement_SceneManager__MoveGameObjectToScene_Injected>
        s_Call("QuarnEngine.SceneManagement.SceneManager::MoveGameObjectToScene_Injected(QuarnEngine.GameObject,"
               "QuarnEngine.SceneManagement.Scene&)");
    // The address is that of this function's own copy of the scene, so the caller's value cannot
    // change through it.
    s_Call(go.Get(), &scene.m_Handle);
}

// Combine and Remove are handed to the macro so that changes to each event field go through the
// lock that Read also takes.
SCRIPT_STATIC_EVENT_DEFINED(SceneManager, sceneLoaded, SceneManagerCpp::Combine, SceneManagerCpp::Remove, sceneLoaded)

SCRIPT_STATIC_EVENT_DEFINED(SceneManager, sceneUnloaded, SceneManagerCpp::Combine, SceneManagerCpp::Remove, sceneUnloaded)

SCRIPT_STATIC_EVENT_DEFINED(SceneManager, activeSceneChanged, SceneManagerCpp::Combine, SceneManagerCpp::Remove,
                            activeSceneChanged)

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    // The local reference keeps the delegate alive during the call even if a handler clears the
    // field. With no handlers it is null and the notification ends here.
    if (ScriptRuntime::Ref<SceneLoadedAction> handlers = SceneManagerCpp::Read(sceneLoaded))
        handlers->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    if (ScriptRuntime::Ref<SceneUnloadedAction> handlers = SceneManagerCpp::Read(sceneUnloaded))
        handlers->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    if (ScriptRuntime::Ref<ActiveSceneChangedAction> handlers = SceneManagerCpp::Read(activeSceneChanged))
        handlers->Invoke(previousActiveScene, newActiveScene);
}
} // namespace QuarnEngine::SceneManagement
