#include "Game/Bridge/Simulation/ContactBroadPhase.h"

#include "Game/Bridge/Simulation/BridgeContact.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"

#include <cmath>

namespace Brenvik
{
namespace
{
// How far (scene units) beyond an end a contact must lie to be passed over: far above the rounding of the
// full test, which grows with the size of the coordinates.
constexpr float kFixedMargin = 0.01f;
constexpr float kMarginPerUnit = 1.0e-3f;
} // namespace

void ContactBroadPhase::Gather(System::Collections::Generic::List<SimulatedObject>& objects)
{
    m_Bodies.clear();
    m_ObjectCount = objects.Count();
    for (int32_t i = 0; i < m_ObjectCount; ++i)
    {
        // The same liveness tests as the links' full test: a contact without a live body is never carried.
        Ref<BridgeContact> contact = ScriptRuntime::As<BridgeContact>(objects[i].Get());
        if (!contact)
            continue;
        Ref<FarseerRigidbody> body = contact->GetBody();
        if (!body || !body->get_hasBody())
            continue;
        m_Bodies.push_back(body->get_body());
    }
    m_Gathered = true;
}

void ContactBroadPhase::Clear()
{
    m_Bodies.clear();
    m_Gathered = false;
}

bool ContactBroadPhase::Covers(const System::Collections::Generic::List<SimulatedObject>& objects) const
{
    return m_Gathered && objects.Count() == m_ObjectCount;
}

bool ContactBroadPhase::MayLieAlong(QuarnEngine::Vector2 start, QuarnEngine::Vector2 end) const
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return true; // also NaN: the full test decides
    const float reach = std::fabs(start.x) + std::fabs(start.y) + std::fabs(end.x) + std::fabs(end.y);
    for (const Ref<GamePhysics::Body>& body : m_Bodies)
    {
        const QuarnEngine::Vector2 p = body->get_Position();
        const float along = ((p.x - start.x) * dx + (p.y - start.y) * dy) / length;
        const float margin = kFixedMargin + kMarginPerUnit * (reach + std::fabs(p.x) + std::fabs(p.y));
        // Written so that a NaN anywhere keeps the contact.
        if (!(along < -margin || along > length + margin))
            return true;
    }
    return false;
}
} // namespace Brenvik
