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

// Whether the root-motion pass over the entries may give any motion or move the root: false for a
// generic graph none of whose playables moves the root (decided once its bindings are built: the
// entries' bindings are rebuilt here where asked).
bool OutputsMayMoveRoot(const AnimationBindingContext& context, const dynamic_array<AnimationOutputEntry>& entries);

// Evaluates the entries into output.result (made for the context's value constant).
void EvaluateAnimationOutputs(AnimationPass pass, const AnimationBindingContext& context, AnimationPassInput& input,
                              AnimationPassOutput& output, const dynamic_array<AnimationOutputEntry>& entries);
