/*
 * Holds the one published animation interface as a borrowed pointer: replacing it deletes nothing,
 * so the publisher must clear it before destroying the module.
 */
#include "Runtime/BaseClasses/IAnimation.h"

namespace IAnimationCpp
{
IAnimation* s_Module = nullptr;
} // namespace IAnimationCpp

IAnimatedPropertyEvaluator::~IAnimatedPropertyEvaluator() = default;

IAnimation::~IAnimation() = default;

IAnimation* GetKinetraAnimationModule()
{
    return IAnimationCpp::s_Module;
}

void SetKinetraAnimationModule(IAnimation* module)
{
    IAnimationCpp::s_Module = module;
}
