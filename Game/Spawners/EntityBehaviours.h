#pragma once
// Small behaviours level objects carry. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Spawners/TimedSpawner.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace QuarnEngine
{
class Animator;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class FarseerCollider;
class HitReceiver;
class ImpactReporter;
class StatisticsCounter;
class TrackingReporter;
class Vehicle;

// Moves its object to the "HitObject" layer when its hit receiver is hit, and back to the start layer at
// the start of each run and when disabled; colliders below that have their fixture re-apply their
// collision filter (from their own object's layer).
class LayerSwitcher final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LayerSwitcher, StateListenerBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSwitchedLayerName = "HitObject";

    void Awake() override;
    void OnEnable();
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnHit();
    void SetLayer(int32_t layer);

    Ref<HitReceiver> hitSource;
    int32_t startLayer = 0;
    int32_t switchedLayer = 0;
    Ref<System::Array<FarseerCollider>> colliders;

private:
    Ref<System::Action<>> m_OnHit;
};

// The shared behaviour of the two sound players (EntitySoundPlayer and its twin EntitySoundPlayerAlt); the
// twins differ in their record type and impact sound. Sounds for the vehicle's destruction (the first record
// of the destruction kind decides, an empty sound meaning silence; no record: the default sound, unless
// empty) and for impacts above an impulse of 5, at the impact point.
class EntitySoundPlayerBase : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EntitySoundPlayerBase, Ostrevan::ExtendedBehaviour)

public:
    static constexpr float kImpactThreshold = 5.0f;

    void Initialise();
    void OnEnable();
    void OnDisable();
    void OnEntityDestroyed(DestroyInfo info);
    void OnImpact(float impulse, float x, float y);
    // The sound for a destruction kind: null or empty means silence.
    Ref<System::String> SoundFor(int32_t kind);

    Ref<System::String> defaultSound;
    bool initialised = false;
    Ref<Vehicle> entity;
    Ref<ImpactReporter> impactReporter;

protected:
    // Whether a record of that kind exists, and its sound.
    SCRIPT_HIDDEN virtual bool FindRecord(int32_t kind, Ref<System::String>& sound) = 0;
    SCRIPT_HIDDEN virtual const char* ImpactSound() = 0;

private:
    Ref<System::Action<DestroyInfo>> m_OnDestroyed;
    Ref<System::Action<float, float, float>> m_OnImpact;
};

class SCRIPT_ATTR(Serializable) DestructionSound final : public System::Object
{
    SCRIPT_CLASS(DestructionSound, System::Object)

public:
    int32_t kind = 0;
    Ref<System::String> sound;
};

class SCRIPT_ATTR(Serializable) DestructionSoundAlt final : public System::Object
{
    SCRIPT_CLASS(DestructionSoundAlt, System::Object)

public:
    int32_t kind = 0;
    Ref<System::String> sound;
};

class EntitySoundPlayer final : public EntitySoundPlayerBase
{
    SCRIPT_CLASS(EntitySoundPlayer, EntitySoundPlayerBase)

public:
    SCRIPT_HIDDEN static constexpr const char* kImpactSound = "entity_impact";
    void Ctor();
    Ref<System::Collections::Generic::List<DestructionSound>> destructionSounds;

protected:
    SCRIPT_HIDDEN bool FindRecord(int32_t kind, Ref<System::String>& sound) override;
    SCRIPT_HIDDEN const char* ImpactSound() override { return kImpactSound; }
};

class EntitySoundPlayerAlt final : public EntitySoundPlayerBase
{
    SCRIPT_CLASS(EntitySoundPlayerAlt, EntitySoundPlayerBase)

public:
    SCRIPT_HIDDEN static constexpr const char* kImpactSound = "entity_impact_alt";
    void Ctor();
    Ref<System::Collections::Generic::List<DestructionSoundAlt>> destructionSounds;

protected:
    SCRIPT_HIDDEN bool FindRecord(int32_t kind, Ref<System::String>& sound) override;
    SCRIPT_HIDDEN const char* ImpactSound() override { return kImpactSound; }
};

// A timed spawner whose next object comes only when the previous one is gone.
class RespawnWhenGone final : public TimedSpawner
{
    SCRIPT_CLASS(RespawnWhenGone, TimedSpawner)

public:
    SCRIPT_HIDDEN static constexpr const char* kSpawnSound = "entity_respawn";
    bool CanSpawn() override { return true; }
    Ref<System::Collections::IEnumerator> WatchSpawned(Ref<QuarnEngine::GameObject> instance) override;
};

// Keeps the object's depth on the side it faces, the depth captured once per life.
class FacingDepth final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FacingDepth, QuarnEngine::MonoBehaviour)

public:
    void CaptureDepth();
    void ApplyFacing();
    void OnOrientationChanged(float x, float y, float z);

    float baseDepth = 0.0f;
    bool captured = false;
};

// Sets an animator trigger when the level enters its first overlay state (the end of a run).
class StateAnimatorTrigger final : public StateListenerBehaviour
{
    SCRIPT_CLASS(StateAnimatorTrigger, StateListenerBehaviour)

public:
    void OnEnterOverlayOne() override;

    Ref<QuarnEngine::Animator> animator;
    Ref<System::String> triggerName;
};

// Logs a counter's value once its sources are resolved and tracks it.
class StartValueReporter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StartValueReporter, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kLogFormat = "Start value: ";
    Ref<System::Object> OnInitialize() override;

    Ref<StatisticsCounter> valueSource;
    Ref<TrackingReporter> reporter;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
