#pragma once
// PortalSounds: plays a vehicle's portal sounds: the enter sound when the vehicle enters a portal and the
// leave sound when it leaves one, at the portal, only while the level simulates (kSimulation). It sits on
// an object below the vehicle. Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class Portal;
class StateBroadcaster;
class Vehicle;

class PortalSounds final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PortalSounds, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultEnterSound = "portal_enter";
    SCRIPT_HIDDEN static constexpr const char* kDefaultLeaveSound = "portal_leave";

    void Ctor();
    void OnEnable();
    void OnDisable();
    void OnPortalEntered(Ref<Portal> portal);
    void OnPortalLeft(Ref<Portal> portal);

    Ref<System::String> enterSound;
    Ref<System::String> leaveSound;
    Ref<Vehicle> vehicle;
    Ref<StateBroadcaster> gameState;

private:
    SCRIPT_HIDDEN bool Simulating();
    SCRIPT_HIDDEN void PlayAt(Ref<System::String> sound, Ref<Portal> portal);

    Ref<System::Action<Ref<Portal>>> m_OnEntered;
    Ref<System::Action<Ref<Portal>>> m_OnLeft;
};
} // namespace Brenvik
