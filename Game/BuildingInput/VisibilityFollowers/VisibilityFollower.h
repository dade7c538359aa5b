#pragma once
// The base of the visibility followers: markers that show or hide the children of their object by a
// condition read from other components (the link builder, the joint selection, a bridge element or link,
// the selection mode, the debug switch, arrival zones and goals, the screen's cutout) and refresh when
// those announce a change. Enabling fills the missing sources, subscribes, then refreshes once; disabling
// first clears the visibility state (the base), then unsubscribes. A source that is missing (or no longer
// alive) is not listened to, and a condition that needs it is false. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class GameEvent;

class VisibilityFollower : public UiVisibilityController
{
    SCRIPT_CLASS(VisibilityFollower, UiVisibilityController)

public:
    // Engine messages: the base, the missing sources, the subscriptions, one refresh; the base's disabling,
    // then the subscriptions undone.
    void OnEnable();
    void OnDisable();

protected:
    // The sources an enabling fills when they are missing.
    SCRIPT_HIDDEN virtual void FillSources() {}
    // Adds (or removes) the member's callbacks on its sources' change signals.
    SCRIPT_HIDDEN virtual void Listen(bool subscribe) { (void)subscribe; }
    SCRIPT_HIDDEN void ListenTo(const Ref<Ostrevan::ExtendedBehaviour>& source, bool subscribe);
    SCRIPT_HIDDEN void ListenTo(const Ref<GameEvent>& source, bool subscribe);
    SCRIPT_HIDDEN void RefreshNow() { OnRefresh(); }

private:
    Ref<Ostrevan::ChangeCallback> m_OnChange;
    Ref<System::Action<>> m_OnEvent;
};
} // namespace Brenvik
