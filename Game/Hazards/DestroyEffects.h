#pragma once
// DestroyEffects: the effects of one body set of a vehicle when the vehicle is destroyed. Asked by the
// death sequence how long its effects take, it starts one routine per entry of the destroy reason (owned by
// the container registry, so that it outlives the vehicle): a sound, a wait, then an effect object made by
// the pooled instantiation, at the destroy point, the set's centre of mass or the origin. Attached effects
// are its object's children and are cleared at the next state event, disable or destruction. Main thread
// only.
#include "Game/Hazards/DestroyEffectEntry.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class DeathSequence;
class StateBroadcaster;
class VehicleBodySet;

class DestroyEffects final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DestroyEffects, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    // Engine messages.
    void Start();
    void OnEnable();
    void OnDisable();

    // The death sequence's EffectDuration handler: clears the attached effects, starts this reason's and
    // raises wait to their longest delay.
    void OnEffectDuration(DestroyInfo info, float& wait);
    // Starts the routines of the entries of the reason; the longest of their delays.
    float PlayEffects(DestroyInfo info);
    // Destroys every live attached effect at once and forgets them.
    void ClearSpawned();
    void OnStateEvent(LevelState previous, LevelState state);

    Ref<System::Collections::Generic::List<DestroyEffectEntry>> effects;
    Ref<VehicleBodySet> bodySet;
    Ref<DeathSequence> deathSequence;
    Ref<StateBroadcaster> gameState;
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawned;

private:
    // The sequence, its body set and the broadcaster, looked up where unset (the first enable precedes
    // Start), and the handlers made once.
    SCRIPT_HIDDEN void Resolve();
    // One entry's sound, wait and effect object. It reaches its component only through owner, which it
    // holds by reference, so it finds the component gone after the vehicle went.
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> EffectRoutine(Ref<DestroyEffects> owner,
                                                                      DestroyEffectEntry entry, DestroyInfo info);
    SCRIPT_HIDDEN void SpawnEffect(const DestroyEffectEntry& entry, const DestroyInfo& info);

    Ref<System::Action<DestroyInfo, float&>> m_OnEffectDuration;
    Ref<System::Action<LevelState, LevelState>> m_OnStateEvent;
};
} // namespace Brenvik
