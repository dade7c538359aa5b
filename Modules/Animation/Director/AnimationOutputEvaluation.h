#pragma once
// The animator's evaluation of its bound outputs for one pass: each output's animation root is
// evaluated and the results are blended by the outputs' weights in list order (values a later output
// does not animate fall back to the earlier outputs' blend); one output of weight exactly 1 evaluates
// straight into the final result. Runs where the animator's evaluation runs (one animator at a time).
#include "Modules/Animation/Director/AnimationPassRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationPlayable;

enum class AnimationPass
{
    kRootMotion,
    kAnimation,
};

struct AnimationOutputEntry
{
    float weight = 1.0f;
    AnimationPlayable* root = nullptr; // skipped when null
    int32_t streamMode = 0;
};

// The pass's request: the root-motion pass asks for the root transform values and the gravity
// weight, the animation pass for every other value. The masks must exist (CreatePassInputMasks).
void InitializePassInput(AnimationPass pass, const AnimationBindingContext& context, kinetra::AvatarInput* avatarInput,
                         bool rootMotionWanted, AnimationPassInput& input);

// Evaluates the entries into output.result (made for the context's value constant).
void EvaluateAnimationOutputs(AnimationPass pass, const AnimationBindingContext& context, AnimationPassInput& input,
                              AnimationPassOutput& output, const dynamic_array<AnimationOutputEntry>& entries);
