/*
 * Derives a clip's default settings from the clip itself: start and stop from its range, looping
 * from its own flag.
 */
#include "Modules/Animation/Public/KinetraClipSettings.h"

#include "Modules/Animation/Public/AnimationClip.h"

KinetraClipSettings DefaultClipSettings(const AnimationClip& clip)
{
    KinetraClipSettings settings;
    const std::pair<float, float> range = clip.GetRange();
    settings.startTime = range.first;
    settings.stopTime = range.second;
    settings.loopTime = clip.IsLooping();
    return settings;
}
