#pragma once
// A count of the changes of every transform's child list (children added, removed, reordered or
// replaced, through the script API, loading, cloning or native code), so that a record of a
// rectangle's children kept for a while (the layout rebuilds keep one per rectangle from one rebuild
// to the next) can tell that it may have gone stale. Main thread.
#include <cstdint>

namespace QuarnEngine::ChildListChanges
{
uint64_t Count();
} // namespace QuarnEngine::ChildListChanges
