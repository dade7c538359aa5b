// The natives of the script class QuarnEngine.GUILayer: the hit test of the layer's camera. Main
// thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace GUILayerBindings
{
// The element under the screen position (pixels; z unused), or null; a layer without a camera on its
// game object hits nothing.
ScriptingObjectPtr HitTest_Injected(ScriptingObjectPtr self, const Vector3f* screenPosition)
{
    GUILayer& layer = GetNativeOfScriptObject<GUILayer>(self);
    GameObject* gameObject = layer.GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(layer.HitTest(*camera, Vector2f(screenPosition->x, screenPosition->y)));
}
} // namespace GUILayerBindings
