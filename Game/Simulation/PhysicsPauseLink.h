#pragma once
// PhysicsPauseLink: applies the pause flag to the simulation stepper's paused switch, and clears the
// switch when it is destroyed or the application quits. Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class SimulationPauseFlag;
class SimulationStepper;

class PhysicsPauseLink final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PhysicsPauseLink, Ostrevan::ExtendedBehaviour)

public:
    void Awake() override;
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnDestroy();
    void OnApplicationQuitting();

    Ref<SimulationPauseFlag> pauseFlag;
    Ref<SimulationStepper> stepper;

private:
    SCRIPT_HIDDEN void ClearSwitch();

    Ref<System::Action<>> m_OnQuitting;
};
} // namespace Brenvik
