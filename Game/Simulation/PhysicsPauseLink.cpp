/*
 * Copies the pause flag into the stepper on each refresh, once initialization has found both
 * components, and releases the switch on destruction or quitting.
 */
#include "Game/Simulation/PhysicsPauseLink.h"

#include "Game/Settings/SimulationPauseFlag.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void PhysicsPauseLink::Awake()
{
    // Kept in a field so that OnDestroy removes the same delegate that is added here.
    m_OnQuitting = System::Action<>::Bind<&PhysicsPauseLink::OnApplicationQuitting>(this);
    QuarnEngine::Application::add_quitting(m_OnQuitting);
    Ostrevan::ExtendedBehaviour::Awake();
}

Ref<System::Object> PhysicsPauseLink::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<SimulationPauseFlag>(this, pauseFlag),
                                     ResolveComponent<SimulationStepper>(this, stepper));
}

void PhysicsPauseLink::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Until both are there, the stepper's switch keeps the value it has.
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, pauseFlag) ||
        !stepper)
        return;
    stepper->paused = pauseFlag->get_IsPaused();
}

void PhysicsPauseLink::ClearSwitch()
{
    if (stepper)
        stepper->paused = false;
}

void PhysicsPauseLink::OnDestroy()
{
    // A stepper that outlives this link would otherwise stay paused, with no further refresh from
    // here to release it.
    ClearSwitch();
    if (m_OnQuitting)
        QuarnEngine::Application::remove_quitting(m_OnQuitting);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void PhysicsPauseLink::OnApplicationQuitting()
{
    ClearSwitch();
}
} // namespace Brenvik
