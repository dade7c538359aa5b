// The natives of the script classes QuarnEngine.SceneManagement.Scene and SceneManager and of
// QuarnEngine.AsyncOperation: scene handles in and out of the runtime scene manager, scene loads
// started through the loading machinery's hooks, and the script objects that stand for pending
// operations. Main thread, except AsyncOperation's InternalDestroy (also the finaliser thread).
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/Export/ScriptAsyncOperationObjects.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/SceneManager/LoadSceneParameters.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace SceneManagerBindingsCpp
{
const AsyncOperationHooks* HooksOrLog()
{
    const AsyncOperationHooks* hooks = GetAsyncOperationHooks();
    QUARN_FAIL_RETURN_IF(hooks == nullptr, nullptr,
                         "Asynchronous operations are not available before the engine has started.");
    return hooks;
}

// The receiver's native operation; raises when the script object holds none.
void* NativeOf(ScriptingObjectPtr self)
{
    void* operation = ScriptingObjectWithIntPtrField<void>(self).GetPtr();
    if (operation == nullptr || GetAsyncOperationHooks() == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return operation;
}

// A new script object of the class AsyncOperation bound to the operation (which passes its reference
// to it); null when none can be made.
ScriptingObjectPtr CreateScriptAsyncOperation(void* operation)
{
    ScriptingClassPtr klass = GetCoreScriptingClasses() != nullptr ? GetCoreScriptingClasses()->asyncOperation : nullptr;
    return NewScriptAsyncOperation(operation, klass);
}
} // namespace SceneManagerBindingsCpp

namespace SceneBindings
{
ScriptingStringPtr GetNameInternal(int32_t handle)
{
    RuntimeSceneManager* manager = GetSceneManager();
    QuarnScene* scene = manager != nullptr ? manager->GetSceneByHandle(handle) : nullptr;
    return scene != nullptr ? ScriptingStringNew(scene->GetName()) : nullptr;
}
} // namespace SceneBindings

namespace SceneManagerBindings
{
int32_t get_sceneCount()
{
    RuntimeSceneManager* manager = GetSceneManager();
    return manager != nullptr ? static_cast<int32_t>(manager->GetSceneCount()) : 0;
}

void GetActiveScene_Injected(int32_t* result)
{
    RuntimeSceneManager* manager = GetSceneManager();
    QuarnScene* scene = manager != nullptr ? manager->GetActiveScene() : nullptr;
    *result = scene != nullptr ? scene->GetHandle() : 0;
}

void GetSceneAt_Injected(int32_t index, int32_t* result)
{
    *result = 0;
    RuntimeSceneManager* manager = GetSceneManager();
    if (index < 0 || manager == nullptr || static_cast<size_t>(index) >= manager->GetSceneCount())
        ScriptingRaiseException(ScriptingCreateIndexOutOfRangeException("Scene index \"%d\" is out of range.", index));
    *result = manager->GetSceneAt(static_cast<size_t>(index))->GetHandle();
}

ScriptingObjectPtr LoadSceneAsyncNameIndexInternal_Injected(ScriptingStringPtr sceneName, int32_t buildIndex,
                                                            const LoadSceneParameters* parameters,
                                                            bool mustCompleteNextFrame)
{
    const AsyncOperationHooks* hooks = SceneManagerBindingsCpp::HooksOrLog();
    if (hooks == nullptr)
        return nullptr;
    const core::string name = sceneName != nullptr ? ScriptingStringToCoreString(sceneName) : core::string();
    void* operation = hooks->loadSceneAsync(name.c_str(), buildIndex, parameters->loadSceneMode,
                                            parameters->localPhysicsMode, mustCompleteNextFrame);
    return SceneManagerBindingsCpp::CreateScriptAsyncOperation(operation);
}

void MoveGameObjectToScene_Injected(ScriptingObjectPtr gameObject, const int32_t* sceneHandle)
{
    GameObject* native = ScriptingObjectWithIntPtrField<GameObject>(gameObject).GetPtr();
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("go"));
    RuntimeSceneManager* manager = GetSceneManager();
    QuarnScene* destination = manager != nullptr ? manager->GetSceneByHandle(*sceneHandle) : nullptr;
    if (destination == nullptr)
        ScriptingRaiseArgumentException("Destination scene is not valid");
    if (destination->GetLoadingState() == QuarnScene::LoadingState::NotLoaded)
        ScriptingRaiseArgumentException("Destination scene is not loaded");
    Transform* transform = native->QueryComponent<Transform>();
    if (transform == nullptr || transform->GetParent() != nullptr)
        ScriptingRaiseArgumentException("Gameobject is not a root in a scene");
    QuarnScene* current = transform->GetScene();
    if (current == destination)
        return;
    SetGameObjectScene(*native, destination, current);
}
} // namespace SceneManagerBindings

namespace AsyncOperationBindings
{
// Called by the script object's finaliser, possibly on the finaliser thread: the engine may still
// hold its own reference, so the operation lives on until that one goes too.
void InternalDestroy(void* operation)
{
    if (operation == nullptr)
        return;
    const AsyncOperationHooks* hooks = GetAsyncOperationHooks();
    if (hooks == nullptr)
        return;
    hooks->detachScriptObject(operation);
    hooks->releaseReference(operation);
}

bool get_isDone(ScriptingObjectPtr self)
{
    void* operation = SceneManagerBindingsCpp::NativeOf(self);
    return GetAsyncOperationHooks()->isDone(operation);
}

float get_progress(ScriptingObjectPtr self)
{
    void* operation = SceneManagerBindingsCpp::NativeOf(self);
    return GetAsyncOperationHooks()->getProgress(operation);
}
} // namespace AsyncOperationBindings
