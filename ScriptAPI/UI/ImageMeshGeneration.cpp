// The image's five mesh generators. Corner and texture-coordinate scratch lives on the stack, so that
// no quad allocates.
#include "ScriptAPI/UI/Image.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// Above this many vertices a canvas mesh cannot be drawn; tiles grow to stay below it.
constexpr double kMaxTiledVertices = 65000.0;
// Each tile is a quad with four vertices of its own, so 65000 vertices allow 16250 tiles.
constexpr double kMaxTiles = kMaxTiledVertices / 4.0;
// Room left for the four corner quads when only the border is tiled.
constexpr double kMaxBorderTiles = kMaxTiles - 4.0;
// Fills below this draw nothing, and above kFullFill a quad that is not inverted skips the cut.
constexpr float kMinFill = 0.001f;
constexpr float kFullFill = 0.999f;
constexpr float kQuarterTurn = 1.5707964f;

using Corners = std::array<Vector3, 4>;

// Adds the corners in the order lower left, upper left, upper right, lower right, which the radial
// code also relies on. Vertices are not shared between quads.
void AddQuad(VertexHelper& vh, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax)
{
    // Indices are relative to the vertices already present: the second quad starts at 4 and gets
    // the triangles 4, 5, 6 and 6, 7, 4.
    const int32_t start = vh.get_currentVertCount();
    vh.AddVert(Vector3{posMin.x, posMin.y, 0.0f}, color, Vector2{uvMin.x, uvMin.y});
    vh.AddVert(Vector3{posMin.x, posMax.y, 0.0f}, color, Vector2{uvMin.x, uvMax.y});
    vh.AddVert(Vector3{posMax.x, posMax.y, 0.0f}, color, Vector2{uvMax.x, uvMax.y});
    vh.AddVert(Vector3{posMax.x, posMin.y, 0.0f}, color, Vector2{uvMax.x, uvMin.y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Takes free corners, so a radial cut can pass a quad with two corners merged, which shows as a
// triangle. Positions and texture coordinates must use the same corner order; the z of the latter
// is dropped.
void AddQuad(VertexHelper& vh, const Corners& positions, Color32 color, const Corners& uvs)
{
    const int32_t start = vh.get_currentVertCount();
    for (int32_t i = 0; i < 4; ++i)
        vh.AddVert(positions[i], color, Vector2{uvs[i].x, uvs[i].y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// The sliced and tiled generators compute points from the rectangle's lower left corner; this
// moves them into local space.
Vector2 Offset(Vector2 p, const Rect& r)
{
    return Vector2{p.x + r.get_x(), p.y + r.get_y()};
}

Vector4 Scaled(Vector4 v, float divisor)
{
    return Vector4{v.x / divisor, v.y / divisor, v.z / divisor, v.w / divisor};
}

// Cuts the quad P around its corner by the angle whose cosine and sine are given.
void RadialCut(Corners& p, float cos, float sin, bool invert, int32_t corner)
{
    // The cut turns around p[i0]. p[i2] is the opposite corner, and p[i1] and p[i3] are its
    // neighbours. The quad must still be an upright rectangle on entry, since the interpolation
    // uses only p[i0] and p[i2] as its extent.
    const int32_t i0 = corner;
    const int32_t i1 = (corner + 1) % 4;
    const int32_t i2 = (corner + 2) % 4;
    const int32_t i3 = (corner + 3) % 4;
    // From an odd corner the neighbours swap axes: p[i1] shares its y with the centre of the cut,
    // where from an even corner it shares its x. Hence the two mirrored branches.
    if ((corner & 1) == 1)
    {
        // Dividing both values by the larger one stretches the ray until it meets the quad's edge.
        // At 67.5 degrees, cosine 0.383 and sine 0.924 become 0.414 and 1, so the ray leaves
        // through the top or bottom edge at 41.4 percent of the width.
        if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
                p[i2].x = p[i1].x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                p[i2].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
                p[i3].y = p[i2].y;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        // The step above moved corners on one axis at most and this one interpolates on the other,
        // so the extent read from p[i0] and p[i2] is still the uncut one.
        if (!invert)
            p[i3].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
        else
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
        return;
    }
    // For a square of side 100, corner 0, 22.5 degrees and no inversion, sine becomes 0.414. p[i1]
    // and p[i2] both end at (100, 41.4), leaving the triangle below the ray.
    if (cos > sin)
    {
        sin /= cos;
        cos = 1.0f;
        if (!invert)
        {
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
            p[i2].y = p[i1].y;
        }
    }
    else if (sin > cos)
    {
        cos /= sin;
        sin = 1.0f;
        if (invert)
        {
            p[i2].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
            p[i3].x = p[i2].x;
        }
    }
    else
    {
        // On the exact diagonal the ray hits the opposite corner, and the neighbour moved below
        // lands on it, which leaves half the quad.
        cos = 1.0f;
        sin = 1.0f;
    }
    if (invert)
        p[i3].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
    else
        p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
}

// Whether the quad is drawn at all; cut to the fill when it is not drawn whole.
bool RadialCut(Corners& positions, Corners& uvs, float fill, bool invert, int32_t corner)
{
    if (fill < kMinFill)
        return false;
    // The cut runs the opposite way round from an odd corner, so the flag is flipped to keep one
    // turning direction for all four. This comes before the test for a full quad, which depends on
    // the final flag.
    if ((corner & 1) == 1)
        invert = !invert;
    if (!invert && fill > kFullFill)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted cut keeps the part beyond the ray, so the angle is measured from the other side:
    // a fill of 0.25 cuts at 0.75 of a quarter turn. A full inverted quad gets angle 0 and comes
    // out whole.
    if (invert)
        angle = 1.0f - angle;
    angle *= kQuarterTurn;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    // Positions and texture coordinates get the same cut, so the picture is uncovered in place and
    // not squeezed into the remaining shape.
    RadialCut(positions, cos, sin, invert, corner);
    RadialCut(uvs, cos, sin, invert, corner);
    return true;
}

// The corners of the part (fx0..fx1, fy0..fy1) of the rectangle (x0, y0)-(x1, y1).
void PartCorners(Corners& p, float x0, float y0, float x1, float y1, float fx0, float fx1, float fy0, float fy1)
{
    // Fills the corners in AddQuad's order: 0 and 1 on the left, 2 and 3 on the right, 0 and 3 at
    // the bottom, 1 and 2 at the top.
    p[0].x = p[1].x = Mathf::Lerp(x0, x1, fx0);
    p[2].x = p[3].x = Mathf::Lerp(x0, x1, fx1);
    p[0].y = p[3].y = Mathf::Lerp(y0, y1, fy0);
    p[1].y = p[2].y = Mathf::Lerp(y0, y1, fy1);
}
} // namespace

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    Ref<Sprite> sprite = get_activeSprite();
    const Vector4 padding = static_cast<bool>(sprite) ? Sprites::DataUtility::GetPadding(sprite) : Vector4::get_zero();
    const Vector2 size = static_cast<bool>(sprite) ? Vector2{sprite->get_rect().get_width(), sprite->get_rect().get_height()}
                                                   : Vector2::get_zero();
    Rect r = GetPixelAdjustedRect();
    const int32_t spriteW = Mathf::RoundToInt(size.x);
    const int32_t spriteH = Mathf::RoundToInt(size.y);
    const float w = static_cast<float>(spriteW);
    const float h = static_cast<float>(spriteH);
    // Padding is turned into fractions of the sprite, so it scales with the rectangle. A sprite
    // 100 wide with padding 10 left and 20 right gives 0.1 and 0.8; in a rectangle 200 wide
    // starting at 0 it is drawn from 20 to 160.
    const Vector4 fractions{padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h};
    // The rectangle is shrunk before the fractions are applied, so the padding follows the smaller
    // area.
    if (shouldPreserveAspect && size.get_sqrMagnitude() > 0.0f)
        PreserveSpriteAspectRatio(r, size);
    return Vector4{r.get_x() + r.get_width() * fractions.x, r.get_y() + r.get_height() * fractions.y,
                   r.get_x() + r.get_width() * fractions.z, r.get_y() + r.get_height() * fractions.w};
}

void Image::PreserveSpriteAspectRatio(Rect& rect, Vector2 spriteSize)
{
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = rect.get_width() / rect.get_height();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The axis on which the sprite is relatively shorter gives way, so the result fits inside the
    // old rectangle. A 200x100 sprite in a 100x100 rectangle makes the height 50.
    if (spriteRatio > rectRatio)
    {
        const float oldHeight = rect.m_Height;
        rect.m_Height = rect.m_Width * (1.0f / spriteRatio);
        // The freed space is shared out by the pivot, which keeps the pivot point in place: with
        // 50 units freed and pivot 0.5, the bottom rises by 25.
        rect.m_YMin += (oldHeight - rect.m_Height) * pivot.y;
    }
    else
    {
        const float oldWidth = rect.m_Width;
        rect.m_Width = rect.m_Height * spriteRatio;
        rect.m_XMin += (oldWidth - rect.m_Width) * pivot.x;
    }
}

Vector4 Image::GetAdjustedBorders(Vector4 border, Rect adjustedRect)
{
    const Rect original = get_rectTransform()->get_rect();
    float b[4] = {border.x, border.y, border.z, border.w};
    const float adjustedSize[2] = {adjustedRect.get_width(), adjustedRect.get_height()};
    const float originalSize[2] = {original.get_width(), original.get_height()};
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        // An axis without extent has no ratio, so its borders keep their size at this step.
        if (originalSize[axis] != 0.0f)
        {
            const float ratio = adjustedSize[axis] / originalSize[axis];
            b[axis] *= ratio;
            b[axis + 2] *= ratio;
        }
        // Summed after the first scaling, so the overlap test sees the borders as they would be
        // drawn.
        const float combined = b[axis] + b[axis + 2];
        if (adjustedSize[axis] < combined && combined != 0.0f)
        {
            // Both borders shrink by one factor until they just fill the axis. Borders of 20 and
            // 20 in a width of 30 are scaled by 0.75 to 15 each, leaving a centre of zero width.
            const float ratio = adjustedSize[axis] / combined;
            b[axis] *= ratio;
            b[axis + 2] *= ratio;
        }
    }
    return Vector4{b[0], b[1], b[2], b[3]};
}

void Image::GenerateSimpleSprite(const Ref<VertexHelper>& vh, bool lPreserveAspect)
{
    const Vector4 v = GetDrawingDimensions(lPreserveAspect);
    Ref<Sprite> sprite = get_activeSprite();
    const Vector4 uv = static_cast<bool>(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4::get_zero();
    const Color32 color = Color32::op_Implicit(get_color());
    // The triangles below use the fixed indices 0 to 3, which is right only on an emptied builder.
    vh->Clear();
    vh->AddVert(Vector3{v.x, v.y, 0.0f}, color, Vector2{uv.x, uv.y});
    vh->AddVert(Vector3{v.x, v.w, 0.0f}, color, Vector2{uv.x, uv.w});
    vh->AddVert(Vector3{v.z, v.w, 0.0f}, color, Vector2{uv.z, uv.w});
    vh->AddVert(Vector3{v.z, v.y, 0.0f}, color, Vector2{uv.z, uv.y});
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

void Image::GenerateSprite(const Ref<VertexHelper>& vh, bool lPreserveAspect)
{
    // Needs a live active sprite; OnPopulateMesh handles the case without one before it gets here.
    Ref<Sprite> sprite = get_activeSprite();
    const Vector2 spriteSize{sprite->get_rect().get_width(), sprite->get_rect().get_height()};
    const Vector2 pivotPixels = sprite->get_pivot();
    const Vector2 spritePivot{pivotPixels.x / spriteSize.x, pivotPixels.y / spriteSize.y};
    const Vector2 rectPivot = get_rectTransform()->get_pivot();
    Rect r = GetPixelAdjustedRect();
    if (lPreserveAspect && spriteSize.get_sqrMagnitude() > 0.0f)
        PreserveSpriteAspectRatio(r, spriteSize);
    const Vector2 drawingSize{r.get_width(), r.get_height()};
    const Vector3 boundSize = sprite->get_bounds().get_size();
    // Sprite vertices are measured from the sprite's own pivot, the rectangle from its transform's
    // pivot. For a width of 100, sprite pivot 0.5 and rectangle pivot 0, the offset is -50, so a
    // left edge at -50 lands on 0.
    const Vector2 drawOffset{(rectPivot.x - spritePivot.x) * drawingSize.x, (rectPivot.y - spritePivot.y) * drawingSize.y};
    const Color32 color = Color32::op_Implicit(get_color());
    vh->Clear();
    Ref<System::Array<Vector2>> vertices = sprite->get_vertices();
    Ref<System::Array<Vector2>> uvs = sprite->get_uv();
    for (int32_t i = 0; i < vertices->Length(); ++i)
    {
        const Vector2 q = (*vertices)[i];
        // Dividing by the bounds makes the vertex a fraction of the sprite's size, which is then
        // stretched to the drawing size.
        vh->AddVert(Vector3{(q.x / boundSize.x) * drawingSize.x - drawOffset.x, (q.y / boundSize.y) * drawingSize.y - drawOffset.y, 0.0f},
                    color, (*uvs)[i]);
    }
    // The sprite's indices are used unchanged, because its vertices were added in order from index
    // 0.
    Ref<System::Array<uint16_t>> triangles = sprite->get_triangles();
    for (int32_t i = 0; i < triangles->Length(); i += 3)
        vh->AddTriangle((*triangles)[i], (*triangles)[i + 1], (*triangles)[i + 2]);
}

void Image::GenerateSlicedSprite(const Ref<VertexHelper>& toFill)
{
    // Without a border there is nothing to slice, and the image becomes one stretched quad that
    // ignores the preserve-aspect setting.
    if (!get_hasBorder())
    {
        GenerateSimpleSprite(toFill, false);
        return;
    }
    Ref<Sprite> sprite = get_activeSprite();
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
    // The multiplier changes the drawn border thickness: a border of 20 pixels at 2 pixels per
    // unit is 10 units wide, at 4 only 5.
    const float perUnit = get_multipliedPixelsPerUnit();
    const Vector4 padding = Scaled(Sprites::DataUtility::GetPadding(sprite), perUnit);
    const Rect r = GetPixelAdjustedRect();
    const Vector4 border = GetAdjustedBorders(Scaled(sprite->get_border(), perUnit), r);

    // Four cut lines per axis, with x and y kept in one array but used independently. A rectangle
    // 100 wide starting at -50, with borders of 10 and no padding, has its vertical lines at -50,
    // -40, 40 and 50.
    std::array<Vector2, 4> positions{Vector2{padding.x, padding.y}, Vector2{border.x, border.y},
                                     Vector2{r.get_width() - border.z, r.get_height() - border.w},
                                     Vector2{r.get_width() - padding.z, r.get_height() - padding.w}};
    for (Vector2& p : positions)
        p = Offset(p, r);
    const std::array<Vector2, 4> uvs{Vector2{outer.x, outer.y}, Vector2{inner.x, inner.y}, Vector2{inner.z, inner.w},
                                     Vector2{outer.z, outer.w}};
    const Color32 color = Color32::op_Implicit(get_color());
    toFill->Clear();
    // Cell (x, y) spans lines x to x + 1 and y to y + 1. The texture coordinates have matching
    // lines, so the corners keep their proportion to the border while the edges and the centre
    // stretch.
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y)
        {
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            AddQuad(*toFill, Vector2{positions[x].x, positions[y].y}, Vector2{positions[x + 1].x, positions[y + 1].y}, color,
                    Vector2{uvs[x].x, uvs[y].y}, Vector2{uvs[x + 1].x, uvs[y + 1].y});
        }
}

void Image::GenerateTiledSprite(const Ref<VertexHelper>& toFill)
{
    Ref<Sprite> sprite = get_activeSprite();
    const bool hasSprite = static_cast<bool>(sprite);
    Vector4 outer = Vector4::get_zero();
    Vector4 inner = Vector4::get_zero();
    Vector4 border = Vector4::get_zero();
    Vector2 spriteSize{100.0f, 100.0f};
    if (hasSprite)
    {
        outer = Sprites::DataUtility::GetOuterUV(sprite);
        inner = Sprites::DataUtility::GetInnerUV(sprite);
        border = sprite->get_border();
        spriteSize = Vector2{sprite->get_rect().get_width(), sprite->get_rect().get_height()};
    }
    const Rect r = GetPixelAdjustedRect();
    const float perUnit = get_multipliedPixelsPerUnit();
    // A tile is the sprite without its borders: 64 pixels with borders of 16 give 32 units at 1
    // pixel per unit. This must be computed before border is overwritten below with its scaled and
    // adjusted values.
    float tileWidth = (spriteSize.x - border.x - border.z) / perUnit;
    float tileHeight = (spriteSize.y - border.y - border.w) / perUnit;
    border = GetAdjustedBorders(Scaled(border, perUnit), r);

    const Vector2 uvMin{inner.x, inner.y};
    const Vector2 uvMax{inner.z, inner.w};
    const float xMin = border.x;
    const float xMax = r.get_width() - border.z;
    const float yMin = border.y;
    const float yMax = r.get_height() - border.w;
    toFill->Clear();
    // When the borders use up the whole sprite, no tile size is left, so one tile spans the inner
    // area.
    if (tileWidth <= 0.0f)
        tileWidth = xMax - xMin;
    if (tileHeight <= 0.0f)
        tileHeight = yMax - yMin;
    const Color32 color = Color32::op_Implicit(get_color());
    const bool bordered = get_hasBorder();

    // A texture that wraps can be repeated by the sampler, so one quad does for all tiles. A
    // packed sprite is excluded because coordinates past its edge would reach other parts of the
    // atlas, and a bordered one because only its inner part repeats.
    const bool repeatingTexture = hasSprite && !bordered && !sprite->get_packed() &&
                                  sprite->get_texture()->get_wrapMode() == TextureWrapMode::Repeat;
    if (!hasSprite || repeatingTexture)
    {
        if (!m_FillCenter)
            return;
        // With 100 units to cover and tiles of 32, the scale is 3.125, so texture coordinates from
        // 0 to 1 become 0 to 3.125.
        const Vector2 scale{(xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight};
        AddQuad(*toFill, Offset(Vector2{xMin, yMin}, r), Offset(Vector2{xMax, yMax}, r), color,
                Vector2{uvMin.x * scale.x, uvMin.y * scale.y}, Vector2{uvMax.x * scale.x, uvMax.y * scale.y});
        return;
    }

    int64_t tilesW = 0;
    int64_t tilesH = 0;
    auto logLimit = [this]() {
        Ref<System::String> name = get_gameObject()->get_name();
        Debug::LogError(System::String::FromUtf8(("Too many sprite tiles on Image \"" + (name.IsNull() ? std::string() : name->ToUtf8()) +
                                                  "\": the tile size is increased to keep the mesh below 65000 vertices.")
                                                     .c_str()),
                        Ref<QuarnEngine::Object>(this));
    };
    if (m_FillCenter)
    {
        // Rounded up so that a partial tile covers the remainder: 100 units with tiles of 32 need
        // 4 columns.
        tilesW = static_cast<int64_t>(std::ceil((xMax - xMin) / tileWidth));
        tilesH = static_cast<int64_t>(std::ceil((yMax - yMin) / tileHeight));
        // The border adds one row or column on each side, hence the 2. Counting in double avoids
        // an integer overflow when tiles are tiny.
        const double vertices = bordered ? (static_cast<double>(tilesW) + 2.0) * (static_cast<double>(tilesH) + 2.0) * 4.0
                                         : static_cast<double>(tilesW) * static_cast<double>(tilesH) * 4.0;
        if (vertices > kMaxTiledVertices)
        {
            logLimit();
            const double ratio = bordered ? (static_cast<double>(tilesW) + 2.0) / (static_cast<double>(tilesH) + 2.0)
                                          : static_cast<double>(tilesW) / static_cast<double>(tilesH);
            // The two targets multiply to kMaxTiles whatever the ratio. At ratio 1 each is about
            // 127.5, rounded down to 127, and 127 x 127 quads have 64516 vertices.
            double targetW = std::sqrt(kMaxTiles / ratio);
            double targetH = targetW * ratio;
            if (bordered)
            {
                // The targets include the border rows and columns, which are taken off again to
                // leave the inner tiles.
                targetW -= 2.0;
                targetH -= 2.0;
            }
            tilesW = static_cast<int64_t>(std::floor(targetW));
            tilesH = static_cast<int64_t>(std::floor(targetH));
            // The tiles grow so that the reduced number still covers the inner area.
            tileWidth = (xMax - xMin) / static_cast<float>(tilesW);
            tileHeight = (yMax - yMin) / static_cast<float>(tilesH);
        }
    }
    else if (bordered)
    {
        tilesW = static_cast<int64_t>(std::ceil((xMax - xMin) / tileWidth));
        tilesH = static_cast<int64_t>(std::ceil((yMax - yMin) / tileHeight));
        // Two strips of tilesH quads, two of tilesW and four corners make (tilesH + tilesW + 2) *
        // 2 quads of four vertices.
        const double vertices = (static_cast<double>(tilesH) + static_cast<double>(tilesW) + 2.0) * 2.0 * 4.0;
        if (vertices > kMaxTiledVertices)
        {
            logLimit();
            const double ratio = static_cast<double>(tilesW) / static_cast<double>(tilesH);
            // Solves 2 * (targetW + targetH) = kMaxBorderTiles. At ratio 1 each target is 4061.5,
            // rounded down to 4061, which with the corners gives 16248 quads or 64992 vertices.
            const double targetW = kMaxBorderTiles / ((ratio + 1.0) * 2.0);
            const double targetH = targetW * ratio;
            tilesW = static_cast<int64_t>(std::floor(targetW));
            tilesH = static_cast<int64_t>(std::floor(targetH));
            tileWidth = (xMax - xMin) / static_cast<float>(tilesW);
            tileHeight = (yMax - yMin) / static_cast<float>(tilesH);
        }
    }
    else
        return;

    // The last row and column are cut at the inner area's edge, their texture range in proportion.
    auto row = [&](int64_t j, float& y1, float& y2, Vector2& clipped) {
        y1 = yMin + static_cast<float>(j) * tileHeight;
        y2 = yMin + static_cast<float>(j + 1) * tileHeight;
        if (y2 > yMax)
        {
            // Needs the uncut y2 for the proportion, so y2 is shortened only afterwards. With an
            // area of 100 and tiles of 32, the fourth tile spans 96 to 128, is cut at 100 and
            // shows 4/32 of the texture range.
            clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
            y2 = yMax;
        }
    };
    auto column = [&](int64_t i, float& x1, float& x2, Vector2& clipped) {
        x1 = xMin + static_cast<float>(i) * tileWidth;
        x2 = xMin + static_cast<float>(i + 1) * tileWidth;
        if (x2 > xMax)
        {
            clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
            x2 = xMax;
        }
    };
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (m_FillCenter && tilesH > 0)
    {
        Vector2 clipped = uvMax;
        for (int64_t j = 0; j < tilesH; ++j)
        {
            row(j, y1, y2, clipped);
            // The last column of the previous row may have left a shortened x, and column() writes
            // it only when a tile is cut. Without this reset the next row would start with a
            // clipped texture.
            clipped.x = uvMax.x;
            for (int64_t i = 0; i < tilesW; ++i)
            {
                column(i, x1, x2, clipped);
                AddQuad(*toFill, Offset(Vector2{x1, y1}, r), Offset(Vector2{x2, y2}, r), color, uvMin, clipped);
            }
        }
    }
    if (!bordered)
        return;
    if (tilesH > 0)
    {
        // Left and right strips repeat along y with the rows of the centre, so their seams line up
        // with it; across, they run between the outer and inner texture edges.
        Vector2 clipped = uvMax;
        for (int64_t j = 0; j < tilesH; ++j)
        {
            row(j, y1, y2, clipped);
            AddQuad(*toFill, Offset(Vector2{0, y1}, r), Offset(Vector2{xMin, y2}, r), color, Vector2{outer.x, uvMin.y},
                    Vector2{uvMin.x, clipped.y});
            AddQuad(*toFill, Offset(Vector2{xMax, y1}, r), Offset(Vector2{r.get_width(), y2}, r), color, Vector2{uvMax.x, uvMin.y},
                    Vector2{outer.z, clipped.y});
        }
    }
    if (tilesW > 0)
    {
        // Bottom and top strips do the same along x, using the centre's columns.
        Vector2 clipped = uvMax;
        for (int64_t i = 0; i < tilesW; ++i)
        {
            column(i, x1, x2, clipped);
            AddQuad(*toFill, Offset(Vector2{x1, 0}, r), Offset(Vector2{x2, yMin}, r), color, Vector2{uvMin.x, outer.y},
                    Vector2{clipped.x, uvMin.y});
            AddQuad(*toFill, Offset(Vector2{x1, yMax}, r), Offset(Vector2{x2, r.get_height()}, r), color, Vector2{uvMin.x, uvMax.y},
                    Vector2{clipped.x, outer.w});
        }
    }
    // The corners are drawn once and never repeated.
    AddQuad(*toFill, Offset(Vector2{0, 0}, r), Offset(Vector2{xMin, yMin}, r), color, Vector2{outer.x, outer.y}, Vector2{uvMin.x, uvMin.y});
    AddQuad(*toFill, Offset(Vector2{xMax, 0}, r), Offset(Vector2{r.get_width(), yMin}, r), color, Vector2{uvMax.x, outer.y},
            Vector2{outer.z, uvMin.y});
    AddQuad(*toFill, Offset(Vector2{0, yMax}, r), Offset(Vector2{xMin, r.get_height()}, r), color, Vector2{outer.x, uvMax.y},
            Vector2{uvMin.x, outer.w});
    AddQuad(*toFill, Offset(Vector2{xMax, yMax}, r), Offset(Vector2{r.get_width(), r.get_height()}, r), color, Vector2{uvMax.x, uvMax.y},
            Vector2{outer.z, outer.w});
}

void Image::GenerateFilledSprite(const Ref<VertexHelper>& toFill, bool preserveAspect)
{
    // Clearing comes before the early return, so that an empty fill leaves an empty mesh and not
    // the previous one.
    toFill->Clear();
    if (m_FillAmount < kMinFill)
        return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    Ref<Sprite> sprite = get_activeSprite();
    const Vector4 outer = static_cast<bool>(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4::get_zero();
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    // A linear fill keeps the part of one axis next to its origin, positions and texture range alike.
    auto keep = [this](float& low, float& high, float& uvLow, float& uvHigh, bool fromHigh) {
        // Taken from the full texture range before either end moves. With a span of 0 to 200, an
        // amount of 0.25 and the high origin, positions run from 150 to 200 and texture
        // coordinates of 0 to 1 from 0.75 to 1.
        const float fill = (uvHigh - uvLow) * m_FillAmount;
        if (fromHigh)
        {
            low = high - (high - low) * m_FillAmount;
            uvLow = uvHigh - fill;
        }
        else
        {
            high = low + (high - low) * m_FillAmount;
            uvHigh = uvLow + fill;
        }
    };
    if (m_FillMethod == FillMethod::Horizontal)
        keep(v.x, v.z, tx0, tx1, m_FillOrigin == static_cast<int32_t>(OriginHorizontal::Right));
    else if (m_FillMethod == FillMethod::Vertical)
        keep(v.y, v.w, ty0, ty1, m_FillOrigin == static_cast<int32_t>(OriginVertical::Top));

    Corners xy{Vector3{v.x, v.y, 0}, Vector3{v.x, v.w, 0}, Vector3{v.z, v.w, 0}, Vector3{v.z, v.y, 0}};
    Corners uv{Vector3{tx0, ty0, 0}, Vector3{tx0, ty1, 0}, Vector3{tx1, ty1, 0}, Vector3{tx1, ty0, 0}};
    const Color32 color = Color32::op_Implicit(get_color());
    const bool linear = m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical;
    // Linear fills were cut by keep() already, and a full radial fill needs no cut, so a single
    // quad is enough.
    if (m_FillAmount >= 1.0f || linear)
    {
        AddQuad(*toFill, xy, color, uv);
        return;
    }
    switch (m_FillMethod)
    {
    case FillMethod::Radial90:
        // The Radial90 origins are numbered in corner order, so the origin is passed directly as
        // the corner to turn around.
        if (RadialCut(xy, uv, m_FillAmount, m_FillClockwise, m_FillOrigin))
            AddQuad(*toFill, xy, color, uv);
        return;
    case FillMethod::Radial180:
        for (int32_t side = 0; side < 2; ++side)
        {
            // Decides which half is side 0, so that side 0 comes first clockwise from each origin.
            // For Bottom that is the left half, for Top the right one.
            const int32_t even = m_FillOrigin > 1 ? 1 : 0;
            float fx0 = 0, fx1 = 1, fy0 = 0, fy1 = 1;
            if (m_FillOrigin == 0 || m_FillOrigin == 2)
            {
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            }
            else
            {
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            // Both corner sets are rebuilt for each half, which discards the cut made on the
            // previous pass.
            PartCorners(xy, v.x, v.y, v.z, v.w, fx0, fx1, fy0, fy1);
            PartCorners(uv, tx0, ty0, tx1, ty1, fx0, fx1, fy0, fy1);
            // Each half covers 0.5 of the amount, so at 0.75 clockwise side 0 gets 1.5, clamped to
            // full, and side 1 gets 0.5. Counterclockwise, the two swap.
            const float value = m_FillClockwise ? m_FillAmount * 2.0f - static_cast<float>(side)
                                                : m_FillAmount * 2.0f - static_cast<float>(1 - side);
            // The corner chosen is the one at the middle of the origin's edge: for Bottom, the
            // lower right of the left half (3) and the lower left of the right half (0).
            if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (side + m_FillOrigin + 3) % 4))
                AddQuad(*toFill, xy, color, uv);
        }
        return;
    case FillMethod::Radial360:
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            // Quarters are numbered like corners: 0 lower left, 1 upper left, 2 upper right, 3
            // lower right.
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
            PartCorners(xy, v.x, v.y, v.z, v.w, fx0, fx1, fy0, fy1);
            PartCorners(uv, tx0, ty0, tx1, ty1, fx0, fx1, fy0, fy1);
            // The quarter's place in clockwise order from the origin: for Bottom the lower left is
            // 0, for Right the lower right is.
            const int32_t step = (corner + m_FillOrigin) % 4;
            // At an amount of 0.625 the total is 2.5 quarters, so clockwise steps 0 and 1 are
            // whole, step 2 is half and step 3 is clamped to 0 and adds no quad.
            const float value = m_FillClockwise ? m_FillAmount * 4.0f - static_cast<float>(step)
                                                : m_FillAmount * 4.0f - static_cast<float>(3 - step);
            // The corner opposite the quarter's own is the centre of the drawn area, around which
            // all four quarters turn.
            if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (corner + 2) % 4))
                AddQuad(*toFill, xy, color, uv);
        }
        return;
    default:
        return;
    }
}
} // namespace QuarnEngine::UI
