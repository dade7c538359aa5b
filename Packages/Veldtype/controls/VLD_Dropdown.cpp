#include "Packages/Veldtype/controls/VLD_Dropdown.h"

namespace Veldtype
{
void VLD_Dropdown::Ctor()
{
    m_Options = ScriptRuntime::New<DropdownOptions>();
    m_OnValueChanged = ScriptRuntime::New<QuarnEngine::Events::QuarnEventOf<int32_t>>();
}

void VLD_Dropdown::set_options(ScriptRuntime::Ref<DropdownOptions> value)
{
    m_Options = value ? value : ScriptRuntime::New<DropdownOptions>();
    RefreshShownValue();
}

void VLD_Dropdown::AddOptions(ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> texts)
{
    if (texts)
        for (int32_t i = 0; i < texts->Count(); ++i)
            m_Options->Add(ScriptRuntime::New<VLD_DropdownOption>((*texts)[i]));
    RefreshShownValue();
}

void VLD_Dropdown::ClearOptions()
{
    m_Options->Clear();
    RefreshShownValue();
}

int32_t VLD_Dropdown::Clamp(int32_t value)
{
    // The lower bound first: without options a negative index gives 0 and any other -1.
    if (value < 0)
        return 0;
    return value > m_Options->Count() - 1 ? m_Options->Count() - 1 : value;
}

void VLD_Dropdown::set_value(int32_t value)
{
    if (value == m_Value || m_Options->Count() == 0)
        return;
    m_Value = Clamp(value);
    RefreshShownValue();
    if (m_OnValueChanged)
        m_OnValueChanged->Invoke(m_Value);
}

void VLD_Dropdown::SetValueWithoutNotify(int32_t value)
{
    m_Value = Clamp(value);
    RefreshShownValue();
}

void VLD_Dropdown::RefreshShownValue()
{
    ScriptRuntime::Ref<System::String> text;
    ScriptRuntime::Ref<QuarnEngine::Sprite> image;
    if (m_Options->Count() > 0)
        if (ScriptRuntime::Ref<VLD_DropdownOption> option = (*m_Options)[Clamp(m_Value)])
        {
            text = option->get_text();
            image = option->get_image();
        }
    if (m_CaptionText)
        m_CaptionText->SetText(text.IsNull() ? System::String::Empty() : text);
    if (m_CaptionImage)
    {
        m_CaptionImage->set_sprite(image);
        m_CaptionImage->set_enabled(static_cast<bool>(image));
    }
}

void VLD_Dropdown::set_captionText(ScriptRuntime::Ref<VLD_Text> value)
{
    m_CaptionText = value;
    RefreshShownValue();
}

void VLD_Dropdown::set_captionImage(ScriptRuntime::Ref<QuarnEngine::UI::Image> value)
{
    m_CaptionImage = value;
    RefreshShownValue();
}
} // namespace Veldtype
