/*
 * Breaks a vehicle into its wreck at most once per enable, on an impact, a break-all request or
 * overturning. OnEnable registers with the registry and subscribes; the three triggers all lead to
 * Break, which claims the name, starts the animation and spawns the part for the variant. The
 * triggered flag holds the parts together: Break and SwitchOff set it, each trigger tests it, and
 * only OnEnable clears it.
 */
#include "Game/Vehicles/Wrecks/VehicleWreckEffects.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/Wrecks/FlyingDebris.h"
#include "Game/Vehicles/Wrecks/HoldSource.h"
#include "Game/Vehicles/Wrecks/SinkingDebris.h"
#include "Game/Vehicles/Wrecks/WreckRegistry.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Random;
using QuarnEngine::Space;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using EffectsList = System::Collections::Generic::List<VehicleWreckEffects>;

namespace WreckEffectsCpp
{
// The flying part's launch: the vehicle's speed is passed on at these shares, with this much thrown up
// (flip) or the random push's range (crash); it flies towards the camera.
constexpr float kCarriedX = 0.5f;

// A vehicle rising at 10 adds 2 to the part's upward speed.
constexpr float kCarriedY = 0.2f;

constexpr float kFlipLift = 20.0f;

// Multiplied by the sine of the tilt, so at 45 degrees the sideways speed is about 7.1.
constexpr float kFlipSideSpeed = 10.0f;

constexpr float kTowardsCamera = -10.0f;

constexpr float kPushMin = 20.0f;

constexpr float kPushMax = 40.0f;

// Bounds the starting tilt in both directions, and for a flip also the spin in degrees per second.
constexpr float kTiltDegrees = 45.0f;

constexpr float kSinkTiltDegrees = 30.0f;

constexpr float kSinkSpinMax = 15.0f;

// Reaches the direct children only; the object itself, with the component on it, keeps its own
// active state.
void SetChildrenActive(const Ref<QuarnEngine::Transform>& transform, bool active)
{
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        transform->GetChild(i)->get_gameObject()->SetActive(active);
}

Ref<QuarnEngine::GameObject> Spawn(const Ref<QuarnEngine::GameObject>& prefab, Vector3 at, float degrees)
{
    return ScriptRuntime::Cast<QuarnEngine::GameObject>(
        QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab.Get()), at, Quaternion::Euler(0.0f, 0.0f, degrees))
            .Get());
}
} // namespace WreckEffectsCpp
using namespace WreckEffectsCpp;

void VehicleWreckEffects::OnEnable()
{
    // Must be cleared before Register, which switches these effects off, and so sets the flag
    // again, when the name is claimed already.
    triggered = false;
    if (!registry)
        registry = GetComponentInParent<WreckRegistry>();
    if (!vehicle)
        vehicle = GetComponentInParent<Driving::DrivingVehicle>();
    if (!holdSource)
        holdSource = GetComponentInParent<HoldSource>();
    registry->Register(get_name(), Ref<VehicleWreckEffects>(this));
    flipTimer = 0.0f;
    // The name was claimed before: the children stay off and nothing is subscribed.
    if (triggered)
    {
        registered = true;
        return;
    }
    ActivateChildren();
    animator = anchor ? anchor->get_gameObject()->GetComponent<QuarnEngine::Animator>() : Ref<QuarnEngine::Animator>();
    if (!animator)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR(kNoAnimatorText), Ref<QuarnEngine::Object>(this));
        return;
    }
    animator->SetBool(SCRIPT_STR(kBrokenParameter), false);
    // Drops handlers left from an earlier enable, so that one impact is not delivered twice.
    Unsubscribe();
    // Both handlers are kept in fields because Unsubscribe has to hand the same ones back.
    m_BreakAllHandler = System::Action<>::Bind<&VehicleWreckEffects::OnBreakAll>(this);
    m_ImpactHandler = System::Action<Driving::VehicleImpact>::Bind<&VehicleWreckEffects::OnImpact>(this);
    registry->add_BreakAllRequested(m_BreakAllHandler);
    vehicle->add_Impact(m_ImpactHandler);
    registered = true;
}

void VehicleWreckEffects::OnDisable()
{
    Unsubscribe();
    registered = false;
}

void VehicleWreckEffects::Unsubscribe()
{
    if (registry && m_BreakAllHandler)
        registry->remove_BreakAllRequested(m_BreakAllHandler);
    if (vehicle && m_ImpactHandler)
        vehicle->remove_Impact(m_ImpactHandler);
    // Cleared so that a second call, such as OnDisable after SwitchOff, does nothing.
    m_BreakAllHandler = nullptr;
    m_ImpactHandler = nullptr;
}

void VehicleWreckEffects::ActivateChildren()
{
    SetChildrenActive(get_transform(), true);
}

// For effects whose name another vehicle has claimed: their children vanish and they stay silent
// until the next enable.
void VehicleWreckEffects::SwitchOff()
{
    SetChildrenActive(get_transform(), false);
    triggered = true;
    Unsubscribe();
}

void VehicleWreckEffects::OnImpact(Driving::VehicleImpact impact)
{
    if (triggered)
        return;
    if (impact.IsCrash())
        Break(BreakType::Crash, impact.position);
    else if (impact.IsWater())
        Break(BreakType::Water, impact.position);
}

void VehicleWreckEffects::OnBreakAll()
{
    if (triggered || ignoreFlip)
        return;
    // Only a water break uses the position, so a flip passes an empty one.
    Break(BreakType::Flip, Vector2{});
}

void VehicleWreckEffects::Update()
{
    if (!registered || triggered)
        return;
    Ref<FarseerRigidbody> body = MainBody();
    // The physics body shows the real attitude; the vehicle's transform and then this one stand in
    // when there is none.
    Ref<QuarnEngine::Transform> frame = body ? body->get_transform() : vehicle ? vehicle->get_transform() : get_transform();
    const Vector3 up = frame->get_up();
    // This is the cosine of the turn from upright: 1 upright, 0 on the side, -1 on the roof. At
    // 100 degrees it is -0.17 and does not pass the limit; at 120 degrees it is -0.5 and does.
    const float height = Vector2::Dot(Vector2{up.x, up.y}, Vector2{0.0f, 1.0f});
    flipTimer = holdSource && holdSource->hold ? 0.0f : flipTimer + QuarnEngine::Time::get_deltaTime();
    if (height < kFlippedUpHeight && flipTimer > kFlipSeconds && !ignoreFlip)
        Break(BreakType::Flip, Vector2{});
}

Vector3 VehicleWreckEffects::VariantOffset(int32_t variant)
{
    switch (variant)
    {
    case 1: return variantOffset1;
    case 2: return variantOffset2;
    case 3: return variantOffset3;
    // Other variants still spawn a part, at the anchor's own origin.
    default: return Vector3{};
    }
}

Ref<FarseerRigidbody> VehicleWreckEffects::MainBody()
{
    Ref<Vehicle> level = vehicle ? vehicle->GetComponent<Vehicle>() : Ref<Vehicle>();
    return level ? level->GetMainBody() : Ref<FarseerRigidbody>();
}

Vector2 VehicleWreckEffects::VehicleVelocity()
{
    Ref<FarseerRigidbody> body = MainBody();
    return body ? body->get_velocity() : Vector2{};
}

// The animator is used unchecked: the triggers reach this point only after OnEnable has found one.
void VehicleWreckEffects::Break(BreakType type, Vector2 position)
{
    // Set before anything else, so that a trigger arriving during the calls below cannot start a
    // second break.
    triggered = true;
    registry->Claim(get_name(), Ref<VehicleWreckEffects>(this));
    animator->SetBool(SCRIPT_STR(kBrokenParameter), true);
    const int32_t variant = animator->GetInteger(SCRIPT_STR(kVariantParameter));
    if (variant == 0)
        return;
    if (type == BreakType::Water)
    {
        SpawnSinking(variant, position);
        return;
    }
    // The variant's offset is in the anchor's frame and turns with the vehicle, while spawnOffset
    // is added later along the world axes.
    SpawnFlying(type, anchor->TransformPoint(VariantOffset(variant)));
}

void VehicleWreckEffects::SpawnFlying(BreakType type, Vector3 at)
{
    const float tilt = Random::Range(-kTiltDegrees, kTiltDegrees);
    Ref<QuarnEngine::GameObject> part = Spawn(debrisPrefab, at + spawnOffset, tilt);
    Ref<FlyingDebris> debris = part->GetComponent<FlyingDebris>();
    const Vector2 carried = VehicleVelocity();
    if (type == BreakType::Flip)
    {
        debris->Activate();
        // A positive tilt leans the part's top towards negative x, hence the minus below: it flies
        // the way it leans. Tilted 30 degrees, with a carried velocity of (8, 5), it starts at x =
        // 4 - 5 = -1 and y = 1 + 20 = 21.
        const float side = std::sin(tilt * QuarnEngine::Mathf::Deg2Rad) * kFlipSideSpeed;
        debris->SetMotion(Vector3{carried.x * kCarriedX - side, carried.y * kCarriedY + kFlipLift, kTowardsCamera},
                          Random::Range(-kTiltDegrees, kTiltDegrees));
        return;
    }
    // Normalizing leaves only a random direction; the second draw sets the strength. A crash part
    // gets no spin and its flying animation is not switched on.
    const Vector2 push = Random::get_insideUnitCircle().get_normalized() * Random::Range(kPushMin, kPushMax);
    debris->SetMotion(Vector3{carried.x * kCarriedX + push.x, carried.y * kCarriedY + push.y, kTowardsCamera}, 0.0f);
}

void VehicleWreckEffects::SpawnSinking(int32_t variant, Vector2 position)
{
    // The sinking part starts below the water line, beside the vehicle by its variant.
    Vector3 offset{};
    switch (variant)
    {
    case 1: offset = Vector3{2.0f, -1.0f, 1.0f}; break;
    case 2: offset = Vector3{0.0f, -1.0f, 1.0f}; break;
    case 3: offset = Vector3{-2.0f, -1.0f, 1.0f}; break;
    default: break;
    }
    // Scatters parts of the same variant. For an impact at (10, 4), variant 1 starts at x 11 to
    // 13, y 3 and z 1 to 5.
    offset.x += Random::Range(-1.0f, 1.0f);
    offset.z += Random::Range(0.0f, 4.0f);
    const Vector3 waterPoint{position.x, position.y, 0.0f};
    Ref<QuarnEngine::GameObject> part =
        Spawn(sinkPrefab, waterPoint + offset, Random::Range(-kSinkTiltDegrees, kSinkTiltDegrees));
    Ref<SinkingDebris> debris = part->GetComponent<SinkingDebris>();
    // The plane goes through the impact point, not the part's own place, which lies one unit lower
    // for variants 1 to 3.
    debris->SetClipPlane(waterPoint);
    const float spin = Random::Range(0.0f, kSinkSpinMax);
    // The second draw picks the direction, so the spin lies between -15 and 15 degrees per second.
    debris->set_Spin(Random::get_value() > 0.5f ? spin : -spin);
}
} // namespace Brenvik
