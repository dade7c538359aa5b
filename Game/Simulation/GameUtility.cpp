/*
 * Helpers without state of their own: the vector functions compute directly, while DelayedCall
 * wraps its action in a DelayedCallRoutine and hands it to StartRoutine.
 */
#include "Game/Simulation/GameUtility.h"

#include "Game/PhysicsComponents/TransformMirror.h"
#include "Game/Simulation/DelayedCallRoutine.h"
#include "Game/Simulation/SimulationRoutine.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Contact.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
}

Vector3 GameUtility::AddXY(Vector3 v, Vector2 d)
{
    return Vector3{v.x + d.x, v.y + d.y, v.z};
}

float GameUtility::MirrorSign(Ref<QuarnEngine::Transform> transform)
{
    return TransformMirror::SignOf(transform);
}

float GameUtility::SignedAngle(Vector2 from, Vector2 to)
{
    // Both terms scale with the two lengths, so the vectors need not be normalized: from (1, 0) to
    // (0, 2) gives dot 0 and cross 2, hence 90 degrees.
    const float dot = from.x * to.x + from.y * to.y;
    return QuarnEngine::Mathf::Atan2(Cross(from, to), dot) * kDegreesPerRadian;
}

float GameUtility::Cross(Vector2 a, Vector2 b)
{
    return a.x * b.y - a.y * b.x;
}

Ref<SimulationRoutine> GameUtility::DelayedCall(Ref<QuarnEngine::Component> owner, Ref<System::Action<>> action,
                                                float delay)
{
    // Only an exact 0 runs in line, without looking at owner; a tiny or negative delay still goes
    // through a routine.
    if (delay == 0.0f)
    {
        action->Invoke();
        return nullptr;
    }
    return StartRoutine(owner, ScriptRuntime::New<DelayedCallRoutine>(action, delay));
}

QuarnEngine::Vector2 GameUtility::GetContactPoint(Ref<GamePhysics::Contact> contact, int32_t index)
{
    if (index != 0 && index != 1)
        return QuarnEngine::Vector2{};
    return contact->GetWorldPoint(index);
}

Ref<SimulationRoutine> GameUtility::StartRoutine(Ref<QuarnEngine::Component> owner,
                                                 Ref<System::Collections::IEnumerator> body)
{
    Ref<SimulationRoutine> routine = ScriptRuntime::New<SimulationRoutine>(owner, body);
    // The constructor registers the routine but leaves it not running, so IsActive stays false
    // until this call.
    routine->Start();
    return routine;
}
} // namespace Brenvik
