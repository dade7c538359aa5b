/*
 * Turns a rectangle of a texture, or an outline the caller supplies, into a sprite's contours,
 * triangle mesh and tight rectangle. The rectangle is first widened to a window of whole pixels,
 * and the contours are worked on in that window's coordinates. They reach one
 * AlphaOutlineGenerator by either of two routes: given paths are clipped to the window by Clipper,
 * or the window's pixels are read as RGBA and traced. Mesh and bounds then come from that
 * generator, whichever route filled it. MeshBoundaryOutline stands apart: it recovers a contour
 * from the indices and raw vertex bytes of an existing mesh.
 */
#include "Runtime/Renderers/2D/Common/SpriteUtility.h"

#include "Runtime/Renderers/2D/Common/SpriteRenderData.h"
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGenerator.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

namespace SpriteUtilityCpp
{
// Clipper's integer units per window pixel.
constexpr double kClipScale = 65536.0;
// A given outline's points beyond this many pixels from the window are left out (Clipper's range).
constexpr double kClipMaximumCoordinate = 1.0e9;

// The pixel window of a rectangle in the texture.
struct PixelWindow
{
    // The lower corner in texture pixels. GenerateOutline turns negative corners away before it
    // fills this in, and ReadWindowPixels relies on that, as it checks the far edges only.
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    float pivotX = 0.0f; // the pivot point in window pixels
    float pivotY = 0.0f;
};

// The window's RGBA pixels, bottom row first; false (logged) when the texture keeps no pixels the
// CPU can read.
bool ReadWindowPixels(const Texture2D& texture, const PixelWindow& window, std::vector<uint8_t>& out)
{
    // Missing data reads as a size of zero, so the values below can be worked out before the
    // single check that reports each failure with the same message.
    const SharedTextureData* data = texture.GetTextureData();
    const int32_t format = data != nullptr ? data->GetFormat() : 0;
    const int32_t width = data != nullptr ? data->GetWidth() : 0;
    const int32_t height = data != nullptr ? data->GetHeight() : 0;
    const size_t rowBytes = static_cast<size_t>(GetTextureFormatRowBytes(width, format));
    // The byte count has to cover all rows of the image, and the window has to end inside the
    // data's own size; the row copies and pixel reads below have no further bounds checks.
    QUARN_FAIL_RETURN_IF(data == nullptr || !data->HasStorage() || !IsPixelAccessFormat(format) ||
                             data->GetDataSize() < rowBytes * static_cast<size_t>(height) ||
                             window.x0 + window.width > width || window.y0 + window.height > height,
                         false,
                         "Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                         "the texture readable?",
                         texture.GetInstanceID());
    out.resize(static_cast<size_t>(window.width) * static_cast<size_t>(window.height) * 4);
    const uint8_t* pixels = data->GetData();
    for (int32_t row = 0; row < window.height; ++row)
    {
        uint8_t* destination = out.data() + static_cast<size_t>(row) * window.width * 4;
        // RGBA32 already has the output's layout, so a row is copied whole. Other formats are
        // decoded to a float colour and quantised to 8 bits per channel, one pixel at a time.
        if (format == kTexFormatRGBA32)
        {
            std::memcpy(destination, pixels + rowBytes * static_cast<size_t>(window.y0 + row) + window.x0 * 4u,
                        static_cast<size_t>(window.width) * 4);
            continue;
        }
        for (int32_t column = 0; column < window.width; ++column)
        {
            const ColorRGBAf c = GetImagePixel(pixels, width, height, format, window.x0 + column, window.y0 + row);
            destination[column * 4 + 0] = FloatToUNorm8(c.r);
            destination[column * 4 + 1] = FloatToUNorm8(c.g);
            destination[column * 4 + 2] = FloatToUNorm8(c.b);
            destination[column * 4 + 3] = FloatToUNorm8(c.a);
        }
    }
    return true;
}

// A given path in window pixels, clipped to the window by Clipper; each piece keeps the path's winding,
// so holes stay holes.
void ClipPathToWindow(const dynamic_array<Vector2f>& path, const PixelWindow& window, AlphaOutlineGenerator& outline)
{
    ClipperLib::Path subject;
    for (const Vector2f& point : path)
    {
        // Paths are relative to the centre, so half the window is added. In a 16 x 8 window the
        // point (-4, 2) becomes (4, 6), which Clipper sees as (262144, 393216).
        const double x = static_cast<double>(point.x) + window.width * 0.5;
        const double y = static_cast<double>(point.y) + window.height * 0.5;
        // A point left out here joins its two neighbours by a straight edge; the path itself
        // survives as long as three points remain.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kClipMaximumCoordinate ||
            std::fabs(y) > kClipMaximumCoordinate)
            continue;
        subject.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x * kClipScale)),
                             static_cast<ClipperLib::cInt>(std::llround(y * kClipScale)));
    }
    if (subject.size() < 3)
        return;
    const auto w = static_cast<ClipperLib::cInt>(std::llround(window.width * kClipScale));
    const auto h = static_cast<ClipperLib::cInt>(std::llround(window.height * kClipScale));
    const ClipperLib::Path frame = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // The path's orientation has to be noted before clipping, because Clipper orients its result
    // by its own rule: a hole given clockwise comes back as a positive outer piece.
    const bool positive = ClipperLib::Area(subject) >= 0.0;
    ClipperLib::Clipper clipper;
    ClipperLib::Paths pieces;
    try
    {
        clipper.AddPath(subject, ClipperLib::ptSubject, true);
        clipper.AddPath(frame, ClipperLib::ptClip, true);
        // The non-zero rule fills a path of either orientation, so a clockwise hole is intersected
        // with the frame just like a counterclockwise outline.
        clipper.Execute(ClipperLib::ctIntersection, pieces, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    catch (const ClipperLib::clipperException&)
    {
        return; // a path Clipper refuses adds nothing
    }
    dynamic_array<Vector2f> points(kMemTempAlloc);
    for (ClipperLib::Path& piece : pieces)
    {
        if (piece.size() < 3)
            continue;
        // Pieces whose orientation differs from the source path are turned round, which restores
        // the difference between holes and solid contours that the clipping removed.
        if ((ClipperLib::Area(piece) >= 0.0) != positive)
            std::reverse(piece.begin(), piece.end());
        points.clear();
        for (const ClipperLib::IntPoint& p : piece)
            points.push_back(Vector2f(static_cast<float>(static_cast<double>(p.X) / kClipScale),
                                      static_cast<float>(static_cast<double>(p.Y) / kClipScale)));
        outline.AddContour(points.data(), points.size(), window.width, window.height);
    }
}

// A list that holds only empty paths counts as no outline, so GenerateOutline traces the texture
// and replaces the list's content.
bool HasPoints(const SpriteOutlinePaths& paths)
{
    return std::any_of(paths.begin(), paths.end(), [](const dynamic_array<Vector2f>& path) { return !path.empty(); });
}
} // namespace SpriteUtilityCpp

bool SpriteUtility::GenerateOutline(Texture2D* texture, const Rectf& rect, const Vector2f& offset,
                                    const SpriteOutlineSettings& settings, SpriteOutlinePaths* paths,
                                    SharedMeshData* mesh, Rectf* tightRect, Vector4f* uvTransform)
{
    using namespace SpriteUtilityCpp;
    if (texture == nullptr)
        return false;
    const int32_t textureWidth = texture->GetDataWidth();
    const int32_t textureHeight = texture->GetDataHeight();
    // This test has to come first: a NaN would make each comparison of the range check below false
    // and would then reach the integer casts.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return true;
    // The edges are computed in double so that the sum of position and size is not rounded to
    // float before ceil. An x of 10.25 with a width of 20.5 gives edges 10 and 31, a window 21
    // pixels wide.
    const double left = std::floor(static_cast<double>(rect.x));
    const double bottom = std::floor(static_cast<double>(rect.y));
    const double right = std::ceil(static_cast<double>(rect.x) + rect.width);
    const double top = std::ceil(static_cast<double>(rect.y) + rect.height);
    // Only the far edges have the pixel of slack. On a texture 64 wide, x 50 with width 15 ends at
    // 65 and passes; the clamp below then cuts the window to 14 pixels.
    if (left < 0.0 || bottom < 0.0 || right > textureWidth + 1.0 || top > textureHeight + 1.0)
        return true;
    PixelWindow window;
    window.x0 = static_cast<int32_t>(left);
    window.y0 = static_cast<int32_t>(bottom);
    window.width = std::max(0, static_cast<int32_t>(std::min(right, static_cast<double>(textureWidth))) - window.x0);
    window.height = std::max(0, static_cast<int32_t>(std::min(top, static_cast<double>(textureHeight))) - window.y0);
    window.pivotX = static_cast<float>(window.width) * 0.5f + offset.x - (rect.x - static_cast<float>(left));
    window.pivotY = static_cast<float>(window.height) * 0.5f + offset.y - (rect.y - static_cast<float>(bottom));
    const float ppu = settings.pixelsPerUnit;
    // Written before any pixel is read, so the caller receives the transform even when tracing
    // fails later. With x 10, width 20, no offset and 100 pixels per unit the pivot is at window
    // pixel 10 and the x offset is 20; a vertex at window pixel 15 is stored as 0.05 and maps back
    // to 0.05 * 100 + 20 = 25.
    if (uvTransform != nullptr)
        *uvTransform = Vector4f(ppu, window.pivotX + rect.x, ppu, window.pivotY + rect.y);

    AlphaOutlineGenerator outline;
    const bool given = paths != nullptr && HasPoints(*paths);
    if (given)
    {
        for (const dynamic_array<Vector2f>& path : *paths)
            ClipPathToWindow(path, window, outline);
    }
    else if (window.width > 0 && window.height > 0)
    {
        // The product is taken in 64 bits because 65536 x 65536 would already wrap to 0 in 32. A
        // window of exactly 4096 x 4096 is still traced.
        const uint64_t area = static_cast<uint64_t>(window.width) * static_cast<uint64_t>(window.height);
        QUARN_WARN_RETURN_IF(area > kMaxSpriteOutlinePixels, true,
                             Format("The sprite rectangle of %d x %d pixels is too large to trace an outline from (at "
                                    "most %llu pixels); it keeps no traced outline",
                                    window.width, window.height,
                                    static_cast<unsigned long long>(kMaxSpriteOutlinePixels))
                                 .c_str(),
                             texture->GetInstanceID());
        std::vector<uint8_t> pixels;
        if (!ReadWindowPixels(*texture, window, pixels))
            return true;
        const int32_t extrude = static_cast<int32_t>(std::clamp<uint32_t>(settings.extrude, 1, 32));
        // The generator's scale runs the other way, so 1 is passed as 0 and 0.75 as 0.25. Negative
        // values go through unchanged, which keeps their automatic meaning.
        const float detail = settings.detail >= 0.0f ? 1.0f - std::min(settings.detail, 1.0f) : settings.detail;
        outline.Generate(pixels.data(), window.width, window.height, settings.alphaTolerance, settings.holeDetection,
                         extrude, settings.tracerMode, detail, 1.0f);
        if (paths != nullptr)
        {
            paths->clear();
            for (size_t i = 0; i < outline.GetContourCount(); ++i)
            {
                // Each path is created with the memory label of the list that owns it rather than
                // with a temporary one, since the list outlives this call.
                dynamic_array<Vector2f>& path = paths->emplace_back(dynamic_array<Vector2f>(paths->get_memory_label()));
                for (const OutlineVertex& v : outline.GetContour(i).points)
                    path.push_back(Vector2f(v.x - window.pivotX, v.y - window.pivotY));
            }
        }
    }

    if (mesh != nullptr)
    {
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        outline.Triangulate(vertices, indices, !settings.isPolygon);
        // Without triangles the caller's mesh is not touched. SpriteRenderData's header promises a
        // full-rectangle quad for that case, so the return value alone does not tell whether a
        // mesh was written.
        if (!indices.empty())
        {
            for (Vector2f& v : vertices)
                v = Vector2f((v.x - window.pivotX) / ppu, (v.y - window.pivotY) / ppu);
            // Reversing the whole list flips each triangle's winding and also the order of the
            // triangles: 0 1 2, 0 2 3 becomes 3 2 0, 2 1 0.
            std::reverse(indices.begin(), indices.end());
            WriteSpriteMesh(*mesh, vertices.data(), static_cast<uint32_t>(vertices.size()), indices.data(),
                            static_cast<uint32_t>(indices.size()));
        }
    }
    if (tightRect != nullptr && !outline.GetBounds(*tightRect))
        *tightRect = Rectf(0.0f, 0.0f, static_cast<float>(window.width), static_cast<float>(window.height));
    return true;
}

// Counts how many triangles use each edge, keeps those used once and sorts them into chains. Edges
// are matched by vertex index, not by position, so two triangles that meet along duplicated
// vertices both show that seam as boundary. For the triangles 0 1 2 and 0 2 3 the edge between 0
// and 2 is used twice and drops out, leaving the path 0, 1, 2, 3.
void SpriteUtility::MeshBoundaryOutline(const uint16_t* indices, uint32_t indexCount, const uint8_t* positions,
                                        uint32_t stride, uint32_t vertexCount, dynamic_array<Vector2f>& path)
{
    path.clear();
    struct Edge
    {
        uint16_t from;
        uint16_t to;
        uint32_t uses;
    };
    // Every undirected edge once, in the direction it first appears, with how many triangles use it.
    std::vector<Edge> edges;
    std::unordered_map<uint32_t, size_t> byPair;
    for (uint32_t t = 0; t + 2 < indexCount; t += 3)
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint16_t a = indices[t + k];
            const uint16_t b = indices[t + (k + 1) % 3];
            // The smaller index goes into the high half, so neighbouring triangles, which walk a
            // shared edge in opposite directions, arrive at the same key.
            const uint32_t key = (static_cast<uint32_t>(std::min(a, b)) << 16) | std::max(a, b);
            const auto found = byPair.find(key);
            if (found != byPair.end())
                ++edges[found->second].uses;
            else
            {
                byPair.emplace(key, edges.size());
                edges.push_back(Edge{a, b, 1});
            }
        }
    std::vector<Edge> boundary;
    // Indices at or beyond the vertex count are dropped here, before the position read at the end
    // turns them into byte offsets.
    for (const Edge& edge : edges)
        if (edge.uses == 1 && edge.from < vertexCount && edge.to < vertexCount)
            boundary.push_back(edge);
    // Chained: each next edge is the first later one starting where the previous one ends, swapped into
    // place. The positions of the edges left to place are kept per start vertex, so a long boundary
    // chains in n log n.
    std::unordered_map<uint16_t, std::set<size_t>> startingAt;
    for (size_t i = 0; i < boundary.size(); ++i)
        startingAt[boundary[i].from].insert(i);
    for (size_t i = 0; i < boundary.size(); ++i)
    {
        size_t chosen = i;
        if (i > 0)
        {
            // Places before i have already been erased from the sets, so the first candidate is
            // the nearest edge still unplaced. With no candidate the current loop is closed, and
            // edge i stays where it is to begin the next one.
            const std::set<size_t>& candidates = startingAt[boundary[i - 1].to];
            if (!candidates.empty())
                chosen = *candidates.begin();
        }
        if (chosen != i)
        {
            // The edge at i moves to the chosen one's place (their start vertices differ: an edge at i
            // starting at the same vertex would have been the first candidate).
            std::set<size_t>& moved = startingAt[boundary[i].from];
            moved.erase(i);
            moved.insert(chosen);
            std::swap(boundary[i], boundary[chosen]);
        }
        // After a swap the placed edge is still listed under its old position, hence chosen and
        // not i.
        startingAt[boundary[i].from].erase(chosen);
    }
    for (const Edge& edge : boundary)
    {
        float xy[2];
        // Copied bytewise because the positions are raw vertex bytes at any stride and need not be
        // aligned for float. Only x and y are taken.
        std::memcpy(xy, positions + static_cast<size_t>(edge.from) * stride, sizeof(xy));
        path.push_back(Vector2f(xy[0], xy[1]));
    }
}
