#pragma once
// The canvas UI's slider: a value between a minimum and a maximum (0 and 1 by default), rounded to whole
// numbers when wholeNumbers is set. The value setter clamps (and rounds), stores and raises
// onValueChanged with the stored value, and raises nothing for a value that changes nothing; the
// normalised value is value = minimum + normalised x (maximum - minimum). State only, nothing drawn.
// Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/UI/Selectable.h"

namespace QuarnEngine::UI
{
class Slider : public Selectable
{
    SCRIPT_CLASS(Slider, Selectable)

public:
    void Ctor();

    float get_minValue() { return m_MinValue; }
    // A new bound clamps the value again (raising onValueChanged when that moves it).
    void set_minValue(float value);
    float get_maxValue() { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    float get_value() { return m_Value; }
    void set_value(float value);
    // Stores the clamped value without raising onValueChanged.
    void SetValueWithoutNotify(float value);
    // 0 when the bounds are equal.
    float get_normalizedValue();
    void set_normalizedValue(float value);

    ScriptRuntime::Ref<Events::QuarnEventOf<float>> onValueChanged;

private:
    SCRIPT_HIDDEN float ClampValue(float value);
    SCRIPT_HIDDEN void Set(float value, bool notify);

    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
};
} // namespace QuarnEngine::UI
