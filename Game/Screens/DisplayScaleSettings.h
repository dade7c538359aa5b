#pragma once
// DisplayScaleSettings: the interface's two scale factors (uiScale, uiScaleAlternate), computed once at
// initialisation from the platform, the screen's physical width and its aspect ratio: fixed values, a
// platform's own values, or a blend between the small-screen and the large-screen values by the width,
// capped towards the square-aspect values on screens squarer than 16:9. Layout components resolve it and
// read a factor with GetScale; its change notification tells them the factors are there. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class DisplayScaleSettings final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DisplayScaleSettings, Ostrevan::ExtendedBehaviour)

public:
    // Densities outside this range (dots per inch) are not believed: the width counts as unknown.
    SCRIPT_HIDDEN static constexpr float kMinBelievedDpi = 25.0f;
    SCRIPT_HIDDEN static constexpr float kMaxBelievedDpi = 1000.0f;
    // Widths (cm) assumed where the screen gives none, by platform family.
    SCRIPT_HIDDEN static constexpr float kPhoneWidthCm = 11.0f;
    SCRIPT_HIDDEN static constexpr float kWebWidthCm = 30.0f;
    SCRIPT_HIDDEN static constexpr float kReserved10WidthCm = 18.36f;
    SCRIPT_HIDDEN static constexpr float kHandheldWidthCm = 13.7f;
    // The one phone screen whose reported density is wrong: it always counts as this wide.
    SCRIPT_HIDDEN static constexpr int32_t kWideNotchWidth = 2436;
    SCRIPT_HIDDEN static constexpr int32_t kWideNotchHeight = 1125;
    SCRIPT_HIDDEN static constexpr float kWideNotchWidthCm = 13.5f;
    SCRIPT_HIDDEN static constexpr float kWideAspect = 16.0f / 9.0f;
    SCRIPT_HIDDEN static constexpr float kSquareAspect = 4.0f / 3.0f;
    SCRIPT_HIDDEN static constexpr const char* kWidthText = "Display scale: screen width (cm) ";
    SCRIPT_HIDDEN static constexpr const char* kScaleText = "Display scale: ui scale ";
    SCRIPT_HIDDEN static constexpr const char* kAlternateText = ", alternate ";

    void Ctor();
    // One per scene, found by the layouts wherever they are.
    bool IsSingletonObject() override { return true; }
    Ref<System::Object> OnInitialize() override;

    float GetScale(bool alternate) { return alternate ? uiScaleAlternate : uiScale; }
    // Computes both factors; console values for the handheld console when treatAsConsole. An engine
    // platform the library does not know raises (from PlatformUtility) and leaves the factors cut short.
    void Apply(bool treatAsConsole);
    // The screen's width in centimetres, 0 when its density is not believed or in the editor.
    static float MeasuredWidthCm();

    float get_UiScale() { return uiScale; }
    void set_UiScale(float value) { uiScale = value; }
    float get_UiScaleAlternate() { return uiScaleAlternate; }
    void set_UiScaleAlternate(float value) { uiScaleAlternate = value; }

    bool useFixedScales = false;
    float fixedScale = 1.0f;
    float fixedScaleAlternate = 1.0f;
    float desktopScale = 1.0f;
    float desktopScaleAlternate = 1.0f;
    float consoleScale = 1.5f;
    float consoleScaleAlternate = 1.5f;
    float maxScreenWidthCm = 20.0f;
    float minScreenWidthCm = 10.0f;
    float largeScreenScale = 1.0f;
    float largeScreenScaleAlternate = 1.0f;
    float smallScreenScale = 2.0f;
    float smallScreenScaleAlternate = 2.0f;
    float squareAspectScale = 1.39f;
    float squareAspectScaleAlternate = 1.26f;
    float uiScale = 0.0f;
    float uiScaleAlternate = 0.0f;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    void ApplyAspectLimit();
};
} // namespace Brenvik
