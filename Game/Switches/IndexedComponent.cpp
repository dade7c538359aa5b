/*
 * Creates the point list once and empties that same list on a reset, before the listeners are
 * told.
 */
#include "Game/Switches/IndexedComponent.h"

namespace Brenvik
{
void IndexedComponent::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    points = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector2>>();
}

void IndexedComponent::ResetEntries()
{
    points->Clear();
    offset = QuarnEngine::Vector2{};
    NotifyChanged();
}
} // namespace Brenvik
