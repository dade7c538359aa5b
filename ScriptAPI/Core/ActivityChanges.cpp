/*
 * Reads the engine's own counter on each call and keeps no copy here.
 */
#include "ScriptAPI/Core/ActivityChanges.h"

#include "Runtime/BaseClasses/GameObjectActivityChanges.h"

namespace QuarnEngine::ActivityChanges
{
uint64_t Count()
{
    return ::GameObjectActivityChanges::GetCount();
}
} // namespace QuarnEngine::ActivityChanges
