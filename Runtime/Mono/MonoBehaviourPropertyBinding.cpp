/*
 * Lets animation curves read and switch the enabled state of a script behaviour. FindAttribute
 * turns the property name into index 0, and the value methods answer for that index alone. The
 * registration pair shares one static pointer, which keeps a second registration from making
 * another binding.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <cmath>
#include <cstring>

namespace MonoBehaviourPropertyBindingCpp
{
constexpr float kEnabledThreshold = 0.001f;
MonoBehaviourPropertyBinding* s_Binding = nullptr;
} // namespace MonoBehaviourPropertyBindingCpp

float MonoBehaviourPropertyBinding::GetFloatValue(Object& target, int32_t boundIndex) const
{
    if (boundIndex != 0)
        return 0.0f;
    // The unchecked cast relies on the binding being registered for MonoBehaviour's type.
    return static_cast<MonoBehaviour&>(target).GetEnabled() ? 1.0f : 0.0f;
}

// A curve fading from 1 to 0 keeps the behaviour enabled at 0.5 and 0.01 and disables it on
// reaching 0.001; -1 enables too.
void MonoBehaviourPropertyBinding::SetFloatValue(Object& target, int32_t boundIndex, float value) const
{
    if (boundIndex != 0)
        return;
    // A comparison with NaN is false, so NaN disables.
    const bool enabled = std::fabs(value) > MonoBehaviourPropertyBindingCpp::kEnabledThreshold;
    static_cast<MonoBehaviour&>(target).SetEnabled(enabled);
}

int32_t MonoBehaviourPropertyBinding::FindAttribute(const char* attribute, bool referenceCurve) const
{
    if (attribute == nullptr || referenceCurve)
        return -1;
    return std::strcmp(attribute, "m_Enabled") == 0 ? 0 : -1;
}

const char* MonoBehaviourPropertyBinding::GetValueType(int32_t boundIndex) const
{
    return boundIndex == 0 ? "bool" : nullptr;
}

void RegisterMonoBehaviourAnimationBinding()
{
    using namespace MonoBehaviourPropertyBindingCpp;
    IAnimationModule* module = GetAnimationModule();
    if (module == nullptr || s_Binding != nullptr)
        return;
    s_Binding = QUARN_NEW(MonoBehaviourPropertyBinding, kMemAnimation);
    module->RegisterBinding(MonoBehaviour::GetTypeStatic(), MonoBehaviourPropertyBinding::kBindingKind, s_Binding);
}

void UnregisterMonoBehaviourAnimationBinding()
{
    using namespace MonoBehaviourPropertyBindingCpp;
    if (s_Binding == nullptr)
        return;
    // The module lets go of the binding before it is freed; when the module is already gone, the
    // binding is still freed.
    if (IAnimationModule* module = GetAnimationModule())
        module->UnregisterBinding(MonoBehaviourPropertyBinding::kBindingKind);
    QUARN_DELETE(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding()
{
    return MonoBehaviourPropertyBindingCpp::s_Binding;
}
