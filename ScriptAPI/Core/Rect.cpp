/*
 * Builds, edits, tests, compares and prints float and int rectangles. The float type stores a
 * corner and an extent and derives its maximum edges from them on each call, so moving a minimum
 * edge has to rewrite the extent as well, and a negative extent puts the maximum below the
 * minimum. Its Overlaps can reorder such corners first, through OrderMinMax. The int type reorders
 * them inside its edge accessors, so its Contains also works with negative extents.
 */
#include "ScriptAPI/Core/Rect.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Core/ValueTypeText.h"

namespace QuarnEngine
{
void Rect::Ctor(float x, float y, float width, float height)
{
    m_XMin = x;
    m_YMin = y;
    m_Width = width;
    m_Height = height;
}

void Rect::Ctor(Vector2 position, Vector2 size)
{
    Ctor(position.x, position.y, size.x, size.y);
}
void Rect::Ctor(Rect source)
{
    *this = source;
}

// Keeps the right edge where it was.
void Rect::set_xMin(float value)
{
    // Taken before m_XMin changes, since get_xMax adds the width to it. With x 2 and width 5, a
    // new minimum of 4 keeps the maximum at 7 and leaves width 3; a value above 7 leaves a
    // negative width.
    const float xMax = get_xMax();
    m_XMin = value;
    m_Width = xMax - m_XMin;
}

// Keeps the top edge where it was.
void Rect::set_yMin(float value)
{
    const float yMax = get_yMax();
    m_YMin = value;
    m_Height = yMax - m_YMin;
}

void Rect::set_size(Vector2 value)
{
    m_Width = value.x;
    m_Height = value.y;
}

Vector2 Rect::get_center() const
{
    return Vector2{m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f};
}

void Rect::set_center(Vector2 value)
{
    // The size stays and the corner moves: centre 10 with width 4 gives x 8.
    m_XMin = value.x - m_Width * 0.5f;
    m_YMin = value.y - m_Height * 0.5f;
}

// Half-open: the minimum edges are inside, the maximum edges outside. A negative extent contains nothing.
bool Rect::Contains(Vector2 point) const
{
    return point.x >= m_XMin && point.x < get_xMax() && point.y >= m_YMin && point.y < get_yMax();
}

bool Rect::Contains(Vector3 point) const
{
    // z plays no part, so a point at any depth can be inside.
    return Contains(Vector2{point.x, point.y});
}

// Strict on every side: rectangles that only touch do not overlap.
bool Rect::Overlaps(Rect other) const
{
    return other.get_xMax() > m_XMin && other.m_XMin < get_xMax() && other.get_yMax() > m_YMin &&
           other.m_YMin < get_yMax();
}

bool Rect::Overlaps(Rect other, bool allowInverse) const
{
    if (!allowInverse)
        return Overlaps(other);
    // Both sides are reordered: x 5 with width -3 covers 2 to 5 and so overlaps 3 to 4, while the
    // plain test compares its maximum, 2, with 3 and finds no overlap.
    return OrderMinMax(*this).Overlaps(OrderMinMax(other));
}

Rect Rect::OrderMinMax(Rect rect)
{
    if (rect.get_xMin() > rect.get_xMax())
    {
        // For x 5 and width -3, get_xMax gives 2, which becomes the corner, and the width becomes
        // 5 - 2 = 3. The old x is saved because the next line overwrites it, and the width is
        // written last because get_xMax reads it.
        const float oldX = rect.m_XMin;
        rect.m_XMin = rect.get_xMax();
        rect.m_Width = oldX - rect.m_XMin;
    }
    if (rect.get_yMin() > rect.get_yMax())
    {
        const float oldY = rect.m_YMin;
        rect.m_YMin = rect.get_yMax();
        rect.m_Height = oldY - rect.m_YMin;
    }
    return rect;
}

bool Rect::Equals(Rect other) const
{
    return FloatEquals(m_XMin, other.m_XMin) && FloatEquals(m_YMin, other.m_YMin) &&
           FloatEquals(m_Width, other.m_Width) && FloatEquals(m_Height, other.m_Height);
}

bool Rect::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const Rect* value = AsBoxed<Rect>(other);
    return value != nullptr && Equals(*value);
}

int32_t Rect::GetHashCode() const
{
    // The fields are shifted by different amounts, so the same numbers in swapped fields tend to
    // give different hashes.
    return FloatHash(m_XMin) ^ ShiftLeft(FloatHash(m_Width), 2) ^ (FloatHash(m_YMin) >> 2) ^ (FloatHash(m_Height) >> 1);
}

Rect Rect::MinMaxRect(float xmin, float ymin, float xmax, float ymax)
{
    // The arguments are not sorted: xmin 5 with xmax 2 gives width -3.
    return Rect{xmin, ymin, xmax - xmin, ymax - ymin};
}

// Plain float comparison: a NaN field is never equal, not even to itself.
bool Rect::op_Equality(Rect lhs, Rect rhs)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
           lhs.m_Height == rhs.m_Height;
}

bool Rect::op_Inequality(Rect lhs, Rect rhs)
{
    return !op_Equality(lhs, rhs);
}

void RectInt::Ctor(int32_t xMin, int32_t yMin, int32_t width, int32_t height)
{
    m_XMin = xMin;
    m_YMin = yMin;
    m_Width = width;
    m_Height = height;
}

void RectInt::Ctor(Vector2Int position, Vector2Int size)
{
    Ctor(position.m_X, position.m_Y, size.m_X, size.m_Y);
}

namespace RectIntEdges
{
// x + extent wraps as 32-bit script ints do.
int32_t Far(int32_t start, int32_t extent)
{
    // Added as unsigned because signed overflow is undefined in C++: 2147483647 + 1 gives
    // -2147483648 here.
    return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(extent));
}
} // namespace RectIntEdges

int32_t RectInt::get_xMin() const
{
    // With x 5 and width -3 the far edge is 2, so the minimum is 2 and get_xMax returns 5.
    return Mathf::Min(m_XMin, RectIntEdges::Far(m_XMin, m_Width));
}
int32_t RectInt::get_yMin() const
{
    return Mathf::Min(m_YMin, RectIntEdges::Far(m_YMin, m_Height));
}
int32_t RectInt::get_xMax() const
{
    return Mathf::Max(m_XMin, RectIntEdges::Far(m_XMin, m_Width));
}
int32_t RectInt::get_yMax() const
{
    return Mathf::Max(m_YMin, RectIntEdges::Far(m_YMin, m_Height));
}

bool RectInt::Contains(Vector2Int position) const
{
    // Half-open on the ordered corners: x 5 with width -3 holds columns 2, 3 and 4 but not 5, and
    // a zero width or height holds nothing.
    return position.m_X >= get_xMin() && position.m_Y >= get_yMin() && position.m_X < get_xMax() &&
           position.m_Y < get_yMax();
}

bool RectInt::Equals(RectInt other) const
{
    // Compares the stored fields, not the covered area: x 5 with width -3 differs from x 2 with
    // width 3.
    return m_XMin == other.m_XMin && m_YMin == other.m_YMin && m_Width == other.m_Width && m_Height == other.m_Height;
}

ScriptRuntime::Ref<System::String> Rect::ToString() const
{
    return FormatValueText(SCRIPT_STR("(x {0:F2}, y {1:F2}, w {2:F2}, h {3:F2})"), m_XMin, m_YMin, m_Width, m_Height);
}

ScriptRuntime::Ref<System::String> RectInt::ToString() const
{
    return FormatValueText(SCRIPT_STR("(x {0}, y {1}, w {2}, h {3})"), m_XMin, m_YMin, m_Width, m_Height);
}
} // namespace QuarnEngine
