/*
 * Carries out script requests to destroy objects, either delayed or at once. Both paths turn away
 * asset bundles and ask IsDestroyAllowedNow before they hand the object on. The delayed path first
 * switches off the object's behaviours when no positive delay is given. Since that can run
 * callbacks, it then looks the object up again by its ID.
 */
#include "Runtime/GameCode/ScriptingDestroy.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

namespace ScriptingDestroyCpp
{
// The list is re-read at every step: a behaviour's disable callback may add or remove components.
void DisableBehavioursOfGameObject(GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(gameObject.GetComponentPtrAtIndex(i)))
            behaviour->SetEnabled(false);
}

// Objects that are neither a behaviour nor a game object pass through unchanged.
void DisableNow(Object& object)
{
    if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(&object))
    {
        behaviour->SetEnabled(false);
        return;
    }
    GameObject* gameObject = DynamicObjectCast<GameObject>(&object);
    if (gameObject == nullptr)
        return;
    // Taken before the callbacks run, because the pointer may be dead afterwards. The check below
    // compares addresses and does not read through the old pointer.
    const int32_t id = gameObject->GetInstanceID();
    DisableBehavioursOfGameObject(*gameObject);
    // A disable callback may have destroyed it, or changed its children: read them again.
    if (FindLiveObject(id) != gameObject)
        return;
    Transform* transform = gameObject->QueryTransform();
    // The child count is read on each round because disabling one child's behaviours may change
    // the list. Grandchildren are not visited.
    for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            DisableBehavioursOfGameObject(*child);
}
// A bundle is unloaded through its own call, which also gives back its archive and files.
bool RefuseBundle(const Object& object)
{
    // True means refused, with the message reported by the macro. When no bundle interface is
    // present, no object is refused here.
    const IAssetBundle* bundles = GetIAssetBundle();
    QUARN_FAIL_RETURN_IF(bundles != nullptr && bundles->IsAssetBundleType(object.GetTypeRecord()), true,
                         "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.");
    return false;
}
} // namespace ScriptingDestroyCpp

bool IsDestroyAllowedNow(Object* object)
{
    return CheckObjectDestroyableNow(object);
}

void Scripting::DestroyObjectFromScripting(int32_t instanceID, float t)
{
    QUARN_FAIL_RETURN_VOID_IF(!IsPlaying(), "Destroy may not be called from edit mode! Use DestroyImmediate instead.\n"
                                            "Destroying an object in edit mode destroys it permanently.");
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr)
        return;
    // With t = 2.5 the object keeps running until the destroy is due; with t = 0 or a negative
    // value it is disabled here first.
    if (t <= 0.0f)
        ScriptingDestroyCpp::DisableNow(*object);
    // A disable callback may have destroyed it already.
    object = InstanceIDToObject(instanceID);
    // The null test must come first, because RefuseBundle takes a reference.
    if (object == nullptr || ScriptingDestroyCpp::RefuseBundle(*object) || !IsDestroyAllowedNow(object))
        return;
    DestroyObjectAfterDelay(object, t);
}

void Scripting::DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets,
                                                    ScriptingExceptionPtr* exception)
{
    (void)allowDestroyingAssets;
    // Cleared ahead of the early return, so the caller reads null after a refusal too.
    if (exception != nullptr)
        *exception = nullptr;
    if (object != nullptr && ScriptingDestroyCpp::RefuseBundle(*object))
        return;
    // Null skips the bundle test and passes this one, so it reaches DestroyObjectHighLevel as
    // null.
    if (IsDestroyAllowedNow(object))
        DestroyObjectHighLevel(object, false);
}
