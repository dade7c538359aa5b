/*
 * Drives the dropdown from option list to open list and back. Show prepares the template on first
 * use, clones it into m_ListObject, and fills m_Items with one toggle per option. A toggle change
 * runs OnSelectItem, which goes through set_value to the caption and the event and then to Hide.
 * Hide starts the fade and leaves the final clean-up to the DelayedDestroyDropdownList coroutine.
 * m_ListObject gates all of this: until the coroutine sets it to null, Show opens nothing.
 */
#include "Packages/Veldtype/controls/VLD_Dropdown.h"

#include "Packages/Veldtype/util/VLD_PropertySetters.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/DropdownList.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <string>

namespace Veldtype
{
using QuarnEngine::GameObject;
using QuarnEngine::RectTransform;
using QuarnEngine::Transform;
using QuarnEngine::UI::Toggle;
using ScriptRuntime::Ref;
namespace DropdownList = QuarnEngine::UI::DropdownList;

void VLD_DropdownOptionList::Ctor()
{
    System::Object::Ctor();
    // The list exists from the start because the dropdown calls Count and Add on it without a null
    // check.
    m_Options = ScriptRuntime::New<DropdownOptions>();
}

// Moves the event system's selection to the hovered item, so keyboard or gamepad navigation
// continues from where the pointer is. Without a current event system the hover does nothing.
void VLD_DropdownItem::OnPointerEnter(Ref<QuarnEngine::UI::PointerEventData>)
{
    if (Ref<QuarnEngine::UI::EventSystem> system = QuarnEngine::UI::EventSystem::get_current())
        system->SetSelectedGameObject(get_gameObject());
}

// The search runs up the parents. Show puts the list under the template's parent, so the dropdown
// is reached when that parent is the dropdown itself or lies below it.
void VLD_DropdownItem::OnCancel(Ref<QuarnEngine::UI::BaseEventData>)
{
    if (Ref<VLD_Dropdown> dropdown = GetComponentInParent<VLD_Dropdown>())
        dropdown->Hide();
}

void VLD_Dropdown::Ctor()
{
    QuarnEngine::UI::Selectable::Ctor();
    m_Options = ScriptRuntime::New<VLD_DropdownOptionList>();
    m_OnValueChanged = ScriptRuntime::New<VLD_DropdownEvent>();
    m_Items = ScriptRuntime::New<ItemList>();
}

void VLD_Dropdown::Awake()
{
    // The selectable's own wake-up still finds the target graphic.
    QuarnEngine::UI::Selectable::Awake();
    // The tween runner gets this component as its host before any fade, since AlphaFadeList starts
    // tweens on it without a further check.
    m_AlphaTweenRunner.Init(Ref<QuarnEngine::MonoBehaviour>(this));
    if (m_CaptionImage)
        m_CaptionImage->set_enabled(static_cast<bool>(m_CaptionImage->get_sprite()));
    // The template is only a pattern to copy. It stays hidden except while SetupTemplate checks it
    // and Show clones it.
    if (m_Template)
        m_Template->get_gameObject()->SetActive(false);
}

void VLD_Dropdown::set_template(Ref<RectTransform> value)
{
    m_Template = value;
    RefreshShownValue();
}

void VLD_Dropdown::set_captionText(Ref<VLD_Text> value)
{
    m_CaptionText = value;
    RefreshShownValue();
}

void VLD_Dropdown::set_captionImage(Ref<QuarnEngine::UI::Image> value)
{
    m_CaptionImage = value;
    RefreshShownValue();
}

void VLD_Dropdown::set_itemText(Ref<VLD_Text> value)
{
    m_ItemText = value;
    RefreshShownValue();
}

void VLD_Dropdown::set_itemImage(Ref<QuarnEngine::UI::Image> value)
{
    m_ItemImage = value;
    RefreshShownValue();
}

// Keeps the caller's list object itself, so later changes to that list are changes to the
// dropdown's options. m_Value is not touched; the refresh clamps it for display only.
void VLD_Dropdown::set_options(Ref<DropdownOptions> value)
{
    m_Options->set_options(value ? value : ScriptRuntime::New<DropdownOptions>());
    RefreshShownValue();
}

void VLD_Dropdown::AddOptions(Ref<DropdownOptions> options)
{
    if (options)
        for (int32_t i = 0; i < options->Count(); ++i)
            get_options()->Add((*options)[i]);
    RefreshShownValue();
}

void VLD_Dropdown::AddOptions(Ref<System::Collections::Generic::List<System::String>> texts)
{
    if (texts)
        for (int32_t i = 0; i < texts->Count(); ++i)
            get_options()->Add(ScriptRuntime::New<VLD_DropdownOption>((*texts)[i]));
    RefreshShownValue();
}

void VLD_Dropdown::AddOptions(Ref<System::Collections::Generic::List<QuarnEngine::Sprite>> images)
{
    if (images)
        for (int32_t i = 0; i < images->Count(); ++i)
            get_options()->Add(ScriptRuntime::New<VLD_DropdownOption>((*images)[i]));
    RefreshShownValue();
}

// Leaves m_Value alone. With value 3, clearing shows the empty caption, and adding five new
// options afterwards shows index 3 again.
void VLD_Dropdown::ClearOptions()
{
    get_options()->Clear();
    RefreshShownValue();
}

// With three options, 7 gives 2 and -4 gives 0. The -1 of an empty list can reach m_Value through
// SetValueWithoutNotify, so readers of the value must allow for it.
int32_t VLD_Dropdown::Clamp(int32_t value)
{
    // The lower bound first: without options a negative index gives 0 and any other -1.
    if (value < 0)
        return 0;
    const int32_t last = get_options()->Count() - 1;
    return value > last ? last : value;
}

// Because the equality test sees the raw argument, a clamped result may equal the current value
// and still raise the event: with three options and value 2, setting 5 stores 2 again and invokes
// the listeners with 2.
void VLD_Dropdown::set_value(int32_t value)
{
    if (value == m_Value || get_options()->Count() == 0)
        return;
    m_Value = Clamp(value);
    RefreshShownValue();
    if (m_OnValueChanged)
        m_OnValueChanged->Invoke(m_Value);
}

// Works on an empty list too, unlike set_value: 0 is then stored as -1. Once options are added,
// the refresh clamps that -1 to 0 and shows the first one.
void VLD_Dropdown::SetValueWithoutNotify(int32_t value)
{
    m_Value = Clamp(value);
    RefreshShownValue();
}

void VLD_Dropdown::RefreshShownValue()
{
    // One blank option is shared by all dropdowns and made at the first refresh. It must stay
    // blank, since it is what each dropdown without options shows.
    if (s_NoOptionData.IsNull())
        s_NoOptionData = ScriptRuntime::New<VLD_DropdownOption>();
    Ref<DropdownOptions> options = get_options();
    Ref<VLD_DropdownOption> option = s_NoOptionData;
    if (options->Count() > 0)
    {
        const int32_t index = Clamp(m_Value);
        option = (*options)[index < 0 ? 0 : index];
    }
    // A null entry in the option list is tolerated here and shows like a blank option.
    Ref<System::String> text = option ? option->get_text() : Ref<System::String>();
    Ref<QuarnEngine::Sprite> image = option ? option->get_image() : Ref<QuarnEngine::Sprite>();
    if (m_CaptionText)
        m_CaptionText->SetText(text.IsNull() ? System::String::Empty() : text);
    if (m_CaptionImage)
    {
        m_CaptionImage->set_sprite(image);
        m_CaptionImage->set_enabled(static_cast<bool>(image));
    }
}

// m_ValidTemplate stays false until the last line, so an early return makes the next Show run the
// whole check again.
void VLD_Dropdown::SetupTemplate()
{
    m_ValidTemplate = false;
    if (!m_Template)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("The dropdown has no template to open its list from."), Ref<QuarnEngine::Object>(this));
        return;
    }
    Ref<GameObject> templateObject = m_Template->get_gameObject();
    // Activated before the search, because GetComponentInChildren without an include-inactive
    // argument passes over inactive objects.
    templateObject->SetActive(true);
    Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();

    const char* problem = nullptr;
    // The item text and item image are optional; a null transform is passed for one that is not
    // set.
    switch (DropdownList::CheckTemplate(m_Template, itemToggle, m_ItemText ? m_ItemText->get_transform() : Ref<Transform>(),
                                        m_ItemImage ? m_ItemImage->get_transform() : Ref<Transform>()))
    {
    case DropdownList::TemplateFault::None:
        break;
    case DropdownList::TemplateFault::NoItem:
        problem = "The dropdown template has no item: a toggle must sit below the template's own object.";
        break;
    case DropdownList::TemplateFault::ItemParentNotRect:
        problem = "The dropdown template is invalid: the item toggle's parent has no rectangle transform.";
        break;
    case DropdownList::TemplateFault::TextOutsideItem:
        problem = "The dropdown template is invalid: the item text lies outside the item toggle.";
        break;
    case DropdownList::TemplateFault::ImageOutsideItem:
        problem = "The dropdown template is invalid: the item image lies outside the item toggle.";
        break;
    }
    if (problem != nullptr)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8(problem), Ref<QuarnEngine::Object>(m_Template));
        templateObject->SetActive(false);
        return;
    }

    // The item component carries references to the template's own label, image and toggle. Cloning
    // redirects references inside the copied hierarchy to the copies, so each item later reaches
    // its own parts. This is why text and image must lie within the toggle.
    Ref<VLD_DropdownItem> item = itemToggle->get_gameObject()->AddComponent<VLD_DropdownItem>();
    item->set_text(m_ItemText);
    item->set_image(m_ItemImage);
    item->set_toggle(itemToggle);
    item->set_rectTransform(ScriptRuntime::Cast<RectTransform>(itemToggle->get_transform()));

    DropdownList::PrepareListCanvas(templateObject);
    // Graphics under a nested canvas are hit through a raycaster on that canvas, so the list needs
    // its own. One already on the template is kept.
    VLD_PropertySetters::GetOrAddComponent<QuarnEngine::UI::GraphicRaycaster>(templateObject);
    templateObject->SetActive(false);
    m_ValidTemplate = true;
}

void VLD_Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || m_ListObject)
        return;
    if (!m_ValidTemplate)
    {
        SetupTemplate();
        if (!m_ValidTemplate)
            return;
    }

    // The nearest active canvas above.
    Ref<System::Array<QuarnEngine::Canvas>> canvases = get_gameObject()->GetComponentsInParent<QuarnEngine::Canvas>(false);
    if (!canvases || canvases->Length() == 0)
        return;
    Ref<QuarnEngine::Canvas> rootCanvas = (*canvases)[0];

    Ref<GameObject> templateObject = m_Template->get_gameObject();
    // The template is active while it is cloned, so the searches in the clone find the item
    // component; it is hidden again once the items are built.
    templateObject->SetActive(true);
    m_ListObject = CreateDropdownList(templateObject);
    m_ListObject->set_name(SCRIPT_STR("Dropdown List"));
    m_ListObject->SetActive(true);
    Ref<RectTransform> listRect = ScriptRuntime::Cast<RectTransform>(m_ListObject->get_transform());
    // Passing false keeps the local values, so under the same parent the list appears exactly
    // where the template lies.
    listRect->SetParent(m_Template->get_parent(), false);

    // This is the clone's copy of the item, not the template's. It has to be fetched and measured
    // before AddItem puts further items under the same parent.
    Ref<VLD_DropdownItem> itemTemplate = m_ListObject->GetComponentInChildren<VLD_DropdownItem>();
    Ref<RectTransform> contentRect = ScriptRuntime::Cast<RectTransform>(itemTemplate->get_rectTransform()->get_parent());
    itemTemplate->get_rectTransform()->get_gameObject()->SetActive(true);
    const DropdownList::ItemSlots slots = DropdownList::MeasureItemTemplate(contentRect, itemTemplate->get_rectTransform());

    m_Items->Clear();
    Ref<Toggle> previous;
    Ref<DropdownOptions> options = get_options();
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        Ref<VLD_DropdownItem> item = AddItem((*options)[i], itemTemplate);
        if (!item)
            continue;
        Ref<Toggle> toggle = item->get_toggle();
        // The state is set before the listener is added; otherwise marking the current option
        // would run OnSelectItem and close the list while it is being built.
        toggle->set_isOn(m_Value == i);
        // The toggle's own event runs this only while the toggle lives.
        Toggle* chosen = toggle.Get();
        toggle->onValueChanged->AddListener(System::Action<bool>::FromLambda([this, chosen](bool) { OnSelectItem(Ref<Toggle>(chosen)); }));
        if (toggle->get_isOn())
            toggle->Select();
        if (previous)
            DropdownList::LinkNeighbours(previous, toggle);
        previous = toggle;
    }

    // Sizing waits for the loop because it depends on the number of items really made, which is
    // lower than the option count when CreateItem returns null.
    const int32_t itemCount = m_Items->Count();
    DropdownList::FitToItems(contentRect, listRect, slots, itemCount);
    DropdownList::FlipWhereOutside(listRect, rootCanvas);
    for (int32_t i = 0; i < itemCount; ++i)
        DropdownList::PlaceItem((*m_Items)[i]->get_rectTransform(), slots, i, itemCount);

    AlphaFadeList(DropdownList::kFadeDuration, 0.0f, 1.0f);
    templateObject->SetActive(false);
    // The pattern item stays in the list but hidden, so only the items made from options are seen.
    itemTemplate->get_gameObject()->SetActive(false);
    m_Blocker = CreateBlocker(rootCanvas);
}

// Copies the item pattern, places it beside the pattern and fills it from the option. The number
// in the name is the count before adding, so the third item with the text Blue is named "Option 2
// - Blue". Null when CreateItem gives none.
Ref<VLD_DropdownItem> VLD_Dropdown::AddItem(Ref<VLD_DropdownOption> option, Ref<VLD_DropdownItem> itemTemplate)
{
    Ref<VLD_DropdownItem> item = CreateItem(itemTemplate);
    if (!item)
        return nullptr;
    item->get_rectTransform()->SetParent(itemTemplate->get_rectTransform()->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    std::string name = "Option " + std::to_string(m_Items->Count());
    Ref<System::String> text = option ? option->get_text() : Ref<System::String>();
    if (text)
        name += " - " + text->ToUtf8();
    item->get_gameObject()->set_name(System::String::FromUtf8(name));
    if (Ref<Toggle> toggle = item->get_toggle())
        toggle->set_isOn(false);
    if (Ref<VLD_Text> label = item->get_text())
        label->SetText(text);
    if (Ref<QuarnEngine::UI::Image> image = item->get_image())
    {
        Ref<QuarnEngine::Sprite> sprite = option ? option->get_image() : Ref<QuarnEngine::Sprite>();
        image->set_sprite(sprite);
        image->set_enabled(static_cast<bool>(sprite));
    }
    m_Items->Add(item);
    return item;
}

Ref<GameObject> VLD_Dropdown::CreateBlocker(Ref<QuarnEngine::Canvas> rootCanvas)
{
    Ref<GameObject> blocker = DropdownList::MakeBlockerBody(SCRIPT_STR("Dropdown Blocker"), rootCanvas, m_ListObject);
    blocker->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
    // A click anywhere outside the list lands on this button and closes the dropdown.
    blocker->AddComponent<QuarnEngine::UI::Button>()->get_onClick()->AddListener(System::Action<>::Bind<&VLD_Dropdown::Hide>(this));
    return blocker;
}

void VLD_Dropdown::DestroyBlocker(Ref<GameObject> blocker)
{
    QuarnEngine::Object::Destroy(blocker);
}

// An override must return an object that holds a VLD_DropdownItem, because Show uses the result of
// its search without a check.
Ref<GameObject> VLD_Dropdown::CreateDropdownList(Ref<GameObject> templateObject)
{
    return QuarnEngine::Object::Instantiate<GameObject>(templateObject);
}

void VLD_Dropdown::DestroyDropdownList(Ref<GameObject> list)
{
    QuarnEngine::Object::Destroy(list);
}

// Instantiating a component copies its whole game object, label and image included.
Ref<VLD_DropdownItem> VLD_Dropdown::CreateItem(Ref<VLD_DropdownItem> itemTemplate)
{
    return QuarnEngine::Object::Instantiate<VLD_DropdownItem>(itemTemplate);
}

// Runs for a toggle going off as well as on: clicking the option already chosen switches it off,
// so it is switched on again first.
void VLD_Dropdown::OnSelectItem(Ref<Toggle> toggle)
{
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    const int32_t index = DropdownList::ChosenIndex(toggle);
    if (index < 0)
        return;
    // The value is set before the list closes, so listeners run while the list still exists.
    // Choosing the current option raises nothing but still closes the list.
    set_value(index);
    Hide();
}

void VLD_Dropdown::AlphaFadeList(float duration, float start, float end)
{
    if (end == start)
        return;
    FloatTween tween{};
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = end;
    // The fade ignores the time scale, so it also runs in a paused game and keeps step with the
    // real-time wait before the destroy.
    tween.m_IgnoreTimeScale = true;
    tween.AddOnChangedCallback(System::Action<float>::Bind<&VLD_Dropdown::SetAlpha>(this));
    m_AlphaTweenRunner.StartTween(tween);
}

void VLD_Dropdown::SetAlpha(float alpha)
{
    DropdownList::SetListAlpha(m_ListObject, alpha);
}

void VLD_Dropdown::Hide()
{
    if (m_ListObject)
    {
        // The fade starts from the alpha the list has now: closed at 0.4 while still fading in, it
        // goes from 0.4 to 0 without a jump.
        AlphaFadeList(DropdownList::kFadeDuration, DropdownList::ListAlpha(m_ListObject), 0.0f);
        if (IsActive())
            StartCoroutine(DelayedDestroyDropdownList(DropdownList::kFadeDuration));
    }
    // The blocker goes at once rather than after the fade, so the controls beneath take clicks
    // again while the list is still fading.
    if (m_Blocker)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    Select();
}

// Waits out the fade, then hands each item to DestroyItem before the list goes, so an override can
// still take its items back.
Ref<System::Collections::IEnumerator> VLD_Dropdown::DelayedDestroyDropdownList(float delay)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(delay));
    for (int32_t i = 0; i < m_Items->Count(); ++i)
        if (Ref<VLD_DropdownItem> item = (*m_Items)[i])
            DestroyItem(item);
    m_Items->Clear();
    if (m_ListObject)
        DestroyDropdownList(m_ListObject);
    // Clearing the reference is what lets Show open a list again.
    m_ListObject = nullptr;
}

void VLD_Dropdown::OnPointerClick(Ref<QuarnEngine::UI::PointerEventData>)
{
    Show();
}

void VLD_Dropdown::OnSubmit(Ref<QuarnEngine::UI::BaseEventData>)
{
    Show();
}

void VLD_Dropdown::OnCancel(Ref<QuarnEngine::UI::BaseEventData>)
{
    Hide();
}
} // namespace Veldtype
