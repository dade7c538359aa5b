#include "Runtime/Export/SceneScriptEvents.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"

namespace SceneScriptEventsCpp
{
using Proxy = Scripting::QuarnEngine::SceneManagement::SceneManagerProxy;

// Without loaded script assemblies there is nobody to tell. A handler's exception is logged by the
// invocation and does not stop the scene manager.
void SceneLoaded(int32_t handle, int32_t mode)
{
    if (GetLoadedCoreScriptingClasses() == nullptr)
        return;
    // The script side knows single (0) and additive (1); the player's first scene arrives as single.
    Proxy::Internal_SceneLoaded(&handle, mode == 1 ? 1 : 0);
}

void SceneUnloaded(int32_t handle)
{
    if (GetLoadedCoreScriptingClasses() == nullptr)
        return;
    Proxy::Internal_SceneUnloaded(&handle);
}

void ActiveSceneChanged(int32_t previousHandle, int32_t newHandle)
{
    if (GetLoadedCoreScriptingClasses() == nullptr)
        return;
    Proxy::Internal_ActiveSceneChanged(&previousHandle, &newHandle);
}
} // namespace SceneScriptEventsCpp

void RegisterSceneScriptEvents()
{
    SceneScriptCallbacks& callbacks = GetSceneScriptCallbacks();
    if (!callbacks.sceneLoaded.IsRegistered(&SceneScriptEventsCpp::SceneLoaded))
        callbacks.sceneLoaded.Register(&SceneScriptEventsCpp::SceneLoaded);
    if (!callbacks.sceneUnloaded.IsRegistered(&SceneScriptEventsCpp::SceneUnloaded))
        callbacks.sceneUnloaded.Register(&SceneScriptEventsCpp::SceneUnloaded);
    if (!callbacks.activeSceneChanged.IsRegistered(&SceneScriptEventsCpp::ActiveSceneChanged))
        callbacks.activeSceneChanged.Register(&SceneScriptEventsCpp::ActiveSceneChanged);
}

void UnregisterSceneScriptEvents()
{
    SceneScriptCallbacks& callbacks = GetSceneScriptCallbacks();
    callbacks.sceneLoaded.Unregister(&SceneScriptEventsCpp::SceneLoaded);
    callbacks.sceneUnloaded.Unregister(&SceneScriptEventsCpp::SceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&SceneScriptEventsCpp::ActiveSceneChanged);
}
