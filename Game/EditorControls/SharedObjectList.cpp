/*
 * Gives the object an empty list before the base constructor runs.
 */
#include "Game/EditorControls/SharedObjectList.h"

namespace Brenvik
{
void SharedObjectList::Ctor()
{
    objects = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}
} // namespace Brenvik
