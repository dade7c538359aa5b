/*
 * Connects a follower's sources to its OnRefresh. Derived classes supply the sources through
 * FillSources and Listen, and the two ListenTo overloads route change signals and game events to
 * that one refresh.
 */
#include "Game/BuildingInput/VisibilityFollowers/VisibilityFollower.h"

#include "Game/BuildingInput/SourceLookup.h"
#include "Game/Events/GameEvent.h"

namespace Brenvik
{
using namespace SourceLookup;

void VisibilityFollower::OnEnable()
{
    UiVisibilityController::OnEnable();
    // Must precede Listen, which skips missing sources; the refresh then catches up with changes
    // made while disabled.
    FillSources();
    Listen(true);
    OnRefresh();
}

void VisibilityFollower::OnDisable()
{
    UiVisibilityController::OnDisable();
    Listen(false);
}

void VisibilityFollower::ListenTo(const Ref<Ostrevan::ExtendedBehaviour>& source, bool subscribe)
{
    if (!Alive(source))
        return;
    // Created once and kept, so removal passes the same callback object that was added.
    if (!m_OnChange)
        m_OnChange = Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { OnRefresh(); });
    if (subscribe)
        source->AddChangeListener(m_OnChange);
    else
        source->RemoveChangeListener(m_OnChange);
}

void VisibilityFollower::ListenTo(const Ref<GameEvent>& source, bool subscribe)
{
    if (!source)
        return;
    if (!m_OnEvent)
        m_OnEvent = System::Action<>::Bind<&VisibilityFollower::RefreshNow>(this);
    if (subscribe)
        source += m_OnEvent;
    else
        source -= m_OnEvent;
}
} // namespace Brenvik
