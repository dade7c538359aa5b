#pragma once
// Drives fields of a script object from an animation clip's float curves: each curve whose
// attribute binds to a float, double or bool field of the object's class (AnimatedFieldBinding.h)
// keeps a copy of its curve; Evaluate writes one value per bound curve in the clip's curve order, so
// of two curves on one field the later wins. The set of curves is fixed when the evaluator is made.
// The thread that evaluates the playable graph; the curve copies' caches make evaluation stateful.
#include "Runtime/BaseClasses/IAnimation.h"
#include "Runtime/Director/Core/AnimatedFieldBinding.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;

class AnimatedPropertyEvaluator final : public IAnimatedPropertyEvaluator
{
public:
    struct BoundCurve
    {
        AnimatedFieldBinding binding;
        AnimationCurveTpl<float> curve;
    };

    AnimatedPropertyEvaluator(const AnimationClip& clip, ScriptingObjectPtr target);
    ~AnimatedPropertyEvaluator() override;
    void Evaluate(void* data, float time) override;

    const dynamic_array<BoundCurve*>& GetBoundCurves() const { return m_BoundCurves; }

private:
    dynamic_array<BoundCurve*> m_BoundCurves;
};

// Null without a clip; the caller destroys the result with DestroyAnimatedPropertyEvaluatorAt.
IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluatorFor(const AnimationClip* clip, ScriptingObjectPtr target);
// Destroys and frees it (nothing for null) and clears the pointer.
void DestroyAnimatedPropertyEvaluatorAt(IAnimatedPropertyEvaluator*& evaluator);
