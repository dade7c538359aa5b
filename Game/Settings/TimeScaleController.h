#pragma once
// TimeScaleController: applies the pause flag to the engine clock: a near standstill while paused (never
// 0, so engine time still moves), 1 otherwise, and 1 again when it is destroyed or the application quits.
// Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class SimulationPauseFlag;

class TimeScaleController final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TimeScaleController, Ostrevan::ExtendedBehaviour)

public:
    static constexpr float kPausedTimeScale = 1e-6f;
    static constexpr float kRunningTimeScale = 1.0f;

    void Awake() override;
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnDestroy();
    void OnApplicationQuitting();

    Ref<SimulationPauseFlag> pauseFlag;

private:
    Ref<System::Action<>> m_OnQuitting;
};
} // namespace Brenvik
