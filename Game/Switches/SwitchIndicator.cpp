/*
 * Shows or hides an interface element by the state of a switch's channel, holding at most one
 * change subscription at a time. m_Channel keeps the number subscribed to, so the removal reaches
 * that channel even if the tracked switch or its id has changed since. Enabling and the end of
 * initialisation both subscribe and refresh, because either may be the first to find the
 * references known.
 */
#include "Game/Switches/SwitchIndicator.h"

#include "Game/Switches/Switch.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using QuarnEngine::Object;

Ref<System::Object> SwitchIndicator::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SwitchIndicator::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(UiVisibilityController::OnInitialize(), ResolveComponent<Switch>(this, trackedSwitch),
                                       ResolveComponent<SwitchRegistry>(this, registry));
    // The first enable came before both were known.
    if (get_isActiveAndEnabled())
    {
        ListenToChannel(true);
        OnRefresh();
    }
}

void SwitchIndicator::OnEnable()
{
    UiVisibilityController::OnEnable();
    ListenToChannel(true);
    OnRefresh();
}

void SwitchIndicator::OnDisable()
{
    UiVisibilityController::OnDisable();
    ListenToChannel(false);
}

void SwitchIndicator::ListenToChannel(bool listen)
{
    if (!registry)
        return;
    // The old subscription goes first in every case, so a repeated call to listen does not add a
    // second one.
    if (m_Channel != -1)
        registry->RemoveChangeListener(m_Channel, m_Refresh);
    m_Channel = -1;
    if (!listen || !trackedSwitch)
        return;
    if (!m_Refresh)
        m_Refresh = Ostrevan::NotifierCallback::Bind(this, [](SwitchIndicator* self, Ostrevan::ChangeNotifier*) {
            self->OnRefresh();
        });
    m_Channel = trackedSwitch->id;
    registry->AddChangeListener(m_Channel, m_Refresh);
}

void SwitchIndicator::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Until both references are known, only the base refresh has a say.
    if (registry && trackedSwitch)
        SetVisible(registry->IsOn(trackedSwitch->id));
}
} // namespace Brenvik
