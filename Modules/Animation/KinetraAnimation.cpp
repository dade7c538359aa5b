/*
 * Answers the engine's calls into the animation module by forwarding them to the animator, the
 * binding cache or the property evaluator functions. Only the bone lookup does work of its own: it
 * takes the avatar's skeleton through AvatarSkeletonOf and turns bone hashes into node indices.
 * The object keeps no state, so what a call changes lives in the objects it is forwarded to.
 */
#include "Modules/Animation/KinetraAnimation.h"

#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Animator/AnimatorBindingRecords.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

namespace KinetraAnimationCpp
{
// Initialization comes first because the animator's avatar data is read right after it. Without a
// constant there, the Avatar asset's own is used; null means neither had one.
const kinetra::Skeleton* AvatarSkeletonOf(Animator& animator)
{
    animator.EnsureInitialized();
    const AnimatorAvatarData* data = animator.GetAvatarData();
    const kinetra::AvatarConstant* constant = data != nullptr ? data->constant : nullptr;
    if (constant == nullptr)
        if (const Avatar* avatar = animator.GetAvatar())
            constant = avatar->GetAvatarConstant();
    return constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
}
} // namespace KinetraAnimationCpp

// Fails without a log when the animator has a transform hierarchy or no skeleton is found. With a
// skeleton, a count of 0 succeeds and writes nothing.
bool KinetraAnimation::GetSkeletonBoneIndices(Animator& animator, const uint32_t* boneHashes, int32_t count,
                                              int16_t* indices)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    const kinetra::Skeleton* skeleton = KinetraAnimationCpp::AvatarSkeletonOf(animator);
    if (skeleton == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = kinetra::FindSkeletonNode(*skeleton, boneHashes[i]);
        // Written before the check, so the first unmatched bone leaves its negative result in the
        // array and later entries stay untouched. Node indices must fit in 16 bits.
        indices[i] = static_cast<int16_t>(node);
        if (node >= 0)
            continue;
        const Avatar* avatar = animator.GetAvatar();
        ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                                 "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                                 "SkinnedMeshRenderer.",
                                 avatar != nullptr ? avatar->GetName() : "NULL")
                              .c_str(),
                          animator.GetInstanceID());
        return false;
    }
    return true;
}

void KinetraAnimation::RegisterAnimationBinding(const TypeRecord* type, int32_t customBinding,
                                                IAnimationBinding* binding)
{
    // Without a cache the registration is dropped silently.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterBinding(type, customBinding, binding);
}

JobFence& KinetraAnimation::GetSkinMatricesFence(Animator& animator)
{
    return animator.GetSkinMatricesFence();
}

IAnimatedPropertyEvaluator* KinetraAnimation::CreateAnimatedPropertyEvaluator(Object* object, ScriptingObjectPtr target)
{
    // Any object that is not a clip, null included, is passed on as a null clip.
    AnimationClip* clip = object != nullptr && object->Is<AnimationClip>() ? static_cast<AnimationClip*>(object) : nullptr;
    return CreateAnimatedPropertyEvaluatorFor(clip, target);
}

void KinetraAnimation::DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator*& evaluator)
{
    DestroyAnimatedPropertyEvaluatorAt(evaluator);
}
