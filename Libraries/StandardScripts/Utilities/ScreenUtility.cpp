#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"

#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Screen.h"

namespace Ostrevan
{
namespace ScreenUtilityCpp
{
constexpr float kCentimetersPerInch = 2.54f;
// Estimated pixels per inch per pixel of screen width: a phone's width counts as six inches; a desktop,
// editor or console window as 384/35 inches (about 93 dpi for a 1024-pixel window). The game's sizes
// are tuned to these estimates, so they stay as they are.
constexpr float kPhoneWidthFactor = 1.0f / 6.0f;
constexpr float kDesktopWidthFactor = 35.0f / 384.0f;
// Platforms without a width rule count as a dense handheld screen.
constexpr float kDefaultDpi = 320.0f;

bool ReportsDensity(Platform platform)
{
    return platform == Platform::Ios || platform == Platform::Android || platform == Platform::OtherMobile;
}
} // namespace ScreenUtilityCpp

using namespace ScreenUtilityCpp;

float ScreenUtility::DotsPerCentimeter()
{
    if (ReportsDensity(PlatformUtility::CurrentPlatform()))
    {
        float dpi = QuarnEngine::Screen::get_dpi();
        if (dpi != 0.0f)
            return dpi / kCentimetersPerInch;
    }
    return FallbackDpi() / kCentimetersPerInch;
}

float ScreenUtility::FallbackDpi()
{
    switch (PlatformUtility::CurrentPlatform())
    {
    case Platform::Ios:
    case Platform::Android:
        return static_cast<float>(QuarnEngine::Screen::get_width()) * kPhoneWidthFactor;
    case Platform::Editor:
    case Platform::Windows:
    case Platform::MacOs:
    case Platform::Linux:
    case Platform::HomeConsole:
    case Platform::Reserved9:
    case Platform::WindowsStore:
        return static_cast<float>(QuarnEngine::Screen::get_width()) * kDesktopWidthFactor;
    default:
        return kDefaultDpi;
    }
}

float ScreenUtility::ScreenWidthInCentimeters()
{
    float width = static_cast<float>(QuarnEngine::Screen::get_width()); // read before the density
    return width / DotsPerCentimeter();
}
} // namespace Ostrevan
