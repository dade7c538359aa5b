/*
 * Decides from the two sizes alone whether a video's shape matches the screen's.
 */
#include "Classes/UI/VideoPlayerDelegate.h"

#include <cmath>

bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    const auto videoWidth = static_cast<float>(videoSize.width), videoHeight = static_cast<float>(videoSize.height);
    const auto screenWidth = static_cast<float>(screenSize.width), screenHeight = static_cast<float>(screenSize.height);
    if (videoHeight <= 0.0f || screenWidth <= 0.0f || screenHeight <= 0.0f)
        return false;
    // 1920 x 1080 on 1334 x 750 gives about 0.9995: 1919.04 and 1079.46 round up to 1920 and 1080,
    // so the answer is true.
    const float scale = (videoWidth / videoHeight) / (screenWidth / screenHeight);
    return std::ceil(videoWidth * scale) == videoWidth && std::ceil(videoHeight * scale) == videoHeight;
}
