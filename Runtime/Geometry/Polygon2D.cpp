/*
 * Builds, copies and cleans up an outline of 2D paths, keeping the paths it makes on the outline's
 * own memory label. Copying and assignment both rebuild the paths through one helper, and the
 * setters replace, add or refill paths in place.
 */
#include "Runtime/Geometry/Polygon2D.h"

#include "Runtime/Logging/ErrorMacros.h"

#include <cmath>

// A copy takes over the source's label, while assignment keeps the target's own.
Polygon2D::Polygon2D(const Polygon2D& other) : m_Paths(other.m_Paths.get_memory_label())
{
    CopyPathsFrom(other.m_Paths);
}

Polygon2D& Polygon2D::operator=(const Polygon2D& other)
{
    // CopyPathsFrom clears the target first, so copying an outline onto itself would lose its
    // paths.
    if (this != &other)
        CopyPathsFrom(other.m_Paths);
    return *this;
}

void Polygon2D::CopyPathsFrom(const Paths& paths)
{
    // Every path carries the outline's label, whatever the source's paths carried.
    m_Paths.clear();
    m_Paths.reserve(paths.size());
    for (const Path& path : paths)
        m_Paths.emplace_back(path.begin(), path.end(), m_Paths.get_memory_label());
}

size_t Polygon2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (const Path& path : m_Paths)
        total += path.size();
    return total;
}

void Polygon2D::SetPathCount(size_t count)
{
    if (count < m_Paths.size())
    {
        m_Paths.resize(count);
        return;
    }
    // Added one at a time so that each new path gets the outline's label.
    while (m_Paths.size() < count)
        m_Paths.emplace_back(m_Paths.get_memory_label());
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    // The points must not lie in this outline's own paths, which go before the copy is made.
    m_Paths.clear();
    m_Paths.emplace_back(points, points + count, m_Paths.get_memory_label());
}

bool Polygon2D::SetPath(int index, const Vector2f* points, size_t count)
{
    if (index == 0 && m_Paths.empty())
        SetPathCount(1);
    QUARN_FAIL_RETURN_IF(index < 0 || static_cast<size_t>(index) >= m_Paths.size(), false,
                         "Failed setting path. Index is out of bounds.");
    Path& path = m_Paths[static_cast<size_t>(index)];
    path.clear_dealloc();
    path.set_memory_label(m_Paths.get_memory_label());
    path.assign(points, points + count);
    return true;
}

void Polygon2D::SetRegularPolygon(int sides, const Vector2f& radius, const Vector2f& centre)
{
    m_Paths.clear();
    m_Paths.emplace_back(m_Paths.get_memory_label());
    Path& path = m_Paths[0];
    // Zero or negative sides leave one empty path, and the step's divisor of 1 then avoids a
    // division by zero. With 4 sides, radius (1, 1) and centre (0, 0) the points come out near (0,
    // 1), (-1, 0), (0, -1) and (1, 0).
    const int count = sides > 0 ? sides : 0;
    path.reserve(static_cast<size_t>(count));
    const float step = 6.2831855f / static_cast<float>(count > 0 ? count : 1);
    float angle = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        path.emplace_back(centre.x - radius.x * std::sin(angle), centre.y + radius.y * std::cos(angle));
        angle += step;
    }
}

bool Polygon2D::ZeroNonFiniteCoordinates()
{
    bool changed = false;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
            {
                point = Vector2f(0.0f, 0.0f);
                changed = true;
            }
    return changed;
}
