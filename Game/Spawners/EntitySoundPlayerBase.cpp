/*
 * Ties a vehicle's destruction event and an impact reporter's event to the audio controller while
 * the component is enabled. The first OnEnable looks up both sources, each OnEnable subscribes and
 * OnDisable unsubscribes. The handlers choose their sound through the virtuals that the derived
 * players supply.
 */
#include "Game/Spawners/EntitySoundPlayerBase.h"

#include "Game/Spawners/ImpactReporter.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/MathValueTypes.h"

namespace Brenvik
{
void EntitySoundPlayerBase::Initialise()
{
    // Set whatever the lookups find, so a vehicle or reporter added later is not picked up by
    // enabling again.
    initialised = true;
    entity = GetComponent<Vehicle>();
    impactReporter = GetComponentInChildren<ImpactReporter>();
}

void EntitySoundPlayerBase::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (!initialised)
        Initialise();
    // Bound once and kept, so that OnDisable removes the same delegates that were added here.
    if (!m_OnDestroyed)
    {
        m_OnDestroyed = System::Action<DestroyInfo>::Bind<&EntitySoundPlayerBase::OnEntityDestroyed>(this);
        m_OnImpact = System::Action<float, float, float>::Bind<&EntitySoundPlayerBase::OnImpact>(this);
    }
    if (entity)
        entity->add_Destroyed(m_OnDestroyed);
    if (impactReporter)
        impactReporter->add_Impact(m_OnImpact);
}

void EntitySoundPlayerBase::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    if (entity && m_OnDestroyed)
        entity->remove_Destroyed(m_OnDestroyed);
    if (impactReporter && m_OnImpact)
        impactReporter->remove_Impact(m_OnImpact);
}

Ref<System::String> EntitySoundPlayerBase::SoundFor(int32_t kind)
{
    Ref<System::String> sound;
    if (FindRecord(kind, sound))
        return sound;
    return defaultSound;
}

void EntitySoundPlayerBase::OnEntityDestroyed(DestroyInfo info)
{
    Ref<System::String> sound = SoundFor(info.kind);
    if (System::String::IsNullOrEmpty(sound.Get()))
        return;
    OstrevanAudio::AudioController::PlayAt(sound, get_transform());
}

void EntitySoundPlayerBase::OnImpact(float impulse, float x, float y)
{
    // The comparison is strict: an impulse of exactly 5 stays silent, 5.01 plays.
    if (impulse > kImpactThreshold)
        OstrevanAudio::AudioController::PlayItem(System::String::FromUtf8(ImpactSound()), Ref<QuarnEngine::Transform>(),
                                                       QuarnEngine::Vector3{x, y, 0.0f});
}
} // namespace Brenvik
