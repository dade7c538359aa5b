/*
 * Draws a small on-screen panel for trying out the CameraRenderScaler on the same object. Start
 * fetches the scaler, Update keeps a smoothed frame time, and OnGUI shows that time and then
 * either the custom controls or the preset buttons, as customMode decides.
 */
#include "Libraries/Plugins/Components/EffectDemoPanel.h"

#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/ValueTypeText.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace OstrevanPlugins
{
using QuarnEngine::GUI;
using QuarnEngine::Rect;

void EffectDemoPanel::Start()
{
    effect = GetComponent<CameraRenderScaler>();
}

void EffectDemoPanel::Update()
{
    // Moves a fraction kSmoothing of the way to the latest frame time, so single slow frames
    // barely disturb the readout.
    smoothedFrameTime += (QuarnEngine::Time::get_deltaTime() - smoothedFrameTime) * kSmoothing;
}

void EffectDemoPanel::CustomControls()
{
    // The fraction is cut off, not rounded: 66.7 shows as 66, and 66 is also what the button
    // applies.
    const int32_t whole = static_cast<int32_t>(percent);
    GUI::Label(Rect{20, 50, 100, 20}, System::String::FromUtf8(std::to_string(whole) + kPercentSuffix));
    percent = GUI::HorizontalValueSlider(Rect{55, 55, 100, 20}, percent, kMinPercent, kMaxPercent);
    if (GUI::Button(Rect{20, 70, 80, 20}, SCRIPT_STR(kApplyCaption)) && effect)
        effect->SetScalePercentFiltered(static_cast<int32_t>(percent), kCustomFilter, kCustomSharpness,
                                        kCustomDistance);
}

void EffectDemoPanel::ModeButtons()
{
    for (int32_t mode = 0; mode < 4; ++mode)
        if (GUI::Button(Rect{20, 50.0f + 25.0f * static_cast<float>(mode), 80, 20},
                        System::String::FromUtf8(kModeCaptions[mode])))
            effect->SetQualityMode(mode);
}

void EffectDemoPanel::OnGUI()
{
    GUI::set_contentColor(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    // Seconds become milliseconds and a rate: 0.02 gives 20 and 50.
    GUI::Label(
        Rect{static_cast<float>(QuarnEngine::Screen::get_width()) - 150.0f, 10, 150, 50},
        QuarnEngine::FormatValueText(SCRIPT_STR(kFrameFormat), smoothedFrameTime * 1000.0f, 1.0f / smoothedFrameTime));
    // The caption names the set a click leads to, and the switch takes effect in this same call.
    if (GUI::Button(Rect{20, 10, 120, 20}, customMode ? SCRIPT_STR(kPresetsCaption) : SCRIPT_STR(kCustomCaption)))
        customMode = !customMode;
    if (customMode)
        CustomControls();
    else
        ModeButtons();
}
} // namespace OstrevanPlugins
