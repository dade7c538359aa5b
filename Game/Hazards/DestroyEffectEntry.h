#pragma once
// DestroyEffectEntry: one configured effect of DestroyEffects: the destroy reason that selects it, a sound,
// the simulated seconds between the sound and the effect object, the effect's prefab, whether it is made as
// a child of the effects' object, where it goes (positionMode) and whether only the vehicle's active body
// set plays it.
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
struct DestroyEffectEntry
{
    SCRIPT_STRUCT(DestroyEffectEntry)
    // Position modes: the reason's point, the body set's centre of mass; any other value is (0, 0).
    static constexpr int32_t kAtDestroyPoint = 0;
    static constexpr int32_t kAtCenterOfMass = 1;

    int32_t kind = 0;
    ScriptRuntime::Ref<System::String> sound;
    float delay = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::GameObject> prefab;
    bool attach = false;
    int32_t positionMode = kAtDestroyPoint;
    bool onlyWhenActive = false;
};
} // namespace Brenvik
