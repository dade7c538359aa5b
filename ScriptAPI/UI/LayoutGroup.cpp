#include "ScriptAPI/UI/LayoutGroup.h"

#include "Runtime/Math/RectOffset.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/LayoutComponents.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/LayoutRebuilder.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// True when at least one component is a layout group, enabled or not.
bool HasLayoutGroup(const Ref<Component>& on)
{
    LayoutComponentList scratch;
    const LayoutComponentList& components = LayoutComponents::Of(on, scratch);
    return std::any_of(components.begin(), components.end(), [](const LayoutComponent& entry) { return entry.group; });
}

// Left out when it has ignorers and every one of them (enabled or not) ignores layout.
bool IsIgnored(const LayoutComponentList& components)
{
    bool anyIgnorer = false;
    for (const LayoutComponent& entry : components)
    {
        if (entry.ignorerView == nullptr)
            continue;
        if (!entry.ignorerView->get_ignoreLayout())
            return false;
        anyIgnorer = true;
    }
    return anyIgnorer;
}

float Along(Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}

void SetComponent(Vector2& value, int32_t axis, float component)
{
    (axis == 0 ? value.x : value.y) = component;
}

// SetChildAlongAxisWithScale with a size, without a counted copy of the reference.
void PlaceChild(const Ref<RectTransform>& rect, int32_t axis, float pos, float size, float scaleFactor)
{
    if (rect)
        rect->SetLayoutAlongAxis(axis, pos, size, scaleFactor);
}

float ScaleComponent(const Ref<RectTransform>& rect, int32_t axis)
{
    const Vector3 scale = rect->get_localScale();
    return axis == 0 ? scale.x : scale.y;
}
} // namespace

void LayoutGroup::Ctor()
{
    m_Padding = ScriptRuntime::New<RectOffset>();
    m_RectChildren = ScriptRuntime::New<System::Collections::Generic::List<RectTransform>>();
    UIBehaviour::Ctor();
    if (!m_Padding)
        m_Padding = ScriptRuntime::New<RectOffset>();
}

void LayoutGroup::set_padding(Ref<RectOffset> value)
{
    SetAndMarkDirty(*this, m_Padding, value);
}

Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = ScriptRuntime::As<RectTransform>(get_transform());
    return m_Rect;
}

int32_t LayoutGroup::PaddingAlong(int32_t axis)
{
    const ::RectOffset* offset = m_Padding ? m_Padding->GetNative() : nullptr;
    if (offset == nullptr)
        return 0;
    return axis == 0 ? offset->m_Left + offset->m_Right : offset->m_Top + offset->m_Bottom;
}

int32_t LayoutGroup::PaddingStart(int32_t axis)
{
    const ::RectOffset* offset = m_Padding ? m_Padding->GetNative() : nullptr;
    if (offset == nullptr)
        return 0;
    return axis == 0 ? offset->m_Left : offset->m_Top;
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    m_RectChildren->Clear();
    m_ChildNodes.clear();
    m_ChildRects.clear();
    Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return;
    // Also when called outside a rebuild, so that the nodes can be read.
    const LayoutComponents::RebuildScope scope;
    LayoutNode* node = &LayoutComponents::NodeOf(rect);
    // The children are asked again at each step: an ignorer's answer may have changed them.
    for (size_t i = 0; i < LayoutComponents::ChildrenOf(node).size(); ++i)
    {
        LayoutNode* const child = node->children[i];
        if (child == nullptr || !child->rect || !child->gameObject->get_activeInHierarchy() ||
            IsIgnored(child->components))
            continue;
        m_RectChildren->Add(child->rect);
        m_ChildNodes.push_back(child);
        m_ChildRects.push_back(child->rect.Get());
    }
    m_ChildNodesGeneration = LayoutComponents::Generation();
}

const LayoutComponentList* LayoutGroup::KeptComponentsOf(int32_t index, const Ref<RectTransform>& child)
{
    const size_t at = static_cast<size_t>(index);
    // The generation first: a node of an older one may have been handed to another rectangle since.
    if (m_ChildNodesGeneration != LayoutComponents::Generation() || at >= m_ChildRects.size() ||
        m_ChildRects[at] != child.Get())
        return nullptr;
    return &m_ChildNodes[at]->components;
}

void LayoutGroup::ElementSizesOf(int32_t index, const Ref<RectTransform>& child, int32_t axis, float& min,
                                 float& preferred, float& flexible)
{
    const LayoutComponentList* const components = KeptComponentsOf(index, child);
    if (components == nullptr)
    {
        LayoutUtility::GetLayoutSizes(child, axis, min, preferred, flexible);
        return;
    }
    if (LayoutComponents::RunningRebuild() == 0)
    {
        LayoutUtility::GetLayoutSizes(*components, axis, min, preferred, flexible);
        return;
    }
    const size_t at = static_cast<size_t>(index);
    const LayoutNode* const node = m_ChildNodes[at];
    LayoutAxisSizes& kept = axis == 0 ? m_KeptWidths : m_KeptHeights;
    if (kept.generation != m_ChildNodesGeneration)
    {
        kept.children.clear();
        kept.generation = m_ChildNodesGeneration;
    }
    if (kept.children.size() < m_ChildNodes.size())
        kept.children.resize(m_ChildNodes.size());
    LayoutAxisSizes::Sizes& sizes = kept.children[at];
    // Only a node of stated sizes only has an entry: while no element changed, the entry answers without
    // the node or its elements being read.
    const uint64_t changes = LayoutElement::StatedSizeChanges();
    if (sizes.node != node || sizes.currentAt != changes)
    {
        if (!node->onlyStatedSizes)
        {
            LayoutUtility::GetLayoutSizes(*components, axis, min, preferred, flexible);
            return;
        }
        uint64_t stamp = 0;
        for (const LayoutComponent& entry : *components)
            stamp = std::max(stamp, static_cast<const LayoutElement*>(entry.elementView)->StatedSizeStamp());
        if (sizes.node != node || sizes.stamp != stamp)
        {
            LayoutUtility::GetStatedLayoutSizes(*components, axis, min, preferred, flexible);
            sizes = LayoutAxisSizes::Sizes{min, preferred, flexible, node, stamp, changes};
            return;
        }
        sizes.currentAt = changes;
    }
    min = sizes.min;
    preferred = sizes.preferred;
    flexible = sizes.flexible;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    SetComponent(m_TotalMinSize, axis, totalMin);
    SetComponent(m_TotalPreferredSize, axis, totalPreferred);
    SetComponent(m_TotalFlexibleSize, axis, totalFlexible);
}

float LayoutGroup::GetAlignmentOnAxis(int32_t axis)
{
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    return axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    return StartOffsetIn(axis, requiredSpaceWithoutPadding, Along(get_rectTransform()->get_rect().get_size(), axis));
}

float LayoutGroup::StartOffsetIn(int32_t axis, float requiredSpaceWithoutPadding, float available)
{
    const float requiredSpace = requiredSpaceWithoutPadding + static_cast<float>(PaddingAlong(axis));
    const float surplus = available - requiredSpace;
    return static_cast<float>(PaddingStart(axis)) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos)
{
    SetChildAlongAxisWithScale(rect, axis, pos, 1.0f);
}

void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size)
{
    SetChildAlongAxisWithScale(rect, axis, pos, size, 1.0f);
}

void LayoutGroup::SetChildAlongAxisWithScale(Ref<RectTransform> rect, int32_t axis, float pos, float scaleFactor)
{
    if (!rect)
        return;
    SetChildAlongAxisWithScale(rect, axis, pos, Along(rect->get_sizeDelta(), axis), scaleFactor);
}

void LayoutGroup::SetChildAlongAxisWithScale(Ref<RectTransform> rect, int32_t axis, float pos, float size,
                                             float scaleFactor)
{
    if (!rect)
        return;
    rect->SetLayoutAlongAxis(axis, pos, size, scaleFactor);
}

bool LayoutGroup::get_isRootLayoutGroup()
{
    Ref<Transform> parent = get_transform()->get_parent();
    return !parent || !HasLayoutGroup(parent);
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    if (CanvasUpdateRegistry::IsRebuildingLayout())
        StartCoroutine(DelayedSetDirty());
    else
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

Ref<System::Collections::IEnumerator> LayoutGroup::DelayedSetDirty()
{
    co_yield nullptr;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnDidApplyAnimationProperties()
{
    SetDirty();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    if (get_isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::OnTransformChildrenChanged()
{
    SetDirty();
}

float HorizontalOrVerticalLayoutGroup::ScaleOf(const Ref<RectTransform>& child, int32_t axis)
{
    return UseScale(axis) ? ScaleComponent(child, axis) : 1.0f;
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(Ref<RectTransform> child, int32_t axis, bool controlSize,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible)
{
    ChildSizesAt(-1, child, axis, controlSize, childForceExpand, min, preferred, flexible);
}

void HorizontalOrVerticalLayoutGroup::ChildSizesAt(int32_t index, const Ref<RectTransform>& child, int32_t axis,
                                                   bool controlSize, bool childForceExpand, float& min,
                                                   float& preferred, float& flexible)
{
    if (controlSize)
        ElementSizesOf(index, child, axis, min, preferred, flexible);
    else
    {
        min = preferred = Along(child->get_sizeDelta(), axis);
        flexible = 0.0f;
    }
    if (childForceExpand)
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float padding = static_cast<float>(PaddingAlong(axis));
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    const bool alongOtherAxis = isVertical != (axis == 1);
    const Ref<System::Collections::Generic::List<RectTransform>>& children = get_rectChildren();
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        const Ref<RectTransform>& child = (*children)[i];
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        ChildSizesAt(i, child, axis, ControlSize(axis), ForceExpand(axis), min, preferred,
                   flexible);
        if (UseScale(axis))
        {
            const float scale = ScaleComponent(child, axis);
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (alongOtherAxis)
        {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && children->Count() > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = Along(get_rectTransform()->get_rect().get_size(), axis);
    const bool controlSize = ControlSize(axis);
    const bool forceExpand = ForceExpand(axis);
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    const Ref<System::Collections::Generic::List<RectTransform>>& children = get_rectChildren();
    if (alongOtherAxis)
    {
        const float innerSize = size - static_cast<float>(PaddingAlong(axis));
        for (int32_t i = 0; i < children->Count(); ++i)
        {
            const Ref<RectTransform>& child = (*children)[i];
            float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
            ChildSizesAt(i, child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scaleFactor = ScaleOf(child, axis);
            // Raised to the minimum first, so a minimum above the maximum wins.
            const float maximum = flexible > 0.0f ? size : preferred;
            const float requiredSpace = innerSize < min ? min : std::min(innerSize, maximum);
            const float startOffset = StartOffsetIn(axis, requiredSpace * scaleFactor, size);
            if (controlSize)
                PlaceChild(child, axis, startOffset, requiredSpace, scaleFactor);
            else
                SetChildAlongAxisWithScale(
                    child, axis, startOffset + (requiredSpace - Along(child->get_sizeDelta(), axis)) * alignment,
                    scaleFactor);
        }
        return;
    }
    float pos = static_cast<float>(PaddingStart(axis));
    float itemFlexibleMultiplier = 0.0f;
    const float surplusSpace = size - GetTotalPreferredSize(axis);
    if (surplusSpace > 0.0f)
    {
        if (GetTotalFlexibleSize(axis) == 0.0f)
            pos = StartOffsetIn(axis, GetTotalPreferredSize(axis) - static_cast<float>(PaddingAlong(axis)), size);
        else if (GetTotalFlexibleSize(axis) > 0.0f)
            itemFlexibleMultiplier = surplusSpace / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0.0f;
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        const Ref<RectTransform>& child = (*children)[i];
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        ChildSizesAt(i, child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scaleFactor = ScaleOf(child, axis);
        float childSize = Mathf::Lerp(min, preferred, minMaxLerp);
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize)
            PlaceChild(child, axis, pos, childSize, scaleFactor);
        else
            SetChildAlongAxisWithScale(child, axis, pos + (childSize - Along(child->get_sizeDelta(), axis)) * alignment,
                                       scaleFactor);
        pos += childSize * scaleFactor + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

void GridLayoutGroup::set_constraintCount(int32_t value)
{
    SetAndMarkDirty(*this, m_ConstraintCount, std::max(1, value));
}

int32_t GridLayoutGroup::CellsThatFit(int32_t axis, float length)
{
    const float step = Along(m_CellSize, axis) + Along(m_Spacing, axis);
    if (step <= 0.0f)
        return INT_MAX;
    const float cells = std::floor((length - static_cast<float>(PaddingAlong(axis)) + Along(m_Spacing, axis) + 0.001f) / step);
    // Also keeps a count beyond the int range (a tiny cell) from overflowing.
    return cells >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int32_t>(cells));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t count = get_rectChildren()->Count();
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = m_ConstraintCount;
    else if (m_Constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns =
            static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(m_ConstraintCount) - 0.001f));
    else
    {
        minColumns = 1;
        preferredColumns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float padding = static_cast<float>(PaddingAlong(0));
    SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x,
                          -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t count = get_rectChildren()->Count();
    int32_t rows = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
        rows = static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(m_ConstraintCount) - 0.001f));
    else if (m_Constraint == Constraint::FixedRowCount)
        rows = m_ConstraintCount;
    else
    {
        const int32_t cellCountX = CellsThatFit(0, get_rectTransform()->get_rect().get_width());
        rows = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    }
    const float minSpace = static_cast<float>(PaddingAlong(1)) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(rows) -
                           m_Spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const Ref<System::Collections::Generic::List<RectTransform>>& children = get_rectChildren();
    const int32_t count = children->Count();
    if (axis == 0)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const Ref<RectTransform>& child = (*children)[i];
            child->set_anchorMin(Vector2{0.0f, 1.0f});
            child->set_anchorMax(Vector2{0.0f, 1.0f});
            child->set_sizeDelta(m_CellSize);
        }
        return;
    }
    const Vector2 size = get_rectTransform()->get_rect().get_size();
    auto dividedUp = [count](int32_t fixed) { return fixed >= count ? 1 : count / fixed + (count % fixed > 0 ? 1 : 0); };
    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        cellCountX = m_ConstraintCount;
        cellCountY = dividedUp(cellCountX);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = m_ConstraintCount;
        cellCountX = dividedUp(cellCountY);
    }
    else
    {
        cellCountX = CellsThatFit(0, size.x);
        cellCountY = CellsThatFit(1, size.y);
    }
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t cellsPerMainAxis = 0;
    int32_t actualCellCountX = 0;
    int32_t actualCellCountY = 0;
    if (m_StartAxis == Axis::Horizontal)
    {
        cellsPerMainAxis = cellCountX;
        actualCellCountX = std::clamp(cellCountX, 1, std::max(1, count));
        actualCellCountY = std::clamp(
            cellCountY, 1, std::max(1, static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)))));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = std::clamp(cellCountY, 1, std::max(1, count));
        actualCellCountX = std::clamp(
            cellCountX, 1, std::max(1, static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)))));
    }
    const Vector2 requiredSpace{
        static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
        static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y};
    const Vector2 startOffset{StartOffsetIn(0, requiredSpace.x, size.x), StartOffsetIn(1, requiredSpace.y, size.y)};
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t positionX = 0;
        int32_t positionY = 0;
        if (m_StartAxis == Axis::Horizontal)
        {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        const Ref<RectTransform>& child = (*children)[i];
        SetChildAlongAxis(child, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX), m_CellSize.x);
        SetChildAlongAxis(child, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY), m_CellSize.y);
    }
}
} // namespace QuarnEngine::UI
