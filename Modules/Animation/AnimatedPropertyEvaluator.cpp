/*
 * Binds a clip's float curves to fields once, in the constructor, so that Evaluate only samples
 * and writes. The evaluator owns its heap-allocated bound curves, and the create and destroy
 * functions at the end allocate and free the evaluator under the same memory label.
 */
#include "Modules/Animation/AnimatedPropertyEvaluator.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

AnimatedPropertyEvaluator::AnimatedPropertyEvaluator(const AnimationClip& clip, ScriptingObjectPtr target)
    : m_BoundCurves(kMemDynamicArray)
{
    // Without a target there is no class to resolve against; the list stays empty and Evaluate
    // writes nothing.
    if (target == nullptr)
        return;
    const ScriptingClassPtr klass = ScriptingObjectGetClass(target);
    for (const FloatCurve& source : clip.GetFloatCurves())
    {
        AnimatedFieldBinding binding;
        // Unresolved curves are skipped, so an index into m_BoundCurves need not match the clip's
        // curve index.
        if (!ResolveFieldPath(klass, source.attribute.c_str(), binding))
            continue;
        m_BoundCurves.push_back(QUARN_NEW_ARGS(BoundCurve, kMemAnimation, BoundCurve{binding, source.curve}));
    }
}

AnimatedPropertyEvaluator::~AnimatedPropertyEvaluator()
{
    for (BoundCurve*& bound : m_BoundCurves)
    {
        QUARN_DELETE(bound, kMemAnimation);
        bound = nullptr;
    }
    m_BoundCurves.clear_dealloc();
}

void AnimatedPropertyEvaluator::Evaluate(void* data, float time)
{
    if (data == nullptr)
        return;
    for (BoundCurve* bound : m_BoundCurves)
    {
        const AnimationCurveTpl<float>& curve = bound->curve;
        // A curve with a single key is constant, so its value is read directly, whatever the time.
        const float value = curve.GetKeyCount() == 1 ? curve.GetKeys()[0].value : curve.Evaluate(time);
        WriteAnimatedValue(bound->binding, data, value);
    }
}

IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluatorFor(const AnimationClip* clip, ScriptingObjectPtr target)
{
    if (clip == nullptr)
        return nullptr;
    return QUARN_NEW_ARGS(AnimatedPropertyEvaluator, kMemAnimation, *clip, target);
}

void DestroyAnimatedPropertyEvaluatorAt(IAnimatedPropertyEvaluator*& evaluator)
{
    if (evaluator != nullptr)
        QUARN_DELETE(evaluator, kMemAnimation);
    evaluator = nullptr;
}
