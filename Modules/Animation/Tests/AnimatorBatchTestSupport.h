#pragma once
// Scenes for the animator batch update tests: the lamp clip (child "Lamp" rising 0 to 2 in y and
// turning 0 to 90 degrees about z over 1 s, looping), a walking clip moving the root along x, and an
// animator played through a clip playable under an animation output of a graph made in test code.
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class AnimationClip;
class Animator;
class PlayableGraph;

namespace AnimatorBatchTests
{
// The curves of the lamp clip, for the expected values.
AnimationCurveTpl<Vector3f> LampPositionCurve();
AnimationCurveTpl<Quaternionf> LampRotationCurve();
// A new clip (the caller destroys it).
AnimationClip* MakeLampClip();
// The root moves `speed` units along x each second, for `length` seconds, not looping.
AnimationClip* MakeWalkClip(float speed, float length);

struct PlayedClip
{
    AnimationClipPlayable* playable = nullptr;
    AnimationPlayableOutput* output = nullptr;
};
// A clip playable of the graph playing clip, under a new output whose target is animator.
PlayedClip PlayOn(PlayableGraph& graph, Animator& animator, AnimationClip& clip, float weight = 1.0f);
} // namespace AnimatorBatchTests
