/*
 * Supplies the default tint block, its equality and hash, and the step both tweens run for a
 * progress value. AddOnChangedCallback makes a tween's event, and TweenValue interpolates and
 * invokes it. A record copied before the first callback is added holds a null event, so it does
 * not share the one made later.
 */
#include "ScriptAPI/Core/FeatureValueTypes/UIValueTypes.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"

namespace QuarnEngine::UI
{
namespace UIValueTypesCpp
{
Color FromBytes(int r, int g, int b, int a)
{
    // The float divisor avoids integer division, which would turn 128 into 0 instead of about
    // 0.502.
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// seed x 33 ^ value, wrapping as the script language's int arithmetic does.
int32_t CombineHash(int32_t seed, int32_t value)
{
    // Worked in unsigned because signed overflow is undefined in C++. Seed 2 and value 3 give 66 ^
    // 3 = 65.
    uint32_t mixed = (static_cast<uint32_t>(seed) << 5) + static_cast<uint32_t>(seed);
    return static_cast<int32_t>(mixed ^ static_cast<uint32_t>(value));
}
} // namespace UIValueTypesCpp

ColorBlock ColorBlock::get_defaultColorBlock()
{
    using UIValueTypesCpp::FromBytes;
    ColorBlock block{};
    block.m_NormalColor = FromBytes(255, 255, 255, 255);
    block.m_HighlightedColor = FromBytes(245, 245, 245, 255);
    block.m_PressedColor = FromBytes(200, 200, 200, 255);
    block.m_SelectedColor = FromBytes(245, 245, 245, 255);
    block.m_DisabledColor = FromBytes(200, 200, 200, 128);
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

bool ColorBlock::Equals(ColorBlock other) const
{
    return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor &&
           m_PressedColor == other.m_PressedColor && m_SelectedColor == other.m_SelectedColor &&
           m_DisabledColor == other.m_DisabledColor && m_ColorMultiplier == other.m_ColorMultiplier &&
           m_FadeDuration == other.m_FadeDuration;
}

bool ColorBlock::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const ColorBlock* block = AsBoxed<ColorBlock>(other);
    return block != nullptr && Equals(*block);
}

int32_t ColorBlock::GetHashCode() const
{
    using UIValueTypesCpp::CombineHash;
    int32_t hash = m_NormalColor.GetHashCode();
    // The order counts, since the seed is multiplied at each step: the same colours in other
    // states usually hash differently.
    for (const Color& color : {m_HighlightedColor, m_PressedColor, m_SelectedColor, m_DisabledColor})
        hash = CombineHash(hash, color.GetHashCode());
    hash = CombineHash(hash, FloatHash(m_ColorMultiplier));
    return CombineHash(hash, FloatHash(m_FadeDuration));
}

void ColorTween::TweenValue(float progress)
{
    if (!ValidTarget())
        return;
    // Lerp moves all four channels, then the mode puts some back. From (1, 0, 0, 1) to (0, 0, 1,
    // 0) at 0.5 it gives (0.5, 0, 0.5, 0.5); Alpha sends (1, 0, 0, 0.5) and RGB sends (0.5, 0,
    // 0.5, 1).
    Color color = Color::Lerp(m_StartColor, m_TargetColor, progress);
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        color.r = m_StartColor.r;
        color.g = m_StartColor.g;
        color.b = m_StartColor.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
        color.a = m_StartColor.a;
    m_Target->Invoke(color);
}

void ColorTween::AddOnChangedCallback(ScriptRuntime::Ref<System::Action<Color>> callback)
{
    // Only a missing event is made, so later callbacks join the earlier ones.
    if (m_Target.IsNull())
        m_Target = ScriptRuntime::New<Events::QuarnEventOf<Color>>();
    m_Target->AddListener(callback);
}

void FloatTween::TweenValue(float progress)
{
    if (!ValidTarget())
        return;
    // From 2 to 10, progress 0.25 sends 4 and progress 1.5 sends 10.
    m_Target->Invoke(Mathf::Lerp(m_StartValue, m_TargetValue, progress));
}

void FloatTween::AddOnChangedCallback(ScriptRuntime::Ref<System::Action<float>> callback)
{
    if (m_Target.IsNull())
        m_Target = ScriptRuntime::New<Events::QuarnEventOf<float>>();
    m_Target->AddListener(callback);
}
} // namespace QuarnEngine::UI
