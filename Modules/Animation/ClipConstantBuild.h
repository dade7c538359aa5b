#pragma once
// Builds a non-legacy clip's runtime constant from its curves, for clips whose curves were set at
// run time: the curves (weighted ones baked at the clip's sample rate) go to the clip builder, whose
// constant and bindings the clip takes with the constant's blob size; the clip's settings are copied
// into the constant and its start/stop values and average speeds sampled. Main thread; the clip must
// not be sampled by animation jobs meanwhile.
#include "Modules/Animation/kinetra/ClipConstant.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;
struct AnimationSetBindings;

// What a clip plays with: times in seconds and the loop and root-motion settings.
struct KinetraClipSettings
{
    float startTime = 0;
    float stopTime = 1;
    float orientationOffsetY = 0;
    float level = 0;
    float cycleOffset = 0;
    bool loopTime = false;
    bool loopBlend = false;
    bool loopBlendOrientation = false;
    bool loopBlendPositionY = false;
    bool loopBlendPositionXZ = false;
    bool keepOriginalOrientation = false;
    bool keepOriginalPositionY = true;
    bool keepOriginalPositionXZ = false;
    bool heightFromFeet = false;
    bool mirror = false;
    // An additive clip plays relative to the pose of this clip at this time.
    bool hasAdditiveReferencePose = false;
    PPtr<AnimationClip> additiveReferencePoseClip;
    float additiveReferencePoseTime = 0;
};

// The settings a clip without stored ones plays with: its range and its own loop flag.
KinetraClipSettings DefaultClipSettings(const AnimationClip& clip);

// (Re)builds clip's constant and binding constant; a legacy clip gets none, a clip without a usable
// curve an empty constant of size 0.
void BuildClipConstant(AnimationClip& clip);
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
