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
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/ScriptingTypes/ScriptingReferenceStore.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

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

// The component's wrapper when the component already holds it strongly (most do), else null.
inline ScriptingObjectPtr HeldWrapperOf(const Component& component)
{
    const ScriptingGCHandle& handle = component.GetScriptHandle();
    return handle.GetKind() == ScriptingGCHandleKind::Strong ? handle.GetCachedObject() : nullptr;
}
// The wrapper of the object's first component when that component is of the native type (or derives
// from it) and already holds its wrapper strongly, else null: the most asked-for case (the transform,
// which every game object has first), found with a few reads and no call.
inline ScriptingObjectPtr HeldWrapperOfFirstComponent(const GameObject& gameObject, const TypeRecord* native)
{
    if (gameObject.GetComponentCount() == 0 ||
        !TypeRecord::IsTypeIndexDerivedFrom(static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(0)), native))
        return nullptr;
    return HeldWrapperOf(*gameObject.GetComponentPtrAtIndex(0));
}
// GetComponentFastPath's search past its common case, stored into *slot.
void StoreComponentFastPathSearch(ScriptingObjectPtr* slot, GameObject& gameObject, ScriptingSystemTypePtr type);

// The single-result search on the object alone, stored into *slot (through the reference store): an
// engine component type (one whose class carries its native type record) takes the object's component
// list directly; other types go through GetComponentOnObject. Inline: script code calls it per frame,
// and its common case is a few reads with no call, so a native made of it needs no frame of its own.
inline void GetComponentFastPath(GameObject& gameObject, ScriptingSystemTypePtr type, ScriptingObjectPtr* slot)
{
    const TypeRecord* native = static_cast<const TypeRecord*>(ScriptingSystemTypeGetClassUserDataRemembered(type));
    if (native != nullptr)
    {
        if (ScriptingObjectPtr held = HeldWrapperOfFirstComponent(gameObject, native)) [[likely]]
        {
            ScriptingStoreReference(slot, held);
            return;
        }
    }
    StoreComponentFastPathSearch(slot, gameObject, type);
}
