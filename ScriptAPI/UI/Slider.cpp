#include "ScriptAPI/UI/Slider.h"

#include "ScriptAPI/Core/Mathf.h"

namespace QuarnEngine::UI
{
void Slider::Ctor()
{
    onValueChanged = ScriptRuntime::New<Events::QuarnEventOf<float>>();
}

void Slider::set_minValue(float value)
{
    if (m_MinValue == value)
        return;
    m_MinValue = value;
    Set(m_Value, true);
}

void Slider::set_maxValue(float value)
{
    if (m_MaxValue == value)
        return;
    m_MaxValue = value;
    Set(m_Value, true);
}

void Slider::set_wholeNumbers(bool value)
{
    if (m_WholeNumbers == value)
        return;
    m_WholeNumbers = value;
    Set(m_Value, true);
}

void Slider::set_value(float value)
{
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value)
{
    Set(value, false);
}

float Slider::get_normalizedValue()
{
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, m_Value);
}

void Slider::set_normalizedValue(float value)
{
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

float Slider::ClampValue(float value)
{
    // A reversed range still clamps between its two ends.
    float clamped = m_MinValue <= m_MaxValue ? Mathf::Clamp(value, m_MinValue, m_MaxValue)
                                             : Mathf::Clamp(value, m_MaxValue, m_MinValue);
    return m_WholeNumbers ? Mathf::Round(clamped) : clamped;
}

void Slider::Set(float value, bool notify)
{
    const float clamped = ClampValue(value);
    if (m_Value == clamped)
        return;
    m_Value = clamped;
    if (notify && onValueChanged)
        onValueChanged->Invoke(m_Value);
}
} // namespace QuarnEngine::UI
