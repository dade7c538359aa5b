#pragma once
// The animation binding of script components: the engine's one animatable property of its own on a
// script component is its enabled state, "m_Enabled" (fields of the script instance are animated by
// the animation module's generic path). One binding per process, from MonoBehaviour's class
// initialisation to its clean-up, registered with the animation module under binding kind 24 (none
// without a module).
//
// Threads: main thread (enabling a behaviour runs its callbacks).
#include "Runtime/BaseClasses/AnimationBinding.h"

#include <cstdint>

class alignas(16) MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 24;

    // 1 for an enabled behaviour, 0 for a disabled one.
    float GetFloatValue(Object& target, int32_t boundIndex) const override;
    // Enabled when the value's magnitude is above 0.001; 0, +-0.001 and NaN disable.
    void SetFloatValue(Object& target, int32_t boundIndex, float value) const override;
    // Only a float curve named exactly "m_Enabled" binds (index 0).
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override;
    const char* GetValueType(int32_t boundIndex) const override;
};

// With an animation module: creates the process's binding and registers it for MonoBehaviour (and
// so every class derived from it). Without: nothing.
void RegisterMonoBehaviourAnimationBinding();
// Unregisters and frees the binding; the pointer is null afterwards.
void UnregisterMonoBehaviourAnimationBinding();
// The process's binding, or null.
MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding();
