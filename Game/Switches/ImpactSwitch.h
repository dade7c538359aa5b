#pragma once
// ImpactSwitch: a switch that consumes the first kind-1 vehicle hitting it (the hitting object carries an
// ImpactingObject) and stays on until the level state resets its channel; hits while on change nothing.
// Main thread only.
#include "Game/Switches/Switch.h"

namespace Brenvik
{
class ImpactSwitch final : public Switch
{
    SCRIPT_CLASS(ImpactSwitch, Switch)

public:
    // The vehicle kind an impact switch accepts.
    static constexpr int32_t kConsumedKind = 1;

    void Awake() override;
    void OnDestroy();
    void OnImpact(Ref<GamePhysics::Fixture> other);

private:
    Ref<System::Action<Ref<GamePhysics::Fixture>>> m_OnImpact;
};
} // namespace Brenvik
