#pragma once
// The steps of an open drop-down list that do not depend on the text component the drop-down draws
// with: the template's shape checks, the item slots measured on the item template, the items linked for
// navigation and stacked from the top, the list fitted to its items and mirrored where it would leave
// the root canvas, the blocker's body, and the index of a chosen item. Shared by the canvas UI's
// drop-down and the text mesh package's. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"

#include <cstdint>

namespace QuarnEngine
{
class Canvas;
} // namespace QuarnEngine

namespace QuarnEngine::UI
{
class Toggle;

namespace DropdownList
{
// The sorting order the prepared template's canvas takes; the blocker sorts one below the list.
constexpr int32_t kListSortingOrder = 30000;
constexpr float kFadeDuration = 0.15f;

enum class TemplateFault : int32_t
{
    None,
    // No toggle in the template, or the toggle on the template's own object.
    NoItem,
    ItemParentNotRect,
    TextOutsideItem,
    ImageOutsideItem,
};

// The checks in order, the first failure reported; a missing text or image transform is not checked.
TemplateFault CheckTemplate(const ScriptRuntime::Ref<RectTransform>& templateRect, const ScriptRuntime::Ref<Toggle>& itemToggle,
                            const ScriptRuntime::Ref<Transform>& itemText, const ScriptRuntime::Ref<Transform>& itemImage);
// The template's own canvas (sorting overridden, kListSortingOrder) and canvas group, fetched or added.
void PrepareListCanvas(const ScriptRuntime::Ref<GameObject>& templateObject);

// Where the items go in the content, measured on the item template.
struct ItemSlots
{
    Vector2 offsetMin;
    Vector2 offsetMax;
    Vector2 itemSize;
};
ItemSlots MeasureItemTemplate(const ScriptRuntime::Ref<RectTransform>& content, const ScriptRuntime::Ref<RectTransform>& itemTemplate);
// Explicit navigation between neighbours: the previous one's down and right, the next one's up and left.
void LinkNeighbours(const ScriptRuntime::Ref<Toggle>& previous, const ScriptRuntime::Ref<Toggle>& next);
// The content as tall as its items; the list shrunk by what it has beyond the content.
void FitToItems(const ScriptRuntime::Ref<RectTransform>& content, const ScriptRuntime::Ref<RectTransform>& list, const ItemSlots& slots,
                int32_t itemCount);
// Mirrors the list on each axis where a world corner lies outside the root canvas's rectangle (beyond
// float rounding), so a list below its control that would run off the bottom opens above it.
void FlipWhereOutside(const ScriptRuntime::Ref<RectTransform>& list, const ScriptRuntime::Ref<Canvas>& rootCanvas);
// Item `index` of `count`, stacked from the top of the content.
void PlaceItem(const ScriptRuntime::Ref<RectTransform>& item, const ItemSlots& slots, int32_t index, int32_t count);
// A full-canvas object under the root canvas sorted just below the list's canvas, with a fully
// transparent image (and the canvas renderer a graphic is hit through); the caller adds the ray caster
// and the click.
ScriptRuntime::Ref<GameObject> MakeBlockerBody(ScriptRuntime::Ref<System::String> name, const ScriptRuntime::Ref<Canvas>& rootCanvas,
                                               const ScriptRuntime::Ref<GameObject>& list);
// The option index of a chosen item: its place among its parent's children less the item template at
// 0; -1 when it is not found there or is the template.
int32_t ChosenIndex(const ScriptRuntime::Ref<Toggle>& toggle);
// The list's canvas group alpha, 1 without one; setting it does nothing without a list or group.
float ListAlpha(const ScriptRuntime::Ref<GameObject>& list);
void SetListAlpha(const ScriptRuntime::Ref<GameObject>& list, float alpha);
} // namespace DropdownList
} // namespace QuarnEngine::UI
