#pragma once
// The base of the sound players of level objects: impact and destruction sounds. Main thread.
#include "Game/Vehicles/DestroyInfo.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class ImpactReporter;
class Vehicle;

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
} // namespace Brenvik
