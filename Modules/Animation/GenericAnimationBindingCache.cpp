/*
 * Fills in transform curve bindings that carry the hash of a path instead of its text, and
 * recognises the animator's own curves, which must match both class ID and custom type.
 */
#include "Modules/Animation/GenericAnimationBindingCache.h"

#include "Modules/Animation/Public/Animator.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

void CreateTransformBinding(const char* path, uint32_t kind, GenericBinding& binding)
{
    binding = GenericBinding();
    binding.path = kinetra::NameHash(path);
    binding.attribute = kind;
    binding.typeID = Transform::GetTypeStatic()->classID;
}

bool IsAnimatorCurveBinding(const GenericBinding& binding)
{
    return binding.typeID == Animator::GetTypeStatic()->classID && binding.customType == kAnimatorCurveCustomType;
}
