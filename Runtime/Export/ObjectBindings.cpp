// The natives of the script classes QuarnEngine.Object, QuarnEngine.GameObject, QuarnEngine.Behaviour
// and QuarnEngine.LayerMask that read or set plain state of engine objects. Main thread.
#include "Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/ScriptBindingObjects.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"

namespace ObjectBindings
{
ScriptingStringPtr GetName(ScriptingObjectPtr obj)
{
    return ScriptingStringNew(GetNativeOfScriptObject<Object>(obj).GetName());
}

void SetName(ScriptingObjectPtr obj, ScriptingStringPtr name)
{
    Object& object = GetNativeOfScriptObject<Object>(obj);
    object.SetName(ScriptingStringToCoreString(name).c_str());
}

// Only a root game object, or a component of one, moves to the scene that survives loads.
void DontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (target == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("target"));
    Object& object = GetNativeOfScriptObject<Object>(target);
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->DontDestroyOnLoad(object);
}

int32_t get_hideFlags(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(GetNativeOfScriptObject<Object>(self).GetHideFlags());
}

void set_hideFlags(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<Object>(self).SetHideFlags(static_cast<uint32_t>(value));
}
} // namespace ObjectBindings

namespace GameObjectBindings
{
bool get_activeSelf(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<GameObject>(self).IsSelfActive();
}

bool get_activeInHierarchy(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<GameObject>(self).IsActive();
}

void SetActive(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<GameObject>(self).SetActive(value);
}

int32_t get_layer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(GetNativeOfScriptObject<GameObject>(self).GetLayer());
}

// A layer outside 0..31 is refused (and logged) by the game object; a negative one stays negative.
void set_layer(ScriptingObjectPtr self, int32_t value)
{
    GameObject& gameObject = GetNativeOfScriptObject<GameObject>(self);
    gameObject.SetLayer(value < 0 ? GameObject::kLayerCount : static_cast<uint32_t>(value));
}
} // namespace GameObjectBindings

namespace BehaviourBindings
{
bool get_enabled(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Behaviour>(self).GetEnabled();
}

void set_enabled(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<Behaviour>(self).SetEnabled(value);
}
} // namespace BehaviourBindings

namespace LayerMaskBindings
{
// -1 for a name no layer has (and for null, or before the tag manager is loaded).
int32_t NameToLayer(ScriptingStringPtr layerName)
{
    TagManager* tags = GetTagManagerIfExists();
    if (layerName == nullptr || tags == nullptr)
        return -1;
    return tags->StringToLayer(ScriptingStringToCoreString(layerName));
}
} // namespace LayerMaskBindings
