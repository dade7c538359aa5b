#pragma once
// The animation module's interface object (IAnimation): the module makes one at start-up and
// publishes it. Main thread.
#include "Runtime/BaseClasses/IAnimation.h"

class KinetraAnimation final : public IAnimation
{
public:
    bool GetSkeletonBoneIndices(Animator& animator, const uint32_t* boneHashes, int32_t count,
                                int16_t* indices) override;
    void RegisterAnimationBinding(const TypeRecord* type, int32_t customBinding, IAnimationBinding* binding) override;
    JobFence& GetSkinMatricesFence(Animator& animator) override;
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object* object, ScriptingObjectPtr target) override;
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator*& evaluator) override;
};
