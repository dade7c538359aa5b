#pragma once
// VLD_Dropdown: the text mesh package's dropdown control ("UI/VLD Dropdown"): a list of options and the
// index of the current one, shown in its caption text and caption image (enabled exactly while the option
// has an image). Setting the value does nothing for the current index or without options (the test is
// made before the clamp), else clamps it to the options, shows the option and raises onValueChanged with
// the index. Clicked or submitted it opens a list cloned from its inactive template (checked and prepared
// once: the template's toggle becomes the item), one toggle per option, over a transparent blocker on the
// nearest canvas above; choosing an item sets the value, and the blocker or a cancel closes the list,
// which fades out and is destroyed once the fade's real time is over. Main thread.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_TweenRunner.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Selectable.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "StandIns/ScriptRuntime/Enumerator.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Veldtype
{
// One choice of a dropdown: its text (null shows as empty) and its image (a sprite; null shows none).
class SCRIPT_ATTR(Serializable) VLD_DropdownOption : public System::Object
{
    SCRIPT_CLASS(VLD_DropdownOption, System::Object)

public:
    void Ctor() { System::Object::Ctor(); }
    void Ctor(ScriptRuntime::Ref<System::String> text)
    {
        System::Object::Ctor();
        m_Text = text;
    }
    void Ctor(ScriptRuntime::Ref<QuarnEngine::Sprite> image)
    {
        System::Object::Ctor();
        m_Image = image;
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
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_Text;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::Sprite> m_Image;
};

using DropdownOptions = System::Collections::Generic::List<VLD_DropdownOption>;
using VLD_DropdownEvent = QuarnEngine::Events::QuarnEventOf<int32_t>;

// The option list a dropdown keeps (created empty).
class SCRIPT_ATTR(Serializable) VLD_DropdownOptionList : public System::Object
{
    SCRIPT_CLASS(VLD_DropdownOptionList, System::Object)

public:
    void Ctor();
    ScriptRuntime::Ref<DropdownOptions> get_options() { return m_Options; }
    void set_options(ScriptRuntime::Ref<DropdownOptions> value) { m_Options = value; }

private:
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<DropdownOptions> m_Options;
};

// One item of an open list, on the template's toggle: the pointer over it selects it, a cancel on it
// closes the dropdown above.
class VLD_DropdownItem : public QuarnEngine::MonoBehaviour, public QuarnEngine::UI::IPointerEnterHandler, public QuarnEngine::UI::ICancelHandler
{
    SCRIPT_CLASS(VLD_DropdownItem, QuarnEngine::MonoBehaviour)

public:
    ScriptRuntime::Ref<VLD_Text> get_text() { return m_Text; }
    void set_text(ScriptRuntime::Ref<VLD_Text> value) { m_Text = value; }
    ScriptRuntime::Ref<QuarnEngine::UI::Image> get_image() { return m_Image; }
    void set_image(ScriptRuntime::Ref<QuarnEngine::UI::Image> value) { m_Image = value; }
    ScriptRuntime::Ref<QuarnEngine::RectTransform> get_rectTransform() { return m_RectTransform; }
    void set_rectTransform(ScriptRuntime::Ref<QuarnEngine::RectTransform> value) { m_RectTransform = value; }
    ScriptRuntime::Ref<QuarnEngine::UI::Toggle> get_toggle() { return m_Toggle; }
    void set_toggle(ScriptRuntime::Ref<QuarnEngine::UI::Toggle> value) { m_Toggle = value; }

    void OnPointerEnter(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> eventData) override;
    void OnCancel(ScriptRuntime::Ref<QuarnEngine::UI::BaseEventData> eventData) override;

private:
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_Text> m_Text;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::UI::Image> m_Image;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::RectTransform> m_RectTransform;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::UI::Toggle> m_Toggle;
};

class VLD_Dropdown : public QuarnEngine::UI::Selectable,
                     public QuarnEngine::UI::IPointerClickHandler,
                     public QuarnEngine::UI::ISubmitHandler,
                     public QuarnEngine::UI::ICancelHandler
{
    SCRIPT_CLASS(VLD_Dropdown, QuarnEngine::UI::Selectable)

public:
    using ItemList = System::Collections::Generic::List<VLD_DropdownItem>;

    void Ctor();

    ScriptRuntime::Ref<QuarnEngine::RectTransform> get_template() { return m_Template; }
    void set_template(ScriptRuntime::Ref<QuarnEngine::RectTransform> value);
    ScriptRuntime::Ref<VLD_Text> get_captionText() { return m_CaptionText; }
    void set_captionText(ScriptRuntime::Ref<VLD_Text> value);
    ScriptRuntime::Ref<QuarnEngine::UI::Image> get_captionImage() { return m_CaptionImage; }
    void set_captionImage(ScriptRuntime::Ref<QuarnEngine::UI::Image> value);
    ScriptRuntime::Ref<VLD_Text> get_itemText() { return m_ItemText; }
    void set_itemText(ScriptRuntime::Ref<VLD_Text> value);
    ScriptRuntime::Ref<QuarnEngine::UI::Image> get_itemImage() { return m_ItemImage; }
    void set_itemImage(ScriptRuntime::Ref<QuarnEngine::UI::Image> value);

    // The options themselves: a caller that changes the list calls RefreshShownValue.
    ScriptRuntime::Ref<DropdownOptions> get_options() { return m_Options->get_options(); }
    // Null empties the list.
    void set_options(ScriptRuntime::Ref<DropdownOptions> value);
    void AddOptions(ScriptRuntime::Ref<DropdownOptions> options);
    // One text-only option per string, appended.
    void AddOptions(ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> texts);
    // One image-only option per sprite, appended.
    void AddOptions(ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::Sprite>> images);
    void ClearOptions();

    int32_t get_value() { return m_Value; }
    void set_value(int32_t value);
    // Stores the clamped index and shows it, raising nothing.
    void SetValueWithoutNotify(int32_t value);
    // The caption shows the current option's text (the empty text without options) and its image.
    void RefreshShownValue();

    ScriptRuntime::Ref<VLD_DropdownEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<VLD_DropdownEvent> value) { m_OnValueChanged = value; }
    // A list exists: open, or fading out until its delayed destroy.
    bool get_isExpanded() { return static_cast<bool>(m_ListObject); }

    // Opens the list; nothing while inactive, not interactable, while a list exists, with a bad template
    // (logged, checked again next time) or without a canvas above.
    void Show();
    // Fades the list out (destroyed after the fade while the control is active), removes the blocker
    // and selects the control.
    void Hide();

    void OnPointerClick(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> eventData) override;
    void OnSubmit(ScriptRuntime::Ref<QuarnEngine::UI::BaseEventData> eventData) override;
    void OnCancel(ScriptRuntime::Ref<QuarnEngine::UI::BaseEventData> eventData) override;

protected:
    void Awake() override;

    virtual ScriptRuntime::Ref<QuarnEngine::GameObject> CreateBlocker(ScriptRuntime::Ref<QuarnEngine::Canvas> rootCanvas);
    virtual void DestroyBlocker(ScriptRuntime::Ref<QuarnEngine::GameObject> blocker);
    virtual ScriptRuntime::Ref<QuarnEngine::GameObject> CreateDropdownList(ScriptRuntime::Ref<QuarnEngine::GameObject> templateObject);
    virtual void DestroyDropdownList(ScriptRuntime::Ref<QuarnEngine::GameObject> list);
    virtual ScriptRuntime::Ref<VLD_DropdownItem> CreateItem(ScriptRuntime::Ref<VLD_DropdownItem> itemTemplate);
    virtual void DestroyItem(ScriptRuntime::Ref<VLD_DropdownItem> item) {}

private:
    SCRIPT_HIDDEN int32_t Clamp(int32_t value);
    // Checks the template and prepares it; a malformed one is logged and left inactive.
    SCRIPT_HIDDEN void SetupTemplate();
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_DropdownItem> AddItem(ScriptRuntime::Ref<VLD_DropdownOption> option,
                                                                ScriptRuntime::Ref<VLD_DropdownItem> itemTemplate);
    SCRIPT_HIDDEN void OnSelectItem(ScriptRuntime::Ref<QuarnEngine::UI::Toggle> toggle);
    SCRIPT_HIDDEN void AlphaFadeList(float duration, float start, float end);
    SCRIPT_HIDDEN void SetAlpha(float alpha);
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> DelayedDestroyDropdownList(float delay);

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::RectTransform> m_Template;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_Text> m_CaptionText;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::UI::Image> m_CaptionImage;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_Text> m_ItemText;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::UI::Image> m_ItemImage;
    SCRIPT_ATTR(SerializeField) int32_t m_Value = 0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_DropdownOptionList> m_Options;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_DropdownEvent> m_OnValueChanged;
    ScriptRuntime::Ref<QuarnEngine::GameObject> m_ListObject;
    ScriptRuntime::Ref<QuarnEngine::GameObject> m_Blocker;
    ScriptRuntime::Ref<ItemList> m_Items;
    SCRIPT_HIDDEN VLD_TweenRunner<FloatTween> m_AlphaTweenRunner;
    bool m_ValidTemplate = false;

    static inline ScriptRuntime::Ref<VLD_DropdownOption> s_NoOptionData;
};
} // namespace Veldtype
