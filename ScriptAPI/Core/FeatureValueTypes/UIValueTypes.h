#pragma once
// The canvas UI's value records that stand on their own: the colour block of a selectable control's
// states, and the colour and float tween records the tween driver copies into its coroutine. The
// event a tween drives is shared by every copy of the record. Main thread (the tweens invoke script
// listeners); the colour block is a plain value.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine::UI
{
// The tint of a selectable control in each of its states, the multiplier applied to it, and how long a
// change of state fades.
struct ColorBlock
{
    SCRIPT_STRUCT(ColorBlock)
    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_SelectedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier;
    float m_FadeDuration;

    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(Color value) { m_NormalColor = value; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(Color value) { m_HighlightedColor = value; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(Color value) { m_PressedColor = value; }
    Color get_selectedColor() const { return m_SelectedColor; }
    void set_selectedColor(Color value) { m_SelectedColor = value; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(Color value) { m_DisabledColor = value; }
    float get_colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    // White, 245, 200, 245 and 200 with alpha 128 (of 255), multiplier 1, fade 0.1 seconds.
    static ColorBlock get_defaultColorBlock();
    // The colours under the colour type's tolerant equality, the two floats exactly.
    bool Equals(ColorBlock other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    static bool op_Equality(ColorBlock lhs, ColorBlock rhs) { return lhs.Equals(rhs); }
    static bool op_Inequality(ColorBlock lhs, ColorBlock rhs) { return !lhs.Equals(rhs); }
};
static_assert(sizeof(ColorBlock) == 88);
static_assert(offsetof(ColorBlock, m_HighlightedColor) == 16 && offsetof(ColorBlock, m_PressedColor) == 32 &&
              offsetof(ColorBlock, m_SelectedColor) == 48 && offsetof(ColorBlock, m_DisabledColor) == 64 &&
              offsetof(ColorBlock, m_ColorMultiplier) == 80 && offsetof(ColorBlock, m_FadeDuration) == 84);

// Which channels a colour tween changes.
enum class ColorTweenMode : int32_t
{
    All = 0,
    RGB = 1,
    Alpha = 2,
};

// One animated change of a colour, sent to its event at each step.
struct ColorTween
{
    SCRIPT_STRUCT(ColorTween)
    ScriptRuntime::Ref<Events::QuarnEventOf<Color>> m_Target; // made by the first AddOnChangedCallback
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode;
    float m_Duration;
    bool m_IgnoreTimeScale;

    Color get_startColor() const { return m_StartColor; }
    void set_startColor(Color value) { m_StartColor = value; }
    Color get_targetColor() const { return m_TargetColor; }
    void set_targetColor(Color value) { m_TargetColor = value; }
    ColorTweenMode get_tweenMode() const { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    bool ValidTarget() const { return !m_Target.IsNull(); }
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    // Sends the colour at that progress (clamped to [0, 1]) to the event; the mode keeps the start's
    // alpha (RGB) or the start's colour channels (Alpha). Without a target, nothing.
    void TweenValue(float progress);
    void AddOnChangedCallback(ScriptRuntime::Ref<System::Action<Color>> callback);
};
static_assert(offsetof(ColorTween, m_StartColor) == 8 && offsetof(ColorTween, m_TargetColor) == 24 &&
              offsetof(ColorTween, m_TweenMode) == 40 && offsetof(ColorTween, m_Duration) == 44 &&
              offsetof(ColorTween, m_IgnoreTimeScale) == 48);

// One animated change of a float, sent to its event at each step.
struct FloatTween
{
    SCRIPT_STRUCT(FloatTween)
    ScriptRuntime::Ref<Events::QuarnEventOf<float>> m_Target; // made by the first AddOnChangedCallback
    float m_StartValue;
    float m_TargetValue;
    float m_Duration;
    bool m_IgnoreTimeScale;

    float get_startValue() const { return m_StartValue; }
    void set_startValue(float value) { m_StartValue = value; }
    float get_targetValue() const { return m_TargetValue; }
    void set_targetValue(float value) { m_TargetValue = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    bool ValidTarget() const { return !m_Target.IsNull(); }
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    // Sends start + (target - start) x the progress clamped to [0, 1]; without a target, nothing.
    void TweenValue(float progress);
    void AddOnChangedCallback(ScriptRuntime::Ref<System::Action<float>> callback);
};
static_assert(offsetof(FloatTween, m_StartValue) == 8 && offsetof(FloatTween, m_TargetValue) == 12 &&
              offsetof(FloatTween, m_Duration) == 16 && offsetof(FloatTween, m_IgnoreTimeScale) == 20);
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::ColorTweenMode)
