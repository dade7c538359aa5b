#pragma once
// The canvas UI's drop-down: a selectable control showing its chosen option (text in the caption text,
// sprite in the caption image) that, clicked or submitted, opens a list of all options cloned from an
// inactive template: each option a toggle, the chosen one on and selected, the items linked up and down.
// The list fades in over a full-screen invisible blocker on the root canvas, sorted just below it, and is
// mirrored on an axis where it would leave the root canvas. Choosing an item sets the value (raising
// onValueChanged when it changes) and closes the list; a click on the blocker or a cancel closes it too:
// it fades out and is destroyed once the fade's real time is over, the selection back on the drop-down.
// The template is checked and prepared (its own canvas, ray casters and canvas group) once. Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/UI/DropdownList.h"
#include "ScriptAPI/UI/Selectable.h"
#include "ScriptAPI/UI/TweenDriver.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

#include <cstdint>

namespace QuarnEngine
{
class Canvas;
} // namespace QuarnEngine

namespace QuarnEngine::UI
{
class Image;
class Text;
class Toggle;

class SCRIPT_ATTR(Serializable) OptionData : public System::Object
{
    SCRIPT_CLASS(OptionData, System::Object)

public:
    void Ctor() {}
    void Ctor(ScriptRuntime::Ref<System::String> text) { m_Text = text; }
    void Ctor(ScriptRuntime::Ref<Sprite> image) { m_Image = image; }
    void Ctor(ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<Sprite> image)
    {
        m_Text = text;
        m_Image = image;
    }

    ScriptRuntime::Ref<System::String> get_text() { return m_Text; }
    void set_text(ScriptRuntime::Ref<System::String> value) { m_Text = value; }
    ScriptRuntime::Ref<Sprite> get_image() { return m_Image; }
    void set_image(ScriptRuntime::Ref<Sprite> value) { m_Image = value; }

private:
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_Text;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Sprite> m_Image;
};

class SCRIPT_ATTR(Serializable) OptionDataList : public System::Object
{
    SCRIPT_CLASS(OptionDataList, System::Object)

public:
    using OptionList = System::Collections::Generic::List<OptionData>;

    void Ctor();
    ScriptRuntime::Ref<OptionList> get_options() { return m_Options; }
    void set_options(ScriptRuntime::Ref<OptionList> value) { m_Options = value; }

private:
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<OptionList> m_Options;
};

using DropdownEvent = Events::QuarnEventOf<int32_t>;

// One item of an open list: the pointer over it selects it, a cancel on it closes the list.
class DropdownItem : public MonoBehaviour, public IPointerEnterHandler, public ICancelHandler
{
    SCRIPT_CLASS(DropdownItem, MonoBehaviour)

public:
    ScriptRuntime::Ref<Text> get_text() { return m_Text; }
    void set_text(ScriptRuntime::Ref<Text> value) { m_Text = value; }
    ScriptRuntime::Ref<Image> get_image() { return m_Image; }
    void set_image(ScriptRuntime::Ref<Image> value) { m_Image = value; }
    ScriptRuntime::Ref<RectTransform> get_rectTransform() { return m_RectTransform; }
    void set_rectTransform(ScriptRuntime::Ref<RectTransform> value) { m_RectTransform = value; }
    ScriptRuntime::Ref<Toggle> get_toggle() { return m_Toggle; }
    void set_toggle(ScriptRuntime::Ref<Toggle> value) { m_Toggle = value; }

    void OnPointerEnter(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnCancel(ScriptRuntime::Ref<BaseEventData> eventData) override;

private:
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Text> m_Text;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Image> m_Image;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<RectTransform> m_RectTransform;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Toggle> m_Toggle;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
{
    SCRIPT_CLASS(Dropdown, Selectable)

public:
    using OptionList = OptionDataList::OptionList;
    using ItemList = System::Collections::Generic::List<DropdownItem>;

    static constexpr int32_t kListSortingOrder = DropdownList::kListSortingOrder;

    void Ctor();

    ScriptRuntime::Ref<RectTransform> get_template() { return m_Template; }
    void set_template(ScriptRuntime::Ref<RectTransform> value);
    ScriptRuntime::Ref<Text> get_captionText() { return m_CaptionText; }
    void set_captionText(ScriptRuntime::Ref<Text> value);
    ScriptRuntime::Ref<Image> get_captionImage() { return m_CaptionImage; }
    void set_captionImage(ScriptRuntime::Ref<Image> value);
    ScriptRuntime::Ref<Text> get_itemText() { return m_ItemText; }
    void set_itemText(ScriptRuntime::Ref<Text> value);
    ScriptRuntime::Ref<Image> get_itemImage() { return m_ItemImage; }
    void set_itemImage(ScriptRuntime::Ref<Image> value);
    ScriptRuntime::Ref<OptionList> get_options() { return m_Options->get_options(); }
    void set_options(ScriptRuntime::Ref<OptionList> value);
    ScriptRuntime::Ref<DropdownEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<DropdownEvent> value) { m_OnValueChanged = value; }
    float get_listFadeDuration() { return m_ListFadeDuration; }
    void set_listFadeDuration(float value) { m_ListFadeDuration = value; }
    int32_t get_value() { return m_Value; }
    // Clamped to the options; raises onValueChanged when it changes.
    void set_value(int32_t value) { Set(value, true); }
    void SetValueWithoutNotify(int32_t input) { Set(input, false); }

    // The caption shows the chosen option (nothing without options).
    void RefreshShownValue();
    void AddOptions(ScriptRuntime::Ref<OptionList> options);
    void AddOptions(ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> options);
    void AddOptions(ScriptRuntime::Ref<System::Collections::Generic::List<Sprite>> options);
    // Empties the options and sets the value to 0 without raising anything.
    void ClearOptions();

    // Opens the list; nothing while inactive, not interactable, without a canvas above, with a bad
    // template, or while a list exists (one fading out too).
    void Show();
    // Starts closing the list and gives the selection back to the drop-down.
    void Hide();

    void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnCancel(ScriptRuntime::Ref<BaseEventData> eventData) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

    virtual ScriptRuntime::Ref<GameObject> CreateBlocker(ScriptRuntime::Ref<Canvas> rootCanvas);
    virtual void DestroyBlocker(ScriptRuntime::Ref<GameObject> blocker);
    virtual ScriptRuntime::Ref<GameObject> CreateList(ScriptRuntime::Ref<GameObject> templateObject);
    virtual void DestroyList(ScriptRuntime::Ref<GameObject> list);
    virtual ScriptRuntime::Ref<DropdownItem> CreateItem(ScriptRuntime::Ref<DropdownItem> itemTemplate);
    virtual void DestroyItem(ScriptRuntime::Ref<DropdownItem> item) {}

private:
    SCRIPT_HIDDEN void Set(int32_t value, bool sendCallback);
    // Checks the template and prepares it; a malformed one is logged and left inactive.
    SCRIPT_HIDDEN void ValidateTemplate();
    SCRIPT_HIDDEN ScriptRuntime::Ref<DropdownItem> AddItem(ScriptRuntime::Ref<OptionData> data,
                                                            ScriptRuntime::Ref<DropdownItem> itemTemplate);
    SCRIPT_HIDDEN void OnItemChosen(ScriptRuntime::Ref<Toggle> toggle);
    SCRIPT_HIDDEN void AlphaFadeList(float duration, float start, float end);
    SCRIPT_HIDDEN void SetAlpha(float alpha);
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> DelayedDestroyList(float delay);
    SCRIPT_HIDDEN void ImmediateDestroyList();
    // Gives the object a ray caster of each type the template's canvas above has (a graphic ray caster
    // when there is no canvas above).
    SCRIPT_HIDDEN void CopyRaycasters(const ScriptRuntime::Ref<GameObject>& target);

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<RectTransform> m_Template;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Text> m_CaptionText;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Image> m_CaptionImage;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Text> m_ItemText;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Image> m_ItemImage;
    SCRIPT_ATTR(SerializeField) int32_t m_Value = 0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<OptionDataList> m_Options;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<DropdownEvent> m_OnValueChanged;
    SCRIPT_ATTR(SerializeField) float m_ListFadeDuration = DropdownList::kFadeDuration;

    ScriptRuntime::Ref<GameObject> m_DropdownList;
    ScriptRuntime::Ref<GameObject> m_Blocker;
    ScriptRuntime::Ref<ItemList> m_Items;
    SCRIPT_HIDDEN TweenDriver<FloatTween> m_AlphaTweenRunner;
    bool m_ValidTemplate = false;

    static inline ScriptRuntime::Ref<OptionData> s_EmptyOption;
};
} // namespace QuarnEngine::UI
