/*
 * Moves a spawned wreck part by its own arithmetic in Update, without a rigid body. SetMotion
 * gives it velocity and spin, and Activate turns on the animator's flying state, which SetUp has
 * turned off. The animator found by SetUp is needed for all of it: without one the part stays
 * where it is.
 */
#include "Game/Vehicles/Wrecks/FlyingDebris.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/Wrecks/VehicleWreckEffects.h"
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

void FlyingDebris::Awake()
{
    SetUp();
}

void FlyingDebris::SetUp()
{
    animator = anchor ? anchor->get_gameObject()->GetComponent<QuarnEngine::Animator>() : Ref<QuarnEngine::Animator>();
    if (particles)
        emission = particles->get_emission();
    if (animator)
        animator->SetBool(SCRIPT_STR(kFlyingParameter), false);
}

void FlyingDebris::Activate()
{
    if (animator)
        animator->SetBool(SCRIPT_STR(kFlyingParameter), true);
}

void FlyingDebris::SetMotion(Vector3 value, float spinValue)
{
    velocity = value;
    spin = spinValue;
}

void FlyingDebris::Update()
{
    if (!animator)
        return;
    const float dt = QuarnEngine::Time::get_deltaTime();
    if (particles)
    {
        QuarnEngine::ParticleSystem::MinMaxCurve rate;
        // The animation drives the trail: its curve value is read anew each frame as particles per
        // distance flown.
        rate.Ctor(animator->GetFloat(SCRIPT_STR(kTrailParameter)));
        emission.set_rateOverDistance(rate);
    }
    // Gravity is added before the step, so the move already uses the new speed.
    velocity = velocity + gravity * dt;
    // A speed of 10 becomes 9.9 after one frame; y is left to gravity alone.
    velocity.x *= kDamping;
    velocity.z *= kDamping;
    lastStep = velocity * dt;
    lastRotation = Vector3{0.0f, 0.0f, spin * dt};
    get_transform()->Translate(lastStep, Space::World);
    get_transform()->Rotate(lastRotation, Space::World);
}
} // namespace Brenvik
