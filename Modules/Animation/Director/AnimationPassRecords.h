#pragma once
// What every evaluation pass of an animator's playables reads and writes: the animator's binding
// context (its evaluation constant, read-only for playables), the request of one pass and the record a
// pass writes into. The animator builds the context and gives its pass input the two masks when it
// binds; playables that need another request for their inputs copy the input and change the copy.
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cstdint>

class IPlayableAnimator;
struct AnimationSetBindings;
struct AnimationSetBindingConstant;
struct TransformHierarchy;

// The generation of a context that holds nothing.
inline constexpr int32_t kEmptyBindingGeneration = 1;

struct AnimationBindingContext
{
    int32_t generation = kEmptyBindingGeneration;
    const kinetra::ValueArrayConstant* valueConstant = nullptr;
    const kinetra::ValueArray* defaultValues = nullptr;
    const AnimationSetBindings* setBindings = nullptr;
    const AnimationSetBindingConstant* boundValues = nullptr;
    const kinetra::AvatarConstant* avatar = nullptr;
    int32_t gravityWeightIndex = -1;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    bool hasRootBindings = false;
    bool human = false;
    bool singleHumanPose = false;
    IPlayableAnimator* animator = nullptr;
};

// The root transform's values by themselves.
inline kinetra::ValueTransformIndices RootIndices(const AnimationBindingContext& context)
{
    return {context.rootPositionIndex, context.rootRotationIndex, context.rootScaleIndex};
}

struct AnimationPassInput
{
    bool genericValuesWanted = false;
    kinetra::ValueArrayMask* requestedMask = nullptr;
    kinetra::AvatarInput* avatarInput = nullptr;
    bool additive = false;
    kinetra::HumanPoseMask* bodyMask = nullptr;
    bool rootMotionWanted = false;
    bool motionToValues = false;
    const kinetra::ValueArray* defaultValues = nullptr; // replaces the context's inside a subtree
    const kinetra::ValueArray* currentValues = nullptr;
    const TransformHierarchy* sceneTransforms = nullptr;
    int32_t rootTransformIndex = -1;
    int32_t streamMode = 0;
    int32_t maskGeneration = 0; // the binding generation the masks were made for
};

struct AnimationPassOutput
{
    kinetra::AnimationPassResult* result = nullptr;
    bool footIK = false;
    bool playableIK = false;
};

// The requested mask for the constant and an empty body mask.
void CreatePassInputMasks(AnimationPassInput& input, const kinetra::ValueArrayConstant& constant,
                          kinetra::RuntimeBaseAllocator& allocator);
// Frees both (body mask first) and nulls them.
void DestroyPassInputMasks(AnimationPassInput& input, kinetra::RuntimeBaseAllocator& allocator);
