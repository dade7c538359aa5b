/*
 * Arranges children in a grid of equal cells. The two input passes turn the child count and the
 * constraint into sizes for the group, and SetCellsAlongAxis then sizes and places the children.
 * Without a fixed row or column count, the height depends on the group's current width, so the
 * width has to be settled before the vertical input is calculated. Placement is split unevenly:
 * axis 0 writes anchors and sizes, while axis 1 sets positions on both axes, because a cell's
 * column and row both come from the same child index.
 */
#include "ScriptAPI/UI/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace GridLayoutGroupCpp
{
float Along(Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}
} // namespace GridLayoutGroupCpp

void GridLayoutGroup::set_constraintCount(int32_t value)
{
    // At least 1, because the count is used as a divisor when rows or columns are worked out.
    SetAndMarkDirty(*this, m_ConstraintCount, std::max(1, value));
}

// Adding one spacing to the free length makes up for the last cell having none after it. With
// length 310, padding 20, cell 90 and spacing 10, (310 - 20 + 10) / 100 gives 3. The 0.001 keeps
// an exact fit from rounding down to one cell fewer.
int32_t GridLayoutGroup::CellsThatFit(int32_t axis, float length)
{
    const float step = GridLayoutGroupCpp::Along(m_CellSize, axis) + GridLayoutGroupCpp::Along(m_Spacing, axis);
    // Cells that take no room fit without limit, and the division below needs a positive step.
    if (step <= 0.0f)
        return INT_MAX;
    const float cells = std::floor(
        (length - static_cast<float>(PaddingAlong(axis)) + GridLayoutGroupCpp::Along(m_Spacing, axis) + 0.001f) / step);
    // Also keeps a count beyond the int range (a tiny cell) from overflowing.
    return cells >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int32_t>(cells));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t count = get_rectChildren()->Count();
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    // Subtracting 0.001 before rounding up keeps a float error just above a whole number from
    // adding a column: 6 children in 3 rows give 2, and 7 give 3.
    if (m_Constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = m_ConstraintCount;
    else if (m_Constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns =
            static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(m_ConstraintCount) - 0.001f));
    else
    {
        minColumns = 1;
        // Aims at a roughly square grid: 10 children prefer 4 columns, while the minimum stays at
        // 1.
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
        rows =
            static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(m_ConstraintCount) - 0.001f));
    else if (m_Constraint == Constraint::FixedRowCount)
        rows = m_ConstraintCount;
    else
    {
        const int32_t cellCountX = CellsThatFit(0, get_rectTransform()->get_rect().get_width());
        // Rounds up by the remainder, so 7 children in 3 columns need 3 rows. Adding cellCountX -
        // 1 before dividing would overflow when CellsThatFit returns INT_MAX.
        rows = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    }
    const float minSpace =
        static_cast<float>(PaddingAlong(1)) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(rows) - m_Spacing.y;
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
    // Integer division rounded up; the early 1 also covers an empty group.
    auto dividedUp = [count](int32_t fixed)
    { return fixed >= count ? 1 : count / fixed + (count % fixed > 0 ? 1 : 0); };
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
    // The corner's value holds two flags: an odd value mirrors columns, and 2 or 3 mirrors rows.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t cellsPerMainAxis = 0;
    int32_t actualCellCountX = 0;
    int32_t actualCellCountY = 0;
    if (m_StartAxis == Axis::Horizontal)
    {
        cellsPerMainAxis = cellCountX;
        // Counts the columns really occupied, so the block of used cells is what gets aligned: 3
        // children where 10 fit take 3 columns. cellsPerMainAxis stays unclamped for the index
        // arithmetic.
        actualCellCountX = std::clamp(cellCountX, 1, std::max(1, count));
        actualCellCountY =
            std::clamp(cellCountY, 1,
                       std::max(1, static_cast<int32_t>(
                                       std::ceil(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)))));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = std::clamp(cellCountY, 1, std::max(1, count));
        actualCellCountX =
            std::clamp(cellCountX, 1,
                       std::max(1, static_cast<int32_t>(
                                       std::ceil(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)))));
    }
    const Vector2 requiredSpace{
        static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
        static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y};
    // requiredSpace leaves padding out because StartOffsetIn accounts for it.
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
        // Mirrors within the occupied columns: with 3 of them, column 0 becomes column 2.
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        const Ref<RectTransform>& child = (*children)[i];
        SetChildAlongAxis(child, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX),
                          m_CellSize.x);
        SetChildAlongAxis(child, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY),
                          m_CellSize.y);
    }
}
} // namespace QuarnEngine::UI
