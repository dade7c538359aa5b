/*
 * Forwards both counts to the engine's global RectTransform; the leading :: keeps it apart from
 * the script class QuarnEngine::RectTransform.
 */
#include "ScriptAPI/Core/RectLayoutChanges.h"

#include "Runtime/BaseClasses/Transform/RectTransform.h"

namespace QuarnEngine::RectLayoutChanges
{
uint64_t Count()
{
    return ::RectTransform::GetLayoutValueChanges();
}

uint64_t RunPlacements()
{
    return ::RectTransform::GetRunPlacementChanges();
}
} // namespace QuarnEngine::RectLayoutChanges
