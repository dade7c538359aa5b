#pragma once
// The settings a non-legacy clip's runtime constant is built with (ClipConstantBuild.h builds it):
// its range and loop, root-motion and additive reference pose settings.
#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;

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
