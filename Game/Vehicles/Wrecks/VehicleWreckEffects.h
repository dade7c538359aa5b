#pragma once
// A vehicle breaking up: on the vehicle, it breaks it once per enable when it crashes (VehicleImpact::kCrashKinds),
// falls into water (kWaterKind) or stays turned past 110 degrees for half a second while not held, plays the break
// on its animator and, for the break variant the animator gives (0: nothing), spawns a flying part (crash, flip) or
// a sinking part (water). Of the vehicles of one object name only the first to break does: it claims the name in the
// WreckRegistry above them, which switches the others off. Random draws come from the engine's generator. Main
// thread.
#include "Game/Vehicles/DrivingVehicle.h"
#include "Game/Vehicles/Wrecks/HoldSource.h"
#include "Game/Vehicles/Wrecks/WreckRegistry.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/HashSet.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class FarseerRigidbody;
class VehicleWreckEffects;

enum class BreakType : int32_t
{
    Flip = 0,
    Crash = 1,
    Water = 2,
};

class VehicleWreckEffects final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(VehicleWreckEffects, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kBrokenParameter = "Broken";
    SCRIPT_HIDDEN static constexpr const char* kVariantParameter = "BreakVariant";
    // The up direction's height below which the vehicle counts as overturned (cos 110 degrees).
    static constexpr float kFlippedUpHeight = -0.34202012f;
    static constexpr float kFlipSeconds = 0.5f;
    SCRIPT_HIDDEN static constexpr const char* kNoAnimatorText = "Vehicle wreck effects: no animator on the anchor";

    void OnEnable();
    void OnDisable();
    void Update();
    void ActivateChildren();
    void SwitchOff();
    void OnImpact(Driving::VehicleImpact impact);
    void OnBreakAll();
    void Break(BreakType type, QuarnEngine::Vector2 position);

    Ref<QuarnEngine::Transform> anchor;
    Ref<QuarnEngine::GameObject> debrisPrefab;
    Ref<QuarnEngine::GameObject> sinkPrefab;
    QuarnEngine::Vector3 spawnOffset{0.0f, 0.0f, -2.0f};
    QuarnEngine::Vector3 variantOffset2{};
    QuarnEngine::Vector3 variantOffset1{};
    QuarnEngine::Vector3 variantOffset3{};
    bool ignoreFlip = false;
    Ref<Driving::DrivingVehicle> vehicle;
    Ref<QuarnEngine::Animator> animator;
    float flipTimer = 0.0f;
    Ref<WreckRegistry> registry;
    Ref<HoldSource> holdSource;
    bool registered = false;
    bool triggered = false;

private:
    void Unsubscribe();
    QuarnEngine::Vector3 VariantOffset(int32_t variant);
    // The first body of the level's vehicle on the driving vehicle's object (its frame is the vehicle's
    // without one).
    Ref<FarseerRigidbody> MainBody();
    QuarnEngine::Vector2 VehicleVelocity();
    void SpawnFlying(BreakType type, QuarnEngine::Vector3 at);
    void SpawnSinking(int32_t variant, QuarnEngine::Vector2 position);

    Ref<System::Action<Driving::VehicleImpact>> m_ImpactHandler;
    Ref<System::Action<>> m_BreakAllHandler;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::BreakType)
