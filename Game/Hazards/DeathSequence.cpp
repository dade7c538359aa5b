/*
 * Runs the time between a vehicle's destruction and its deactivation as a simulation routine. The
 * Destroyed event starts Sequence, which collects the wait from the EffectDuration handlers, then
 * drives set_progress, through which listeners follow the fade. The routine member doubles as the
 * mark that a sequence is running, so each way out of one has to clear it.
 */
#include "Game/Hazards/DeathSequence.h"

#include "Game/Simulation/GameUtility.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Simulation/Waits/WaitForSimulationTime.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

namespace Brenvik
{
using QuarnEngine::Object;

void DeathSequence::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    if (!vehicle)
        vehicle = GetComponentInParent<Vehicle>();
    // Nothing is subscribed without a vehicle; the next enable searches again.
    if (!vehicle)
        return;
    if (!m_OnVehicleDestroyed)
        m_OnVehicleDestroyed = System::Action<DestroyInfo>::Bind<&DeathSequence::OnVehicleDestroyed>(this);
    vehicle->remove_Destroyed(m_OnVehicleDestroyed); // listed once, however often enabled
    vehicle->add_Destroyed(m_OnVehicleDestroyed);
}

void DeathSequence::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    set_progress(0.0f);
    elapsed = 0.0f;
    Stop();
    if (vehicle && m_OnVehicleDestroyed)
        vehicle->remove_Destroyed(m_OnVehicleDestroyed);
}

void DeathSequence::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    elapsed = 0.0f;
    set_progress(0.0f);
    Stop();
}

void DeathSequence::set_progress(float value)
{
    // Exact comparison: resetting a progress that is already 0 raises no event.
    if (value == progress)
        return;
    // Stored before the event, so a handler that reads the progress sees the new value.
    progress = value;
    if (ProgressChanged)
        ProgressChanged->Invoke(progress);
    NotifyChanged();
}

void DeathSequence::OnVehicleDestroyed(DestroyInfo info)
{
    if (routine)
    {
        QuarnEngine::Debug::LogError(
            System::String::FromUtf8("The vehicle was destroyed again while its death sequence runs; ignored"),
            Ref<QuarnEngine::Object>(this));
        return;
    }
    routine = GameUtility::StartRoutine(Ref<QuarnEngine::Component>(this), Sequence(info));
}

Ref<System::Collections::IEnumerator> DeathSequence::Sequence(DestroyInfo info)
{
    // Handlers receive this by reference. With none subscribed it stays 0 and the fade starts
    // without a wait.
    float wait = 0.0f;
    if (EffectDuration)
        EffectDuration->Invoke(info, wait);
    if (wait > 0.0f)
        co_yield Ref<System::Object>(ScriptRuntime::New<WaitForSimulationTime>(wait));
    const float step = SimulationStepper::GetFixedDeltaTime();
    while (true)
    {
        elapsed += step;
        // A duration of 0 or less gives an infinite or undefined ratio: the fade is complete at once.
        set_progress(info.duration > 0.0f ? QuarnEngine::Mathf::Clamp(elapsed / info.duration, 0.0f, 1.0f) : 1.0f);
        // Strictly greater, so the full fade is reached before the vehicle goes: with a step of
        // 0.25 and a duration of 0.5 the progress is 0.5, then 1, and the third step, at 0.75,
        // deactivates. A duration of 0 does both in the first step.
        if (elapsed > info.duration)
        {
            if (vehicle)
                vehicle->DeactivateVehicle();
            // Lets a later destruction start a new sequence instead of being reported as a repeat.
            routine = nullptr;
            co_return;
        }
        co_yield nullptr;
    }
}

// Does nothing when no sequence runs, so the resets can call it unconditionally.
void DeathSequence::Stop()
{
    if (routine)
        routine->Stop();
    routine = nullptr;
}
} // namespace Brenvik
