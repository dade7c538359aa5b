#pragma once
// Filling a script list (List`1) of a value type from engine memory, as the list's own members
// would: the item array replaced by a new one of exactly the count when it is too short, the values
// copied from index 0, the size set and the change counter bumped (so an enumeration running over
// the list notices). Main thread or any thread attached to the runtime.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// False, changing nothing, when the object is not a generic list.
bool ScriptingListFillValues(ScriptingObjectPtr list, ScriptingClassPtr elementClass, int32_t elementSize,
                             const void* values, int32_t count);
