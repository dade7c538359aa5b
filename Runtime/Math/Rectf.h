#pragma once
// An axis-aligned rectangle: lower-left corner (x, y), width and height.

struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // Exact comparison of the four values.
    friend constexpr bool operator==(const Rectf& a, const Rectf& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// The rect clipped to the clip rect; a negative width or height (no overlap) becomes 0.
constexpr Rectf IntersectRects(const Rectf& rect, const Rectf& clip)
{
    const float x0 = rect.x > clip.x ? rect.x : clip.x;
    const float y0 = rect.y > clip.y ? rect.y : clip.y;
    const float x1 = rect.x + rect.width < clip.x + clip.width ? rect.x + rect.width : clip.x + clip.width;
    const float y1 = rect.y + rect.height < clip.y + clip.height ? rect.y + rect.height : clip.y + clip.height;
    return Rectf(x0, y0, x1 - x0 > 0.0f ? x1 - x0 : 0.0f, y1 - y0 > 0.0f ? y1 - y0 : 0.0f);
}
