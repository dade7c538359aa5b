#pragma once
// The animation module's interface object (IAnimation): the module makes one at start-up and
// publishes it, and its skin-matrix job for the renderers' hook. Main thread.
#include "Runtime/BaseClasses/IAnimation.h"
#include "Runtime/Renderers/SkinMatrixHook.h"

class KinetraAnimation final : public IAnimation
{
public:
    bool GetSkeletonBoneIndices(Animator& animator, const uint32_t* boneHashes, int32_t count,
                                int16_t* indices) override;
    void RegisterAnimationBinding(const TypeRecord* type, int32_t customBinding, IAnimationBinding* binding) override;
    JobFence& GetSkinMatricesFence(Animator& animator) override;
    // The module evaluates no animated properties for playables: null for every object.
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object* object, Object* target) override;
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator*& evaluator) override;
};

// Skin matrix of each bone: its skeleton node's world matrix times its bind pose; a bone whose node
// is -1 or out of range gets its bind pose alone.
void ComputeAnimatorSkinMatrices(const SkinMatrixJobInput& input);
