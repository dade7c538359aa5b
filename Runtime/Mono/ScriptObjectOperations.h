#pragma once
// Script-facing operations that need script behaviours: finding a component by a type name that may
// name a script class, and making script objects (ScriptableObject instances) with a native host.
// Also the behaviour layer's answer to the object queries' "is this a script-defined asset" question.
//
// Threads: main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

class GameObject;
class Object;

// Installs (or, when still installed, removes) the object queries' hooks; done with the script
// behaviour class's own hooks.
void InstallScriptObjectQueryHooks();
void UninstallScriptObjectQueryHooks();

// Component.GetComponent(string): an engine component type of that exact name first (its first
// component's wrapper, null when none); else the script class of the runtime script of that name,
// and the first script component whose instance is of that class or derives from it. A name no
// runtime script has ("Name" or "Namespace.Name") finds the first script component whose class, or
// one of its script base classes, has it: classes outside the script manager's assemblies too. Null
// when nothing fits.
ScriptingObjectPtr GetComponentByTypeName(GameObject& gameObject, const char* name);

namespace Scripting
{
// ScriptableObject.CreateInstance(type): a new script behaviour host (with a new instance ID) bound to
// the type's class, which makes the script instance; with applyDefaults it is reset and awoken as made
// from code. The instance, or null for a null type or a class that could not be instantiated.
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypePtr type, bool applyDefaults);
// Resources.UnloadAsset(object): frees one loaded asset (it loads again from its file on the next
// access). Nothing for null. Refused with an error against the object for a non-persistent object and
// for game objects, components (but a script object's host) and global game managers. A script
// object gets OnDisable (and its internal twin) and OnDestroy before it goes.
void UnloadAssetFromScripting(Object* object);
} // namespace Scripting

// A script object that script code made with its constructor: warns that CreateInstance should be
// used, then gives it a host as CreateScriptableObjectWithType does (reset and awoken). Nothing for
// null or for an object that already has a native object.
void AdoptScriptableObjectCreatedWithNew(ScriptingObjectPtr object);
