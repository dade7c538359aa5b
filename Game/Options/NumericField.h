#pragma once
// NumericField: the editable number of the settings screens: a text field showing a value kept inside
// Min..Max, with optional plus and minus buttons moving it by step. The text is formatted and parsed with
// the culture of the scene's CultureSource; a typed text that is not a plain decimal number (sign,
// digits, one decimal separator) puts the shown value back. Setting the stored value again does nothing
// once a value was set; an unclamped request that differs (plus at the maximum) raises the events again.
// Main thread.
#include "Game/Localization/CultureSource.h"
#include "Game/Options/ValueControl.h"
#include "Packages/Veldtype/controls/VLD_InputField.h"
#include "ScriptAPI/UI/Button.h"

#include <cstdint>

namespace Brenvik
{
class NumericField final : public Ostrevan::ExtendedBehaviour, public ValueControl
{
    SCRIPT_CLASS(NumericField, Ostrevan::ExtendedBehaviour)

public:
    // Two decimals.
    SCRIPT_HIDDEN static constexpr const char* kDefaultFormat = "F2";

    void Ctor();
    Ref<System::Object> OnInitialize() override;

    SCRIPT_EVENT_OVERRIDE_ON(BeforeValueChange, beforeValueChange, System::Action<>)
    SCRIPT_EVENT_OVERRIDE_ON(AfterValueChange, afterValueChange, System::Action<>)
    SCRIPT_EVENT_OVERRIDE_ON(ValueChanged, valueChanged, System::Action<float>)
    float get_Value() override { return m_Value; }
    void set_Value(float value) override { SetValue(value); }
    float get_Min() override { return m_Min; }
    void set_Min(float value) override { m_Min = value; }
    float get_Max() override { return m_Max; }
    void set_Max(float value) override { m_Max = value; }

    void SetValue(float x);
    void Increment();
    void Decrement();
    // The end-of-edit and selection handlers: the field's current text, parsed, or the shown value back.
    void ApplyText();
    void OnEndEdit(System::String* text);
    void OnTextSelection(System::String* text, int32_t start, int32_t end);

    Ref<System::Action<>> beforeValueChange;
    Ref<System::Action<>> afterValueChange;
    Ref<System::Action<float>> valueChanged;
    bool hasValue = false;
    bool listening = false;
    float step = 0.1f;
    Ref<System::String> format;
    Ref<QuarnEngine::UI::Button> plusButton;
    Ref<QuarnEngine::UI::Button> minusButton;
    Ref<Veldtype::VLD_InputField> input;
    Ref<CultureSource> cultureSource;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    void Attach();
    void Detach();
    void ShowValue();
    static void Raise(const Ref<System::Action<>>& handlers);

    float m_Min = 0.0f;
    float m_Max = 1.0f;
    float m_Value = 0.0f;
};
} // namespace Brenvik
