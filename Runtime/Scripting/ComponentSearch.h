#pragma once
// Finding a game object's components by script type, as script code asks for them: one or all, on
// the object, in its children or in its parents, as an array or into a list the caller supplies.
// The type may be an engine component class (matched by native type), a script behaviour class
// (matched by the hosted script object's class) or an interface (matched by the class of the
// component's script object, or of an engine component's own script class).
//
// Threads: main thread (game objects and transforms are main-thread data).
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "Runtime/ScriptingBackend/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

#include <cstdint>

struct GetComponentsRequest
{
    GameObject* gameObject = nullptr;
    ScriptingSystemTypePtr type = nullptr;
    // A generic list to fill (results go there and nothing is returned), or null for an array.
    ScriptingObjectPtr resultList = nullptr;
    // With direction 0 the children are searched too, with direction 1 the parents.
    bool recursive = false;
    bool singleResult = false;
    bool includeInactive = false;
    int32_t direction = 0; // 0: the object and its children; 1: the object and its parents
    // The result array's element class is the asked type's class, else the engine's Component class.
    bool searchTypeAsElementType = false;
};

// A component wrapper or null (single result), a new array of exactly the matches, or null when a
// list was filled. A null type or a hierarchy still loading stores the exception to raise (an
// ArgumentException "Type cannot be null.", an InvalidOperationException) and returns null.
ScriptingObjectPtr GetComponentsImplementation(const GetComponentsRequest& request, ScriptingExceptionPtr* exception);
// The same, raising the stored exception into the calling script code. Only for natives.
ScriptingObjectPtr GetComponentsImplementationOrRaise(const GetComponentsRequest& request);
// The single-result search on the object alone, inactive included, through the full search (script
// classes, interfaces, a null type). Raises as above.
ScriptingObjectPtr GetComponentOnObject(GameObject& gameObject, ScriptingSystemTypePtr type);

// The same search where an engine component type (one whose class carries its native type record)
// takes the object's component list directly; other types go through GetComponentOnObject. Inline:
// script code calls it per frame, and the native's own work is a few reads.
inline ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingSystemTypePtr type)
{
    const TypeRecord* native = static_cast<const TypeRecord*>(ScriptingSystemTypeGetClassUserData(type));
    if (native == nullptr)
        return GetComponentOnObject(gameObject, type);
    // QueryComponentByType with its first step inline: the first component matches the most asked-for
    // type (the transform, which every game object has first), so the call is left for the rest.
    const bool firstMatches =
        gameObject.GetComponentCount() != 0 &&
        TypeRecord::IsTypeIndexDerivedFrom(static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(0)), native);
    Component* component =
        firstMatches ? gameObject.GetComponentPtrAtIndex(0) : gameObject.QueryComponentByType(native);
    if (component == nullptr)
        return nullptr;
    // Most components already hold their wrapper strongly: read it without the general lookup.
    const ScriptingGCHandle& handle = component->GetScriptHandle();
    if (handle.GetKind() == ScriptingGCHandleKind::Strong && handle.GetCachedObject() != nullptr)
        return handle.GetCachedObject();
    return GetOrCreateScriptingWrapper(component);
}
