#pragma once
// Turret: a level entity that watches a fan of viewAngle degrees around the right axis of its carrier's root (the main
// body's transform), up to range. Once a run starts, its aim-and-fire routine (simulation steps) searches the spawner's
// entities every 0.1 s for the nearest visible vehicle, locks on after three steps, follows it with the beam while it
// stays in sight and on this side of any portal it passes, and deals one hit point of damage fireRate times a simulated
// second while nothing on the shot mask is in the way; lost, it searches on for 2 s, then rests 1 s. Tilted past 45
// degrees while firing it stops and its carrier is destroyed (reason 0). Sight rays skip the carrier's main body and,
// when a see-through flag is set, surfaces of kind 3 and of the kinds flagged. A turret without its first particle
// system logs an error and runs no routine. Main thread; the routine and the tilt check run in the stepper's step.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include <cstdint>

namespace Brenvik
{
class EntitySpawner;

class Turret final : public StateListenerBehaviour
{
    SCRIPT_CLASS(Turret, StateListenerBehaviour)

public:
    static constexpr int32_t kTippedOverReason = 0;
    static constexpr int32_t kHitPointsReason = 5;
    static constexpr float kMaxTilt = 45.0f;
    static constexpr float kSearchInterval = 0.1f;
    static constexpr float kSearchAfterLoss = 2.0f;
    static constexpr float kRestAfterSearch = 1.0f;
    static constexpr int32_t kAcquireSteps = 3;
    SCRIPT_HIDDEN static constexpr const char* kRangeEndName = "RangeEnd";
    SCRIPT_HIDDEN static constexpr const char* kImpactName = "Impact";
    SCRIPT_HIDDEN static constexpr const char* kSurfaceLayerName = "Surface";
    SCRIPT_HIDDEN static constexpr const char* kNoParticlesError = "Turret: no primary particle system, not firing";
    SCRIPT_HIDDEN static constexpr const char* kFiringSound = "turret_firing";
    SCRIPT_HIDDEN static constexpr const char* kAcquireSound = "turret_acquire";
    SCRIPT_HIDDEN static constexpr const char* kHitSound = "turret_hit";
    SCRIPT_HIDDEN static constexpr const char* kSearchEndedSound = "turret_search_ended";

    void Ctor();

    void Awake() override;
    void OnDestroy();
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void OnCarrierDestroyed(DestroyInfo info);
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnStateEvent2(LevelState previous, LevelState state) override;
    void ResetTurret();
    void StartFiring();
    void StopFiring();
    void SetBeamActive(bool active);
    void SetEffects(bool enabled);
    Vector2 EyePosition();
    void AimForward();
    void AimAt(float x, float y);
    void ScanForward();
    void SetBeamLength(float length);
    void CheckTilt();
    Ref<Vehicle> FindTarget();
    bool CanSee(Ref<Vehicle> vehicle, int32_t mask, ScriptRuntime::Out<float> distance,
                ScriptRuntime::Out<Vector2> point, Vector2 target);
    bool IsBeyondPortal(Ref<Vehicle> target, Vector2 point);
    bool PassesSightFilter(Ref<GamePhysics::Fixture> fixture, Vector2 point, Vector2 normal);
    // The transform the turret faces and aims from: its carrier's main body's, else its own.
    Ref<QuarnEngine::Transform> RootTransform();
    // The first aim point below the entity's root.
    static Ref<QuarnEngine::Transform> AimPointOf(Ref<Vehicle> entity);
    Ref<FarseerWorld::FarseerRaycastFilter> SightFilter();

    float fireRate = 3.0f;
    float range = 10.0f;
    float viewAngle = 90.0f;
    bool seeThroughSurfaceKind1 = true;
    bool seeThroughSurfaceKind2 = false;
    Vector2 eyeOffset{};
    int32_t sightMask = -1;
    int32_t shotMask = -1;
    Ref<SimulationRoutine> firingRoutine;
    Ref<QuarnEngine::Transform> head;
    Ref<QuarnEngine::ParticleSystem> primaryParticles;
    Ref<QuarnEngine::ParticleSystem> secondaryParticles;
    QuarnEngine::ParticleSystem::EmissionModule primaryEmission{};
    QuarnEngine::ParticleSystem::EmissionModule secondaryEmission{};
    Ref<OstrevanAudio::AudioObject> acquireSound;
    Ref<Vehicle> carrier;
    Ref<QuarnEngine::Transform> beamEnd;
    Ref<QuarnEngine::Transform> beam;
    Ref<QuarnEngine::GameObject> impactEffect;
    Ref<QuarnEngine::GameObject> rangeEndEffect;
    Ref<QuarnEngine::Transform> secondBeam;
    Ref<EntitySpawner> entitySource;
    int32_t sightMaskValue = -1;
    int32_t shotMaskValue = -1;
    // The layer of the surfaces that sight may pass through, taken at wake-up.
    int32_t surfaceLayer = -1;
    // Hits dealt, for the level's tools and tests.
    int32_t shotsFired = 0;
    // From the component a spawner's reference holds (by its instance number) to its entity.
    static inline Ref<System::Collections::Generic::Dictionary<int32_t, Vehicle>> entityCache;

private:
    // Subscribes OnCarrierDestroyed to the carrier's Destroyed once the carrier is known.
    SCRIPT_HIDDEN void FollowCarrier();
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> AimAndFire();
    SCRIPT_HIDDEN bool CarrierDestroyed();
    SCRIPT_HIDDEN bool BothParticles() { return primaryParticles && secondaryParticles; }
    SCRIPT_HIDDEN float Now();

    Ref<System::Action<>> m_CheckTilt;
    Ref<System::Action<DestroyInfo>> m_OnCarrierDestroyed;
    Ref<FarseerWorld::FarseerRaycastFilter> m_SightFilter;
};
} // namespace Brenvik
