#include "PlatformDependent/PlatformDisplay/SurfaceSettings.h"

#include "Runtime/Graphics/ColorGamut.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "StandIns/UIKit/DeviceProfile.h"

namespace SurfaceSettingsCpp
{
constexpr int32_t kGamutSRGB = 0;
constexpr int32_t kGamutDisplayP3 = 3;
// No graphics device reports wide-colour support on this host.
constexpr bool kDeviceSupportsWideColor = false;
const int32_t* PlayerGamuts(size_t& count)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    count = settings != nullptr ? settings->m_ColorGamuts.size() : 0;
    return settings != nullptr ? settings->m_ColorGamuts.data() : nullptr;
}

const ColorGamutSource kGamutSource{&PlayerGamuts, &IsColorGamutSupported};
} // namespace SurfaceSettingsCpp

void InstallColorGamutSource()
{
    SetColorGamutSource(&SurfaceSettingsCpp::kGamutSource);
}

int32_t ClampMsaaSampleCount(int32_t samples)
{
    if (samples > 4)
        return 4;
    if (samples < 2)
        return 1;
    return samples;
}

int32_t SurfaceMsaaSampleCount(int32_t fallback)
{
    // The shell's sample count, not the current quality level's anti-aliasing: nothing renders to the
    // surface, so the level's setting has nothing to change.
    return ClampMsaaSampleCount(fallback);
}

bool SurfaceWantsLinear()
{
    return GetActiveColorSpace() == 1;
}

bool IsColorGamutSupported(int32_t gamut)
{
    using namespace SurfaceSettingsCpp;
    if (gamut == kGamutSRGB)
        return true;
    if (gamut != kGamutDisplayP3)
        return false;
    const DeviceProfile& device = GetDeviceProfile();
    return kDeviceSupportsWideColor && device.screenHasP3Gamut && device.systemMajorVersion >= 10;
}

bool SurfaceWantsWideColor()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    for (int32_t gamut : settings->m_ColorGamuts)
    {
        if (IsColorGamutSupported(gamut))
            return gamut == SurfaceSettingsCpp::kGamutDisplayP3;
    }
    return false;
}

bool SurfaceFramebufferOnly()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->metalFramebufferOnly;
}

bool SurfaceDepthDisabled()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

bool SurfacePreservesAlpha()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->preserveFramebufferAlpha;
}

float SurfaceContentScale(float screenScale, float screenDpi)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->resolutionScalingMode != 1 || settings->targetPixelDensity <= 0)
        return -1.0f;
    // The quality level's resolution-scaling factor is 1 while quality settings hold no levels.
    const float target = 1.0f * static_cast<float>(settings->targetPixelDensity);
    if (screenDpi > target)
        return screenScale * target / screenDpi;
    return -1.0f;
}

int32_t GetTargetFrameRate(int32_t scriptTargetFrameRate)
{
    // No XR device module exists here, so nothing supplies a refresh rate of its own.
    return scriptTargetFrameRate < 1 ? 30 : scriptTargetFrameRate;
}
