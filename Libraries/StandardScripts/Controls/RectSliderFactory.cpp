/*
 * Assembles the slider from the root down: root and slider component first, then the selection
 * rectangle, then the handles. Two tables drive the handles, one with their geometry by kind and
 * one pairing each kind with a name and the slider field that receives its transform. Handles are
 * created without a parent and attached together at the end, taking their layer from the selection
 * rectangle, which took it from the root.
 */
#include "Libraries/StandardScripts/Controls/RectSliderFactory.h"

#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <iterator>
#include <vector>

namespace Ostrevan
{
namespace
{
using QuarnEngine::GameObject;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;

constexpr const char* kUiLayerName = "UI";
constexpr const char* kRootName = "RectSlider";
constexpr const char* kSelectionName = "Selection";

// Anchors are fractions of the parent and offsets are distances from them. The left edge's row
// gives a strip 20 wide that stops 20 short of both ends, so it is 260 high in a selection 300
// high.
struct HandleGeometry
{
    Vector2 anchorMin, anchorMax, offsetMin, offsetMax;
    int axis; // of the local position to set: 0 x, 1 y, -1 none
    float position;
};

// By kind: left, right, top and bottom edge, rotate corner, move centre.
constexpr HandleGeometry kGeometry[] = {
    {{0, 0}, {0, 1}, {0, 20}, {20, -20}, 0, 10},
    {{1, 0}, {1, 1}, {0, 20}, {20, -20}, 0, -10},
    {{0, 1}, {1, 1}, {20, -20}, {-20, 0}, 1, -10},
    {{0, 0}, {1, 0}, {20, -20}, {-20, 0}, 1, 10},
    {{1, 1}, {1, 1}, {-10, -10}, {10, 10}, -1, 0},
    {{0.5f, 0.5f}, {0.5f, 0.5f}, {-10, -10}, {10, 10}, -1, 0},
};

struct HandleSlot
{
    // Indexes kGeometry, so the rows there must keep their order; it is not the position in
    // kHandles, where kind 5 precedes kind 4.
    int32_t kind;
    const char* name;
    Ref<RectTransform> RectSlider::*field;
};

// In creation and parenting order.
const HandleSlot kHandles[] = {
    {0, "XMinHandle", &RectSlider::xMinHandle}, {1, "XMaxHandle", &RectSlider::xMaxHandle},
    {2, "YMaxHandle", &RectSlider::yMaxHandle}, {3, "YMinHandle", &RectSlider::yMinHandle},
    {5, "MoveHandle", &RectSlider::moveHandle}, {4, "RotateHandle", &RectSlider::rotateHandle},
};

Ref<GameObject> NewObject(const char* name)
{
    return ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
}
} // namespace

Ref<GameObject> RectSliderFactory::Create()
{
    Ref<GameObject> root = NewObject(kRootName);
    // Added before the slider, which takes its own RectTransform as the drag area when none is
    // set.
    root->AddComponent<RectTransform>();
    // Must precede the parenting below, since SetParentAndLayer copies the parent's layer.
    root->set_layer(QuarnEngine::LayerMask::NameToLayer(System::String::FromUtf8(kUiLayerName)));
    Ref<RectSlider> slider = root->AddComponent<RectSlider>();
    slider->set_transition(QuarnEngine::UI::Selectable::Transition::None);
    slider->set_targetGraphic(Ref<QuarnEngine::UI::Graphic>());

    Ref<GameObject> selection = NewObject(kSelectionName);
    Ref<RectTransform> selectionRect = selection->AddComponent<RectTransform>();
    selectionRect->set_pivot(Vector2{0.5f, 0.5f});
    SetParentAndLayer(selection, root);
    slider->set_selectionRect(selectionRect);
    // With the default limits 0 to 1 this puts the anchors at 0 and 1, so the selection fills the
    // root.
    slider->set_value(RectSliderValue{0.0f, 1.0f, 0.0f, 1.0f, 0.0f});
    root->GetComponent<RectTransform>()->set_sizeDelta(Vector2{300.0f, 300.0f});

    std::vector<Ref<GameObject>> handles;
    for (const HandleSlot& slot : kHandles)
    {
        // The member pointer in the slot selects which public handle field of the slider is
        // filled.
        Ref<GameObject> handle = CreateHandle(System::String::FromUtf8(slot.name), slot.kind);
        (*slider).*slot.field = handle->GetComponent<RectTransform>();
        handles.push_back(handle);
    }
    for (const Ref<GameObject>& handle : handles)
        SetParentAndLayer(handle, selection);
    return root;
}

Ref<GameObject> RectSliderFactory::CreateHandle(Ref<System::String> name, int32_t kind)
{
    Ref<GameObject> handle = ScriptRuntime::New<GameObject>(name);
    Ref<RectTransform> rect = handle->AddComponent<RectTransform>();
    handle->AddComponent<QuarnEngine::UI::Image>();
    ApplyHandleColors(handle->AddComponent<RectSliderHandle>());
    rect->set_pivot(Vector2{0.5f, 0.5f});
    // Keeps the table index in range; by now the handle already has its image, colours and pivot.
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kGeometry)))
        return handle;
    const HandleGeometry& g = kGeometry[kind];
    rect->set_anchorMin(g.anchorMin);
    rect->set_anchorMax(g.anchorMax);
    rect->set_offsetMin(g.offsetMin);
    rect->set_offsetMax(g.offsetMax);
    if (g.axis >= 0)
    {
        // Moves the centre of an edge strip along one axis. The right edge's offsets 0 and 20 put
        // the centre at 10, outside the edge; -10 brings the strip inside.
        QuarnEngine::Vector3 position = rect->get_localPosition();
        (g.axis == 0 ? position.x : position.y) = g.position;
        rect->set_localPosition(position);
    }
    return handle;
}

void RectSliderFactory::ApplyHandleColors(Ref<QuarnEngine::UI::Selectable> selectable)
{
    // The block is a local copy, so the greys take effect only through set_colors.
    QuarnEngine::UI::ColorBlock colors = selectable->get_colors();
    colors.m_HighlightedColor = QuarnEngine::Color{0.882f, 0.882f, 0.882f, 1.0f};
    colors.m_PressedColor = QuarnEngine::Color{0.698f, 0.698f, 0.698f, 1.0f};
    colors.m_DisabledColor = QuarnEngine::Color{0.521f, 0.521f, 0.521f, 1.0f};
    selectable->set_colors(colors);
}

void RectSliderFactory::SetParentAndLayer(Ref<GameObject> child, Ref<GameObject> parent)
{
    if (!parent)
        return;
    child->get_transform()->SetParent(parent->get_transform(), false);
    SetLayerRecursively(child, parent->get_layer());
}

// Recursion ends at objects without children.
void RectSliderFactory::SetLayerRecursively(Ref<GameObject> gameObject, int32_t layer)
{
    gameObject->set_layer(layer);
    Ref<QuarnEngine::Transform> transform = gameObject->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerRecursively(transform->GetChild(i)->get_gameObject(), layer);
}
} // namespace Ostrevan
