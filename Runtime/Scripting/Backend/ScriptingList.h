#pragma once
// Filling a script list (List`1) of a value type from engine memory, as the list's own members
// would: the item array replaced by a new one of exactly the count when it is too short, the values
// copied from index 0, the size set and the change counter bumped (so an enumeration running over
// the list notices); and reading such a list's values in place. Main thread or any thread attached
// to the runtime.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// False, changing nothing, when the object is not a generic list.
bool ScriptingListFillValues(ScriptingObjectPtr list, ScriptingClassPtr elementClass, int32_t elementSize,
                             const void* values, int32_t count);

// The element class of a generic list object (its item array's element class); null for another object.
ScriptingClassPtr ScriptingListGetElementClass(ScriptingObjectPtr list);

// The list's values in its item array (valid until the list changes) and their count; false, setting
// nothing, when the object is not a generic list.
bool ScriptingListGetValues(ScriptingObjectPtr list, int32_t elementSize, const void** values, int32_t* count);
