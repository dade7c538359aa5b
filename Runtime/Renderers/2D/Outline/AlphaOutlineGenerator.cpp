/*
 * Turns the alpha channel of an image into outline contours and those contours into a triangle
 * mesh. Generate marks the corners of solid pixels in a bit grid, walks one boundary at a time,
 * then simplifies, decimates and rounds the results. Two grids are shared by these steps: m_Mask
 * stays as built and tells solid from hole, while m_Working is used up as each traced contour is
 * erased, which exposes what lies inside it. AddContour appends ready-made outlines instead. Both
 * routes fill m_Contours, which GetBounds, GetCleanContour and Triangulate read, so one of them
 * has to run first.
 */
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGenerator.h"
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGeneratorInternal.h"

#include "StandIns/Tess2/Tesselator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

namespace AlphaOutlineGeneratorCpp
{
// GetCleanContour drops a point that lies this close to the segment between its neighbours.
constexpr float kCleanDistance = 0.0001f;
// Serves as both the cell size and the per-axis tolerance in Triangulate; searching only the
// adjacent cells is enough because the two are equal.
constexpr float kWeldDistance = 0.00001f;
// Below this traced area a contour is noise (a single pixel covers 1).
constexpr float kMinimumContourArea = 4.0f;
// Automatic detail: the fraction of points kept falls with the traced area per point; the float nearest
// 1 / 2457.6.
constexpr float kAutomaticDetailScale = 0.00040690103f;
// With at most 65535 vertices the highest index is 65534, which fits the uint16_t index buffer.
constexpr int32_t kMaxIndexedVertices = 65535;

// Shoelace formula, with the modulo closing the ring from the last point to the first. The sign
// gives the winding: (0,0), (1,0), (1,1), (0,1) sums to 2 and returns +1, and the reverse order
// returns -1. Products are taken in double to limit cancellation on large coordinates.
double SignedArea(const Vector2f* points, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % count];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum * 0.5;
}
} // namespace AlphaOutlineGeneratorCpp

// Negative sizes become 0, giving a grid with no words. The bit count is rounded up to whole
// 64-bit words, so 65 bits take two. Emptying the array before resizing leaves no bits of an
// earlier grid behind.
void OutlineVertexGrid::Reset(int32_t width, int32_t height)
{
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    const size_t bits = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    m_Bits.clear();
    m_Bits.resize_initialized((bits + 63) / 64, 0);
}

// Coordinates outside the grid read as unset, which lets the contour walk probe neighbours beyond
// the border without checks of its own.
bool OutlineVertexGrid::Test(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    // Bits run row by row: in a grid 5 wide, (3, 2) is bit 13. FindFirstSet reverses this mapping,
    // so the two must agree.
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    return (m_Bits[bit / 64] >> (bit % 64) & 1u) != 0;
}

void OutlineVertexGrid::Set(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[bit / 64] |= uint64_t{1} << (bit % 64);
}

void OutlineVertexGrid::Toggle(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[bit / 64] ^= uint64_t{1} << (bit % 64);
}

void OutlineVertexGrid::Clear(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[bit / 64] &= ~(uint64_t{1} << (bit % 64));
}

// Finds the lowest set bit at or after from, in row order, so the result is the leftmost set
// corner of the topmost row still in range. x and y are written only when it returns true.
bool OutlineVertexGrid::FindFirstSet(size_t from, int32_t& x, int32_t& y) const
{
    const size_t total = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    for (size_t word = from / 64; word < m_Bits.size(); ++word)
    {
        uint64_t bits = m_Bits[word];
        // Only the first word needs its lower bits hidden: from = 70 starts in word 1 and ignores
        // that word's lowest 6 bits.
        if (word == from / 64)
            bits &= ~uint64_t{0} << (from % 64);
        if (bits == 0)
            continue;
        const size_t bit = word * 64 + static_cast<size_t>(std::countr_zero(bits));
        // The last word can hold bits past the end of the grid; they are not corners.
        if (bit >= total)
            return false;
        x = static_cast<int32_t>(bit % static_cast<size_t>(m_Width));
        y = static_cast<int32_t>(bit / static_cast<size_t>(m_Width));
        return true;
    }
    return false;
}

// Classifies pixels by alpha, optionally grows the solid area, then records pixel corners rather
// than pixels. The growth stays within the image, as the distance array has no cells outside it.
void AlphaOutlineGenerator::BuildMask(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold,
                                      int32_t extrude)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> solid(count, 0);
    // Alpha is the fourth byte of each pixel, and the comparison is strict: a pixel equal to the
    // threshold is empty, so a threshold of 255 leaves nothing solid.
    for (size_t i = 0; i < count; ++i)
        solid[i] = pixels[i * 4 + 3] > alphaThreshold ? 1 : 0;
    if (extrude > 0)
    {
        // City-block distance to the nearest solid pixel in two passes; 16 bits hold every distance up
        // to the largest extrude and saturate beyond it.
        const uint32_t far = std::min<uint32_t>(static_cast<uint32_t>(width) + static_cast<uint32_t>(height), 0xFFFFu);
        std::vector<uint16_t> distance(count);
        for (size_t i = 0; i < count; ++i)
            distance[i] = solid[i] != 0 ? 0 : static_cast<uint16_t>(far);
        // The sum is formed in 32 bits and capped before narrowing; otherwise 0xFFFF + 1 would
        // wrap to 0 and make a distant pixel look solid.
        auto relax = [&](size_t at, size_t from) {
            const uint32_t through = std::min<uint32_t>(distance[from] + 1u, 0xFFFFu);
            if (through < distance[at])
                distance[at] = static_cast<uint16_t>(through);
        };
        // The forward pass carries distances from above and the left, the backward pass from below
        // and the right; each must visit pixels in its own direction so that the neighbour it
        // reads is already updated. For one row of 5 with only x = 2 solid, the first pass gives 6
        // 6 0 1 2 and the second 2 1 0 1 2, so an extrude of 1 makes x = 1 to 3 solid.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const size_t at = static_cast<size_t>(y) * width + x;
                if (y > 0)
                    relax(at, at - width);
                if (x > 0)
                    relax(at, at - 1);
            }
        for (int32_t y = height - 1; y >= 0; --y)
            for (int32_t x = width - 1; x >= 0; --x)
            {
                const size_t at = static_cast<size_t>(y) * width + x;
                if (y + 1 < height)
                    relax(at, at + width);
                if (x + 1 < width)
                    relax(at, at + 1);
            }
        for (size_t i = 0; i < count; ++i)
            solid[i] = distance[i] <= static_cast<uint32_t>(extrude) ? 1 : 0;
    }
    // A row of width pixels has width + 1 corners, hence the larger grid. Adjacent solid pixels
    // share corners, and a lone pixel sets four, so its contour encloses an area of 1.
    m_Mask.Reset(width + 1, height + 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (solid[static_cast<size_t>(y) * width + x] != 0)
            {
                m_Mask.Set(x, y);
                m_Mask.Set(x + 1, y);
                m_Mask.Set(x, y + 1);
                m_Mask.Set(x + 1, y + 1);
            }
    // Tracing erases from the copy only; m_Mask has to keep the original corners for the solid or
    // hole test.
    m_Working = m_Mask;
}

// Walks the boundary that starts at the first corner left in m_Working, erases it there, and
// returns it with its winding normalized. Returns false once no corner is left. Each call clears
// at least its own start corner, so repeated calls come to an end.
bool AlphaOutlineGenerator::TraceNextContour(size_t& searchFrom, OutlineContour& contour)
{
    using namespace AlphaOutlineGeneratorCpp;
    int32_t startX = 0;
    int32_t startY = 0;
    if (!m_Working.FindFirstSet(searchFrom, startX, startY))
        return false;
    // The start is the first set corner, so the whole contour lies at or after it in row order and
    // erasing it sets nothing earlier. The next search can therefore resume here.
    searchFrom = static_cast<size_t>(startX) + static_cast<size_t>(startY) * m_Working.GetWidth();
    contour.points.clear();
    // A corner set in m_Working but not in m_Mask was switched on when an enclosing contour was
    // erased, so it belongs to a hole.
    contour.kind = m_Mask.Test(startX, startY) ? OutlineContour::kSolid : OutlineContour::kHole;
    // A boundary visits each corner at most a few times; the bound only guards the walk.
    const size_t maximumSteps =
        4 * static_cast<size_t>(m_Working.GetWidth()) * static_cast<size_t>(m_Working.GetHeight()) + 8;
    int32_t x = startX;
    int32_t y = startY;
    int32_t back = 0; // the previous point lies to the left of the start
    double area = 0.0;
    for (size_t step = 0; step < maximumSteps; ++step)
    {
        OutlineVertex v;
        v.x = static_cast<float>(x);
        v.y = static_cast<float>(y);
        contour.points.push_back(v);
        int32_t found = -1;
        // The search turns through the eight neighbours, beginning just after the direction of the
        // previous point, which keeps the walk on the boundary. That direction itself comes last,
        // at k = 8, so a one-corner-wide spur is walked out and back.
        for (int32_t k = 1; k <= 8; ++k)
        {
            const int32_t d = (back + k) % 8;
            if (m_Working.Test(x + kDirectionX[d], y + kDirectionY[d]))
            {
                found = d;
                break;
            }
        }
        // An isolated corner has no neighbour: it gives a contour of one point and zero area.
        if (found < 0)
            break;
        const int32_t nextX = x + kDirectionX[found];
        const int32_t nextY = y + kDirectionY[found];
        // Adds one shoelace term per step. This precedes the test for the start so that the
        // closing edge is counted as well.
        area += (static_cast<double>(nextY) * x - static_cast<double>(nextX) * y) * 0.5;
        if (nextX == startX && nextY == startY)
            break;
        // Seen from the next point, the way back is the opposite direction; this relies on entries
        // d and d + 4 of the direction tables being opposites.
        back = (found + 4) % 8;
        x = nextX;
        y = nextY;
    }
    EraseContour(contour);
    // Solids end with positive signed area and holes with negative, the same convention AddContour
    // reads. A zero area has no winding and keeps its order. The sign is then dropped from
    // contour.area, leaving kind to carry it.
    const bool reverse = (contour.kind == OutlineContour::kSolid) == (area < 0.0);
    if (reverse && area != 0.0)
        std::reverse(contour.points.begin(), contour.points.end());
    contour.area = static_cast<float>(std::fabs(area));
    return true;
}

void AlphaOutlineGenerator::EraseContour(const OutlineContour& contour)
{
    // Each row's crossings toggle the span from the first point's x, so the interior flips even-odd: what
    // was solid inside is cleared and a hole's corners become set, to be traced as the next contours.
    const dynamic_array<OutlineVertex>& points = contour.points;
    const size_t n = points.size();
    if (n == 0)
        return;
    // Any column would do as the common reference, since parts toggled twice cancel. With
    // reference 2 and crossings at 4 and 9, the spans 2-3 and 2-8 leave just 4 to 8 flipped.
    const int32_t reference = static_cast<int32_t>(points[0].x);
    auto toggleSpan = [&](int32_t row, int32_t crossing) {
        const int32_t low = std::min(reference, crossing);
        const int32_t high = std::max(reference, crossing);
        // The span excludes its high end, so a crossing at the reference column toggles nothing.
        for (int32_t x = low; x < high; ++x)
            m_Working.Toggle(x, row);
    };
    // Starting from the last point's row treats the contour as closed, so the first run also knows
    // which side it was entered from.
    float previousRow = points[n - 1].y;
    size_t i = 0;
    while (i < n)
    {
        const float row = points[i].y;
        float crossing = points[i].x;
        size_t j = i + 1;
        // Consecutive points on one row form a single crossing. Coming from a larger y the
        // smallest x of the run is used, coming from a smaller y the largest.
        for (; j < n && points[j].y == row; ++j)
        {
            const float x = points[j].x;
            if ((x < crossing && previousRow > row) || (x > crossing && previousRow < row))
                crossing = x;
        }
        toggleSpan(static_cast<int32_t>(row), static_cast<int32_t>(crossing));
        // Touching a row and going back is no crossing.
        if (j < n && row != previousRow && points[j].y == previousRow)
            toggleSpan(static_cast<int32_t>(row), static_cast<int32_t>(crossing));
        previousRow = row;
        i = j;
    }
    // The contour's own corners are cleared after the toggling, which may have switched some of
    // them on; left set, they would be traced again.
    for (const OutlineVertex& v : points)
        m_Working.Clear(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y));
}

// Replaces all contours with those traced from the pixels; null pixels or an empty size leave
// none. A negative detail asks for a value computed from the contours themselves, which is why
// decimation waits in a second loop until all of them are simplified.
void AlphaOutlineGenerator::Generate(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold,
                                     bool holeDetection, int32_t extrude, int32_t mode, float detail, float offset)
{
    using namespace AlphaOutlineGeneratorCpp;
    m_Contours.clear();
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    BuildMask(pixels, width, height, alphaThreshold, std::clamp(extrude, 0, kMaxExtrude));
    double signedArea = 0.0;
    size_t searchFrom = 0;
    OutlineContour contour;
    while (TraceNextContour(searchFrom, contour))
    {
        // A 2 by 2 pixel block has area 4 and stays, a 1 by 3 strip has 3 and goes. Contours
        // skipped here or below are already erased from m_Working, so whatever they enclose is
        // still traced.
        if (contour.area < kMinimumContourArea)
            continue;
        // With automatic detail a hole must also cover a quarter of the image: in a 100 by 100
        // image, holes under 2500 are dropped.
        if (contour.kind == OutlineContour::kHole &&
            (!holeDetection ||
             (detail < 0.0f && contour.area < 0.25f * static_cast<float>(width) * static_cast<float>(height))))
            continue;
        contour.imageWidth = width;
        contour.imageHeight = height;
        contour.Simplify(offset);
        signedArea += contour.kind == OutlineContour::kSolid ? contour.area : -contour.area;
        m_Contours.push_back(contour);
    }
    if (detail < 0.0f)
    {
        // A solid of n points counts n - 2, the number of triangles a simple polygon of that size
        // splits into. For one solid of area 3000 with 5 simplified points, perPoint is 1000 and
        // detail about 0.593. If the terms sum to 0, perPoint is 0 and detail becomes 1.
        double pointTerms = 0.0;
        for (const OutlineContour& c : m_Contours)
            pointTerms += c.kind == OutlineContour::kHole ? 2.0 : static_cast<double>(c.simplified.size()) - 2.0;
        const double perPoint = pointTerms != 0.0 ? signedArea / pointTerms : 0.0;
        detail = std::clamp(static_cast<float>(1.0 - kAutomaticDetailScale * perPoint), 0.0f, 1.0f);
    }
    for (OutlineContour& c : m_Contours)
    {
        c.Decimate(mode, detail);
        c.RoundToPixels();
    }
}

// Appends to the existing contours and applies no area filter. The winding of the input decides
// the kind: negative area makes a hole, while fewer than three points count as zero area and thus
// as solid.
void AlphaOutlineGenerator::AddContour(const Vector2f* points, size_t count, int32_t imageWidth, int32_t imageHeight)
{
    using namespace AlphaOutlineGeneratorCpp;
    OutlineContour contour;
    for (size_t i = 0; i < count; ++i)
    {
        OutlineVertex v;
        v.x = points[i].x;
        v.y = points[i].y;
        contour.points.push_back(v);
    }
    const double area = count >= 3 ? SignedArea(points, count) : 0.0;
    contour.kind = area < 0.0 ? OutlineContour::kHole : OutlineContour::kSolid;
    contour.area = static_cast<float>(std::fabs(area));
    contour.SetImageSize(imageWidth, imageHeight);
    contour.simplified = contour.points;
    m_Contours.push_back(contour);
}

// Bounds are stored as minimum x, minimum y, maximum x, maximum y, while Rectf takes a position
// and a size: 2, 3, 10, 8 becomes (2, 3, 8, 5). With no contours, out is left untouched.
bool AlphaOutlineGenerator::GetBounds(Rectf& out) const
{
    if (m_Contours.empty())
        return false;
    float minX = m_Contours[0].bounds[0];
    float minY = m_Contours[0].bounds[1];
    float maxX = m_Contours[0].bounds[2];
    float maxY = m_Contours[0].bounds[3];
    for (const OutlineContour& c : m_Contours)
    {
        minX = std::min(minX, c.bounds[0]);
        minY = std::min(minY, c.bounds[1]);
        maxX = std::max(maxX, c.bounds[2]);
        maxY = std::max(maxY, c.bounds[3]);
    }
    out = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

// Copies a contour without repeated or nearly collinear points: of (0,0), (5,0), (10,0) the middle
// one goes. The index is not checked, and the result may have fewer than three points.
void AlphaOutlineGenerator::GetCleanContour(size_t index, dynamic_array<Vector2f>& out) const
{
    using namespace AlphaOutlineGeneratorCpp;
    out.clear();
    for (const OutlineVertex& v : m_Contours[index].points)
        out.push_back(PositionOf(v));
    size_t i = 1;
    while (out.size() >= 3 && i + 1 < out.size())
    {
        // After a removal i stays put, so the point that moved into this slot is tested against
        // the same predecessor.
        if (DistanceToSegment(out[i], out[i - 1], out[i + 1]) <= kCleanDistance)
            out.erase(out.begin() + i);
        else
            ++i;
    }
    // The loop never tests the first and last points, whose neighbours wrap around the ring. The
    // last is tested second, against whichever point is first by then.
    if (out.size() >= 3 && DistanceToSegment(out[0], out[out.size() - 1], out[1]) <= kCleanDistance)
        out.erase(out.begin());
    if (out.size() >= 3 && DistanceToSegment(out[out.size() - 1], out[out.size() - 2], out[0]) <= kCleanDistance)
        out.erase(out.end() - 1);
}

// Feeds the cleaned contours to the tessellator, merges near-identical vertices and writes three
// indices per triangle. Both outputs are emptied first, so every early return yields an empty
// mesh.
void AlphaOutlineGenerator::Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                                        bool round) const
{
    using namespace AlphaOutlineGeneratorCpp;
    vertices.clear();
    indices.clear();
    struct Tessellator
    {
        TESStesselator* tess = tessNewTess(nullptr);
        ~Tessellator() { tessDeleteTess(tess); }
    };
    // One tessellator per thread, kept: its working storage serves every sprite the thread builds.
    thread_local Tessellator tessellator;
    if (tessellator.tess == nullptr)
        return;
    dynamic_array<Vector2f> clean(kMemTempAlloc);
    bool any = false;
    for (size_t i = 0; i < m_Contours.size(); ++i)
    {
        GetCleanContour(i, clean);
        if (clean.empty())
            continue;
        tessAddContour(tessellator.tess, 2, clean.data(), sizeof(Vector2f), static_cast<int>(clean.size()));
        any = true;
    }
    // Under the nonzero rule, a hole wound against its surrounding solid brings the winding number
    // to 0 and is left out of the fill.
    if (!any || !tessTesselate(tessellator.tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr))
        return;
    const TESSreal* tessVertices = tessGetVertices(tessellator.tess);
    const TESSindex* elements = tessGetElements(tessellator.tess);
    const int vertexCount = tessGetVertexCount(tessellator.tess);
    const int triangleCount = tessGetElementCount(tessellator.tess);
    // Vertices within the weld distance are one: cells of that size, the neighbouring cells searched too,
    // the lowest index winning as a search of the list in order would find it.
    std::unordered_map<uint64_t, std::vector<uint16_t>> cells;
    auto cellKey = [](int64_t cx, int64_t cy) {
        // cy is narrowed to 32 unsigned bits first, since sign extension of a negative value would
        // flip the half that holds cx. Far-apart cells may share a key, which does no harm because
        // candidates are compared by actual position.
        return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(static_cast<uint32_t>(cy));
    };
    // Remembers the output index for each tessellator vertex; -1 means not welded yet.
    std::vector<int32_t> remap(static_cast<size_t>(std::max(vertexCount, 0)), -1);
    auto weld = [&](int32_t tessIndex) -> int32_t {
        if (remap[static_cast<size_t>(tessIndex)] >= 0)
            return remap[static_cast<size_t>(tessIndex)];
        const Vector2f p(tessVertices[tessIndex * 2], tessVertices[tessIndex * 2 + 1]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return -1;
        const int64_t cx = static_cast<int64_t>(std::floor(static_cast<double>(p.x) / kWeldDistance));
        const int64_t cy = static_cast<int64_t>(std::floor(static_cast<double>(p.y) / kWeldDistance));
        int32_t match = -1;
        // Close points can fall on either side of a cell border: x = 0.000009 is in cell 0 and x =
        // 0.000011 in cell 1, though they are only 0.000002 apart.
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
            {
                const auto found = cells.find(cellKey(cx + dx, cy + dy));
                if (found == cells.end())
                    continue;
                for (uint16_t candidate : found->second)
                {
                    const Vector2f& q = vertices[candidate];
                    if (std::fabs(q.x - p.x) <= kWeldDistance && std::fabs(q.y - p.y) <= kWeldDistance &&
                        (match < 0 || candidate < match))
                        match = candidate;
                }
            }
        if (match < 0)
        {
            if (vertices.size() >= static_cast<size_t>(kMaxIndexedVertices))
                return -1;
            match = static_cast<int32_t>(vertices.size());
            vertices.push_back(p);
            cells[cellKey(cx, cy)].push_back(static_cast<uint16_t>(match));
        }
        remap[static_cast<size_t>(tessIndex)] = match;
        return match;
    };
    for (int t = 0; t < triangleCount; ++t)
    {
        const TESSindex* corners = elements + t * 3;
        // Polygons with fewer corners than requested are padded with TESS_UNDEF; such an element
        // is no triangle.
        if (corners[0] == TESS_UNDEF || corners[1] == TESS_UNDEF || corners[2] == TESS_UNDEF)
            continue;
        int32_t welded[3];
        for (int k = 0; k < 3; ++k)
        {
            welded[k] = corners[k] >= 0 && corners[k] < vertexCount ? weld(corners[k]) : -1;
            if (welded[k] < 0)
            {
                // A vertex that cannot be indexed in 16 bits: no mesh rather than a partial one.
                vertices.clear();
                indices.clear();
                return;
            }
        }
        // Indices are appended only after all three corners have welded.
        for (int k = 0; k < 3; ++k)
            indices.push_back(static_cast<uint16_t>(welded[k]));
    }
    // Rounding comes after welding, so vertices that land on the same pixel keep separate indices.
    // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
    if (round)
        for (Vector2f& v : vertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
}
