/*
 * Passes on the running count kept by the native Transform class; no state lives here.
 */
#include "ScriptAPI/Core/ChildListChanges.h"

#include "Runtime/BaseClasses/Transform/Transform.h"

namespace QuarnEngine::ChildListChanges
{
uint64_t Count()
{
    return ::Transform::GetChildListChangeCount();
}
} // namespace QuarnEngine::ChildListChanges
