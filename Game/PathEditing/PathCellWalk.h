#pragma once
// PathCellWalk: the walk over the painted cells of the path grid, read as one flat array (cell (column,
// row) at column + row * width). From a cell it follows the painted neighbours (left, right, up, down)
// except the one it came from; at a fork every branch but the last is walked one level deeper, the last
// continues the loop, so a chain costs no stack. Each cell reached is marked; a cell marked already ends
// its branch, and a visitor answering true ends the walk it was called from. Stateless; any thread.
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
class PathCellWalk
{
public:
    // The painted flags of a grid: count of them readable at cells (cells beyond count read unpainted).
    struct Cells
    {
        const bool* cells = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        int32_t count = 0;
    };

    // Start with cell == previous and depth 0; forks deeper than maxDepth are not followed. Marks has
    // Add(index) -> false when marked already; visit(cell, depth) -> true ends the walk.
    template <class Marks, class Visit>
    static void Walk(const Cells& grid, QuarnEngine::Vector2Int cell, QuarnEngine::Vector2Int previous, Marks& marks,
                     Visit& visit, int32_t depth, int32_t maxDepth)
    {
        if (depth > maxDepth)
            return;
        const auto painted = [&grid](int32_t column, int32_t row) {
            if (column < 0 || row < 0 || column >= grid.width || row >= grid.height)
                return false;
            const int32_t index = column + row * grid.width;
            return index < grid.count && grid.cells[index];
        };
        static constexpr int32_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
        for (;;)
        {
            if (painted(cell.m_X, cell.m_Y))
            {
                if (!marks.Add(cell.m_X + cell.m_Y * grid.width))
                    return;
                if (visit(cell, depth))
                    return;
            }
            QuarnEngine::Vector2Int open[4];
            int32_t count = 0;
            for (const auto& step : kSteps)
            {
                const QuarnEngine::Vector2Int next{cell.m_X + step[0], cell.m_Y + step[1]};
                if (painted(next.m_X, next.m_Y) && !(next.m_X == previous.m_X && next.m_Y == previous.m_Y))
                    open[count++] = next;
            }
            if (count == 0)
                return;
            for (int32_t i = 0; i < count - 1; ++i)
                Walk(grid, open[i], cell, marks, visit, depth + 1, maxDepth);
            previous = cell;
            cell = open[count - 1];
        }
    }
};
} // namespace Brenvik
