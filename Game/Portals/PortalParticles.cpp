/*
 * Subscribes to the parent portal in Awake and sets the emission from HasVehicles on each
 * notification.
 */
#include "Game/Portals/PortalParticles.h"

#include "Game/Portals/Portal.h"

namespace Brenvik
{
void PortalParticles::Awake()
{
    portal = GetComponentInParent<Portal>();
    if (portal)
    {
        m_OnPortalChanged = Ostrevan::ChangeCallback::Bind<&PortalParticles::OnPortalChanged>(this);
        portal->AddChangeListener(m_OnPortalChanged);
    }
    if (particles)
        emission = particles->get_emission();
}

void PortalParticles::OnDestroy()
{
    // The callback is bound only when Awake found a portal, so without one there is nothing to
    // remove.
    if (portal && m_OnPortalChanged)
        portal->RemoveChangeListener(m_OnPortalChanged);
}

void PortalParticles::OnPortalChanged(Ostrevan::IChangeSource*)
{
    emission.set_enabled(portal->HasVehicles());
}
} // namespace Brenvik
