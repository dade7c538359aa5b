#pragma once
// Finding a game object's components by script type, as script code asks for them: one or all, on
// the object, in its children or in its parents, as an array or into a list the caller supplies.
// The type may be an engine component class (matched by native type), a script behaviour class
// (matched by the hosted script object's class) or an interface (matched by the class of the
// component's script object, or of an engine component's own script class).
//
// Threads: main thread (game objects and transforms are main-thread data).
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

#include <cstdint>

class GameObject;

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
// The single-result search on the object alone, inactive included: an engine component type takes
// the object's component list directly; other types go through the full search. Raises as above.
ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingSystemTypePtr type);
