/*
 * Turns the pause flag into the engine's time scale. Awake hooks the quit event, OnInitialize
 * finds the flag, and each refresh then writes the scale that fits the flag. The scale belongs to
 * the whole engine and not to this component, so both ways out, destruction and quitting, set it
 * back to 1.
 */
#include "Game/Settings/TimeScaleController.h"

#include "Game/Settings/SimulationPauseFlag.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Time.h"

namespace Brenvik
{
void TimeScaleController::Awake()
{
    m_OnQuitting = System::Action<>::Bind<&TimeScaleController::OnApplicationQuitting>(this);
    QuarnEngine::Application::add_quitting(m_OnQuitting);
    Ostrevan::ExtendedBehaviour::Awake();
}

Ref<System::Object> TimeScaleController::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<SimulationPauseFlag>(this, pauseFlag));
}

void TimeScaleController::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Until the flag is ready the scale stays as it is.
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, pauseFlag))
        return;
    QuarnEngine::Time::set_timeScale(pauseFlag->get_IsPaused() ? kPausedTimeScale : kRunningTimeScale);
}

void TimeScaleController::OnDestroy()
{
    QuarnEngine::Time::set_timeScale(kRunningTimeScale);
    // Null when Awake never ran; otherwise the same delegate that was added.
    if (m_OnQuitting)
        QuarnEngine::Application::remove_quitting(m_OnQuitting);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void TimeScaleController::OnApplicationQuitting()
{
    QuarnEngine::Time::set_timeScale(kRunningTimeScale);
}
} // namespace Brenvik
