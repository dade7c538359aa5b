#pragma once
// A count of the component additions and object destructions asked through the script API, together
// with every change of a native component list (loading, scene unloads, native code), so that a record
// of an object's components kept for a while (the layout rebuilds keep one per rectangle from one
// rebuild to the next) can tell that it may have gone stale. Main thread.
#include <cstdint>

namespace QuarnEngine::ComponentChanges
{
uint64_t Count();
void Note();
} // namespace QuarnEngine::ComponentChanges
