#pragma once
// A count of the times any game object's cached activity was forgotten (an activation or deactivation
// walk, a reset after loading), so that a record of which objects are active in the hierarchy, kept for
// a while together with a count of child list changes (ChildListChanges), can tell that it may have
// gone stale. Main thread.
#include <cstdint>

namespace QuarnEngine::ActivityChanges
{
uint64_t Count();
} // namespace QuarnEngine::ActivityChanges
