/*
 * Subscribes to the parent vehicle's portal events while enabled and turns each into a sound at
 * the portal's position. Both handlers check the portal and the level state before they play
 * anything.
 */
#include "Game/Portals/PortalSounds.h"

#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Portals/Portal.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Object;

void PortalSounds::Ctor()
{
    enterSound = System::String::FromUtf8(kDefaultEnterSound);
    leaveSound = System::String::FromUtf8(kDefaultLeaveSound);
}

void PortalSounds::OnEnable()
{
    vehicle = GetComponentInParent<Vehicle>();
    // Without a broadcaster gameState may stay null, and Simulating then answers false, so no
    // sound plays.
    if (StateBroadcaster::DoesInstanceExist())
        gameState = StateBroadcaster::get_Instance();
    if (!vehicle)
        return;
    // The callbacks are bound once and kept across enabling and disabling, so OnDisable removes
    // the same objects that were added.
    if (!m_OnEntered)
    {
        m_OnEntered = System::Action<Ref<Portal>>::Bind<&PortalSounds::OnPortalEntered>(this);
        m_OnLeft = System::Action<Ref<Portal>>::Bind<&PortalSounds::OnPortalLeft>(this);
    }
    vehicle->add_PortalEntered(m_OnEntered);
    vehicle->add_PortalLeft(m_OnLeft);
}

void PortalSounds::OnDisable()
{
    if (!vehicle || !m_OnEntered)
        return;
    vehicle->remove_PortalEntered(m_OnEntered);
    vehicle->remove_PortalLeft(m_OnLeft);
}

bool PortalSounds::Simulating()
{
    return gameState && gameState->get_State() == LevelState::kSimulation;
}

void PortalSounds::PlayAt(Ref<System::String> sound, Ref<Portal> portal)
{
    // The empty parent transform leaves the sound at a fixed world position.
    OstrevanAudio::AudioController::PlayItem(sound, Ref<QuarnEngine::Transform>(), portal->get_transform()->get_position());
}

void PortalSounds::OnPortalEntered(Ref<Portal> portal)
{
    if (portal && Simulating())
        PlayAt(enterSound, portal);
}

void PortalSounds::OnPortalLeft(Ref<Portal> portal)
{
    if (portal && Simulating())
        PlayAt(leaveSound, portal);
}
} // namespace Brenvik
