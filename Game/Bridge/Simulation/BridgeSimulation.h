#pragma once
// BridgeSimulation: the bridge while it is simulated: started (the cost saved, the joints made dynamic)
// and stopped, and each step after the physics step: the vehicle contacts gathered for the pass over the
// links, every link's spring force, every joint's step, then the simulated objects (vehicles, hazards)
// that registered themselves. It also gives the link force law, the body speed limits and the blast.
// Owned by the bridge controller, whose lists and tuning it reads; model units. Main thread.
#include "Game/Bridge/Simulation/ContactBroadPhase.h"
#include "Game/BridgeData/LinkTypes.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class BridgeController;
class FarseerRigidbody;
class SimulatedObject;

class BridgeSimulation final
{
public:
    explicit BridgeSimulation(BridgeController& bridge) : m_Bridge(bridge) {}
    BridgeSimulation(const BridgeSimulation&) = delete;
    BridgeSimulation& operator=(const BridgeSimulation&) = delete;

    void Start();
    void Stop();
    // One step of the bridge after the physics step; nothing while the bridge is not simulated.
    void Step();
    // Whether a link may break now: while simulated, and when the level lets links break.
    bool LinksMayBreak() const;

    // Each object is stepped once a step, however often it registers.
    void RegisterSimulatedObject(Ref<SimulatedObject> simulated);
    void UnregisterSimulatedObject(Ref<SimulatedObject> simulated);

    // The spring force of a link of the type between its rest and current lengths: none within the dead
    // zone, none for a rope in compression.
    float LinkForce(LinkType type, float restLength, float currentLength);
    // Clamps the body's linear and angular speed to the bridge's limits.
    void LimitBodySpeed(Ref<FarseerRigidbody> body);
    // Breaks every link of the joints within the radius and pushes every link body away from the centre.
    void Blast(Vector2 center, float radius);

    // The vehicle contacts' bodies during the pass over the links (drivable links pass over far contacts).
    const ContactBroadPhase& GetContactBroadPhase() const { return m_ContactBroadPhase; }

private:
    // The joints that are not anchored become dynamic bodies, or stop being ones.
    void SetJointsDynamic(bool dynamic);

    BridgeController& m_Bridge;
    ContactBroadPhase m_ContactBroadPhase;
};
} // namespace Brenvik
