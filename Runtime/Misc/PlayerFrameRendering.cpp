/*
 * Holds a single process-wide flag that starts as true, so frames count as rendered until a caller
 * clears it.
 */
#include "Runtime/Misc/PlayerFrameRendering.h"

namespace PlayerFrameRenderingCpp
{
bool s_FrameRenderingEnabled = true;
} // namespace PlayerFrameRenderingCpp

bool IsFrameRenderingEnabled()
{
    return PlayerFrameRenderingCpp::s_FrameRenderingEnabled;
}

void SetFrameRenderingEnabled(bool enabled)
{
    PlayerFrameRenderingCpp::s_FrameRenderingEnabled = enabled;
}
