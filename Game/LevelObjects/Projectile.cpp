/*
 * Keeps the finished handlers in one delegate. Finish leaves them subscribed, so a second call
 * runs them again; with no handlers it does nothing.
 */
#include "Game/LevelObjects/Projectile.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
void Projectile::AddFinishedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(finished, handler);
}

void Projectile::RemoveFinishedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(finished, handler);
}

void Projectile::Finish()
{
    if (finished)
        finished->Invoke();
}
} // namespace Brenvik
