#pragma once
// VLD_Dropdown: the text mesh package's dropdown control: a list of options and the index of the
// current one, shown in its caption text and caption image (enabled exactly while the option has an
// image). Setting the value does nothing for the current index or
// without options (the test is made before the clamp), else clamps it to the options, shows the option
// and raises onValueChanged with the index. No list is opened or drawn. Main thread.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Selectable.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Veldtype
{
// One choice of a dropdown: its text (null shows as empty) and its image (a sprite; null shows none).
class VLD_DropdownOption : public System::Object
{
    SCRIPT_CLASS(VLD_DropdownOption, System::Object)

public:
    void Ctor() { System::Object::Ctor(); }
    void Ctor(ScriptRuntime::Ref<System::String> text)
    {
        System::Object::Ctor();
        m_Text = text;
    }
    void Ctor(ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<QuarnEngine::Sprite> image)
    {
        Ctor(text);
        m_Image = image;
    }
    ScriptRuntime::Ref<System::String> get_text() { return m_Text; }
    void set_text(ScriptRuntime::Ref<System::String> value) { m_Text = value; }
    ScriptRuntime::Ref<QuarnEngine::Sprite> get_image() { return m_Image; }
    void set_image(ScriptRuntime::Ref<QuarnEngine::Sprite> value) { m_Image = value; }

private:
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<QuarnEngine::Sprite> m_Image;
};

using DropdownOptions = System::Collections::Generic::List<VLD_DropdownOption>;

class VLD_Dropdown : public QuarnEngine::UI::Selectable
{
    SCRIPT_CLASS(VLD_Dropdown, QuarnEngine::UI::Selectable)

public:
    void Ctor();

    // The options themselves: a caller that changes the list calls RefreshShownValue.
    ScriptRuntime::Ref<DropdownOptions> get_options() { return m_Options; }
    // Null empties the list.
    void set_options(ScriptRuntime::Ref<DropdownOptions> value);
    // One text-only option per string, appended.
    void AddOptions(ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> texts);
    void ClearOptions();

    int32_t get_value() { return m_Value; }
    void set_value(int32_t value);
    // Stores the clamped index and shows it, raising nothing.
    void SetValueWithoutNotify(int32_t value);
    // The caption shows the current option's text (the empty text without options) and its image.
    void RefreshShownValue();

    ScriptRuntime::Ref<VLD_Text> get_captionText() { return m_CaptionText; }
    void set_captionText(ScriptRuntime::Ref<VLD_Text> value);
    ScriptRuntime::Ref<QuarnEngine::UI::Image> get_captionImage() { return m_CaptionImage; }
    void set_captionImage(ScriptRuntime::Ref<QuarnEngine::UI::Image> value);
    ScriptRuntime::Ref<QuarnEngine::Events::QuarnEventOf<int32_t>> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<QuarnEngine::Events::QuarnEventOf<int32_t>> value) { m_OnValueChanged = value; }

private:
    SCRIPT_HIDDEN int32_t Clamp(int32_t value);

    ScriptRuntime::Ref<VLD_Text> m_CaptionText;
    ScriptRuntime::Ref<QuarnEngine::UI::Image> m_CaptionImage;
    int32_t m_Value = 0;
    ScriptRuntime::Ref<DropdownOptions> m_Options;
    ScriptRuntime::Ref<QuarnEngine::Events::QuarnEventOf<int32_t>> m_OnValueChanged;
};
} // namespace Veldtype
