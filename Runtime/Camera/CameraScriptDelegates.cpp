/*
 * Passes a camera to one of the script side's delegate methods, picked by the enum value; the call
 * is dropped silently when scripting is absent or shutting down, or when the class table or the
 * method is missing.
 */
#include "Runtime/Camera/CameraScriptDelegates.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

void FireScriptCameraDelegate(Camera& camera, CameraScriptDelegate which)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr || scripting->IsBeingDestroyed())
        return;
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    if (classes == nullptr)
        return;
    // Stays null for a value outside the three cases, so the null test after the switch ends the
    // call.
    ScriptingMethodPtr method = nullptr;
    switch (which)
    {
    case CameraScriptDelegate::PreCull:
        method = classes->cameraFireOnPreCull;
        break;
    case CameraScriptDelegate::PreRender:
        method = classes->cameraFireOnPreRender;
        break;
    case CameraScriptDelegate::PostRender:
        method = classes->cameraFireOnPostRender;
        break;
    }
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(GetOrCreateScriptingWrapper(&camera));
    invocation.InvokeIfValid();
}
