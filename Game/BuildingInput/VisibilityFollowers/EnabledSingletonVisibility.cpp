/*
 * Shows the children while a live MirroredSingleton reports itself enabled; the instance is looked
 * up afresh at each refresh, and no instance means hidden.
 */
#include "Game/BuildingInput/VisibilityFollowers/EnabledSingletonVisibility.h"

#include "Game/BuildingInput/MirroredSingleton.h"
#include "Game/BuildingInput/SourceLookup.h"

namespace Brenvik
{
using namespace SourceLookup;

void EnabledSingletonVisibility::OnRefresh()
{
    const Ref<MirroredSingleton> mirrored =
        MirroredSingleton::DoesInstanceExist() ? MirroredSingleton::get_Instance() : Ref<MirroredSingleton>();
    SetVisible(Alive(mirrored) && mirrored->get_enabled());
}
} // namespace Brenvik
