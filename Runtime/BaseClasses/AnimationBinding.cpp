#include "Runtime/BaseClasses/AnimationBinding.h"

namespace AnimationBindingCpp
{
IAnimationModule* s_Module = nullptr;
} // namespace AnimationBindingCpp

IAnimationModule* GetAnimationModule()
{
    return AnimationBindingCpp::s_Module;
}

void SetAnimationModule(IAnimationModule* module)
{
    AnimationBindingCpp::s_Module = module;
}
