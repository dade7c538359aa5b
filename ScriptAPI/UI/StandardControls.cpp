#include "ScriptAPI/UI/StandardControls.h"

#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Dropdown.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace StandardControlsCpp
{
// The fixed strings of the built trees. Objects that share a role share a name: the text control,
// the button's label and the input field's text; the slider's and the toggle's backgrounds; the
// slider's and the scroll bar's handles; the toggle's label and the drop-down's caption; the
// drop-down's and the scroll view's viewports and contents.
namespace Names
{
constexpr const char* kPanel = "Panel";
constexpr const char* kButton = "Button";
constexpr const char* kText = "Text";
constexpr const char* kImage = "Image";
constexpr const char* kRawImage = "Raw Image";
constexpr const char* kSlider = "Slider";
constexpr const char* kBackground = "Backing";
constexpr const char* kFillArea = "Fill Region";
constexpr const char* kFill = "Fill";
constexpr const char* kHandleArea = "Knob Track";
constexpr const char* kHandle = "Knob";
constexpr const char* kScrollbar = "Scroll Bar";
constexpr const char* kSlidingArea = "Track";
constexpr const char* kToggle = "Toggle";
constexpr const char* kCheckmark = "Tick";
constexpr const char* kLabel = "Label";
constexpr const char* kInputField = "Input Field";
constexpr const char* kPlaceholder = "Hint";
constexpr const char* kDropdown = "Drop-down";
constexpr const char* kArrow = "Arrow";
constexpr const char* kTemplate = "List Template";
constexpr const char* kViewport = "View Area";
constexpr const char* kContent = "Content";
constexpr const char* kItem = "Item";
constexpr const char* kItemBackground = "Item Backing";
constexpr const char* kItemCheckmark = "Item Tick";
constexpr const char* kItemLabel = "Item Label";
constexpr const char* kScrollView = "Scroll View";
constexpr const char* kHorizontalScrollbar = "Horizontal Scroll Bar";
constexpr const char* kVerticalScrollbar = "Vertical Scroll Bar";
} // namespace Names

constexpr const char* kSampleText = "Sample text";
constexpr const char* kHintText = "Type here...";
constexpr const char* kOptionTexts[] = {"First choice", "Second choice", "Third choice"};

// The colour transition's levels of the built selectables.
constexpr float kHighlightedGrey = 0.882f;
constexpr float kPressedGrey = 0.698f;
constexpr float kDisabledGrey = 0.521f;
constexpr float kScrollbarSpacing = -3.0f;
constexpr Color kItemBackgroundColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};

template <class... T> Ref<System::Array<System::Type>> Types()
{
    Ref<System::Array<System::Type>> types = System::Array<System::Type>::New(static_cast<int32_t>(sizeof...(T)));
    int32_t index = 0;
    ((void)((*types)[index++] = ScriptRuntime::TypeOf<T>()), ...);
    return types;
}

// A graphic's object: its rectangle, the renderer it is drawn through, the graphic.
template <class... Graphics> Ref<System::Array<System::Type>> GraphicTypes()
{
    return Types<RectTransform, CanvasRenderer, Graphics...>();
}

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

Ref<RectTransform> RectOf(const Ref<GameObject>& object)
{
    return ScriptRuntime::Cast<RectTransform>(object->get_transform());
}

void SetAnchors(const Ref<RectTransform>& rect, Vector2 min, Vector2 max)
{
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
}

// Anchored to the parent's corners, inset by the two offsets.
void Inset(const Ref<RectTransform>& rect, Vector2 lowerLeft, Vector2 upperRight)
{
    SetAnchors(rect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
    rect->set_offsetMin(lowerLeft);
    rect->set_offsetMax(upperRight);
}

void SetImage(const Ref<Image>& image, const Ref<Sprite>& sprite, bool sliced, const Color* color)
{
    image->set_sprite(sprite);
    if (sliced)
        image->set_type(Image::Type::Sliced);
    if (color != nullptr)
        image->set_color(*color);
}

// The scroll bar along the right edge, reading bottom to top.
void PlaceVerticalScrollbar(const Ref<GameObject>& scrollbar)
{
    scrollbar->GetComponent<Scrollbar>()->SetDirection(Scrollbar::Direction::BottomToTop, true);
    Ref<RectTransform> rect = RectOf(scrollbar);
    SetAnchors(rect, Vector2{1.0f, 0.0f}, Vector2{1.0f, 1.0f});
    rect->set_pivot(Vector2{1.0f, 1.0f});
    rect->set_sizeDelta(Vector2{rect->get_sizeDelta().x, 0.0f});
}
} // namespace StandardControlsCpp

using namespace StandardControlsCpp;

Ref<GameObject> RuntimeObjectFactory::MakeObject(Ref<System::String> name, Ref<System::Array<System::Type>> components)
{
    return ScriptRuntime::New<GameObject>(name, components);
}

Ref<ControlObjectFactory> StandardControls::get_objectFactory()
{
    if (s_RuntimeFactory.IsNull())
        s_RuntimeFactory = ScriptRuntime::New<RuntimeObjectFactory>();
    return s_RuntimeFactory;
}

Ref<ControlObjectFactory> StandardControls::ReplaceObjectFactory(Ref<ControlObjectFactory> factory)
{
    Ref<ControlObjectFactory> previous = s_ReplacedFactory;
    s_ReplacedFactory = factory;
    return previous;
}

// --- shared steps ---

Ref<GameObject> StandardControls::MakeRoot(Ref<System::String> name, Vector2 size, Ref<System::Array<System::Type>> components)
{
    Ref<ControlObjectFactory> factory = s_ReplacedFactory.IsNull() ? get_objectFactory() : s_ReplacedFactory;
    Ref<GameObject> root = factory->MakeObject(name, components);
    RectOf(root)->set_sizeDelta(size);
    return root;
}

Ref<GameObject> StandardControls::MakeChild(Ref<System::String> name, Ref<GameObject> parent,
                                            Ref<System::Array<System::Type>> components)
{
    Ref<ControlObjectFactory> factory = s_ReplacedFactory.IsNull() ? get_objectFactory() : s_ReplacedFactory;
    Ref<GameObject> child = factory->MakeObject(name, components);
    AttachToParent(child, parent);
    return child;
}

void StandardControls::AttachToParent(Ref<GameObject> child, Ref<GameObject> parent)
{
    // The script null test: a destroyed parent counts as none.
    if (!parent)
        return;
    child->get_transform()->SetParent(parent->get_transform(), false);
    ApplyLayerToTree(child, parent->get_layer());
}

void StandardControls::ApplyLayerToTree(Ref<GameObject> object, int32_t layer)
{
    object->set_layer(layer);
    Ref<Transform> transform = object->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        ApplyLayerToTree(transform->GetChild(i)->get_gameObject(), layer);
}

void StandardControls::ApplyLabelDefaults(Ref<Text> text)
{
    text->set_color(labelColor);
    text->AssignDefaultFont();
}

void StandardControls::ApplySelectableGreys(Ref<Selectable> selectable)
{
    ColorBlock colors = selectable->get_colors();
    colors.m_HighlightedColor = Color{kHighlightedGrey, kHighlightedGrey, kHighlightedGrey, 1.0f};
    colors.m_PressedColor = Color{kPressedGrey, kPressedGrey, kPressedGrey, 1.0f};
    colors.m_DisabledColor = Color{kDisabledGrey, kDisabledGrey, kDisabledGrey, 1.0f};
    selectable->set_colors(colors);
}

// --- the controls ---

Ref<GameObject> StandardControls::BuildPanel(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kPanel), wideElementSize, GraphicTypes<Image>());
    Ref<RectTransform> rect = RectOf(root);
    SetAnchors(rect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
    rect->set_anchoredPosition(Vector2{0.0f, 0.0f});
    rect->set_sizeDelta(Vector2{0.0f, 0.0f});
    SetImage(root->GetComponent<Image>(), resources.backdrop, true, &panelTint);
    return root;
}

Ref<GameObject> StandardControls::BuildButton(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kButton), wideElementSize, Types<RectTransform, CanvasRenderer, Image, Button>());
    Ref<GameObject> label = MakeChild(S(Names::kText), root, GraphicTypes<Text>());
    SetImage(root->GetComponent<Image>(), resources.standard, true, &selectableColor);
    ApplySelectableGreys(root->GetComponent<Button>());
    Ref<Text> text = label->GetComponent<Text>();
    text->set_text(root->get_name());
    text->set_alignment(TextAnchor::MiddleCenter);
    ApplyLabelDefaults(text);
    Ref<RectTransform> labelRect = RectOf(label);
    SetAnchors(labelRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
    labelRect->set_sizeDelta(Vector2{0.0f, 0.0f});
    return root;
}

Ref<GameObject> StandardControls::BuildText()
{
    Ref<GameObject> root = MakeRoot(S(Names::kText), wideElementSize, GraphicTypes<Text>());
    Ref<Text> text = root->GetComponent<Text>();
    text->set_text(S(kSampleText));
    ApplyLabelDefaults(text);
    return root;
}

Ref<GameObject> StandardControls::BuildImage()
{
    return MakeRoot(S(Names::kImage), pictureElementSize, GraphicTypes<Image>());
}

Ref<GameObject> StandardControls::BuildRawImage()
{
    return MakeRoot(S(Names::kRawImage), pictureElementSize, GraphicTypes<RawImage>());
}

Ref<GameObject> StandardControls::BuildSlider(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kSlider), narrowElementSize, Types<RectTransform, Slider>());
    Ref<GameObject> background = MakeChild(S(Names::kBackground), root, GraphicTypes<Image>());
    Ref<GameObject> fillArea = MakeChild(S(Names::kFillArea), root, Types<RectTransform>());
    Ref<GameObject> fill = MakeChild(S(Names::kFill), fillArea, GraphicTypes<Image>());
    Ref<GameObject> handleArea = MakeChild(S(Names::kHandleArea), root, Types<RectTransform>());
    Ref<GameObject> handle = MakeChild(S(Names::kHandle), handleArea, GraphicTypes<Image>());

    Ref<RectTransform> backgroundRect = RectOf(background);
    SetAnchors(backgroundRect, Vector2{0.0f, 0.25f}, Vector2{1.0f, 0.75f});
    backgroundRect->set_sizeDelta(Vector2{0.0f, 0.0f});
    SetImage(background->GetComponent<Image>(), resources.backdrop, true, &selectableColor);

    Ref<RectTransform> fillAreaRect = RectOf(fillArea);
    SetAnchors(fillAreaRect, Vector2{0.0f, 0.25f}, Vector2{1.0f, 0.75f});
    fillAreaRect->set_anchoredPosition(Vector2{-5.0f, 0.0f});
    fillAreaRect->set_sizeDelta(Vector2{-20.0f, 0.0f});

    Ref<RectTransform> fillRect = RectOf(fill);
    fillRect->set_sizeDelta(Vector2{10.0f, 0.0f});
    SetImage(fill->GetComponent<Image>(), resources.standard, true, &selectableColor);

    Ref<RectTransform> handleAreaRect = RectOf(handleArea);
    handleAreaRect->set_sizeDelta(Vector2{-20.0f, 0.0f});
    SetAnchors(handleAreaRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});

    Ref<RectTransform> handleRect = RectOf(handle);
    handleRect->set_sizeDelta(Vector2{20.0f, 0.0f});
    Ref<Image> handleImage = handle->GetComponent<Image>();
    SetImage(handleImage, resources.thumb, false, &selectableColor);

    Ref<Slider> slider = root->GetComponent<Slider>();
    slider->set_fillRect(fillRect);
    slider->set_handleRect(handleRect);
    slider->set_targetGraphic(handleImage);
    slider->set_direction(Slider::Direction::LeftToRight);
    ApplySelectableGreys(slider);
    return root;
}

Ref<GameObject> StandardControls::BuildScrollbar(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kScrollbar), narrowElementSize, Types<RectTransform, CanvasRenderer, Image, Scrollbar>());
    Ref<GameObject> slidingArea = MakeChild(S(Names::kSlidingArea), root, Types<RectTransform>());
    Ref<GameObject> handle = MakeChild(S(Names::kHandle), slidingArea, GraphicTypes<Image>());
    SetImage(root->GetComponent<Image>(), resources.backdrop, true, &selectableColor);

    Ref<RectTransform> slidingRect = RectOf(slidingArea);
    slidingRect->set_sizeDelta(Vector2{-20.0f, -20.0f});
    SetAnchors(slidingRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
    Ref<RectTransform> handleRect = RectOf(handle);
    handleRect->set_sizeDelta(Vector2{20.0f, 20.0f});
    Ref<Image> handleImage = handle->GetComponent<Image>();
    SetImage(handleImage, resources.standard, true, &selectableColor);

    Ref<Scrollbar> scrollbar = root->GetComponent<Scrollbar>();
    scrollbar->set_handleRect(handleRect);
    scrollbar->set_targetGraphic(handleImage);
    ApplySelectableGreys(scrollbar);
    return root;
}

Ref<GameObject> StandardControls::BuildToggle(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kToggle), narrowElementSize, Types<RectTransform, Toggle>());
    Ref<GameObject> background = MakeChild(S(Names::kBackground), root, GraphicTypes<Image>());
    Ref<GameObject> checkmark = MakeChild(S(Names::kCheckmark), background, GraphicTypes<Image>());
    Ref<GameObject> label = MakeChild(S(Names::kLabel), root, GraphicTypes<Text>());

    Ref<Toggle> toggle = root->GetComponent<Toggle>();
    toggle->set_isOn(true);
    Ref<Image> backgroundImage = background->GetComponent<Image>();
    SetImage(backgroundImage, resources.standard, true, &selectableColor);
    Ref<Image> checkmarkImage = checkmark->GetComponent<Image>();
    checkmarkImage->set_sprite(resources.tick);
    Ref<Text> text = label->GetComponent<Text>();
    text->set_text(root->get_name());
    ApplyLabelDefaults(text);

    toggle->graphic = checkmarkImage;
    toggle->set_targetGraphic(backgroundImage);
    ApplySelectableGreys(toggle);

    Ref<RectTransform> backgroundRect = RectOf(background);
    SetAnchors(backgroundRect, Vector2{0.0f, 1.0f}, Vector2{0.0f, 1.0f});
    backgroundRect->set_anchoredPosition(Vector2{10.0f, -10.0f});
    backgroundRect->set_sizeDelta(Vector2{20.0f, 20.0f});
    Ref<RectTransform> checkmarkRect = RectOf(checkmark);
    SetAnchors(checkmarkRect, Vector2{0.5f, 0.5f}, Vector2{0.5f, 0.5f});
    checkmarkRect->set_anchoredPosition(Vector2{0.0f, 0.0f});
    checkmarkRect->set_sizeDelta(Vector2{20.0f, 20.0f});
    Inset(RectOf(label), Vector2{23.0f, 1.0f}, Vector2{-5.0f, -2.0f});
    return root;
}

Ref<GameObject> StandardControls::BuildInputField(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kInputField), wideElementSize, Types<RectTransform, CanvasRenderer, Image, InputField>());
    Ref<GameObject> placeholderObject = MakeChild(S(Names::kPlaceholder), root, GraphicTypes<Text>());
    Ref<GameObject> textObject = MakeChild(S(Names::kText), root, GraphicTypes<Text>());

    SetImage(root->GetComponent<Image>(), resources.entryBox, true, &selectableColor);
    Ref<InputField> field = root->GetComponent<InputField>();
    ApplySelectableGreys(field);

    Ref<Text> text = textObject->GetComponent<Text>();
    text->set_text(System::String::Empty());
    text->set_supportRichText(false);
    ApplyLabelDefaults(text);

    Ref<Text> placeholder = placeholderObject->GetComponent<Text>();
    placeholder->set_text(S(kHintText));
    placeholder->set_fontStyle(FontStyle::Italic);
    Color hintColor = text->get_color();
    hintColor.a *= 0.5f;
    placeholder->set_color(hintColor);

    for (const Ref<GameObject>& object : {textObject, placeholderObject})
    {
        Ref<RectTransform> rect = RectOf(object);
        SetAnchors(rect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
        rect->set_sizeDelta(Vector2{0.0f, 0.0f});
        rect->set_offsetMin(Vector2{10.0f, 6.0f});
        rect->set_offsetMax(Vector2{-10.0f, -7.0f});
    }

    field->set_textComponent(text);
    field->set_placeholder(placeholder);
    return root;
}

Ref<GameObject> StandardControls::BuildDropdown(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kDropdown), wideElementSize, Types<RectTransform, CanvasRenderer, Image, Dropdown>());
    Ref<GameObject> label = MakeChild(S(Names::kLabel), root, GraphicTypes<Text>());
    Ref<GameObject> arrow = MakeChild(S(Names::kArrow), root, GraphicTypes<Image>());
    Ref<GameObject> templateObject = MakeChild(S(Names::kTemplate), root, Types<RectTransform, CanvasRenderer, Image, ScrollRect>());
    Ref<GameObject> viewport = MakeChild(S(Names::kViewport), templateObject, Types<RectTransform, CanvasRenderer, Image, Mask>());
    Ref<GameObject> content = MakeChild(S(Names::kContent), viewport, Types<RectTransform>());
    Ref<GameObject> item = MakeChild(S(Names::kItem), content, Types<RectTransform, Toggle>());
    Ref<GameObject> itemBackground = MakeChild(S(Names::kItemBackground), item, GraphicTypes<Image>());
    Ref<GameObject> itemCheckmark = MakeChild(S(Names::kItemCheckmark), item, GraphicTypes<Image>());
    Ref<GameObject> itemLabel = MakeChild(S(Names::kItemLabel), item, GraphicTypes<Text>());

    Ref<GameObject> scrollbarObject = BuildScrollbar(resources);
    scrollbarObject->set_name(S(Names::kScrollbar));
    AttachToParent(scrollbarObject, templateObject);
    PlaceVerticalScrollbar(scrollbarObject);

    Ref<Text> itemText = itemLabel->GetComponent<Text>();
    ApplyLabelDefaults(itemText);
    itemText->set_alignment(TextAnchor::MiddleLeft);
    Ref<Image> itemBackgroundImage = itemBackground->GetComponent<Image>();
    itemBackgroundImage->set_color(kItemBackgroundColor);
    Ref<Image> itemCheckmarkImage = itemCheckmark->GetComponent<Image>();
    itemCheckmarkImage->set_sprite(resources.tick);
    Ref<Toggle> itemToggle = item->GetComponent<Toggle>();
    itemToggle->set_targetGraphic(itemBackgroundImage);
    itemToggle->graphic = itemCheckmarkImage;
    itemToggle->set_isOn(true);

    SetImage(templateObject->GetComponent<Image>(), resources.standard, true, nullptr);
    Ref<ScrollRect> list = templateObject->GetComponent<ScrollRect>();
    list->set_content(RectOf(content));
    list->set_viewport(RectOf(viewport));
    list->set_horizontal(false);
    list->set_movementType(ScrollRect::MovementType::Clamped);
    list->set_verticalScrollbar(scrollbarObject->GetComponent<Scrollbar>());
    list->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    list->set_verticalScrollbarSpacing(kScrollbarSpacing);

    viewport->GetComponent<Mask>()->set_showMaskGraphic(false);
    SetImage(viewport->GetComponent<Image>(), resources.clipMask, true, nullptr);

    Ref<Text> caption = label->GetComponent<Text>();
    ApplyLabelDefaults(caption);
    caption->set_alignment(TextAnchor::MiddleLeft);
    arrow->GetComponent<Image>()->set_sprite(resources.arrow);
    Ref<Image> rootImage = root->GetComponent<Image>();
    SetImage(rootImage, resources.standard, true, &selectableColor);

    Ref<Dropdown> dropdown = root->GetComponent<Dropdown>();
    dropdown->set_targetGraphic(rootImage);
    ApplySelectableGreys(dropdown);
    dropdown->set_template(RectOf(templateObject));
    dropdown->set_captionText(caption);
    dropdown->set_itemText(itemText);
    itemText->set_text(S(kOptionTexts[0]));
    for (const char* option : kOptionTexts)
        dropdown->get_options()->Add(ScriptRuntime::New<OptionData>(S(option)));
    dropdown->RefreshShownValue();

    Inset(RectOf(label), Vector2{10.0f, 6.0f}, Vector2{-25.0f, -7.0f});
    Ref<RectTransform> arrowRect = RectOf(arrow);
    SetAnchors(arrowRect, Vector2{1.0f, 0.5f}, Vector2{1.0f, 0.5f});
    arrowRect->set_sizeDelta(Vector2{20.0f, 20.0f});
    arrowRect->set_anchoredPosition(Vector2{-15.0f, 0.0f});
    Ref<RectTransform> templateRect = RectOf(templateObject);
    SetAnchors(templateRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f});
    templateRect->set_pivot(Vector2{0.5f, 1.0f});
    templateRect->set_anchoredPosition(Vector2{0.0f, 2.0f});
    templateRect->set_sizeDelta(Vector2{0.0f, 150.0f});
    Ref<RectTransform> viewportRect = RectOf(viewport);
    SetAnchors(viewportRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
    viewportRect->set_sizeDelta(Vector2{-18.0f, 0.0f});
    viewportRect->set_pivot(Vector2{0.0f, 1.0f});
    Ref<RectTransform> contentRect = RectOf(content);
    SetAnchors(contentRect, Vector2{0.0f, 1.0f}, Vector2{1.0f, 1.0f});
    contentRect->set_pivot(Vector2{0.5f, 1.0f});
    contentRect->set_anchoredPosition(Vector2{0.0f, 0.0f});
    contentRect->set_sizeDelta(Vector2{0.0f, 28.0f});
    Ref<RectTransform> itemRect = RectOf(item);
    SetAnchors(itemRect, Vector2{0.0f, 0.5f}, Vector2{1.0f, 0.5f});
    itemRect->set_sizeDelta(Vector2{0.0f, 20.0f});
    Ref<RectTransform> itemBackgroundRect = RectOf(itemBackground);
    SetAnchors(itemBackgroundRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
    itemBackgroundRect->set_sizeDelta(Vector2{0.0f, 0.0f});
    Ref<RectTransform> itemCheckmarkRect = RectOf(itemCheckmark);
    SetAnchors(itemCheckmarkRect, Vector2{0.0f, 0.5f}, Vector2{0.0f, 0.5f});
    itemCheckmarkRect->set_sizeDelta(Vector2{20.0f, 20.0f});
    itemCheckmarkRect->set_anchoredPosition(Vector2{10.0f, 0.0f});
    Inset(RectOf(itemLabel), Vector2{20.0f, 1.0f}, Vector2{-10.0f, -2.0f});

    templateObject->SetActive(false);
    return root;
}

Ref<GameObject> StandardControls::BuildScrollView(Resources resources)
{
    Ref<GameObject> root = MakeRoot(S(Names::kScrollView), Vector2{200.0f, 200.0f}, Types<RectTransform, CanvasRenderer, Image, ScrollRect>());
    Ref<GameObject> viewport = MakeChild(S(Names::kViewport), root, Types<RectTransform, CanvasRenderer, Image, Mask>());
    Ref<GameObject> content = MakeChild(S(Names::kContent), viewport, Types<RectTransform>());

    Ref<GameObject> horizontal = BuildScrollbar(resources);
    horizontal->set_name(S(Names::kHorizontalScrollbar));
    AttachToParent(horizontal, root);
    Ref<RectTransform> horizontalRect = RectOf(horizontal);
    SetAnchors(horizontalRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f});
    horizontalRect->set_pivot(Vector2{0.0f, 0.0f});
    horizontalRect->set_sizeDelta(Vector2{0.0f, horizontalRect->get_sizeDelta().y});

    Ref<GameObject> vertical = BuildScrollbar(resources);
    vertical->set_name(S(Names::kVerticalScrollbar));
    AttachToParent(vertical, root);
    PlaceVerticalScrollbar(vertical);

    Ref<RectTransform> viewportRect = RectOf(viewport);
    SetAnchors(viewportRect, Vector2{0.0f, 0.0f}, Vector2{1.0f, 1.0f});
    viewportRect->set_sizeDelta(Vector2{0.0f, 0.0f});
    viewportRect->set_pivot(Vector2{0.0f, 1.0f});
    Ref<RectTransform> contentRect = RectOf(content);
    SetAnchors(contentRect, Vector2{0.0f, 1.0f}, Vector2{1.0f, 1.0f});
    contentRect->set_sizeDelta(Vector2{0.0f, 300.0f});
    contentRect->set_pivot(Vector2{0.0f, 1.0f});

    Ref<ScrollRect> scrollRect = root->GetComponent<ScrollRect>();
    scrollRect->set_content(contentRect);
    scrollRect->set_viewport(viewportRect);
    scrollRect->set_horizontalScrollbar(horizontal->GetComponent<Scrollbar>());
    scrollRect->set_verticalScrollbar(vertical->GetComponent<Scrollbar>());
    scrollRect->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_horizontalScrollbarSpacing(kScrollbarSpacing);
    scrollRect->set_verticalScrollbarSpacing(kScrollbarSpacing);

    SetImage(root->GetComponent<Image>(), resources.backdrop, true, &panelTint);
    viewport->GetComponent<Mask>()->set_showMaskGraphic(false);
    SetImage(viewport->GetComponent<Image>(), resources.clipMask, true, nullptr);
    return root;
}
} // namespace QuarnEngine::UI
