/*
 * Builds the geometry and checks behind an open drop-down list, keeping no state of its own: what
 * carries over between calls sits in the objects passed in and in the measured slots. The slots
 * have to be measured while the content still has its template size, because fitting overwrites
 * that size and both fitting and placing read the slots. Mirroring reads the list's corners, so it
 * belongs after fitting. The blocker takes its sorting from the list's canvas, so that canvas must
 * exist first.
 */
#include "ScriptAPI/UI/DropdownList.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace QuarnEngine::UI::DropdownList
{
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kAxisCount = 2;
constexpr int32_t kCornerCount = 4;

// A corner resting on an edge counts as inside even when rounding puts it a hair beyond, so a list
// flush with the canvas is not mirrored.
bool Outside(float value, float minimum, float maximum)
{
    return (value < minimum && !Mathf::Approximately(value, minimum)) || (value > maximum && !Mathf::Approximately(value, maximum));
}
} // namespace

TemplateFault CheckTemplate(const Ref<RectTransform>& templateRect, const Ref<Toggle>& itemToggle, const Ref<Transform>& itemText,
                            const Ref<Transform>& itemImage)
{
    // The null test has to come first, since every later check goes through the toggle's
    // transform.
    if (!itemToggle || itemToggle->get_transform() == Ref<Transform>(templateRect))
        return TemplateFault::NoItem;
    Ref<Transform> item = itemToggle->get_transform();
    if (!ScriptRuntime::Is<RectTransform>(item->get_parent()))
        return TemplateFault::ItemParentNotRect;
    // IsChildOf also accepts the item's own transform, so a text on the toggle's object passes.
    if (itemText && !itemText->IsChildOf(item))
        return TemplateFault::TextOutsideItem;
    if (itemImage && !itemImage->IsChildOf(item))
        return TemplateFault::ImageOutsideItem;
    return TemplateFault::None;
}

void PrepareListCanvas(const Ref<GameObject>& templateObject)
{
    Ref<Canvas> listCanvas = GetOrAdd<Canvas>(templateObject);
    listCanvas->set_overrideSorting(true);
    listCanvas->set_sortingOrder(kListSortingOrder);
    // The result is dropped because only the group's presence matters here: SetListAlpha does
    // nothing without one.
    GetOrAdd<CanvasGroup>(templateObject);
}

// Each rectangle is relative to its own pivot; adding the item's local position brings it into the
// content's space, which holds for an unscaled direct child. With 4 units of padding at bottom and
// top, offsetMin.y is 4 and offsetMax.y is -4.
ItemSlots MeasureItemTemplate(const Ref<RectTransform>& content, const Ref<RectTransform>& itemTemplate)
{
    const Rect contentBounds = content->get_rect();
    const Rect itemBounds = itemTemplate->get_rect();
    const Vector3 position = itemTemplate->get_localPosition();
    const Vector2 shift{position.x, position.y};
    return ItemSlots{itemBounds.get_min() - contentBounds.get_min() + shift, itemBounds.get_max() - contentBounds.get_max() + shift,
                     Vector2{itemBounds.get_width(), itemBounds.get_height()}};
}

void LinkNeighbours(const Ref<Toggle>& previous, const Ref<Toggle>& next)
{
    // The navigation is read, changed and written back whole, so linking A to B and then B to C
    // keeps B's up and left on A.
    Selectable::Navigation before = previous->get_navigation();
    before.m_Mode = Selectable::NavigationMode::Explicit;
    before.m_SelectOnDown = next;
    before.m_SelectOnRight = next;
    previous->set_navigation(before);
    Selectable::Navigation after = next->get_navigation();
    after.m_Mode = Selectable::NavigationMode::Explicit;
    after.m_SelectOnUp = previous;
    after.m_SelectOnLeft = previous;
    next->set_navigation(after);
}

void FitToItems(const Ref<RectTransform>& content, const Ref<RectTransform>& list, const ItemSlots& slots, int32_t itemCount)
{
    Vector2 contentSize = content->get_sizeDelta();
    // offsetMax.y is negative for padding at the top, so subtracting it adds that padding: offsets
    // 4 and -4 with three items of 20 give 4 + 60 + 4 = 68.
    contentSize.y = slots.offsetMin.y + slots.itemSize.y * static_cast<float>(itemCount) - slots.offsetMax.y;
    content->set_sizeDelta(contentSize);
    // Read after the content is resized. A list of 150 over a content of 68 loses 82; a list
    // shorter than its content keeps its height.
    const float extra = list->get_rect().get_height() - content->get_rect().get_height();
    if (extra > 0.0f)
    {
        Vector2 listSize = list->get_sizeDelta();
        listSize.y -= extra;
        list->set_sizeDelta(listSize);
    }
}

void FlipWhereOutside(const Ref<RectTransform>& list, const Ref<Canvas>& rootCanvas)
{
    Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(kCornerCount);
    // Corners are taken once, before any mirroring, so the second axis is judged on the original
    // position. Each axis is mirrored at most once and the result is not tested again.
    list->GetWorldCorners(corners);
    Ref<RectTransform> rootRect = ScriptRuntime::Cast<RectTransform>(rootCanvas->get_transform());
    const Rect bounds = rootRect->get_rect();
    for (int32_t axis = 0; axis < kAxisCount; ++axis)
    {
        bool outside = false;
        for (int32_t i = 0; i < kCornerCount && !outside; ++i)
        {
            const Vector3 corner = rootRect->InverseTransformPoint((*corners)[i]);
            outside = axis == 0 ? Outside(corner.x, bounds.get_min().x, bounds.get_max().x)
                                : Outside(corner.y, bounds.get_min().y, bounds.get_max().y);
        }
        if (outside)
            RectTransformUtility::FlipLayoutOnAxis(list, axis, false, false);
    }
}

void PlaceItem(const Ref<RectTransform>& item, const ItemSlots& slots, int32_t index, int32_t count)
{
    Vector2 anchorMin = item->get_anchorMin();
    Vector2 anchorMax = item->get_anchorMax();
    // With both anchors on the parent's bottom edge, the anchored position counts up from there
    // and sizeDelta.y is the plain height.
    anchorMin.y = 0.0f;
    anchorMax.y = 0.0f;
    item->set_anchorMin(anchorMin);
    item->set_anchorMax(anchorMax);
    Vector2 position = item->get_anchoredPosition();
    // Index 0 gets the highest slot. For offset 4, height 20, three items and a pivot of 0.5, it
    // lands at 4 + 40 + 10 = 54, covering 44 to 64 and leaving the top 4 of 68 free.
    position.y = slots.offsetMin.y + slots.itemSize.y * static_cast<float>(count - 1 - index) + slots.itemSize.y * item->get_pivot().y;
    item->set_anchoredPosition(position);
    Vector2 size = item->get_sizeDelta();
    size.y = slots.itemSize.y;
    item->set_sizeDelta(size);
}

Ref<GameObject> MakeBlockerBody(Ref<System::String> name, const Ref<Canvas>& rootCanvas, const Ref<GameObject>& list)
{
    Ref<GameObject> blocker = ScriptRuntime::New<GameObject>(name);
    Ref<RectTransform> rect = blocker->AddComponent<RectTransform>();
    rect->SetParent(rootCanvas->get_transform(), false);
    // Anchors on opposite corners with a zero size delta make the blocker follow the root canvas's
    // size.
    rect->set_anchorMin(Vector2{0.0f, 0.0f});
    rect->set_anchorMax(Vector2{1.0f, 1.0f});
    rect->set_sizeDelta(Vector2{0.0f, 0.0f});

    Ref<Canvas> canvas = blocker->AddComponent<Canvas>();
    canvas->set_overrideSorting(true);
    Ref<Canvas> listCanvas = list->GetComponent<Canvas>();
    // Sorting orders compare only within one layer, so the layer is copied before going one below
    // the list.
    canvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    canvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);

    // A graphic is hit only through its canvas renderer, which adding a graphic does not bring along.
    blocker->AddComponent<CanvasRenderer>();
    blocker->AddComponent<Image>()->set_color(Color{0.0f, 0.0f, 0.0f, 0.0f});
    return blocker;
}

// Relies on the item template staying first among the siblings and the items following in option
// order: the child at 2 gives option 1.
int32_t ChosenIndex(const Ref<Toggle>& toggle)
{
    Ref<Transform> self = toggle->get_transform();
    Ref<Transform> parent = self->get_parent();
    for (int32_t i = 0; parent && i < parent->get_childCount(); ++i)
    {
        if (parent->GetChild(i) == self)
            return i - 1;
    }
    return -1;
}

float ListAlpha(const Ref<GameObject>& list)
{
    Ref<CanvasGroup> group = list ? list->GetComponent<CanvasGroup>() : Ref<CanvasGroup>();
    return group ? group->get_alpha() : 1.0f;
}

void SetListAlpha(const Ref<GameObject>& list, float alpha)
{
    if (!list)
        return;
    if (Ref<CanvasGroup> group = list->GetComponent<CanvasGroup>())
        group->set_alpha(alpha);
}
} // namespace QuarnEngine::UI::DropdownList
