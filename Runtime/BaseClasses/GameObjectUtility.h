#pragma once
// The player's operations on game objects: adding components with the components they require (admission rules, then
// creation in dependency order), creating game objects from a list of component class names, and destroying objects
// under the destroy rules.
//
// Adding: refusals go into the caller's error text (when it passes one) and are not logged; only AddComponentsByName
// logs, one error entry per failed name. Destroying: refusals are logged with the object's instance ID.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Object;
struct TypeRecord;
namespace Quarn
{
class Component;
}

// One component to create: its class, and for a script behaviour its script class.
struct ComponentToAdd
{
    const TypeRecord* type = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
};
using ComponentAddList = dynamic_array<ComponentToAdd>;

// What adding and removing components need from script behaviours. Installed by the behaviour
// layer; without it no class counts as a script behaviour and the script steps are skipped.
struct ComponentScriptHooks
{
    // True for the script-behaviour class and the classes derived from it.
    bool (*isScriptBehaviourType)(const TypeRecord* type) = nullptr;
    // The script admission steps of a behaviour of `scriptClass`: its script asset's class status,
    // the disallow-multiple rule and its RequireComponent classes (calling CanAddComponent for
    // those with the same lists). False, with the message stored, refuses the add.
    bool (*canAddScript)(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentAddList& addList,
                         ComponentAddList& pending, core::string* error) = nullptr;
    // Binds a freshly produced behaviour to its script class before its reset; false when it failed.
    bool (*bindScript)(Quarn::Component& behaviour, ScriptingClassPtr scriptClass, core::string* error) = nullptr;
    // Binds a fresh copy of a component (a clone, before its fields are read) to its source's script:
    // the source's script asset when it has one, else its script class (script code's AddComponent
    // binds classes that have no asset). True when the copy has an instance, or when the source has
    // none to carry over; false, with the reason stored, when the copy's could not be made.
    bool (*copyScript)(Quarn::Component& copy, const Quarn::Component& source, core::string* error) = nullptr;
    // The script class a component stands for (its script object's class, else its native class's
    // script class); null when none.
    ScriptingClassPtr (*getComponentScriptClass)(const Quarn::Component& component) = nullptr;
    // A script behaviour class named `name` ("Namespace.Class" or a bare class name); null when none.
    ScriptingClassPtr (*findScriptClassByName)(const char* name) = nullptr;
    // The behaviour's destroy callback has started (its destroying flag).
    bool (*isBehaviourDestroying)(const Quarn::Component& component) = nullptr;
    // The script class name of a script component (for messages); null for native components.
    const char* (*getScriptClassName)(const Quarn::Component& component) = nullptr;
};
// Null uninstalls. The record must outlive its installation.
void SetComponentScriptHooks(const ComponentScriptHooks* hooks);
const ComponentScriptHooks* GetComponentScriptHooks();

// Adds a component of `type` (script behaviours: of `scriptClass`) with every component it
// requires and lacks, requirements first. Returns the requested component, or null: refused (the
// reason in `error`, nothing created) or its creation failed (components created before it stay).
Quarn::Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass = nullptr,
                               core::string* error = nullptr);
// Strips a leading "QuarnEngine." and adds the native class of that name, or the script behaviour.
Quarn::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error = nullptr);
// AddComponentByName for each name up to a null entry; each failure is logged as an error.
void AddComponentsByName(GameObject& gameObject, const char* const* classNames);

// A new game object with the given hide flags, reset, named, awake, optionally activated, with the
// listed components (names up to a null entry; null for none).
GameObject& CreateGameObjectWithComponents(const char* name, bool activate, uint32_t hideFlags,
                                           const char* const* componentNames);
GameObject& CreateActiveGameObjectWithComponents(const char* name, const char* const* componentNames);

// The admission rules (see AddComponent): appends the entries to create to `addList`, each after
// its requirements, and the admitted ones to `pending`. False with the reason in `error`.
bool CanAddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                     ComponentAddList& addList, ComponentAddList& pending, core::string* error);
// False with "Adding component failed..." listing the concrete classes derived from `required`
// when `required` is abstract.
bool CheckRequiredTypeIsConcrete(const GameObject& gameObject, const TypeRecord* required, core::string* error);

// Creates and places one component without the admission rules: a transform class goes first (or
// replaces the transform of another class), others are appended; then reset, "OnDidAddComponent"
// and the awake. Null when a transform is asked for where one of exactly that class is, or when
// creation, script binding or its own reset code removed it.
Quarn::Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass,
                                       core::string* error);
// Creates, places, resets and wakes one component: no rules, no message (the consistency repair).
Quarn::Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type);
// Reset, ResetFromSurroundings and AwakeFromLoad (created from code) of an object made by code.
void ResetAndAwakeObject(Object& object);
// A new, reset component of `type`, registered under a new instance ID; null (with the reason) when
// the class has no factory.
Quarn::Component* ProduceComponent(const TypeRecord* type, core::string* error);
// True when the component's script class is `scriptClass` or derives from it.
bool ComponentMatchesScriptClass(const Quarn::Component& component, ScriptingClassPtr scriptClass);

// --- destroying ---
// The script-facing immediate destroy: CheckDestroyAllowed, then DestroyObjectAfterChecks. Returns
// 1 when it destroyed the object, 0 when refused (logged with the object's instance ID) or null.
// skipDependencyCheck skips only the rule that a required component may not leave.
int DestroyObjectHighLevel(Object* object, bool skipDependencyCheck = false);
// The destroy rules, in order; the first that applies logs its error and refuses. Null is allowed.
bool CheckDestroyAllowed(Object* object, bool skipDependencyCheck);
// A game object: deactivated, its hierarchy marked as being destroyed, detached, then freed
// through deletion batches (children first, each game object's components before it). A component:
// deactivated, told, removed from its game object ("OnDidRemoveComponent"), destroyed. Others: destroyed.
void DestroyObjectAfterChecks(Object* object);
// False (logged) for objects whose hide flags hold 64.
bool CheckObjectDestroyableNow(Object* object);
// True when the component may leave its game object: not a plain Transform, and no other component
// requires it unless another component of exactly its class (or script class) can serve. The
// refusal text names the dependants. `ignoredType` (when given) excuses requirements it satisfies.
bool CanRemoveComponent(const Quarn::Component& component, const TypeRecord* ignoredType, core::string* error);

// Appends the instance IDs of the live game objects that belong to no file and do not carry hide
// flag 4 (the scene's own game objects), in the registry's order.
void CollectSceneGameObjectIDs(dynamic_array<int32_t>& instanceIDs);
// Before a single-mode scene load: every loaded scene goes to unloading, every live game object
// that is neither persistent nor carries hide flag 4 is destroyed (roots first, so hierarchies go
// whole), the unloading scenes are finished, the worldObjectsDestroyed listeners run and
// "UnloadTime: %f ms" is printed.
void DestroyWorldObjects();
