/*
 * Turns the platform, the screen's physical width and its aspect ratio into two interface scale
 * factors. Initialisation waits for the base routine, then Apply takes a platform's own values or
 * blends by width, ApplyAspectLimit lowers the result on squarer screens, and listeners are
 * notified last so that they read finished factors. Inside Apply a factor of 0 means not chosen
 * yet and a width of 0 means unknown, so the order of its steps matters.
 */
#include "Game/Screens/DisplayScaleSettings.h"

#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"

#include <algorithm>
#include <string>

namespace Brenvik
{
using Ostrevan::Platform;
using QuarnEngine::Mathf;
using QuarnEngine::Screen;

void DisplayScaleSettings::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> DisplayScaleSettings::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> DisplayScaleSettings::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    Apply(false);
}

float DisplayScaleSettings::MeasuredWidthCm()
{
    const float dpi = Screen::get_dpi();
    // A density of 20 or 2000 gives 0, which Apply replaces with an assumed width on the platforms
    // that have one.
    if (dpi < kMinBelievedDpi || dpi > kMaxBelievedDpi || QuarnEngine::Application::get_isEditor())
        return 0.0f;
    return Ostrevan::ScreenUtility::ScreenWidthInCentimeters();
}

void DisplayScaleSettings::Apply(bool treatAsConsole)
{
    if (useFixedScales)
    {
        uiScale = fixedScale;
        uiScaleAlternate = fixedScaleAlternate;
        return;
    }
    // Read first: an unknown platform raises before the factors change.
    const Platform platform = Ostrevan::PlatformUtility::CurrentPlatform();
    // Cleared so that a factor left by an earlier Apply cannot pass for this run's choice in the
    // zero test before the blend.
    uiScale = 0.0f;
    uiScaleAlternate = 0.0f;
    float width = MeasuredWidthCm();
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(kWidthText + std::to_string(width))));
    const bool console = platform == Platform::HomeConsole || platform == Platform::Reserved9 ||
                         (platform == Platform::HandheldConsole && treatAsConsole);
    switch (platform)
    {
    case Platform::Editor:
        uiScale = 1.0f;
        uiScaleAlternate = 1.0f;
        break;
    case Platform::Ios:
    case Platform::Android:
    case Platform::OtherMobile:
        if (width == 0.0f)
            width = kPhoneWidthCm;
        // Replaces a measured width as well as an assumed one.
        if (Screen::get_width() == kWideNotchWidth && Screen::get_height() == kWideNotchHeight)
            width = kWideNotchWidthCm;
        break;
    case Platform::Web:
        if (width == 0.0f)
            width = kWebWidthCm;
        break;
    case Platform::Reserved10:
        if (width == 0.0f)
            width = kReserved10WidthCm;
        break;
    case Platform::Windows:
    case Platform::MacOs:
    case Platform::Linux:
    case Platform::WindowsStore:
        uiScale = desktopScale;
        uiScaleAlternate = desktopScaleAlternate;
        break;
    default:
        if (platform == Platform::HandheldConsole && !treatAsConsole && width == 0.0f)
            width = kHandheldWidthCm;
        break;
    }
    if (console)
    {
        uiScale = consoleScale;
        uiScaleAlternate = consoleScaleAlternate;
    }
    // Entered when no factor was chosen above. With the default limits a width of 11 cm gives t =
    // 0.1 and a factor of 2 - 0.1 = 1.9; an unknown width of 0 clamps to 10 cm and gives 2. The
    // minimum width must not exceed the maximum, or std::clamp is undefined.
    if (platform != Platform::Editor && uiScale == 0.0f)
    {
        const float clamped = std::clamp(width, minScreenWidthCm, maxScreenWidthCm);
        const float t = Mathf::InverseLerp(minScreenWidthCm, maxScreenWidthCm, clamped);
        uiScale = Mathf::Lerp(smallScreenScale, largeScreenScale, t);
        uiScaleAlternate = Mathf::Lerp(smallScreenScaleAlternate, largeScreenScaleAlternate, t);
    }
    ApplyAspectLimit();
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(
        kScaleText + std::to_string(uiScale) + kAlternateText + std::to_string(uiScaleAlternate))));
    NotifyChanged();
}

// At 16:10 a is 0.4, so 1.9 falls to 1.9 - 0.4 * 0.51 = 1.696. Taking the minimum keeps a factor
// such as 1.0 from being raised towards 1.39; a square value of 0 or less switches its cap off.
void DisplayScaleSettings::ApplyAspectLimit()
{
    const float ratio = static_cast<float>(Screen::get_width()) / static_cast<float>(Screen::get_height());
    const float a = std::clamp(Mathf::InverseLerp(kWideAspect, kSquareAspect, ratio), 0.0f, 1.0f);
    if (squareAspectScale > 0.0f)
        uiScale = std::min(uiScale, Mathf::Lerp(uiScale, squareAspectScale, a));
    if (squareAspectScaleAlternate > 0.0f)
        uiScaleAlternate = std::min(uiScaleAlternate, Mathf::Lerp(uiScaleAlternate, squareAspectScaleAlternate, a));
}
} // namespace Brenvik
