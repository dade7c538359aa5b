#include "ScriptAPI/UI/Dropdown.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/Utility/ListStash.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace DropdownCpp
{
// The first canvas on the object or above it, inactive objects included; none at the top.
Ref<Canvas> CanvasAtOrAbove(Ref<Transform> transform)
{
    for (; transform; transform = transform->get_parent())
    {
        if (Ref<Canvas> canvas = transform->GetComponent<Canvas>())
            return canvas;
    }
    return nullptr;
}
} // namespace DropdownCpp

void OptionDataList::Ctor()
{
    m_Options = ScriptRuntime::New<OptionList>();
}

void DropdownItem::OnPointerEnter(Ref<PointerEventData>)
{
    if (Ref<EventSystem> system = EventSystem::get_current())
        system->SetSelectedGameObject(get_gameObject());
}

void DropdownItem::OnCancel(Ref<BaseEventData>)
{
    if (Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>())
        dropdown->Hide();
}

void Dropdown::Ctor()
{
    Selectable::Ctor();
    m_Options = ScriptRuntime::New<OptionDataList>();
    m_OnValueChanged = ScriptRuntime::New<DropdownEvent>();
    m_Items = ScriptRuntime::New<ItemList>();
}

void Dropdown::set_template(Ref<RectTransform> value)
{
    m_Template = value;
    RefreshShownValue();
}

void Dropdown::set_captionText(Ref<Text> value)
{
    m_CaptionText = value;
    RefreshShownValue();
}

void Dropdown::set_captionImage(Ref<Image> value)
{
    m_CaptionImage = value;
    RefreshShownValue();
}

void Dropdown::set_itemText(Ref<Text> value)
{
    m_ItemText = value;
    RefreshShownValue();
}

void Dropdown::set_itemImage(Ref<Image> value)
{
    m_ItemImage = value;
    RefreshShownValue();
}

void Dropdown::set_options(Ref<OptionList> value)
{
    m_Options->set_options(value);
    RefreshShownValue();
}

void Dropdown::Awake()
{
    m_AlphaTweenRunner.Bind(Ref<MonoBehaviour>(this));
    if (m_CaptionImage)
        m_CaptionImage->set_enabled(bool(m_CaptionImage->get_sprite()));
    if (m_Template)
        m_Template->get_gameObject()->SetActive(false);
}

void Dropdown::Start()
{
    UIBehaviour::Start();
    RefreshShownValue();
}

void Dropdown::OnDisable()
{
    ImmediateDestroyList();
    if (m_Blocker)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    Selectable::OnDisable();
}

void Dropdown::Set(int32_t value, bool sendCallback)
{
    Ref<OptionList> options = get_options();
    if (Application::get_isPlaying() && (value == m_Value || options->Count() == 0))
        return;
    m_Value = Mathf::Clamp(value, 0, options->Count() - 1);
    RefreshShownValue();
    if (sendCallback)
    {
        UISystemProfilerApi::AddMarker(SCRIPT_STR("Dropdown.value"), Ref<QuarnEngine::Object>(this));
        m_OnValueChanged->Invoke(m_Value);
    }
}

void Dropdown::RefreshShownValue()
{
    if (s_EmptyOption.IsNull())
        s_EmptyOption = ScriptRuntime::New<OptionData>();
    Ref<OptionList> options = get_options();
    Ref<OptionData> data = s_EmptyOption;
    if (options->Count() > 0)
        data = (*options)[Mathf::Clamp(m_Value, 0, options->Count() - 1)];
    if (m_CaptionText)
    {
        Ref<System::String> text = data ? data->get_text() : nullptr;
        m_CaptionText->set_text(text ? text : System::String::FromUtf8(""));
    }
    if (m_CaptionImage)
    {
        m_CaptionImage->set_sprite(data ? data->get_image() : nullptr);
        m_CaptionImage->set_enabled(bool(m_CaptionImage->get_sprite()));
    }
}

void Dropdown::AddOptions(Ref<OptionList> options)
{
    Ref<OptionList> list = get_options();
    for (int32_t i = 0; i < options->Count(); ++i)
        list->Add((*options)[i]);
    RefreshShownValue();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<System::String>> options)
{
    for (int32_t i = 0; i < options->Count(); ++i)
        get_options()->Add(ScriptRuntime::New<OptionData>((*options)[i]));
    RefreshShownValue();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<Sprite>> options)
{
    for (int32_t i = 0; i < options->Count(); ++i)
        get_options()->Add(ScriptRuntime::New<OptionData>((*options)[i]));
    RefreshShownValue();
}

void Dropdown::ClearOptions()
{
    get_options()->Clear();
    m_Value = 0;
    RefreshShownValue();
}

void Dropdown::ValidateTemplate()
{
    m_ValidTemplate = false;
    if (!m_Template)
    {
        Debug::LogError(SCRIPT_STR("The drop-down has no template: assign a template whose content's first child "
                                   "carries a Toggle as the item."),
                        Ref<QuarnEngine::Object>(this));
        return;
    }
    Ref<GameObject> templateObject = m_Template->get_gameObject();
    templateObject->SetActive(true);
    Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();

    const char* problem = nullptr;
    switch (DropdownList::CheckTemplate(m_Template, itemToggle, m_ItemText ? m_ItemText->get_transform() : Ref<Transform>(),
                                        m_ItemImage ? m_ItemImage->get_transform() : Ref<Transform>()))
    {
    case DropdownList::TemplateFault::None:
        break;
    case DropdownList::TemplateFault::NoItem:
        problem = "The drop-down's template has no item: a child of the template must carry a Toggle.";
        break;
    case DropdownList::TemplateFault::ItemParentNotRect:
        problem = "The drop-down's template is not valid: the parent of the item's Toggle must be a rectangle.";
        break;
    case DropdownList::TemplateFault::TextOutsideItem:
        problem = "The drop-down's template is not valid: the item text must be on the item or below it.";
        break;
    case DropdownList::TemplateFault::ImageOutsideItem:
        problem = "The drop-down's template is not valid: the item image must be on the item or below it.";
        break;
    }
    if (problem != nullptr)
    {
        Debug::LogError(System::String::FromUtf8(problem), Ref<QuarnEngine::Object>(m_Template));
        templateObject->SetActive(false);
        return;
    }

    Ref<DropdownItem> item = itemToggle->get_gameObject()->AddComponent<DropdownItem>();
    item->set_text(m_ItemText);
    item->set_image(m_ItemImage);
    item->set_toggle(itemToggle);
    item->set_rectTransform(ScriptRuntime::Cast<RectTransform>(itemToggle->get_transform()));

    DropdownList::PrepareListCanvas(templateObject);
    CopyRaycasters(templateObject);
    templateObject->SetActive(false);
    m_ValidTemplate = true;
}

void Dropdown::CopyRaycasters(const Ref<GameObject>& target)
{
    Ref<Canvas> parentCanvas = DropdownCpp::CanvasAtOrAbove(m_Template->get_parent());
    if (!parentCanvas)
    {
        GetOrAdd<GraphicRaycaster>(target);
        return;
    }
    Ref<System::Array<BaseRaycaster>> casters = parentCanvas->get_gameObject()->GetComponents<BaseRaycaster>();
    for (int32_t i = 0; casters && i < casters->Length(); ++i)
    {
        Ref<System::Type> type = (*casters)[i]->GetType();
        if (!target->GetComponent(type))
            target->AddComponent(type);
    }
}

void Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || m_DropdownList)
        return;

    Ref<Canvas> rootCanvas;
    {
        StashedList<Canvas> canvases;
        get_gameObject()->GetComponentsInParent<Canvas>(false, canvases.Get());
        const int32_t count = canvases.Get()->Count();
        if (count == 0)
            return;
        for (int32_t i = 0; i < count && !rootCanvas; ++i)
        {
            if ((*canvases.Get())[i]->get_isRootCanvas())
                rootCanvas = (*canvases.Get())[i];
        }
        if (!rootCanvas)
            rootCanvas = (*canvases.Get())[count - 1];
    }

    if (!m_ValidTemplate)
    {
        ValidateTemplate();
        if (!m_ValidTemplate)
            return;
    }

    Ref<GameObject> templateObject = m_Template->get_gameObject();
    templateObject->SetActive(true);
    Ref<Canvas> listCanvas = m_Template->GetComponent<Canvas>();
    listCanvas->set_sortingLayerID(rootCanvas->get_sortingLayerID());

    m_DropdownList = CreateList(templateObject);
    m_DropdownList->set_name(SCRIPT_STR("Dropdown List"));
    m_DropdownList->SetActive(true);
    Ref<RectTransform> listRect = ScriptRuntime::Cast<RectTransform>(m_DropdownList->get_transform());
    listRect->SetParent(m_Template->get_parent(), false);

    Ref<DropdownItem> itemTemplate = m_DropdownList->GetComponentInChildren<DropdownItem>();
    Ref<GameObject> content = itemTemplate->get_rectTransform()->get_parent()->get_gameObject();
    Ref<RectTransform> contentRect = ScriptRuntime::Cast<RectTransform>(content->get_transform());
    itemTemplate->get_rectTransform()->get_gameObject()->SetActive(true);

    const DropdownList::ItemSlots slots = DropdownList::MeasureItemTemplate(contentRect, itemTemplate->get_rectTransform());

    m_Items->Clear();
    Ref<Toggle> previous;
    Ref<OptionList> options = get_options();
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        Ref<DropdownItem> item = AddItem((*options)[i], itemTemplate);
        if (!item)
            continue;
        Ref<Toggle> toggle = item->get_toggle();
        toggle->set_isOn(m_Value == i);
        // The toggle's own event runs this only while the toggle lives.
        Toggle* chosen = toggle.Get();
        toggle->onValueChanged->AddListener(System::Action<bool>::FromLambda([this, chosen](bool) { OnItemChosen(Ref<Toggle>(chosen)); }));
        if (toggle->get_isOn())
            toggle->Select();
        if (previous)
            DropdownList::LinkNeighbours(previous, toggle);
        previous = toggle;
    }

    DropdownList::FitToItems(contentRect, listRect, slots, m_Items->Count());
    DropdownList::FlipWhereOutside(listRect, rootCanvas);
    const int32_t itemCount = m_Items->Count();
    for (int32_t i = 0; i < itemCount; ++i)
        DropdownList::PlaceItem((*m_Items)[i]->get_rectTransform(), slots, i, itemCount);

    AlphaFadeList(m_ListFadeDuration, 0.0f, 1.0f);
    templateObject->SetActive(false);
    itemTemplate->get_gameObject()->SetActive(false);
    m_Blocker = CreateBlocker(rootCanvas);
}

Ref<GameObject> Dropdown::CreateBlocker(Ref<Canvas> rootCanvas)
{
    Ref<GameObject> blocker = DropdownList::MakeBlockerBody(SCRIPT_STR("Blocker"), rootCanvas, m_DropdownList);
    CopyRaycasters(blocker);
    Ref<Button> blockerButton = blocker->AddComponent<Button>();
    blockerButton->get_onClick()->AddListener(System::Action<>::Bind<&Dropdown::Hide>(this));
    return blocker;
}

void Dropdown::DestroyBlocker(Ref<GameObject> blocker)
{
    QuarnEngine::Object::Destroy(blocker);
}

Ref<GameObject> Dropdown::CreateList(Ref<GameObject> templateObject)
{
    return QuarnEngine::Object::Instantiate<GameObject>(templateObject);
}

void Dropdown::DestroyList(Ref<GameObject> list)
{
    QuarnEngine::Object::Destroy(list);
}

Ref<DropdownItem> Dropdown::CreateItem(Ref<DropdownItem> itemTemplate)
{
    return QuarnEngine::Object::Instantiate<DropdownItem>(itemTemplate);
}

Ref<DropdownItem> Dropdown::AddItem(Ref<OptionData> data, Ref<DropdownItem> itemTemplate)
{
    Ref<DropdownItem> item = CreateItem(itemTemplate);
    item->get_rectTransform()->SetParent(itemTemplate->get_rectTransform()->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    std::string name = "Item " + std::to_string(m_Items->Count());
    if (Ref<System::String> text = data->get_text())
        name += ": " + text->ToUtf8();
    item->get_gameObject()->set_name(System::String::FromUtf8(name));
    if (Ref<Toggle> toggle = item->get_toggle())
        toggle->set_isOn(false);
    if (Ref<Text> text = item->get_text())
        text->set_text(data->get_text());
    if (Ref<Image> image = item->get_image())
    {
        image->set_sprite(data->get_image());
        image->set_enabled(bool(image->get_sprite()));
    }
    m_Items->Add(item);
    return item;
}

void Dropdown::OnItemChosen(Ref<Toggle> toggle)
{
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    const int32_t index = DropdownList::ChosenIndex(toggle);
    if (index < 0)
        return;
    set_value(index);
    Hide();
}

void Dropdown::AlphaFadeList(float duration, float start, float end)
{
    if (end == start)
        return;
    FloatTween tween{};
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = end;
    tween.m_IgnoreTimeScale = true;
    tween.AddOnChangedCallback(System::Action<float>::Bind<&Dropdown::SetAlpha>(this));
    m_AlphaTweenRunner.PlayTween(tween);
}

void Dropdown::SetAlpha(float alpha)
{
    DropdownList::SetListAlpha(m_DropdownList, alpha);
}

void Dropdown::Hide()
{
    if (m_DropdownList)
    {
        AlphaFadeList(m_ListFadeDuration, DropdownList::ListAlpha(m_DropdownList), 0.0f);
        if (IsActive())
            StartCoroutine(DelayedDestroyList(m_ListFadeDuration));
    }
    if (m_Blocker)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    Select();
}

Ref<System::Collections::IEnumerator> Dropdown::DelayedDestroyList(float delay)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<WaitForRealtimeSeconds>(delay));
    ImmediateDestroyList();
}

void Dropdown::ImmediateDestroyList()
{
    for (int32_t i = 0; i < m_Items->Count(); ++i)
    {
        if (Ref<DropdownItem> item = (*m_Items)[i])
            DestroyItem(item);
    }
    m_Items->Clear();
    if (m_DropdownList)
        DestroyList(m_DropdownList);
    m_DropdownList = nullptr;
}

void Dropdown::OnPointerClick(Ref<PointerEventData>)
{
    Show();
}

void Dropdown::OnSubmit(Ref<BaseEventData>)
{
    Show();
}

void Dropdown::OnCancel(Ref<BaseEventData>)
{
    Hide();
}
} // namespace QuarnEngine::UI
