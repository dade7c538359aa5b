/*
 * Answers the death sequence's question about effect time and starts the matching effects in the
 * same call. OnEffectDuration clears the old attached objects, PlayEffects starts one routine per
 * matching entry, and each routine ends in SpawnEffect, which records attached objects in the
 * spawned list. ClearSpawned empties that list on state events, on disable and before a new round.
 * Subscriptions are made in OnEnable, which Start calls again once the parents can be looked up.
 */
#include "Game/Hazards/DestroyEffects.h"

#include "Game/Hazards/DeathSequence.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Simulation/Waits/WaitForSimulationTime.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Object;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void DestroyEffects::Ctor()
{
    effects = ScriptRuntime::New<System::Collections::Generic::List<DestroyEffectEntry>>();
    spawned = ScriptRuntime::New<System::Collections::Generic::List<GameObject>>();
}

void DestroyEffects::Resolve()
{
    if (!bodySet)
        bodySet = GetComponentInParent<VehicleBodySet>();
    if (!deathSequence)
        deathSequence = GetComponentInParent<DeathSequence>();
    // One test covers both handlers, since they are made together. They are made once because
    // removing a handler later needs the same one that was added.
    if (!m_OnEffectDuration)
    {
        m_OnEffectDuration = System::Action<DestroyInfo, float&>::Bind<&DestroyEffects::OnEffectDuration>(this);
        m_OnStateEvent = System::Action<LevelState, LevelState>::Bind<&DestroyEffects::OnStateEvent>(this);
    }
}

void DestroyEffects::Start()
{
    Resolve();
    // The first enable may have run before the parents' sequence could be found.
    OnEnable();
}

void DestroyEffects::OnEnable()
{
    Resolve();
    if (deathSequence)
    {
        deathSequence->remove_EffectDuration(m_OnEffectDuration); // listed once, however often enabled
        deathSequence->add_EffectDuration(m_OnEffectDuration);
    }
    if (StateBroadcaster::DoesInstanceExist())
    {
        // Remembered so that OnDisable unsubscribes from the broadcaster used here without asking
        // for the instance again.
        gameState = StateBroadcaster::get_Instance();
        gameState->remove_Event1(m_OnStateEvent);
        gameState->add_Event1(m_OnStateEvent);
    }
}

void DestroyEffects::OnDisable()
{
    ClearSpawned();
    if (deathSequence && m_OnEffectDuration)
        deathSequence->remove_EffectDuration(m_OnEffectDuration);
    if (gameState && m_OnStateEvent)
        gameState->remove_Event1(m_OnStateEvent);
}

void DestroyEffects::OnStateEvent(LevelState, LevelState)
{
    ClearSpawned();
}

void DestroyEffects::OnEffectDuration(DestroyInfo info, float& wait)
{
    // Has to come before PlayEffects, or it could remove objects belonging to the round just
    // started.
    ClearSpawned();
    const float needed = PlayEffects(info);
    // Raises the shared wait and never lowers it: with a longest delay of 0.8 here, an incoming
    // 0.5 becomes 0.8 and an incoming 1.0 stays.
    if (needed > wait)
        wait = needed;
}

float DestroyEffects::PlayEffects(DestroyInfo info)
{
    float result = 0.0f;
    // Worked out once for the whole round. Without a body set or its vehicle the set counts as
    // inactive, and entries marked onlyWhenActive are skipped.
    const bool activeSet = bodySet && bodySet->vehicle &&
                           bodySet->vehicle->IsActiveBodies(bodySet);
    // The registry has to exist before the loop, as it is the component that the routines are
    // started on.
    ContainerRegistry::EnsureInstance();
    Ref<ContainerRegistry> registry = ContainerRegistry::get_Instance();
    for (int32_t i = 0; i < effects->Count(); ++i)
    {
        const DestroyEffectEntry entry = (*effects)[i];
        if (entry.kind != info.kind || (entry.onlyWhenActive && !activeSet))
            continue;
        GameUtility::StartRoutine(Ref<QuarnEngine::Component>(registry),
                                  EffectRoutine(Ref<DestroyEffects>(this), entry, info));
        // The delays run side by side, so the longest counts and not the sum: 0, 0.4 and 0.2 give
        // 0.4. With no matching entry the result is 0.
        if (entry.delay > result)
            result = entry.delay;
    }
    return result;
}

// The arguments are taken by value because the routine continues after PlayEffects has returned; a
// reference to its loop variable would dangle after the first wait.
Ref<System::Collections::IEnumerator> DestroyEffects::EffectRoutine(Ref<DestroyEffects> owner, DestroyEffectEntry entry,
                                                                    DestroyInfo info)
{
    // Played before the wait, at the place the owner has at that moment.
    if (!System::String::IsNullOrEmpty(entry.sound.Get()) && owner)
        OstrevanAudio::AudioController::PlayItem(entry.sound, Ref<QuarnEngine::Transform>(), owner->get_transform()->get_position());
    if (entry.delay != 0.0f)
        co_yield Ref<System::Object>(ScriptRuntime::New<WaitForSimulationTime>(entry.delay));
    // The vehicle may be gone by now: an attached effect has nothing to go under, the others still show.
    if (entry.attach && !owner)
        co_return;
    if (!owner.IsNull())
        owner->SpawnEffect(entry, info);
}

void DestroyEffects::SpawnEffect(const DestroyEffectEntry& entry, const DestroyInfo& info)
{
    // An entry without a prefab is a sound alone, though its delay still counts in PlayEffects.
    if (!entry.prefab)
        return;
    // Stays (0, 0) for an unknown mode, and also for the centre of mass when there is no body set.
    Vector2 position{};
    if (entry.positionMode == DestroyEffectEntry::kAtDestroyPoint)
        position = info.point;
    else if (entry.positionMode == DestroyEffectEntry::kAtCenterOfMass && bodySet)
    {
        float mass = 0.0f;
        // The mass is an output the call requires; only the position is used.
        position = bodySet->GetCenterOfMass(ScriptRuntime::Out<float>(mass));
    }
    const Vector3 world{position.x, position.y, 0.0f};
    // Effects that are not attached are left out of the spawned list, so ClearSpawned does not
    // touch them.
    if (!entry.attach)
    {
        Ostrevan::PoolExtensions::Instantiate(entry.prefab, Ref<QuarnEngine::Transform>(),
                                              Ostrevan::PoolExtensions::OptionalVector::Of(world), {}, {},
                                              Ref<System::String>(), Ostrevan::PoolExtensions::kActivate);
        return;
    }
    Ref<QuarnEngine::Transform> own = get_transform();
    Vector3 local = own->InverseTransformPoint(world);
    // Keeps the effect in the owner's own plane when the owner's z is not 0. For an unrotated,
    // unscaled owner at (5, 2, 1), the world point (6, 2, 0) becomes (1, 0, -1) and then (1, 0,
    // 0).
    local.z = 0.0f;
    Ref<GameObject> effect =
        Ostrevan::PoolExtensions::Instantiate(entry.prefab, own, Ostrevan::PoolExtensions::OptionalVector::Of(local),
                                              {}, {}, Ref<System::String>(), Ostrevan::PoolExtensions::kActivate);
    spawned->Add(effect);
}

void DestroyEffects::ClearSpawned()
{
    // Entries whose object is already gone read null and are skipped. The list is emptied
    // afterwards, so a second call finds nothing to destroy.
    for (int32_t i = 0; i < spawned->Count(); ++i)
        if (Ref<GameObject> effect = (*spawned)[i]; effect)
            Ostrevan::PoolExtensions::DestroyImmediate(effect);
    spawned->Clear();
}
} // namespace Brenvik
