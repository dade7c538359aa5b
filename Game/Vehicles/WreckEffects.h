#pragma once
// A vehicle breaking up: VehicleWreckEffects, on the vehicle, breaks it once per enable when it crashes
// (VehicleImpact::kCrashKinds), falls into water (kWaterKind) or stays turned past 110 degrees for half a
// second while not held, plays the break on its animator and, for the break variant the animator gives
// (0: nothing), spawns a flying part (crash, flip) or a sinking part (water). Of the vehicles of one
// object name only the first to break does: it claims the name in the WreckRegistry above them, which
// switches the others off. FlyingDebris flies ballistically (its horizontal speed damped 1 percent a
// frame) with a particle trail; SinkingDebris sinks one unit a second while a shader clips it at the
// water line. Random draws come from the engine's generator. Main thread.
#include "Game/Vehicles/DrivingVehicle.h"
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

// What keeps a vehicle from counting as overturned (while the player holds it, say).
class HoldSource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HoldSource, QuarnEngine::MonoBehaviour)

public:
    bool hold = false;
};

// The wreck effects of a level by object name.
class WreckRegistry final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(WreckRegistry, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // Adds the effects under the name; switched off at once when the name is claimed already.
    void Register(Ref<System::String> name, Ref<VehicleWreckEffects> effects);
    // The first claim of a name switches off every other effects under it; a later one only logs.
    void Claim(Ref<System::String> name, Ref<VehicleWreckEffects> effects);
    bool IsClaimed(Ref<System::String> name) { return claimed->Contains(name); }
    // Every vehicle that may break by flipping breaks.
    void BreakAll();

    SCRIPT_EVENT(BreakAllRequested, System::Action<>)
    Ref<System::Collections::Generic::Dictionary<System::String, System::Collections::Generic::List<VehicleWreckEffects>>>
        entries;
    Ref<System::Collections::Generic::HashSet<System::String>> claimed;
};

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

class FlyingDebris final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FlyingDebris, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kFlyingParameter = "Flying";
    SCRIPT_HIDDEN static constexpr const char* kTrailParameter = "TrailRate";
    // The share of the horizontal speed kept each frame.
    static constexpr float kDamping = 0.99f;

    // Engine messages: Awake sets it up.
    void Awake();
    void SetUp();
    void Activate();
    void SetMotion(QuarnEngine::Vector3 velocity, float spin);
    void Update();

    Ref<QuarnEngine::Component> anchor;
    QuarnEngine::Vector3 velocity{};
    float spin = 0.0f;
    QuarnEngine::Vector3 gravity{};
    Ref<QuarnEngine::ParticleSystem> particles;
    QuarnEngine::ParticleSystem::EmissionModule emission;
    QuarnEngine::Vector3 lastStep{};
    QuarnEngine::Vector3 lastRotation{};
    Ref<QuarnEngine::Animator> animator;
};

class SinkingDebris final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SinkingDebris, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kClipSwitchProperty = "_ClipEnabled";
    SCRIPT_HIDDEN static constexpr const char* kPhaseProperty = "_SinkPhase";
    SCRIPT_HIDDEN static constexpr const char* kClipPlaneProperty = "_ClipPlane";

    // Engine messages: Awake takes the material and resets the effect.
    void Awake();
    void CacheMaterial();
    void ResetEffect();
    void SetClipPlane(QuarnEngine::Vector3 point);
    void Update();
    float get_Spin() { return spin; }
    void set_Spin(float value) { spin = value; }

    Ref<QuarnEngine::Renderer> targetRenderer;
    Ref<QuarnEngine::Material> material;
    float phaseSpeed = 0.3f;
    float phase = 0.0f;
    float spin = 0.0f;
};
} // namespace Brenvik
SCRIPT_ENUM(Brenvik::BreakType)
