/*
 * Adds components to game objects and destroys game objects, components and other objects. An add
 * first plans: CanAddComponent walks the requirements and fills an ordered list, which
 * AddComponent then carries out through AddComponentInternal. A destroy first asks
 * CheckDestroyAllowed, then DestroyObjectAfterChecks deactivates, notifies, unlinks and deletes,
 * using a batch for whole hierarchies. Script behaviour is reached through one shared hook table,
 * set by SetComponentScriptHooks. Handlers run between the steps and may destroy the very object
 * being worked on, so an instance ID is kept and looked up again before the pointer is used
 * further.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/ScriptRuntime/Class.h"

#include <chrono>
#include <cstring>

namespace GameObjectUtilityLocal
{
// The pointer is kept as given, not a copy of the table, so the table must outlive its use here.
// Null means there is no script support, and single entries may be null too: each is tested before
// it is called.
const ComponentScriptHooks* s_ScriptHooks = nullptr;

void Store(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
}

// A true result also proves that s_ScriptHooks is set, which lets CanAddComponent and
// AddComponentInternal read other hooks from it after testing just the entry.
bool IsScriptBehaviourType(const TypeRecord* type)
{
    return s_ScriptHooks != nullptr && s_ScriptHooks->isScriptBehaviourType != nullptr &&
           s_ScriptHooks->isScriptBehaviourType(type);
}

// The first component (list order) whose class derives from `base`.
Component* FirstDerivedFrom(const GameObject& gameObject, const TypeRecord* base)
{
    // Types are compared by the index held in the list, so the component pointer is fetched for
    // the match alone.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (TypeRecord::IsTypeIndexDerivedFrom(static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i)), base))
            return gameObject.GetComponentPtrAtIndex(i);
    return nullptr;
}

// Looks at components that are planned but not yet on the game object, the counterpart of
// FirstDerivedFrom for those that are.
bool PendingDerivesFrom(const ComponentAddList& pending, const TypeRecord* base)
{
    for (const ComponentToAdd& entry : pending)
        if (entry.type->IsDerivedFrom(base))
            return true;
    return false;
}

// A component of a derived class blocks its base, not the other way round. With B derived from A
// and neither allowing multiples, an existing B refuses a new A, while an existing A does not stop
// a new B here.
bool CanAddAnotherOfType(const GameObject& gameObject, const TypeRecord* type)
{
    return FirstDerivedFrom(gameObject, type) == nullptr || ComponentAllowsMultiple(type);
}

// A transform class goes first; anything else is appended.
void Place(GameObject& gameObject, Component& component)
{
    if (component.Is<Transform>())
        gameObject.InsertComponentAtFront(&component);
    else
        gameObject.AddComponentInternal(&component);
}
} // namespace GameObjectUtilityLocal

void SetComponentScriptHooks(const ComponentScriptHooks* hooks)
{
    GameObjectUtilityLocal::s_ScriptHooks = hooks;
}

const ComponentScriptHooks* GetComponentScriptHooks()
{
    return GameObjectUtilityLocal::s_ScriptHooks;
}

// Returns true without touching error when the required class can be created. For an abstract one
// the user has to choose, so the message lists the candidates; with two of them it reads "'A' or
// 'B'". The type search is skipped when nobody wants the text.
bool CheckRequiredTypeIsConcrete(const GameObject& gameObject, const TypeRecord* required, core::string* error)
{
    if (!required->isAbstract)
        return true;
    if (error != nullptr)
    {
        ComponentTypeList concrete(kMemTempAlloc);
        GetTypeManager().FindAllDerivedTypes(required, concrete, true);
        core::string names(kMemTempAlloc);
        for (const TypeRecord* type : concrete)
        {
            // An empty string marks the first name, so the separator stands between names and
            // never at the front.
            if (!names.empty())
                names += " or ";
            names += Format("'%s'", type->name);
        }
        *error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                        names.c_str(), gameObject.GetName());
    }
    return false;
}

// Plans an add without changing the component list itself. The type enters pending before its
// requirements are visited and addList after them. If A requires B and B requires C, pending grows
// as A, B, C and addList as C, B, A, so requirements are created first. A false result can leave
// entries in both lists, so callers must drop them.
bool CanAddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                     ComponentAddList& addList, ComponentAddList& pending, core::string* error)
{
    using namespace GameObjectUtilityLocal;
    const char* goName = gameObject.GetName();
    if (gameObject.IsDestroying())
    {
        Store(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(Component::GetTypeStatic()))
    {
        Store(error, Format("Can't add component because '%s' is not derived from Component.", type->name));
        return false;
    }

    // The new type's own conflict list is the one consulted, so GetConflictingComponents has to
    // report a conflict for both types if it is to hold whichever is added first.
    const ComponentTypeList& conflicts = GetConflictingComponents(type);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const uint32_t index = static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i));
        for (const TypeRecord* conflict : conflicts)
        {
            if (TypeRecord::IsTypeIndexDerivedFrom(index, conflict))
            {
                Store(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' "
                                    "derived component!",
                                    type->name, goName, gameObject.GetComponentPtrAtIndex(i)->GetClassName()));
                return false;
            }
        }
    }
    // Nothing planned is on the game object yet, so the loop above cannot see it. If A requires B
    // and C and those two conflict, B is accepted into pending and C is then refused here.
    for (const ComponentToAdd& entry : pending)
    {
        for (const TypeRecord* conflict : conflicts)
        {
            if (entry.type->IsDerivedFrom(conflict))
            {
                Store(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                    "component!",
                                    type->name, goName, conflict->name));
                return false;
            }
        }
    }
    if (!CanAddAnotherOfType(gameObject, type))
    {
        Store(error, Format("Can't add component '%s' to %s because such a component is already added to the game "
                            "object!",
                            type->name, goName));
        return false;
    }
    if (type->isAbstract)
    {
        Store(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is "
                            "derived from '%s' instead.",
                            type->name, type->name));
        return false;
    }

    // Entered before the requirements are walked, which ends cycles: if A requires B and B
    // requires A, the inner walk finds A already pending and goes on.
    pending.push_back(ComponentToAdd{type, scriptClass});

    // Copied: a nested call may build the tables, and the list is walked while others recurse.
    const ComponentTypeList required(GetRequiredComponents(type));
    for (const TypeRecord* requirement : required)
    {
        // A derived class satisfies a requirement as well, whether it is already present or still
        // planned. This also keeps a requirement shared by two planned types from being planned
        // twice.
        if (FirstDerivedFrom(gameObject, requirement) != nullptr || PendingDerivesFrom(pending, requirement))
            continue;
        // Tested ahead of the recursive call, which would refuse an abstract type too but with a
        // message that does not name the concrete choices.
        if (!CheckRequiredTypeIsConcrete(gameObject, requirement, error))
            return false;
        // Required types carry no script class, and the same two lists are passed down so that
        // nested requirements see everything planned so far.
        if (!CanAddComponent(gameObject, requirement, nullptr, addList, pending, error))
            return false;
    }

    // The hook runs after the engine's requirements are planned and before the script's own entry,
    // so whatever it appends to addList is created ahead of the script.
    if (IsScriptBehaviourType(type) && s_ScriptHooks->canAddScript != nullptr &&
        !s_ScriptHooks->canAddScript(gameObject, scriptClass, addList, pending, error))
        return false;

    // Last on purpose: AddComponent returns the component made from the final entry, which must be
    // the type that was asked for.
    addList.push_back(ComponentToAdd{type, scriptClass});
    return true;
}

// Returns the requested component, or null when planning fails, the game object is destroyed on
// the way or the final entry cannot be created. Planning errors replace the text in error, while
// creation errors are appended to it, so several can add up.
Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                        core::string* error)
{
    if (type == nullptr)
        return nullptr;
    ComponentAddList addList(kMemTempAlloc);
    ComponentAddList pending(kMemTempAlloc);
    if (!CanAddComponent(gameObject, type, scriptClass, addList, pending, error) || addList.empty())
        return nullptr;

    Component* last = nullptr;
    // Read while the object is surely alive. Later the address is compared with the lookup's
    // result, which needs no access to memory that may have been freed.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    for (const ComponentToAdd& entry : addList)
    {
        // A handler of an earlier add may have destroyed the game object.
        if (FindLiveObject(gameObjectID) != &gameObject)
            return nullptr;
        core::string text(kMemTempAlloc);
        // A failed entry does not stop the loop. Its null is overwritten by the next entry, so the
        // result tells of the final entry alone and error carries the texts of the others.
        last = AddComponentInternal(gameObject, entry.type, entry.scriptClass, error != nullptr ? &text : nullptr);
        if (error != nullptr && !text.empty())
            *error += text;
    }
    return last;
}

// The type must not be null and must derive from Component, as the cast at the end is unchecked. A
// type without a create function is reported like a failed creation.
Component* ProduceComponent(const TypeRecord* type, core::string* error)
{
    Object* object = type->createFunction != nullptr
                         ? Object::Produce(Component::GetTypeStatic(), type, 0, kMemBaseObject,
                                           ObjectCreationMode::Default)
                         : nullptr;
    if (object == nullptr)
    {
        GameObjectUtilityLocal::Store(
            error, Format("Failure to create component of type '%s' (0x%08X)", type->name, uint32_t(type->classID)));
        return nullptr;
    }
    // This first Reset runs while the component has no game object; the adding functions reset it
    // again once it is attached.
    object->Reset();
    return static_cast<Component*>(object);
}

// Creates and attaches one component without looking at conflicts or requirements, which
// CanAddComponent has covered. The order is attach, bind the script, reset, announce, awake. A
// null result can also mean that a handler destroyed the component after it was created, in which
// case error may be empty.
Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                                core::string* error)
{
    using namespace GameObjectUtilityLocal;
    if (type == nullptr)
        return nullptr;
    // Just the plain Transform over another plain Transform is refused. A derived transform class,
    // or a plain one replacing a derived one, goes on and reaches ReplaceTransform.
    if (type == Transform::GetTypeStatic() && gameObject.QueryComponentByExactType(type) != nullptr)
    {
        Store(error, Format("Can't add a %s component because one is already added.", type->name));
        return nullptr;
    }
    Component* component = ProduceComponent(type, error);
    if (component == nullptr)
        return nullptr;
    // Taken before any handler can run; each check below compares this ID's live object with the
    // pointer.
    const int32_t componentID = component->GetInstanceID();

    if (component->Is<Transform>())
    {
        if (gameObject.QueryTransform() == nullptr)
        {
            gameObject.InsertComponentAtFront(component);
            component->Reset();
            component->ResetFromSurroundings();
        }
        else
        {
            // Takes the old transform's father, children, scene-root place and slot; the old one goes.
            gameObject.ReplaceTransform(static_cast<Transform*>(component));
        }
    }
    else
    {
        gameObject.AddComponentInternal(component);
        if (IsScriptBehaviourType(type))
        {
            // Binding comes before Reset, so reset code already finds the script class in place.
            if (s_ScriptHooks->bindScript != nullptr && !s_ScriptHooks->bindScript(*component, scriptClass, error))
            {
                // Binding can run code that destroys the component, so cleanup happens only if it
                // is still there. It leaves the list before it is destroyed, so the game object
                // keeps no pointer to a dead component.
                if (FindLiveObject(componentID) == component)
                {
                    const int32_t index = gameObject.GetComponentIndex(component);
                    if (index >= 0)
                        gameObject.RemoveComponentAtIndex(static_cast<size_t>(index));
                    DestroySingleObject(component);
                }
                return nullptr;
            }
            if (FindLiveObject(componentID) != component)
                return nullptr;
        }
        component->Reset();
        component->ResetFromSurroundings();
    }
    // Reset code (a script's) may have destroyed it.
    if (FindLiveObject(componentID) != component)
        return nullptr;

    // Listeners hear of the component after it is reset and before it awakes. If one of them
    // destroys it, AwakeFromLoad must not be called.
    MessageData data;
    data.SetData<Object*>(component, Component::GetTypeStatic());
    gameObject.SendMessageAny(kOnDidAddComponent, data);
    if (FindLiveObject(componentID) != component)
        return nullptr;
    component->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // Awaking may destroy the component as well, so the caller gets null instead of a dangling
    // pointer.
    return FindLiveObject(componentID) == component ? component : nullptr;
}

// Leaves out conflict, requirement and duplicate tests, script binding and the kOnDidAddComponent
// message. The caller vouches that the type fits the game object, and a creation failure shows as
// null with no text.
Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    Component* component = ProduceComponent(type, nullptr);
    if (component == nullptr)
        return nullptr;
    // The transform stays first, where the hierarchy code looks for it.
    GameObjectUtilityLocal::Place(gameObject, *component);
    component->Reset();
    component->ResetFromSurroundings();
    component->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return component;
}

// Same steps as for a new component, but awakens in the default mode, not the one for objects
// created from code.
void ResetAndAwakeObject(Object& object)
{
    object.Reset();
    object.ResetFromSurroundings();
    object.AwakeFromLoad(AwakeFromLoadMode::Default);
}

// Engine types are tried first, then script classes, so an engine component wins over a script of
// the same name. An engine type that is not a component does not end the search: a script class
// may still match, and the error text tells the two failures apart.
Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error)
{
    using namespace GameObjectUtilityLocal;
    // A null name is looked up as an empty one, which keeps strncmp and the messages from reading
    // a null pointer.
    if (className == nullptr)
        className = "";
    constexpr char kPrefix[] = "QuarnEngine.";
    // sizeof counts the closing zero, so 12 characters are compared and skipped: "QuarnEngine.Foo"
    // is looked up as "Foo", which is also the name shown in errors.
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;

    const TypeRecord* type = GetTypeManager().FindTypeByName(className);
    if (type != nullptr && type->IsDerivedFrom(Component::GetTypeStatic()))
        return AddComponent(gameObject, type, nullptr, error);

    if (s_ScriptHooks != nullptr && s_ScriptHooks->findScriptClassByName != nullptr)
    {
        if (ScriptingClassPtr scriptClass = s_ScriptHooks->findScriptClassByName(className))
        {
            // Script components are all created as this one engine type; the script class travels
            // beside it and is bound later by AddComponentInternal.
            if (const TypeRecord* behaviour = GetTypeManager().FindTypeByName("MonoBehaviour"))
                return AddComponent(gameObject, behaviour, scriptClass, error);
        }
    }
    Store(error, type != nullptr ? Format("Can't add component because '%s' is not derived from Component.", className)
                                 : Format("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}

// The array must end with a null pointer; a null array means no components. A name that fails is
// logged and the remaining ones are still tried.
void AddComponentsByName(GameObject& gameObject, const char* const* classNames)
{
    if (classNames == nullptr)
        return;
    for (; *classNames != nullptr; ++classNames)
    {
        core::string error(kMemTempAlloc);
        if (AddComponentByName(gameObject, *classNames, &error) == nullptr)
            ErrorString(error.c_str());
    }
}

// Components are added after the optional activation, so with activate set they join a game object
// that has already been activated. Names that cannot be added are logged, and the game object is
// returned all the same.
GameObject& CreateGameObjectWithComponents(const char* name, bool activate, uint32_t hideFlags,
                                           const char* const* componentNames)
{
    GameObject* gameObject = Object::Produce<GameObject>(0, kMemBaseObject);
    gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    if (activate)
        gameObject->Activate();
    AddComponentsByName(*gameObject, componentNames);
    return *gameObject;
}

GameObject& CreateActiveGameObjectWithComponents(const char* name, const char* const* componentNames)
{
    return CreateGameObjectWithComponents(name, true, 0, componentNames);
}

// Matches the class itself or a subclass of it. A null class, absent hooks or a component without
// a script class count as no match.
bool ComponentMatchesScriptClass(const Component& component, ScriptingClassPtr scriptClass)
{
    const ComponentScriptHooks* hooks = GameObjectUtilityLocal::s_ScriptHooks;
    if (scriptClass == nullptr || hooks == nullptr || hooks->getComponentScriptClass == nullptr)
        return false;
    ScriptingClassPtr own = hooks->getComponentScriptClass(component);
    return own != nullptr && (own == scriptClass || own->IsSubclassOf(scriptClass));
}

namespace GameObjectDestroyLocal
{
constexpr const char* kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
// Set during physics trigger and contact callbacks, animation events and validation callbacks.
constexpr int32_t kDisallowImmediateDestroy = 1;

bool IsActivating(const GameObject& gameObject)
{
    return (gameObject.GetActivationState() & GameObject::kActivationInProgressMask) != 0;
}

// Looks at the direct parent alone. Destroying a child would change the child list that the
// parent's walk is going through.
bool ParentIsActivating(const GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    // Bits 0 and 2: its children are being activated or deactivated.
    return parentObject != nullptr &&
           (parentObject->GetActivationState() &
            (GameObject::kActivatingChildren | GameObject::kDeactivatingChildren)) != 0;
}

bool IsBehaviourDestroying(const Component& component)
{
    const ComponentScriptHooks* hooks = GetComponentScriptHooks();
    return hooks != nullptr && hooks->isBehaviourDestroying != nullptr && hooks->isBehaviourDestroying(component);
}

// Prefers the script's class name, giving for example "Foo (Script)", and falls back to the engine
// class when there is no hook or it returns null.
core::string DisplayName(const Component& component)
{
    const ComponentScriptHooks* hooks = GetComponentScriptHooks();
    if (hooks != nullptr && hooks->getScriptClassName != nullptr)
    {
        if (const char* name = hooks->getScriptClassName(component))
            return Format("%s (Script)", name);
    }
    return core::string(component.GetClassName());
}

// The hierarchy walks below use stacks of their own: a hierarchy may be deeper than calls could nest.

// Each component, then the game object (its children were collected before).
void CollectObjectForDeletion(GameObject& gameObject, BatchDelete& batch)
{
    QUARN_FAIL_RETURN_VOID_IF(IsActivating(gameObject),
                              "Cannot destroy GameObject while it is being activated or deactivated.",
                              gameObject.GetInstanceID());
    // Copied likewise: an unregistered component leaves its game object's list.
    dynamic_array<Component*> components(kMemTempAlloc);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        components.push_back(gameObject.GetComponentPtrAtIndex(i));
    for (Component* component : components)
        AddToBatchDelete(batch, component);
    AddToBatchDelete(batch, &gameObject);
}

// Children first (depth first, child order), then each component, then the game object.
// A full batch is committed on the way, and committing a child's transform unlinks it from its
// father: each father's children are copied before the first of them is collected.
void CollectHierarchyForDeletion(GameObject& top, BatchDelete& batch)
{
    // Take T with children A and B, and C under A. Entering T makes children [A, B]; entering A
    // appends C at index 2; entering C appends nothing. C is collected, the array shrinks to 2 and
    // A is collected, then B and finally T: the order is C, A, B, T.
    struct Frame
    {
        GameObject* object;
        size_t firstChild; // its copied children: children[firstChild..] up to the next frame's
        size_t nextChild;
    };
    dynamic_array<Frame> frames(kMemTempAlloc);
    dynamic_array<GameObject*> children(kMemTempAlloc);
    auto enter = [&frames, &children](GameObject& gameObject)
    {
        // The new frame's range starts at the present end of the shared array. An object without a
        // transform or children gets an empty range and is collected on the next turn.
        const size_t first = children.size();
        if (Transform* transform = gameObject.QueryTransform())
        {
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    children.push_back(child);
        }
        frames.push_back(Frame{&gameObject, first, first});
    };
    enter(top);
    while (!frames.empty())
    {
        // The top frame's copied children are the last entries: deeper frames took theirs away.
        Frame& frame = frames.back();
        if (frame.nextChild < children.size())
        {
            // The position is advanced before enter pushes a frame, because that push may move the
            // frames and leave this reference dangling. The loop then fetches the top frame anew.
            enter(*children[frame.nextChild++]);
            continue;
        }
        // The object and firstChild are read before pop_back ends the frame. Shrinking the array
        // gives back this frame's range, so the parent's children are the last entries again.
        GameObject& gameObject = *frame.object;
        children.resize_uninitialized(frame.firstChild);
        frames.pop_back();
        CollectObjectForDeletion(gameObject, batch);
    }
}

// Marks the hierarchy as being destroyed (its components told), counting the objects it holds; parents
// before children, children by index with the count read each time.
bool MarkBeingDestroyed(GameObject& gameObject, uint32_t& objectCount)
{
    QUARN_FAIL_RETURN_IF(IsActivating(gameObject), false,
                         "Cannot destroy GameObject while it is being activated or deactivated.",
                         gameObject.GetInstanceID());
    gameObject.WillDestroyGameObject();
    // Counted after the components were told, so changes made to the list meanwhile are included.
    // A game object with 3 components adds 4.
    objectCount += static_cast<uint32_t>(gameObject.GetComponentCount()) + 1;
    return true;
}

// The count is what sizes the batch. A game object that is being activated or deactivated is
// neither marked nor counted, and the walk does not go below it.
void MarkHierarchyBeingDestroyed(GameObject& top, uint32_t& objectCount)
{
    if (!MarkBeingDestroyed(top, objectCount))
        return;
    if (Transform* transform = top.QueryTransform())
        WalkDescendants(*transform,
                        [&objectCount](Transform& child)
                        {
                            GameObject* gameObject = child.GetGameObjectPtr();
                            return gameObject != nullptr && MarkBeingDestroyed(*gameObject, objectCount)
                                       ? HierarchyWalkStep::kDescend
                                       : HierarchyWalkStep::kSkipChildren;
                        });
}

// Deactivation comes first, while the hierarchy is still whole. Then everything is marked and
// counted, the top is unlinked from its scene or parent, and the objects are collected and
// committed as a batch.
void DestroyGameObjectAfterChecks(GameObject& gameObject)
{
    const int32_t id = gameObject.GetInstanceID();
    gameObject.Deactivate(DeactivateOperation::DestroyGameObject);
    // A deactivation handler may have destroyed it already.
    if (FindLiveObject(id) != &gameObject)
        return;
    uint32_t objectCount = 0;
    MarkHierarchyBeingDestroyed(gameObject, objectCount);
    if (Transform* transform = gameObject.QueryTransform())
    {
        // A root is held by its scene and a child by its parent, so the top has to be taken out of
        // one or the other.
        if (transform->GetParent() == nullptr)
            QuarnScene::RemoveRootTransform(*transform);
        else
            transform->DetachForDestroy();
    }
    // A marked object adds at least 1, so zero means that the top itself was refused.
    if (objectCount == 0)
        return;
    BatchDelete batch = CreateBatchDelete(objectCount);
    CollectHierarchyForDeletion(gameObject, batch);
    CommitBatchDelete(batch);
}
} // namespace GameObjectDestroyLocal

bool CheckObjectDestroyableNow(Object* object)
{
    // Hide flag 64: objects the engine keeps for itself.
    QUARN_FAIL_RETURN_IF(object != nullptr && (object->GetHideFlags() & 64u) != 0, false,
                         Format("Destroying object \"%s\" is not allowed at this time.", object->GetName()).c_str(),
                         object->GetInstanceID());
    return true;
}

// A component may go if no other requirement rests on it or if an equal one remains. Success
// clears error. A component that is not in a game object's list gives false and leaves error
// alone.
bool CanRemoveComponent(const Component& component, const TypeRecord* ignoredType, core::string* error)
{
    using namespace GameObjectUtilityLocal;
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    // An exact comparison: derived transform classes pass on to the dependency test, and
    // CheckDestroyAllowed refuses them afterwards.
    if (component.GetTypeRecord() == Transform::GetTypeStatic())
    {
        Store(error, Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please "
                            "call 'Destroy' on the game object instead. Destroying the transform component is not "
                            "allowed.",
                            gameObject->GetName()));
        return false;
    }
    const TypeRecord* removedType = component.GetTypeRecord();
    const ComponentScriptHooks* hooks = GetComponentScriptHooks();
    const auto scriptClassOf = [hooks](const Component& c) -> ScriptingClassPtr {
        return hooks != nullptr && hooks->getComponentScriptClass != nullptr ? hooks->getComponentScriptClass(c)
                                                                              : nullptr;
    };
    const ScriptingClassPtr removedScript = IsScriptBehaviourType(removedType) ? scriptClassOf(component) : nullptr;
    core::string dependants(kMemTempAlloc);
    int interchangeable = 0;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const Component& other = *gameObject->GetComponentPtrAtIndex(i);
        const TypeRecord* otherType = other.GetTypeRecord();
        for (const TypeRecord* required : GetRequiredComponents(otherType))
        {
            // A requirement that ignoredType also meets does not count. With Transform ignored, a
            // component requiring Transform is no obstacle, while one requiring a class derived
            // from Transform still is.
            if (removedType->IsDerivedFrom(required) && (ignoredType == nullptr || !ignoredType->IsDerivedFrom(required)))
            {
                if (!dependants.empty())
                    dependants += ", ";
                dependants += otherType->name;
                // One matching requirement is enough; going on could list the same dependant
                // twice.
                break;
            }
        }
        // Script behaviours share an engine type, so their script classes must agree too, unless
        // the removed one has none to compare.
        if (otherType == removedType &&
            (!IsScriptBehaviourType(otherType) || removedScript == nullptr || scriptClassOf(other) == removedScript))
            ++interchangeable;
    }
    // The loop counts the component itself, so 1 means it is the only one of its kind and 2 means
    // another can stand in for it.
    if (dependants.empty() || interchangeable > 1)
    {
        if (error != nullptr)
            error->clear();
        return true;
    }
    Store(error, Format("Can't remove %s because %s depends on it", GameObjectDestroyLocal::DisplayName(component).c_str(),
                        dependants.c_str()));
    return false;
}

// Null is allowed here, and so are objects that are neither components nor game objects.
// skipDependencyCheck drops the test for dependants and nothing else: attached transforms are
// refused either way.
bool CheckDestroyAllowed(Object* object, bool skipDependencyCheck)
{
    using namespace GameObjectDestroyLocal;
    if (object == nullptr)
        return true;
    const int32_t id = object->GetInstanceID();
    const bool immediateForbidden = (GetDisallowedCallFlags() & kDisallowImmediateDestroy) != 0;
    if (Component* component = DynamicObjectCast<Component>(object))
    {
        QUARN_FAIL_RETURN_IF(IsBehaviourDestroying(*component), false, kDestroyedTwice, id);
        GameObject* gameObject = component->GetGameObjectPtr();
        // Without a game object there is no activation state, dependant or list to protect, so the
        // remaining tests do not apply.
        if (gameObject == nullptr)
            return true;
        QUARN_FAIL_RETURN_IF(immediateForbidden, false,
                             "Destroying components immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead.",
                             id);
        QUARN_FAIL_RETURN_IF(gameObject->IsDestroying(), false, kDestroyedTwice, id);
        QUARN_FAIL_RETURN_IF(IsActivating(*gameObject), false,
                             "Cannot destroy Component while GameObject is being activated or deactivated.", id);
        // Transforms go through the dependency test first, so when another component needs a
        // derived transform class the message names that component rather than giving the general
        // refusal.
        const bool isTransform = component->Is<Transform>();
        if (!skipDependencyCheck)
        {
            core::string error(kMemTempAlloc);
            QUARN_FAIL_RETURN_IF(
                !CanRemoveComponent(*component, isTransform ? Transform::GetTypeStatic() : nullptr, &error), false,
                error.c_str(), id);
        }
        QUARN_FAIL_RETURN_IF(isTransform, false,
                             Format("Can't destroy %s component of '%s'. If you want to destroy the game object, "
                                    "please call 'Destroy' on the game object instead. Destroying the %s component "
                                    "is not allowed.",
                                    component->GetClassName(), gameObject->GetName(), component->GetClassName())
                                 .c_str(),
                             id);
        return true;
    }
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
    {
        QUARN_FAIL_RETURN_IF(immediateForbidden, false,
                             "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead.",
                             id);
        QUARN_FAIL_RETURN_IF(gameObject->IsDestroying(), false, kDestroyedTwice, id);
        QUARN_FAIL_RETURN_IF(IsActivating(*gameObject), false,
                             "Cannot destroy GameObject while it is being activated or deactivated.", id);
        QUARN_FAIL_RETURN_IF(ParentIsActivating(*gameObject), false,
                             "Cannot destroy GameObject while it's parent is being activated or deactivated.", id);
    }
    return true;
}

// Expects CheckDestroyAllowed to have passed. A component is deactivated, told, taken off its game
// object's list and then deleted, in that order, and the ID is looked up after each step that can
// run handlers.
void DestroyObjectAfterChecks(Object* object)
{
    if (object == nullptr)
        return;
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
    {
        GameObjectDestroyLocal::DestroyGameObjectAfterChecks(*gameObject);
        return;
    }
    Component* component = DynamicObjectCast<Component>(object);
    if (component == nullptr)
    {
        DestroySingleObject(object);
        return;
    }
    const int32_t id = component->GetInstanceID();
    GameObject* gameObject = component->GetGameObjectPtr();
    // A component on an inactive game object gets no deactivation call.
    if (gameObject != nullptr && gameObject->IsActive())
    {
        component->Deactivate(DeactivateOperation::DestroyComponent);
        if (FindLiveObject(id) != component)
            return;
    }
    component->WillDestroyComponent();
    if (FindLiveObject(id) != component)
        return;
    if (gameObject != nullptr)
    {
        const int32_t index = gameObject->GetComponentIndex(component);
        // A missing list entry is logged, and the component is still destroyed below.
        if (index < 0)
            ErrorStringObject("Component Removing internal failure", id);
        else
            gameObject->RemoveComponentAtIndex(static_cast<size_t>(index));
        // An "OnDidRemoveComponent" handler may have destroyed it.
        if (FindLiveObject(id) != component)
            return;
    }
    DestroySingleObject(component);
}

// Returns 1 when destruction was allowed and carried out, also if a handler destroyed the object
// first, and 0 for null or a refusal.
int DestroyObjectHighLevel(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr || !CheckDestroyAllowed(object, skipDependencyCheck))
        return 0;
    DestroyObjectAfterChecks(object);
    return 1;
}

// Appends to the given array without clearing it. IDs are handed out instead of pointers because
// destroying one object can take others with it.
void CollectSceneGameObjectIDs(dynamic_array<int32_t>& instanceIDs)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetTypeStatic(), found);
    for (Object* object : found)
    {
        if (!object->IsPersistent() && (object->GetHideFlags() & 4u) == 0)
            instanceIDs.push_back(object->GetInstanceID());
    }
}

// Loaded scenes are set to unloading before the first object goes, and the scenes are finished
// after the last. The ID list is taken once, so game objects that handlers create meanwhile are
// not in it.
void DestroyWorldObjects()
{
    const auto start = std::chrono::steady_clock::now();
    RuntimeSceneManager* scenes = GetSceneManager();
    if (scenes != nullptr)
    {
        for (size_t i = 0; i < scenes->GetSceneCount(); ++i)
        {
            QuarnScene* scene = scenes->GetSceneAt(i);
            if (scene->IsLoaded())
                scene->SetLoadingState(QuarnScene::LoadingState::Unloading);
        }
    }
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectSceneGameObjectIDs(ids);
    // Roots first, so whole hierarchies go from their tops; then whatever is left.
    for (int32_t id : ids)
    {
        // With a root R and its child C listed as C, R, this pass skips C because it has a parent,
        // then destroys R together with C; the second pass finds neither alive.
        GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(id));
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        if (gameObject != nullptr && (transform == nullptr || transform->GetParent() == nullptr))
            DestroyObjectHighLevel(gameObject);
    }
    // Catches game objects the first pass left alive, such as a child whose root was not in the
    // list because of its hide flags.
    for (int32_t id : ids)
    {
        if (Object* object = FindLiveObject(id))
            DestroyObjectHighLevel(object);
    }
    if (scenes != nullptr)
        scenes->FinishUnloadingScenes();
    // Listeners are called once the objects and scenes are dealt with, and their time is part of
    // the printed figure.
    GetGlobalCallbacks().worldObjectsDestroyed.Invoke();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PrintConsoleMessage("UnloadTime: %f ms\n", ms);
}
