#pragma once
// PathCellMarks: the cells of the path grid a walk has reached, one stamp per cell, so that marking and
// testing a cell is an array access where a hash set would hash it. Begin empties the marks by taking
// the next stamp: a walk does not clear a grid's worth of them; when the stamps run out they are all
// cleared once. Plain value; main thread.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace Brenvik
{
class PathCellMarks
{
public:
    // No cell of a grid of cellCount cells marked.
    void Begin(int32_t cellCount)
    {
        m_Count = 0;
        if (m_Stamps.size() != static_cast<size_t>(std::max(cellCount, 0)))
        {
            m_Stamps.assign(static_cast<size_t>(std::max(cellCount, 0)), 0);
            m_Stamp = 0;
        }
        if (++m_Stamp == 0)
        {
            std::fill(m_Stamps.begin(), m_Stamps.end(), Stamp{0});
            m_Stamp = 1;
        }
    }
    // Marks a cell of the grid; false when it was marked already.
    bool Add(int32_t index)
    {
        Stamp& stamp = m_Stamps[static_cast<size_t>(index)];
        if (stamp == m_Stamp)
            return false;
        stamp = m_Stamp;
        ++m_Count;
        return true;
    }
    // False for any index outside the grid.
    bool Contains(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_Stamps.size() &&
               m_Stamps[static_cast<size_t>(index)] == m_Stamp;
    }
    int32_t Count() const { return m_Count; }

private:
    // Two bytes a cell keep a whole grid's stamps in the cache; they run out every 65,535 walks.
    using Stamp = uint16_t;
    std::vector<Stamp> m_Stamps;
    Stamp m_Stamp = 0;
    int32_t m_Count = 0;
};
} // namespace Brenvik
