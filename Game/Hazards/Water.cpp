/*
 * Keeps a list of the bodies floating in a trigger area and acts on them after each simulation
 * step. The trigger handlers fill and empty that list together with a set of fixture ids, and the
 * step handler damps and lifts whatever is listed. Both collections are emptied together on
 * disabling and in the state event, because an exit finds its body only through the id recorded at
 * entry.
 */
#include "Game/Hazards/Water.h"

#include "Game/Hazards/BuoyancyMultiplier.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using QuarnEngine::Object;
using QuarnEngine::Vector2;
using WaterEnterHandler =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;
using WaterExitHandler = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>;

namespace WaterDetail
{
// Only the starting capacity; the list grows past it when more bodies float.
constexpr int32_t kBodyCapacity = 8;

} // namespace WaterDetail

void Water::Ctor()
{
    fixtureIds = ScriptRuntime::New<System::Collections::Generic::HashSet<int32_t>>();
    floatingBodies =
        ScriptRuntime::New<System::Collections::Generic::List<FarseerRigidbody>>(WaterDetail::kBodyCapacity);
    StateListenerBehaviour::Ctor();
}

void Water::Awake()
{
    StateListenerBehaviour::Awake();
    body = GetComponent<FarseerRigidbody>();
    // The bound delegates are kept in members so that OnDisable can subtract the same ones that
    // are added here.
    m_OnTriggerEntered = WaterEnterHandler::Bind<&Water::OnTriggerEntered>(this);
    m_OnTriggerExited = WaterExitHandler::Bind<&Water::OnTriggerExited>(this);
    body->TriggerEnter += m_OnTriggerEntered;
    body->TriggerExit += m_OnTriggerExited;
    m_OnSimulationStep = System::Action<>::Bind<&Water::OnSimulationStep>(this);
    SimulationStepper::get_Instance()->afterStepPhase5 += m_OnSimulationStep;
}

void Water::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    if (body)
    {
        body->TriggerEnter -= m_OnTriggerEntered;
        body->TriggerExit -= m_OnTriggerExited;
    }
    Forget();
    if (SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase5 -= m_OnSimulationStep;
}

void Water::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    Forget();
}

void Water::Forget()
{
    fixtureIds->Clear();
    floatingBodies->Clear();
}

void Water::OnTriggerEntered(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other,
                             Ref<GamePhysics::Contact> contact, bool&)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
        return;
    // Tested before anything is recorded, so a sinking vehicle makes no splash and its later exit
    // finds no id.
    if (Ref<Vehicle> vehicle = collider->GetComponentInParent<Vehicle>();
        vehicle && vehicle->get_kind() == kSinkingVehicleKind)
        return;
    Ref<FarseerRigidbody> entered = collider->get_rigidbody();
    const int32_t id = other->get_FixtureId();
    // A further fixture of a listed body stops here without its id being recorded. If fixtures 7
    // and 8 of one body enter in that order, only 7 is kept, and the exit of 8 changes nothing.
    if (fixtureIds->Contains(id) || floatingBodies->Contains(entered))
        return;
    floatingBodies->Add(entered);
    fixtureIds->Add(id);
    const Vector2 point = GameUtility::GetContactPoint(contact, 0);
    OstrevanAudio::AudioController::PlayItem(System::String::FromUtf8(kSplashSound), Ref<QuarnEngine::Transform>(),
                                                   QuarnEngine::Vector3{point.x, point.y, 0.0f});
}

void Water::OnTriggerExited(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other)
{
    // Remove both tests for the id and drops it, so an exit that matches no recorded entry ends
    // here.
    if (!other || !fixtureIds->Remove(other->get_FixtureId()))
        return;
    if (Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other); collider)
        floatingBodies->Remove(collider->get_rigidbody());
}

void Water::OnSimulationStep()
{
    // Squared once so that speeds compare without a square root: the default 3 gives 9.
    const float thresholdSquared = dampingSpeed * dampingSpeed;
    for (int32_t i = 0; i < floatingBodies->Count(); ++i)
    {
        Ref<FarseerRigidbody> floating = (*floatingBodies)[i];
        if (!floating || !floating->get_hasBody())
        {
            floatingBodies->RemoveAt(i);
            // The next body has moved into slot i, so the index steps back or the loop would pass
            // over it.
            --i;
            continue;
        }
        const Vector2 velocity = floating->get_velocity();
        // The whole speed counts, sideways motion included, but a rising body is not damped. With
        // the defaults, (0, -4) gives 16 against 9 and becomes (0, -3.2).
        if (velocity.y <= 0.0f && velocity.x * velocity.x + velocity.y * velocity.y > thresholdSquared)
            floating->set_velocity(velocity * (1.0f - damping));
        Ref<BuoyancyMultiplier> multiplier = floating->GetComponent<BuoyancyMultiplier>();
        const float factor = multiplier ? multiplier->multiplier : 1.0f;
        // Without a multiplier component the factor is 1 and the default buoyancy pushes up with
        // 3; a multiplier of 2 makes it 6.
        floating->AddForce(Vector2{0.0f, 1.0f} * (buoyancy * factor));
    }
}
} // namespace Brenvik
