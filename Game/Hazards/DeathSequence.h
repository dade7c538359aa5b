#pragma once
// DeathSequence: carries a destroyed vehicle to its disappearance. When the vehicle is destroyed it asks
// the effect components how long their effects take (EffectDuration), waits that long in simulated time,
// then raises the fade progress from 0 to 1 over the reason's duration, one simulation step at a time, and
// deactivates the vehicle at the first step past the duration. A level state or a disable stops it and
// sets the progress back to 0. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
class SimulationRoutine;
class Vehicle;

// (the destroy info, the longest delay the earlier handlers asked for): a handler raises it to its own.
using EffectDurationCallback = System::Action<DestroyInfo, float&>;

class DeathSequence final : public StateListenerBehaviour
{
    SCRIPT_CLASS(DeathSequence, StateListenerBehaviour)

public:
    void OnEnable();
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    SCRIPT_EVENT_ON(EffectDuration, EffectDuration, EffectDurationCallback)
    SCRIPT_EVENT_ON(ProgressChanged, ProgressChanged, System::Action<float>)

    float get_progress() { return progress; }
    // Stores the value, raises ProgressChanged and tells the change listeners, only when it changes.
    void set_progress(float value);

    // The vehicle's Destroyed handler: starts the sequence; a second destruction while it runs is an error.
    void OnVehicleDestroyed(DestroyInfo info);

    Ref<EffectDurationCallback> EffectDuration;
    Ref<System::Action<float>> ProgressChanged;
    float progress = 0.0f;
    float elapsed = 0.0f;
    Ref<Vehicle> vehicle;
    Ref<SimulationRoutine> routine;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Sequence(DestroyInfo info);
    SCRIPT_HIDDEN void Stop();

    Ref<System::Action<DestroyInfo>> m_OnVehicleDestroyed;
};
} // namespace Brenvik
