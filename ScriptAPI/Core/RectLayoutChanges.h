#pragma once
// Counts of the changes of every rectangle transform's layout values (anchors, anchored position, size
// delta, pivot), so that a layout group that placed its children can tell that they still hold what it
// placed, without reading them: the count of all changes, and the part of it made by the placements of
// runs themselves (RectTransform::SetLayoutAlongAxis with a list). Main thread.
#include <cstdint>

namespace QuarnEngine::RectLayoutChanges
{
uint64_t Count();
uint64_t RunPlacements();
} // namespace QuarnEngine::RectLayoutChanges
