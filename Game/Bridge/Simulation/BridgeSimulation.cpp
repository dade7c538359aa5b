/*
 * Switches the bridge between building and simulation and advances it step by step. Start and Stop
 * turn the free joints dynamic or back and set the simulating flag, which Step and LinksMayBreak
 * test. Step runs the links, then the joints, then the registered objects, all on the controller's
 * lists. LinkForce and LimitBodySpeed apply the controller's tuning, and Blast breaks links and
 * pushes bodies directly.
 */
#include "Game/Bridge/Simulation/BridgeSimulation.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/Simulation/SimulatedObject.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
void BridgeSimulation::Start()
{
    m_Bridge.savedCost = m_Bridge.Structure().ComputeCost();
    SetJointsDynamic(true);
    m_Bridge.simulating = true;
    m_Bridge.unchangedSinceRebuild = true;
}

void BridgeSimulation::Stop()
{
    SetJointsDynamic(false);
    m_Bridge.simulating = false;
}

bool BridgeSimulation::LinksMayBreak() const
{
    return m_Bridge.simulating && m_Bridge.linksCanBreak;
}

void BridgeSimulation::SetJointsDynamic(bool dynamic)
{
    BridgeController::Joints& joints = *m_Bridge.joints;
    for (int32_t i = 0; i < joints.Count(); ++i)
    {
        BridgeJoint& joint = *joints[i];
        // Anchored joints are passed over in both directions, so starting or stopping a run does
        // not touch them.
        if (!joint.anchored)
            joint.SetDynamic(dynamic);
    }
}

void BridgeSimulation::Step()
{
    if (!m_Bridge.simulating)
        return;
    System::Collections::Generic::List<SimulatedObject>& simulated = *m_Bridge.simulatedObjects;
    BridgeController::Links& links = *m_Bridge.links;
    BridgeController::Joints& joints = *m_Bridge.joints;
    // Cleared for the whole list before the links run, so that no flag carries over from the
    // previous step.
    for (int32_t i = 0; i < simulated.Count(); ++i)
        simulated[i]->steppedThisStep = false;
    m_ContactBroadPhase.Gather(simulated);
    for (int32_t i = 0; i < links.Count(); ++i)
        links[i]->UpdateLink();
    m_ContactBroadPhase.Clear();
    for (int32_t i = 0; i < joints.Count(); ++i)
        joints[i]->FixedStep();
    for (int32_t i = 0; i < simulated.Count(); ++i)
        simulated[i]->SimulationStep();
}

void BridgeSimulation::RegisterSimulatedObject(Ref<SimulatedObject> simulated)
{
    // The start-up of a behaviour may enable it more than once: each object is stepped once.
    if (!m_Bridge.simulatedObjects->Contains(simulated))
        m_Bridge.simulatedObjects->Add(simulated);
}

void BridgeSimulation::UnregisterSimulatedObject(Ref<SimulatedObject> simulated)
{
    m_Bridge.simulatedObjects->Remove(simulated);
}

float BridgeSimulation::LinkForce(LinkType type, float restLength, float currentLength)
{
    // Positive when the link is shorter than at rest, negative when stretched. With a stiffness of
    // 100, a rest length of 4, a current length of 4.25 and a smaller dead zone, d is -0.25 and
    // the force is 0.5 * 100 * -1 * 0.1 = -5. Because of the root, four times the stretch gives
    // only twice the force.
    const float d = restLength - currentLength;
    if (std::fabs(d) < m_Bridge.forceDeadZone)
        return 0.0f;
    if (type == LinkType::Rope && d > 0.0f) // a rope has no strength in compression
        return 0.0f;
    const float sign = d > 0.0f ? 1.0f : -1.0f;
    return std::sqrt(std::fabs(d)) * m_Bridge.GetStiffness(type) * sign * 0.1f;
}

void BridgeSimulation::LimitBodySpeed(Ref<FarseerRigidbody> body)
{
    if (!body || !body->get_hasBody())
        return;
    const Vector2 v = body->get_velocity();
    const float speed = v.get_magnitude();
    const float limit = ModelUnits::ToScene(m_Bridge.maxLinearSpeed);
    // Scaling the vector keeps its direction: at a limit of 10, a speed of 25 is multiplied by
    // 0.4.
    if (speed > limit)
        body->set_velocity(v * (limit / speed));
    const float w = body->get_angularVelocity();
    if (std::fabs(w) > m_Bridge.maxAngularSpeed)
        body->set_angularVelocity(w * (m_Bridge.maxAngularSpeed / std::fabs(w)));
}

void BridgeSimulation::Blast(Vector2 center, float radius)
{
    // A joint whose last link breaks leaves the list, so the walk goes over a copy.
    Ref<System::Array<BridgeJoint>> snapshot = m_Bridge.joints->ToArray();
    for (int32_t i = 0; i < snapshot->Length(); ++i)
    {
        Ref<BridgeJoint> joint = snapshot->Data()[i];
        // Breaking the links of an earlier joint may have taken this one off the bridge since the
        // copy was made, so each joint is tested again here.
        if (!joint || !joint->IsRegistered() || !joint->alive || joint->anchored ||
            (joint->GetPosition() - center).get_magnitude() > radius)
            continue;
        Ref<BridgeController::Links> attached = joint->GetLinks();
        // A link between two joints inside the radius is met from both ends; one already dead or
        // broken is not broken again.
        for (int32_t j = 0; j < attached->Count(); ++j)
            if ((*attached)[j]->alive && !(*attached)[j]->IsBroken)
                (*attached)[j]->Break();
    }
    // The centre comes in model units, while the collider bounds below are in scene units.
    const Vector2 worldCenter = ModelUnits::ToScene(center);
    for (int32_t i = 0; i < m_Bridge.links->Count(); ++i)
    {
        BridgeLink& link = *(*m_Bridge.links)[i];
        if (!link.body || !link.body->get_hasBody() || !link.alive || !link.collider)
            continue;
        const QuarnEngine::Vector3 c = link.collider->GetBounds().get_center();
        const Vector2 diff = Vector2{c.x, c.y} - worldCenter;
        // The push fades with distance, but the divisor never drops below 2: with a strength of
        // 100, a body 5 away gets 20 and one 1 away gets 50.
        const float r = std::max(diff.get_magnitude(), 2.0f);
        link.body->AddForce(diff.get_normalized() * (m_Bridge.explosionStrength / r));
    }
}
} // namespace Brenvik
