// The natives of the script class QuarnEngine.Object (naming, hide flags, destruction, cloning, search
// by type and by instance ID), and those of QuarnEngine.GameObject, QuarnEngine.Behaviour and
// QuarnEngine.LayerMask that read or set plain state of engine objects. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/ScriptingDestroy.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"
#include "Runtime/Scripting/ScriptingStringArgument.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace ObjectBindings
{
ScriptingStringPtr GetName(ScriptingObjectPtr obj)
{
    return ScriptingStringNew(GetNativeOfScriptObject<Object>(obj).GetName());
}

// A null name sets the empty name.
void SetName(ScriptingObjectPtr obj, ScriptingStringPtr name)
{
    ScriptingStringArgument text(name);
    Object& object = GetNativeOfScriptObject<Object>(obj);
    object.SetName(text.ToCoreString().c_str());
}

// Only a root game object, or a component of one, moves to the scene that survives loads.
void DontDestroyOnLoad(ScriptingObjectPtr target)
{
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

int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(Object::GetOffsetOfInstanceIdMember());
}

// "null" for a null or destroyed object; else the name and the script class's full name for objects
// backed by a script class, "QuarnEngine." and the native class name for the others.
ScriptingStringPtr ToString(ScriptingObjectPtr obj)
{
    Object* object = ScriptingObjectWithIntPtrField<Object>(obj).GetPtr();
    if (object == nullptr)
        return ScriptingStringNew("null");
    if (IManagedObjectHost* host = GetManagedObjectHost(object))
        if (ScriptingClassPtr klass = host->GetManagedObjectClass())
        {
            const char* nameSpace = ScriptingClassGetNamespace(klass);
            const core::string type = nameSpace[0] != '\0'
                                          ? Format("%s.%s", nameSpace, ScriptingClassGetName(klass))
                                          : core::string(ScriptingClassGetName(klass));
            return ScriptingStringNew(Format("%s (%s)", object->GetName(), type.c_str()).c_str());
        }
    return ScriptingStringNew(Format("%s (QuarnEngine.%s)", object->GetName(), object->GetClassName()).c_str());
}

// A null or destroyed object has instance ID 0, which names nothing: a silent no-op.
void Destroy(ScriptingObjectPtr obj, float t)
{
    Scripting::DestroyObjectFromScripting(GetInstanceIDFromScriptingWrapper(obj), t);
}

void DestroyImmediate(ScriptingObjectPtr obj, bool allowDestroyingAssets)
{
    ScriptingExceptionPtr exception = nullptr;
    Scripting::DestroyObjectFromScriptingImmediate(ScriptingObjectWithIntPtrField<Object>(obj).GetPtr(),
                                                   allowDestroyingAssets, &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
}

// Only objects already loaded: an unknown ID gives null and nothing is read from a file.
ScriptingObjectPtr FindObjectFromInstanceID(int32_t instanceID)
{
    Object* object = FindLiveObject(instanceID);
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

ScriptingArrayPtr FindObjectsOfType(ScriptingSystemTypePtr type)
{
    return FindAllObjectsOfType(type, kFindActiveSceneObjects);
}

ScriptingObjectPtr Internal_CloneSingle(ScriptingObjectPtr data)
{
    Object* clone = CloneObject(GetNativeOfScriptObject<Object>(data));
    return clone != nullptr ? GetOrCreateScriptingWrapper(clone) : nullptr;
}

ScriptingObjectPtr Internal_InstantiateSingle_Injected(ScriptingObjectPtr data, const Vector3f* pos,
                                                       const Quaternionf* rot)
{
    Object* clone = CloneObjectAt(GetNativeOfScriptObject<Object>(data), *pos, *rot);
    return clone != nullptr ? GetOrCreateScriptingWrapper(clone) : nullptr;
}

ScriptingObjectPtr Internal_InstantiateSingleWithParent_Injected(ScriptingObjectPtr data, ScriptingObjectPtr parent,
                                                                 const Vector3f* pos, const Quaternionf* rot)
{
    Object& source = GetNativeOfScriptObject<Object>(data);
    Transform* parentTransform = DynamicObjectCast<Transform>(&GetNativeOfScriptObject<Object>(parent));
    if (parentTransform == nullptr)
        ScriptingRaiseNullReferenceException();
    Object* clone = CloneObjectUnder(source, *parentTransform, *pos, *rot);
    return clone != nullptr ? GetOrCreateScriptingWrapper(clone) : nullptr;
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
