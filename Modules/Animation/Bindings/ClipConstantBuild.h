#pragma once
// Builds a non-legacy clip's runtime constant from its curves, for clips whose curves were set at
// run time: the curves (weighted ones baked at the clip's sample rate) go to the clip builder, whose
// constant and bindings the clip takes with the constant's blob size; the clip's settings are copied
// into the constant and its start/stop values and average speeds sampled. Main thread; the clip must
// not be sampled by animation jobs meanwhile.
#include "Modules/Animation/Assets/KinetraClipSettings.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

class AnimationClip;
struct AnimationSetBindings;

// (Re)builds clip's constant and binding constant; a legacy clip gets none, a clip without a usable
// curve an empty constant of size 0.
void BuildClipConstant(AnimationClip& clip);
// Builds clip's constant unless it has one (or is legacy): what a sampler calls before it reads a
// clip whose curves may have been set at run time.
void EnsureClipBuilt(AnimationClip& clip);
// Copies the settings into clip's constant, then samples its start/stop values and average speeds
// (with human, also the start pose against the stop pose and the feet at the start) and, for an
// additive clip whose reference clip has a runtime clip, its reference pose.
void ApplyClipSettings(AnimationClip& clip, const KinetraClipSettings& settings, bool human,
                       kinetra::ClipMuscleConstant& constant, kinetra::RuntimeBaseAllocator& allocator);
// The reference clip sampled at time, in constant's value numbering (m_ValueArrayReferencePose from
// allocator): every value both clips animate, through the set binding of the two clips (this clip
// first), rotations converted between quaternion and Euler by rotation order; then every humanoid
// curve both have.
void SampleReferencePose(kinetra::ClipMuscleConstant& constant, const kinetra::ClipMuscleConstant& reference,
                         const AnimationSetBindings& setBindings, kinetra::RuntimeBaseAllocator& allocator, float time);
