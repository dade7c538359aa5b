#pragma once
// A behaviour of level objects that moves its object to the hit layer when it is hit. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class FarseerCollider;
class HitReceiver;

// Moves its object to the "HitObject" layer when its hit receiver is hit, and back to the start layer at
// the start of each run and when disabled; colliders below that have their fixture re-apply their
// collision filter (from their own object's layer).
class LayerSwitcher final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LayerSwitcher, StateListenerBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSwitchedLayerName = "HitObject";

    void Awake() override;
    void OnEnable();
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnHit();
    void SetLayer(int32_t layer);

    Ref<HitReceiver> hitSource;
    int32_t startLayer = 0;
    int32_t switchedLayer = 0;
    Ref<System::Array<FarseerCollider>> colliders;

private:
    Ref<System::Action<>> m_OnHit;
};
} // namespace Brenvik
