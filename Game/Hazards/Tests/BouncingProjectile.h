#pragma once
// A bouncing projectile as a level holds one: one object with its body (dynamic, free of gravity, a
// circle), its level entity (a Vehicle whose one body set, a child object, lists that same body), its
// flight (Projectile) and its contacts (ProjectileBounce), so that each finds the others on its own
// object. Made inactive under no parent; the caller places and wakes it, or gives it to a launcher as
// its prefab. The determinism scene and the level-object step benchmark fly these.
#include "Game/Hazards/Projectile.h"
#include "Game/Hazards/ProjectileBounce.h"
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace GameTests
{
struct BouncingProjectileLook
{
    float speed = 8.0f;
    float lifetime = 1.0e6f;
    float radius = 0.2f;
    int32_t kind = 3; // the level entity kind, none of the vehicles'
    ScriptRuntime::Ref<QuarnEngine::PhysicsMaterial2D> material; // the circle's, none by default
};

inline ScriptRuntime::Ref<QuarnEngine::GameObject> MakeBouncingProjectile(QuarnEngine::Vector3 at,
                                                                         const BouncingProjectileLook& look = {})
{
    using ScriptRuntime::Ref;
    Ref<QuarnEngine::GameObject> shot = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Projectile"));
    shot->SetActive(false);
    shot->get_transform()->set_position(at);
    Ref<Brenvik::FarseerRigidbody> body = shot->AddComponent<Brenvik::FarseerRigidbody>();
    body->bodyType = 2;
    body->ignoreGravity = true;
    Ref<Brenvik::FarseerCircleCollider> circle = shot->AddComponent<Brenvik::FarseerCircleCollider>();
    circle->radius = look.radius;
    circle->material = look.material;
    Ref<QuarnEngine::GameObject> bodies = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Bodies"));
    bodies->get_transform()->SetParent(shot->get_transform());
    bodies->AddComponent<Brenvik::VehicleBodySet>()->rigidbodies->Add(body);
    shot->AddComponent<Brenvik::Vehicle>()->kind = look.kind;
    Ref<Brenvik::Projectile> projectile = shot->AddComponent<Brenvik::Projectile>();
    projectile->speed = look.speed;
    projectile->lifetime = look.lifetime;
    shot->AddComponent<Brenvik::ProjectileBounce>();
    return shot;
}
} // namespace GameTests
