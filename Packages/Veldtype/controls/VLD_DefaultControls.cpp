#include "Packages/Veldtype/controls/VLD_DefaultControls.h"

#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "Packages/Veldtype/controls/VLD_InputField.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

namespace Veldtype
{
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::UI::Image;
using ScriptRuntime::Ref;

namespace
{
constexpr float kHighlightedGrey = 0.882f;
constexpr float kPressedGrey = 0.698f;
constexpr float kDisabledGrey = 0.521f;
constexpr float kScrollbarSpacing = -3.0f;
constexpr Color kItemBackgroundColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
const char* const kSampleOptions[] = {"Option A", "Option B", "Option C"};

Ref<RectTransform> RectOf(const Ref<GameObject>& object)
{
    return ScriptRuntime::Cast<RectTransform>(object->get_transform());
}

template <class T> Ref<T> AddGraphic(const Ref<GameObject>& object)
{
    object->AddComponent<QuarnEngine::CanvasRenderer>();
    return object->AddComponent<T>();
}

Ref<Image> AddImage(const Ref<GameObject>& object, const Ref<QuarnEngine::Sprite>& sprite, bool sliced)
{
    Ref<Image> image = AddGraphic<Image>(object);
    image->set_sprite(sprite);
    if (sliced)
    {
        image->set_type(Image::Type::Sliced);
        image->set_color(VLD_DefaultControls::s_defaultSelectableColor);
    }
    return image;
}

void SetGreys(QuarnEngine::UI::Selectable& selectable)
{
    QuarnEngine::UI::ColorBlock colors = selectable.get_colors();
    colors.m_HighlightedColor = Color{kHighlightedGrey, kHighlightedGrey, kHighlightedGrey, 1.0f};
    colors.m_PressedColor = Color{kPressedGrey, kPressedGrey, kPressedGrey, 1.0f};
    colors.m_DisabledColor = Color{kDisabledGrey, kDisabledGrey, kDisabledGrey, 1.0f};
    selectable.set_colors(colors);
}

void Stretch(const Ref<RectTransform>& rect)
{
    rect->set_anchorMin(Vector2{0.0f, 0.0f});
    rect->set_anchorMax(Vector2{1.0f, 1.0f});
    rect->set_sizeDelta(Vector2{0.0f, 0.0f});
}

void StretchWithOffsets(const Ref<RectTransform>& rect, Vector2 offsetMin, Vector2 offsetMax)
{
    rect->set_anchorMin(Vector2{0.0f, 0.0f});
    rect->set_anchorMax(Vector2{1.0f, 1.0f});
    rect->set_offsetMin(offsetMin);
    rect->set_offsetMax(offsetMax);
}

Ref<VeldtypeTextUI> AddText(const Ref<GameObject>& object)
{
    return AddGraphic<VeldtypeTextUI>(object);
}
} // namespace

Ref<GameObject> VLD_DefaultControls::CreateUIElementRoot(Ref<System::String> name, Vector2 size)
{
    Ref<GameObject> root = ScriptRuntime::New<GameObject>(name);
    root->AddComponent<RectTransform>()->set_sizeDelta(size);
    return root;
}

Ref<GameObject> VLD_DefaultControls::CreateUIObject(Ref<System::String> name, Ref<GameObject> parent)
{
    Ref<GameObject> object = ScriptRuntime::New<GameObject>(name);
    object->AddComponent<RectTransform>();
    SetParentAndAlign(object, parent);
    return object;
}

void VLD_DefaultControls::SetParentAndAlign(Ref<GameObject> child, Ref<GameObject> parent)
{
    if (!parent)
        return;
    child->get_transform()->SetParent(parent->get_transform(), false);
    SetLayerRecursively(child, parent->get_layer());
}

void VLD_DefaultControls::SetLayerRecursively(Ref<GameObject> object, int32_t layer)
{
    object->set_layer(layer);
    Ref<QuarnEngine::Transform> transform = object->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerRecursively(transform->GetChild(i)->get_gameObject(), layer);
}

void VLD_DefaultControls::SetDefaultTextValues(Ref<VLD_Text> text)
{
    text->set_color(s_textColor);
    text->set_fontSize(kDefaultFontSize);
}

Ref<GameObject> VLD_DefaultControls::CreateScrollbar(const Resources& resources)
{
    Ref<GameObject> root = CreateUIElementRoot(SCRIPT_STR("Scrollbar"), s_thinElementSize);
    Ref<GameObject> slidingArea = CreateUIObject(SCRIPT_STR("Sliding Area"), root);
    Ref<GameObject> handle = CreateUIObject(SCRIPT_STR("Handle"), slidingArea);

    AddImage(root, resources.background, true);
    Ref<Image> handleImage = AddImage(handle, resources.standard, true);

    Ref<RectTransform> slidingRect = RectOf(slidingArea);
    slidingRect->set_sizeDelta(Vector2{-20.0f, -20.0f});
    slidingRect->set_anchorMin(Vector2{0.0f, 0.0f});
    slidingRect->set_anchorMax(Vector2{1.0f, 1.0f});
    Ref<RectTransform> handleRect = RectOf(handle);
    handleRect->set_sizeDelta(Vector2{20.0f, 20.0f});

    Ref<QuarnEngine::UI::Scrollbar> scrollbar = root->AddComponent<QuarnEngine::UI::Scrollbar>();
    scrollbar->set_handleRect(handleRect);
    scrollbar->set_targetGraphic(handleImage);
    SetGreys(*scrollbar);
    return root;
}

Ref<GameObject> VLD_DefaultControls::CreateInputField(const Resources& resources)
{
    Ref<GameObject> root = CreateUIElementRoot(SCRIPT_STR("InputField (Veldtype)"), s_thickElementSize);
    Ref<GameObject> textArea = CreateUIObject(SCRIPT_STR("Text Area"), root);
    Ref<GameObject> placeholderObject = CreateUIObject(SCRIPT_STR("Placeholder"), textArea);
    Ref<GameObject> textObject = CreateUIObject(SCRIPT_STR("Text"), textArea);

    AddImage(root, resources.inputField, true);
    Ref<VLD_InputField> field = root->AddComponent<VLD_InputField>();
    SetGreys(*field);
    textArea->AddComponent<QuarnEngine::UI::RectMask2D>();
    StretchWithOffsets(RectOf(textArea), Vector2{10.0f, 6.0f}, Vector2{-10.0f, -7.0f});

    Ref<VeldtypeTextUI> text = AddText(textObject);
    text->SetText(System::String::Empty());
    text->set_enableWordWrapping(false);
    text->set_extraPadding(true);
    text->set_richText(true);
    SetDefaultTextValues(text);

    Ref<VeldtypeTextUI> placeholder = AddText(placeholderObject);
    placeholder->SetText(SCRIPT_STR("Enter text..."));
    placeholder->set_fontSize(kDefaultFontSize);
    placeholder->set_fontStyle(VLD_FontStyles::Italic);
    placeholder->set_enableWordWrapping(false);
    placeholder->set_extraPadding(true);
    Color placeholderColor = text->get_color();
    placeholderColor.a *= 0.5f;
    placeholder->set_color(placeholderColor);

    StretchWithOffsets(RectOf(textObject), Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f});
    StretchWithOffsets(RectOf(placeholderObject), Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f});

    field->set_textViewport(RectOf(textArea));
    field->set_textComponent(text);
    field->set_placeholder(placeholder);
    field->set_fontAsset(text->get_font());
    return root;
}

Ref<GameObject> VLD_DefaultControls::CreateDropdown(const Resources& resources)
{
    Ref<GameObject> root = CreateUIElementRoot(SCRIPT_STR("Dropdown"), s_thickElementSize);
    Ref<GameObject> label = CreateUIObject(SCRIPT_STR("Label"), root);
    Ref<GameObject> arrow = CreateUIObject(SCRIPT_STR("Arrow"), root);
    Ref<GameObject> templateObject = CreateUIObject(SCRIPT_STR("Template"), root);
    Ref<GameObject> viewport = CreateUIObject(SCRIPT_STR("Viewport"), templateObject);
    Ref<GameObject> content = CreateUIObject(SCRIPT_STR("Content"), viewport);
    Ref<GameObject> item = CreateUIObject(SCRIPT_STR("Item"), content);
    Ref<GameObject> itemBackground = CreateUIObject(SCRIPT_STR("Item Background"), item);
    Ref<GameObject> itemCheckmark = CreateUIObject(SCRIPT_STR("Item Checkmark"), item);
    Ref<GameObject> itemLabel = CreateUIObject(SCRIPT_STR("Item Label"), item);

    Ref<GameObject> scrollbarObject = CreateScrollbar(resources);
    scrollbarObject->set_name(SCRIPT_STR("Scrollbar"));
    SetParentAndAlign(scrollbarObject, templateObject);
    Ref<QuarnEngine::UI::Scrollbar> scrollbar = scrollbarObject->GetComponent<QuarnEngine::UI::Scrollbar>();
    scrollbar->SetDirection(QuarnEngine::UI::Scrollbar::Direction::BottomToTop, true);
    Ref<RectTransform> scrollbarRect = RectOf(scrollbarObject);
    scrollbarRect->set_anchorMin(Vector2{1.0f, 0.0f});
    scrollbarRect->set_anchorMax(Vector2{1.0f, 1.0f});
    scrollbarRect->set_pivot(Vector2{1.0f, 1.0f});
    scrollbarRect->set_sizeDelta(Vector2{scrollbarRect->get_sizeDelta().x, 0.0f});

    Ref<VeldtypeTextUI> itemText = AddText(itemLabel);
    SetDefaultTextValues(itemText);
    itemText->set_alignment(VLD_TextAlignment::MiddleLeft);
    Ref<Image> itemBackgroundImage = AddGraphic<Image>(itemBackground);
    itemBackgroundImage->set_color(kItemBackgroundColor);
    Ref<Image> itemCheckmarkImage = AddImage(itemCheckmark, resources.checkmark, false);
    Ref<QuarnEngine::UI::Toggle> itemToggle = item->AddComponent<QuarnEngine::UI::Toggle>();
    itemToggle->set_targetGraphic(itemBackgroundImage);
    itemToggle->graphic = itemCheckmarkImage;
    itemToggle->set_isOn(true);
    SetGreys(*itemToggle);

    AddImage(templateObject, resources.standard, false)->set_type(Image::Type::Sliced);
    Ref<QuarnEngine::UI::ScrollRect> scrollView = templateObject->AddComponent<QuarnEngine::UI::ScrollRect>();
    scrollView->set_content(RectOf(content));
    scrollView->set_viewport(RectOf(viewport));
    scrollView->set_horizontal(false);
    scrollView->set_movementType(QuarnEngine::UI::ScrollRect::MovementType::Clamped);
    scrollView->set_verticalScrollbar(scrollbar);
    scrollView->set_verticalScrollbarVisibility(QuarnEngine::UI::ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollView->set_verticalScrollbarSpacing(kScrollbarSpacing);

    viewport->AddComponent<QuarnEngine::UI::Mask>()->set_showMaskGraphic(false);
    AddImage(viewport, resources.mask, false)->set_type(Image::Type::Sliced);

    Ref<VeldtypeTextUI> labelText = AddText(label);
    SetDefaultTextValues(labelText);
    labelText->set_alignment(VLD_TextAlignment::MiddleLeft);
    AddImage(arrow, resources.dropdown, false);
    Ref<Image> rootImage = AddImage(root, resources.standard, true);

    Ref<VLD_Dropdown> dropdown = root->AddComponent<VLD_Dropdown>();
    dropdown->set_targetGraphic(rootImage);
    SetGreys(*dropdown);
    dropdown->set_template(RectOf(templateObject));
    dropdown->set_captionText(labelText);
    dropdown->set_itemText(itemText);
    itemText->SetText(System::String::FromUtf8(kSampleOptions[0]));
    for (const char* option : kSampleOptions)
        dropdown->get_options()->Add(ScriptRuntime::New<VLD_DropdownOption>(System::String::FromUtf8(option)));
    dropdown->RefreshShownValue();

    StretchWithOffsets(RectOf(label), Vector2{10.0f, 6.0f}, Vector2{-25.0f, -7.0f});
    Ref<RectTransform> arrowRect = RectOf(arrow);
    arrowRect->set_anchorMin(Vector2{1.0f, 0.5f});
    arrowRect->set_anchorMax(Vector2{1.0f, 0.5f});
    arrowRect->set_anchoredPosition(Vector2{-15.0f, 0.0f});
    arrowRect->set_sizeDelta(Vector2{20.0f, 20.0f});
    Ref<RectTransform> templateRect = RectOf(templateObject);
    templateRect->set_anchorMin(Vector2{0.0f, 0.0f});
    templateRect->set_anchorMax(Vector2{1.0f, 0.0f});
    templateRect->set_pivot(Vector2{0.5f, 1.0f});
    templateRect->set_anchoredPosition(Vector2{0.0f, 2.0f});
    templateRect->set_sizeDelta(Vector2{0.0f, 150.0f});
    Ref<RectTransform> viewportRect = RectOf(viewport);
    viewportRect->set_anchorMin(Vector2{0.0f, 0.0f});
    viewportRect->set_anchorMax(Vector2{1.0f, 1.0f});
    viewportRect->set_pivot(Vector2{0.0f, 1.0f});
    viewportRect->set_sizeDelta(Vector2{-18.0f, 0.0f});
    Ref<RectTransform> contentRect = RectOf(content);
    contentRect->set_anchorMin(Vector2{0.0f, 1.0f});
    contentRect->set_anchorMax(Vector2{1.0f, 1.0f});
    contentRect->set_pivot(Vector2{0.5f, 1.0f});
    contentRect->set_anchoredPosition(Vector2{0.0f, 0.0f});
    contentRect->set_sizeDelta(Vector2{0.0f, 28.0f});
    Ref<RectTransform> itemRect = RectOf(item);
    itemRect->set_anchorMin(Vector2{0.0f, 0.5f});
    itemRect->set_anchorMax(Vector2{1.0f, 0.5f});
    itemRect->set_sizeDelta(Vector2{0.0f, 20.0f});
    Stretch(RectOf(itemBackground));
    Ref<RectTransform> checkmarkRect = RectOf(itemCheckmark);
    checkmarkRect->set_anchorMin(Vector2{0.0f, 0.5f});
    checkmarkRect->set_anchorMax(Vector2{0.0f, 0.5f});
    checkmarkRect->set_anchoredPosition(Vector2{10.0f, 0.0f});
    checkmarkRect->set_sizeDelta(Vector2{20.0f, 20.0f});
    StretchWithOffsets(RectOf(itemLabel), Vector2{20.0f, 1.0f}, Vector2{-10.0f, -2.0f});

    templateObject->SetActive(false);
    return root;
}
} // namespace Veldtype
