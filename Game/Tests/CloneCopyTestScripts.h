#pragma once
// Script classes of the clone copy's tests: a marked component with a marked field, a marked property, a
// field with a hook and an unmarked field; a subclass (marked by inheritance); and an unmarked class with
// a marked field.
#include "Game/Portals/CloneCopy.h"
#include "Game/Portals/CloneCopyAttribute.h"
#include "Game/Portals/CloneCopyTargetAttribute.h"
#include "Game/Portals/CloneHookAttribute.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>
#include <vector>

namespace GameTests
{
using ScriptRuntime::Ref;

class CloneHookLog final : public System::Object
{
    SCRIPT_CLASS(CloneHookLog, System::Object)

public:
    // Each call of the hook: the value the target's hooked field held then.
    SCRIPT_HIDDEN static inline std::vector<int32_t> calls;
    static void PerformOnClone(Ref<System::Object> source, Ref<System::Object> target);
};

class SCRIPT_ATTR(CloneCopyTarget) DamageState : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DamageState, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(CloneCopy) float damage = 0.0f;
    SCRIPT_ATTR(CloneCopy) Ref<System::String> label;
    SCRIPT_ATTR(CloneHook(typeof(CloneHookLog), "PerformOnClone")) int32_t hooked = 0;
    int32_t unmarked = 0;
    SCRIPT_ATTR(CloneCopy) int32_t get_counter() { return counter; }
    void set_counter(int32_t value) { counter = value; }

    int32_t counter = 0;
};

class WheelDamage final : public DamageState
{
    SCRIPT_CLASS(WheelDamage, DamageState)
};

class PlainState final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlainState, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(CloneCopy) float damage = 0.0f;
};

} // namespace GameTests
