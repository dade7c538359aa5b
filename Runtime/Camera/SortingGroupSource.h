#pragma once
// Where a cull's renderer-scene snapshot gets its sorting-group records: the renderers' library, above
// this one, installs the copy of its sorting groups' entries. Without one the snapshot has no groups.
// Threads: main thread (set at start-up, called while a cull makes its snapshot).
#include "Runtime/Camera/SharedRendererScene.h"

using CopySortingGroupsFunction = void (*)(dynamic_array<SortingGroupRecord>& records);
// Returns the previous function.
CopySortingGroupsFunction SetSortingGroupCopyFunction(CopySortingGroupsFunction function);
CopySortingGroupsFunction GetSortingGroupCopyFunction();
