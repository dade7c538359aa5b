/*
 * Gives level objects small reactions: a layer switch on a hit, sounds on destruction and impact,
 * a depth flip on turning, an animator trigger and a logged start value. The layer switcher and
 * the sound players follow one pattern: OnEnable binds a handler once, keeps it and adds it to the
 * source, and OnDisable removes that same handler; a source that was not found is skipped. The
 * sound players differ only through FindRecord and ImpactSound, which the shared base calls.
 */
#include "Game/Spawners/EntityBehaviours.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/Spawners/LevelObjectSignals.h"
#include "Game/Spawners/TrackingReporter.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MathValueTypes.h"

#include <string>

namespace Brenvik
{
void LayerSwitcher::Awake()
{
    StateListenerBehaviour::Awake();
    startLayer = get_gameObject()->get_layer();
    switchedLayer = QuarnEngine::LayerMask::NameToLayer(SCRIPT_STR(kSwitchedLayerName));
    hitSource = GetComponent<HitReceiver>();
    // True takes in inactive children as well. The array is filled only here, so colliders added
    // later are not refiltered by SetLayer.
    colliders = get_gameObject()->GetComponentsInChildren<FarseerCollider>(true);
}

void LayerSwitcher::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    if (!m_OnHit)
        m_OnHit = System::Action<>::Bind<&LayerSwitcher::OnHit>(this);
    if (hitSource)
        hitSource->add_Hit(m_OnHit);
}

void LayerSwitcher::OnDisable()
{
    if (hitSource && m_OnHit)
        hitSource->remove_Hit(m_OnHit);
    // Comes after the handler is removed, so a later hit cannot switch the layer while this is
    // disabled.
    SetLayer(startLayer);
    StateListenerBehaviour::OnDisable();
}

void LayerSwitcher::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    SetLayer(startLayer);
}

void LayerSwitcher::OnHit()
{
    SetLayer(switchedLayer);
}

void LayerSwitcher::SetLayer(int32_t layer)
{
    if (layer < 0) // no layer carries the switched layer's name: the object stays where it is
        return;
    // Set before the loop, because a collider on this same object takes its filter from the layer
    // now in force.
    get_gameObject()->set_layer(layer);
    for (int32_t i = 0; colliders && i < colliders->Length(); ++i)
    {
        Ref<FarseerCollider> collider = (*colliders)[i];
        if (collider && collider->get_fixture())
            collider->ApplyLayerFilter();
    }
}

void EntitySoundPlayerBase::Initialise()
{
    // Set whatever the lookups find: a component missing at the first enable is not searched for
    // again on later ones.
    initialised = true;
    entity = GetComponent<Vehicle>();
    impactReporter = GetComponentInChildren<ImpactReporter>();
}

void EntitySoundPlayerBase::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (!initialised)
        Initialise();
    // Both handlers are made together, so testing one is enough.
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
    // The separate bool tells a record with an empty sound, which is returned as it is, from no
    // record at all, which falls through to the default.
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
    // The comparison is strict: an impulse of exactly 5 stays silent, 5.1 plays.
    if (impulse > kImpactThreshold)
        OstrevanAudio::AudioController::PlayItem(System::String::FromUtf8(ImpactSound()), Ref<QuarnEngine::Transform>(),
                                                       QuarnEngine::Vector3{x, y, 0.0f});
}

namespace EntityBehavioursCpp
{
// A template because the two record classes share no base with these fields. Null lists and null
// entries are passed over, the first match wins, and sound is left untouched when nothing matches.
template <class Record>
bool FindIn(const Ref<System::Collections::Generic::List<Record>>& records, int32_t kind, Ref<System::String>& sound)
{
    for (int32_t i = 0; records && i < records->Count(); ++i)
    {
        Ref<Record> record = (*records)[i];
        if (record && record->kind == kind)
        {
            sound = record->sound;
            return true;
        }
    }
    return false;
}
} // namespace EntityBehavioursCpp

void EntitySoundPlayer::Ctor()
{
    destructionSounds = ScriptRuntime::New<System::Collections::Generic::List<DestructionSound>>();
    EntitySoundPlayerBase::Ctor();
}

bool EntitySoundPlayer::FindRecord(int32_t kind, Ref<System::String>& sound)
{
    return EntityBehavioursCpp::FindIn(destructionSounds, kind, sound);
}

void EntitySoundPlayerAlt::Ctor()
{
    destructionSounds = ScriptRuntime::New<System::Collections::Generic::List<DestructionSoundAlt>>();
    EntitySoundPlayerBase::Ctor();
}

bool EntitySoundPlayerAlt::FindRecord(int32_t kind, Ref<System::String>& sound)
{
    return EntityBehavioursCpp::FindIn(destructionSounds, kind, sound);
}

Ref<System::Collections::IEnumerator> RespawnWhenGone::WatchSpawned(Ref<QuarnEngine::GameObject> instance)
{
    OstrevanAudio::AudioController::PlayAt(SCRIPT_STR(kSpawnSound), get_transform());
    // The routine lasts as long as the spawned object, yielding an empty step on each pass; its
    // end is what tells that the object is gone.
    while (spawned)
        co_yield Ref<System::Object>();
}

void FacingDepth::CaptureDepth()
{
    // ApplyFacing writes a possibly negated depth back to the transform, so capturing again would
    // take that as the base. With base 2 and facing backwards the depth is -2; recaptured, it
    // would flip to 2 on the wrong side.
    if (captured)
        return;
    captured = true;
    baseDepth = get_transform()->get_localPosition().z;
}

void FacingDepth::ApplyFacing()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    QuarnEngine::Vector3 position = transform->get_localPosition();
    // A forward z of exactly 0 counts as facing forwards and keeps the base sign.
    position.z = transform->get_forward().z < 0.0f ? -baseDepth : baseDepth;
    transform->set_localPosition(position);
}

void FacingDepth::OnOrientationChanged(float, float, float)
{
    CaptureDepth();
    ApplyFacing();
}

void StateAnimatorTrigger::OnEnterOverlayOne()
{
    if (animator && !System::String::IsNullOrEmpty(triggerName.Get()))
        animator->SetTrigger(triggerName);
}

Ref<System::Object> StartValueReporter::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> StartValueReporter::Initialize()
{
    // Both references are used without a check below, so the value is read only after this
    // combined step has finished.
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<StatisticsCounter>(this, valueSource),
                                       ResolveComponent<TrackingReporter>(this, reporter));
    const int32_t value = valueSource->get_Value();
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(kLogFormat + std::to_string(value))));
    reporter->Track(value);
}
} // namespace Brenvik
