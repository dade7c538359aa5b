#include "Runtime/Misc/EngineObjectCleanup.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace EngineObjectCleanupCpp
{
// Hide-flag bit 2: the object is kept out of scenes (don't-save): the first pass leaves it alone.
constexpr uint32_t kDontSaveHideFlag = 4;

bool IsRoot(GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}

// Destroys, through the script-facing destroy, every non-persistent game object that passes the test.
template <class Predicate> void DestroyGameObjects(Predicate shouldDestroy)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfType(GameObject::GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        // An earlier destroy may have taken it along with its parent.
        GameObject* gameObject = static_cast<GameObject*>(FindLiveObject(id));
        if (gameObject != nullptr && !gameObject->IsPersistent() && shouldDestroy(*gameObject))
            DestroyObjectHighLevel(gameObject, false);
    }
}

// Destroys every live object that passes the test. Not under the registry lock: a persistent
// object's destruction takes the persistent manager's lock, which comes before it (ObjectRegistry.h).
template <class Predicate> void DestroySingleObjects(Predicate shouldDestroy)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfType(Object::GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        Object* object = FindLiveObject(id);
        if (object != nullptr && shouldDestroy(*object))
            DestroySingleObject(object);
    }
}

bool IsManager(const Object& object)
{
    return object.IsDerivedFrom(GameManager::GetTypeStatic());
}
} // namespace EngineObjectCleanupCpp

void CleanupAllObjects()
{
    using namespace EngineObjectCleanupCpp;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.objectsCleanupStarting.Invoke();

    // Root game objects first, the ones kept out of scenes only in the second pass.
    DestroyGameObjects([](GameObject& gameObject) {
        return (gameObject.GetHideFlags() & kDontSaveHideFlag) == 0 && IsRoot(gameObject);
    });
    DestroyGameObjects([](GameObject& gameObject) {
        Transform* transform = gameObject.QueryTransform();
        return transform != nullptr && transform->GetParent() == nullptr;
    });
    // The script teardown of behaviours in execution order and the fonts' release come with the
    // script runtime's behaviours and the text module.

    DestroySingleObjects([](Object& object) {
        return !IsManager(object) && (object.GetHideFlags() & kDontSaveHideFlag) == 0;
    });
    callbacks.sceneObjectsCleanedUp.Invoke();
    DestroySingleObjects([](Object& object) { return !IsManager(object); });
    // The managers from the last slot down; the player settings (slot 0) go with the rest, last.
    for (int32_t slot = kManagerCount - 1; slot >= 1; --slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
        {
            DestroySingleObject(manager); // leaves the persistent manager's file map too
            SetManagerInContext(slot, nullptr);
        }
    }
    DestroySingleObjects([](Object&) { return true; });
    callbacks.objectsCleanupFinished.Invoke();
}
