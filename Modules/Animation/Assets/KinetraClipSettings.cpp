/*
 * Derives settings from a clip's range and loop flag; the other fields keep their struct defaults,
 * such as keepOriginalPositionY being true.
 */
#include "Modules/Animation/Assets/KinetraClipSettings.h"

#include "Modules/Animation/Assets/AnimationClip.h"

KinetraClipSettings DefaultClipSettings(const AnimationClip& clip)
{
    KinetraClipSettings settings;
    const std::pair<float, float> range = clip.GetRange();
    settings.startTime = range.first;
    settings.stopTime = range.second;
    settings.loopTime = clip.IsLooping();
    return settings;
}
