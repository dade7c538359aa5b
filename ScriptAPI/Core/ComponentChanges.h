#pragma once
// A count of the component additions and object destructions asked through the script API, so that a
// record of an object's components kept for a while (a layout rebuild keeps one per rectangle) can
// tell that it may have gone stale. Main thread.
#include <cstdint>

namespace QuarnEngine::ComponentChanges
{
uint64_t Count();
void Note();
} // namespace QuarnEngine::ComponentChanges
