/*
 * Repeats a sprite's outline over a sliced or tiled renderer so that the shapes follow the drawn
 * quads. Generate cuts the outline along the border lines into nine regions on the calling thread,
 * then schedules one job per slice to copy its region's pieces into each tile, and a combining job
 * that appends the results to the output and frees the job data. The layout comes from
 * ComputeNineSlices and GetSliceTileLayout, which the mesh uses too. The tile jobs need no lock,
 * because each slice has its own region index and writes only that region's list.
 */
#include "Runtime/Renderers/2D/SpriteTiling/TilingShapeGenerator.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace TilingShapeGeneratorCpp
{
using namespace TilingShapeGenerator;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The most tiles one slice is laid out over: the renderer draws no more quads than this either.
constexpr double kMaxTilesPerSlice = kMaxTilingVertices / 4;

// The border lines in pivot-relative units and the sprite's lower-left corner.
struct BorderLines
{
    float x[2]; // left, right
    float y[2]; // bottom, top
    Vector2f corner;

    // For a width of 4, a pivot of 0.5 and borders of 1 on both sides, the pivot lies at 2, the
    // lines at -1 and 1 and the corner at -2.
    explicit BorderLines(const SpriteTilingProperty& property)
    {
        const Vector2f p(property.pivot.x * property.oldSize.x, property.pivot.y * property.oldSize.y);
        x[0] = property.border.x - p.x;
        x[1] = property.oldSize.x - property.border.z - p.x;
        y[0] = property.border.y - p.y;
        y[1] = property.oldSize.y - property.border.w - p.y;
        corner = Vector2f(-p.x, -p.y);
    }
    // A point on a line belongs to the higher column. The upper line is tested first, so when both
    // lines coincide no point falls into the empty middle.
    int32_t Column(float v) const { return v >= x[1] ? 2 : (v >= x[0] ? 1 : 0); }
    int32_t Row(float v) const { return v >= y[1] ? 2 : (v >= y[0] ? 1 : 0); }
    int32_t Region(const Vector2f& p) const { return Column(p.x) + 3 * Row(p.y); }
    // The span of a column or row: (-inf, first line), (first, second), (second, +inf).
    static void Span(const float (&lines)[2], int32_t index, float& low, float& high)
    {
        // The outer cells have no far limit, so outline points beyond the sprite's rectangle still
        // have a region.
        low = index == 0 ? -kInfinity : lines[index - 1];
        high = index == 2 ? kInfinity : lines[index];
    }
    Vector2f Clamp(const Vector2f& p, int32_t region) const
    {
        float x0, x1, y0, y1;
        Span(x, region % 3, x0, x1);
        Span(y, region / 3, y0, y1);
        return Vector2f(std::min(std::max(p.x, x0), x1), std::min(std::max(p.y, y0), y1));
    }
    // A region's lower-left corner: the sprite's own for the outer column and row.
    Vector2f Origin(int32_t region) const
    {
        // Pieces are stored relative to this corner, so the slice's source box starts at 0. Outer
        // regions can also hold points below 0 or past the source size.
        const int32_t column = region % 3;
        const int32_t row = region / 3;
        return Vector2f(column == 0 ? corner.x : x[column - 1], row == 0 ? corner.y : y[row - 1]);
    }
};

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

void AppendToPiece(Polygon2D::Path& piece, const Vector2f& point)
{
    // A piece is a closed loop, so a point that returns to the first one is as redundant as one
    // that repeats the last.
    if (!piece.empty() && (DistanceSquared(piece.back(), point) <= kSplitWeldDistanceSquared ||
                           DistanceSquared(piece.front(), point) <= kSplitWeldDistanceSquared))
        return;
    piece.push_back(point);
}

// A tile path takes a point unless it holds one within the merge distance already.
void AddMerged(Polygon2D::Path& path, const Vector2f& point, float mergeDistance)
{
    const float limit = mergeDistance * mergeDistance;
    // Every held point is compared, not just the neighbours: the first to arrive stays, and an
    // outline that comes back to the same spot keeps one point there.
    for (const Vector2f& held : path)
        if (DistanceSquared(held, point) <= limit)
            return;
    path.push_back(point);
}

// A full tile: the piece scaled about the tile's centre, except where it reaches past the slice's source
// box on an open side, which keeps its length.
float MapFull(float v, float source, float tile, float scale, bool lowClosed)
{
    // The result is an offset from the tile's centre. With a source of 2 stretched to a tile of 4,
    // 1.5 maps to 1, while 2.5 maps to 2.5: the edge is at 2 and the overhang of 0.5 is not
    // stretched.
    const float centred = v - 0.5f * source;
    if (v <= source && (v >= 0.0f || lowClosed))
        return centred * scale;
    const float beyond = 0.5f * tile + std::fabs(centred) - 0.5f * source;
    return v < 0.0f ? -beyond : beyond;
}

// A partial tile's coordinate outside its visible extent on an open side: what lies beyond the source
// box stays as far beyond the visible edge; the rest is cut to the visible extent.
float MapOpen(float v, float source, float visible)
{
    // With a source of 2 of which 1 is visible, 0.4 stays, 1.7 is cut to 1, and 2.5 becomes 1.5,
    // keeping its overhang of 0.5.
    return v > source ? visible + (v - source) : std::min(v, visible);
}

struct Tile
{
    Vector2f origin; // the tile's lower-left corner in the renderer's space
    Vector2f size;
    Vector2f visible; // fractions covered
};

// A side is closed where another region adjoins and open where it is the sprite's outer edge, past
// which the outline may reach. The left and bottom flags say closed but the right and top flags
// say open, so their senses are opposite.
struct RegionSides
{
    bool leftClosed;
    bool bottomClosed;
    bool rightOpen;
    bool topOpen;
};

void TileFull(const Polygon2D::Path& piece, const Tile& tile, const Vector2f& source, const RegionSides& sides,
              float mergeDistance, Polygon2D::Path& out)
{
    const Vector2f scale(tile.size.x / source.x, tile.size.y / source.y);
    // MapFull measures from the centre, so the centre is added back to reach the renderer's space.
    const Vector2f centre = tile.origin + tile.size * 0.5f;
    for (const Vector2f& p : piece)
        AddMerged(out,
                  centre + Vector2f(MapFull(p.x, source.x, tile.size.x, scale.x, sides.leftClosed),
                                    MapFull(p.y, source.y, tile.size.y, scale.y, sides.bottomClosed)),
                  mergeDistance);
}

void TilePartial(const Polygon2D::Path& piece, const Tile& tile, const Vector2f& source, const RegionSides& sides,
                 float mergeDistance, Polygon2D::Path& out)
{
    // Partial tiles arise only in continuous tiling, where a tile is as large as the slice's
    // source, so points are moved but not scaled.
    const Vector2f visible(tile.visible.x * tile.size.x, tile.visible.y * tile.size.y);
    for (size_t i = 0; i < piece.size(); ++i)
    {
        const Vector2f& p = piece[i];
        if (p.x <= visible.x && p.y <= visible.y)
        {
            // On a closed side nothing may stick out into the neighbouring tile or slice, so small
            // negative values are pulled to 0.
            const Vector2f local(sides.leftClosed ? std::max(p.x, 0.0f) : p.x,
                                 sides.bottomClosed ? std::max(p.y, 0.0f) : p.y);
            AddMerged(out, tile.origin + local, mergeDistance);
            continue;
        }
        if (sides.rightOpen || sides.topOpen)
        {
            const Vector2f local(sides.rightOpen ? MapOpen(p.x, source.x, visible.x) : std::min(p.x, visible.x),
                                 sides.topOpen ? MapOpen(p.y, source.y, visible.y) : std::min(p.y, visible.y));
            AddMerged(out, tile.origin + local, mergeDistance);
            continue;
        }
        // Both far sides closed: where the edge from the previous point meets the visible box's right and top
        // lines, nearest to the path's last point first.
        const Vector2f& previous = piece[i == 0 ? piece.size() - 1 : i - 1];
        // The hits take the place of the point outside: with a visible box of 1 by 1, the edge
        // from (0.2, 0.5) to (1.5, 0.5) contributes (1, 0.5). For the first point the previous one
        // is the last, as the piece is closed.
        Vector2f hits[2];
        int32_t hitCount = 0;
        Vector2f hit;
        if (Geometry::IntersectSegmentLine2D(previous, p, Vector2f(visible.x, 0.0f), Vector2f(visible.x, 1.0f), hit))
            hits[hitCount++] = hit;
        if (Geometry::IntersectSegmentLine2D(previous, p, Vector2f(0.0f, visible.y), Vector2f(1.0f, visible.y), hit))
            hits[hitCount++] = hit;
        // The lines are endless, so an edge can meet one of them beyond the box; clamping brings
        // such a hit back to the box's border.
        for (int32_t h = 0; h < hitCount; ++h)
            hits[h] = tile.origin + Vector2f(std::min(std::max(hits[h].x, 0.0f), visible.x),
                                             std::min(std::max(hits[h].y, 0.0f), visible.y));
        const Vector2f last = out.empty() ? tile.origin + previous : out.back();
        // Adding the nearer hit first keeps the outline from doubling back on itself.
        if (hitCount == 2 && DistanceSquared(hits[1], last) < DistanceSquared(hits[0], last))
            std::swap(hits[0], hits[1]);
        for (int32_t h = 0; h < hitCount; ++h)
            AddMerged(out, hits[h], mergeDistance);
    }
}

void TileJob(void* userData, uint32_t slice)
{
    TileRegionShapes(*static_cast<TilingShapeJobData*>(userData), slice);
}

void CombineJob(void* userData)
{
    CombineTiledShapes(static_cast<TilingShapeJobData*>(userData));
}

int32_t Ceil(float count)
{
    return static_cast<int32_t>(std::ceil(count));
}
} // namespace TilingShapeGeneratorCpp

namespace TilingShapeGenerator
{
using namespace TilingShapeGeneratorCpp;

void SplitPathsIntoRegions(const SpriteTilingProperty& property, const Polygon2D& source,
                           PathList (&regions)[kRegionCount])
{
    // The region lists must come in empty: a piece is addressed by the index of its source path.
    const BorderLines lines(property);
    const auto append = [&](size_t path, const Vector2f& point, int32_t region)
    { AppendToPiece(regions[region][path], point - lines.Origin(region)); };
    for (size_t path = 0; path < source.GetPathCount(); ++path)
    {
        // Each region gets an entry for each path, even for an empty path or one that never enters
        // the region, so that the indices stay aligned.
        for (PathList& region : regions)
            region.emplace_back(kMemDefault);
        const Polygon2D::Path& points = source.GetPath(path);
        if (points.empty())
            continue;
        // Starting from the last point includes the closing edge. Each source point is added as
        // the start of its edge, so the end point needs no append of its own.
        Vector2f previous = points.back();
        for (const Vector2f& current : points)
        {
            const int32_t from = lines.Region(previous);
            append(path, previous, from);
            const int32_t to = lines.Region(current);
            if (to != from)
            {
                dynamic_array<Vector2f> crossings[kRegionCount];
                // Only the lines between the two rows are tested: going from row 0 to row 2
                // crosses both, staying within a row crosses none.
                const int32_t rows[2] = {std::min(from / 3, to / 3), std::max(from / 3, to / 3)};
                for (int32_t line = rows[0]; line < rows[1]; ++line)
                {
                    Vector2f hit;
                    if (!Geometry::IntersectSegmentLine2D(previous, current, Vector2f(0.0f, lines.y[line]),
                                                          Vector2f(1.0f, lines.y[line]), hit))
                        continue;
                    // A hit goes to all three columns, clamped to each cell, so that regions the
                    // edge merely passes around receive their corners. With lines at -1 and 1, the
                    // edge from (-2, -2) to (-2, 2) gives the centre region (-1, -1) and (-1, 1);
                    // without this, an outline that encloses the centre would leave it empty.
                    for (int32_t row = line; row <= line + 1; ++row)
                        for (int32_t column = 0; column < 3; ++column)
                            crossings[column + 3 * row].push_back(lines.Clamp(hit, column + 3 * row));
                }
                const int32_t columns[2] = {std::min(from % 3, to % 3), std::max(from % 3, to % 3)};
                for (int32_t line = columns[0]; line < columns[1]; ++line)
                {
                    Vector2f hit;
                    if (!Geometry::IntersectSegmentLine2D(previous, current, Vector2f(lines.x[line], 0.0f),
                                                          Vector2f(lines.x[line], 1.0f), hit))
                        continue;
                    for (int32_t column = line; column <= line + 1; ++column)
                        for (int32_t row = 0; row < 3; ++row)
                            crossings[column + 3 * row].push_back(lines.Clamp(hit, column + 3 * row));
                }
                for (int32_t region = 0; region < kRegionCount; ++region)
                {
                    dynamic_array<Vector2f>& list = crossings[region];
                    // Row and column hits were gathered in separate passes; sorting by distance
                    // from the edge's start restores their order along the edge.
                    std::stable_sort(list.begin(), list.end(), [&](const Vector2f& a, const Vector2f& b)
                                     { return DistanceSquared(a, previous) < DistanceSquared(b, previous); });
                    for (const Vector2f& point : list)
                        append(path, point, region);
                }
            }
            previous = current;
        }
    }
    for (PathList& region : regions)
    {
        // A region whose pieces all have fewer than two points is emptied, which makes
        // TileRegionShapes skip it. In the other regions empty pieces may remain.
        const bool used = std::any_of(region.begin(), region.end(), [](const Polygon2D::Path& piece)
                                      { return piece.size() >= 2; });
        if (!used)
            region.clear();
    }
}

void TileRegionShapes(TilingShapeJobData& data, uint32_t sliceIndex)
{
    const SpriteSlice& slice = data.slices[sliceIndex];
    const int32_t region = slice.index;
    const PathList& pieces = data.regionPaths[region];
    PathList& output = data.regionOutput[region];
    const Vector2f source = slice.sourceSize;
    // The sizes are tested in this form so that NaN is refused as well; TileFull divides by them.
    if (pieces.empty() || !(source.x > 0.0f) || !(source.y > 0.0f))
        return;
    const bool tiled = data.property.drawMode == static_cast<int32_t>(SpriteDrawMode::Tiled);
    Vector2f counts(1.0f, 1.0f);
    // In sliced mode the slice is a single tile stretched to its target size.
    Vector2f tileSize = slice.targetSize;
    if (tiled)
        GetSliceTileLayout(SpriteDrawMode::Tiled, data.property.adaptiveTiling, data.property.adaptiveTilingThreshold,
                           slice, counts, tileSize);
    const bool continuous = tiled && !data.property.adaptiveTiling;
    const int32_t columns = Ceil(counts.x);
    const int32_t rows = Ceil(counts.y);
    // The product is taken as double because two large counts would overflow an int. The limit is
    // 16383 tiles, so 200 by 100 produces no shapes for the slice.
    if (columns <= 0 || rows <= 0 || static_cast<double>(columns) * rows > kMaxTilesPerSlice)
        return;
    const RegionSides sides{region % 3 != 0, region / 3 != 0, region % 3 == 2, region / 3 == 2};
    for (int32_t row = 0; row < rows; ++row)
    {
        // With a count of 2.5, rows 0 and 1 get 1 and row 2 gets 0.5.
        const float fy = continuous && counts.y - static_cast<float>(row) < 1.0f ? counts.y - static_cast<float>(row) : 1.0f;
        for (int32_t column = 0; column < columns; ++column)
        {
            const float fx =
                continuous && counts.x - static_cast<float>(column) < 1.0f ? counts.x - static_cast<float>(column) : 1.0f;
            const Tile tile{slice.targetPosition + Vector2f(tileSize.x * static_cast<float>(column),
                                                             tileSize.y * static_cast<float>(row)),
                            tileSize, Vector2f(fx, fy)};
            for (const Polygon2D::Path& piece : pieces)
            {
                Polygon2D::Path path(kMemTempJobAlloc);
                // The exact comparison works because whole tiles are assigned the literal 1.0f
                // above.
                if (fx == 1.0f && fy == 1.0f)
                    TileFull(piece, tile, source, sides, data.mergeDistance, path);
                else
                    TilePartial(piece, tile, source, sides, data.mergeDistance, path);
                // Merging and cutting can leave too few points for a shape; such paths are dropped
                // here.
                if (static_cast<int32_t>(path.size()) >= data.minimumPointCount)
                    output.push_back(path);
            }
        }
    }
}

void CombineTiledShapes(TilingShapeJobData* data)
{
    Polygon2D& output = *data->output;
    // Going through the slices in order makes the output independent of the order in which the
    // tile jobs finished. Paths already in the output stay in front.
    for (int32_t s = 0; s < data->sliceCount; ++s)
        for (const Polygon2D::Path& path : data->regionOutput[data->slices[s].index])
        {
            if (path.empty())
                continue;
            const size_t index = output.GetPathCount();
            output.SetPathCount(index + 1);
            output.SetPath(static_cast<int>(index), path.data(), path.size());
        }
    // The data ends its life here, so nothing may touch it after this call, whether it came from
    // the job or directly from Generate.
    data->~TilingShapeJobData();
    FreeWithLabel(data, kMemTempJobAlloc);
}

void Generate(JobFence& fence, const SpriteTilingProperty& property, int32_t minimumPointCount,
              const Polygon2D& source, Polygon2D& output, float mergeDistance)
{
    void* memory = AllocateWithLabel(sizeof(TilingShapeJobData), kMemTempJobAlloc, 8, __FILE__, __LINE__);
    auto* data = new (memory) TilingShapeJobData();
    for (int32_t r = 0; r < kRegionCount; ++r)
        data->regionOutput[r].set_memory_label(kMemTempJobAlloc);
    data->property = property;
    // Only the address is kept, so the output must stay alive, and be left alone, until the fence
    // is done.
    data->output = &output;
    data->mergeDistance = mergeDistance;
    data->minimumPointCount = minimumPointCount;
    // The source is read only during this call; the jobs work on the split pieces, so the caller
    // may change it afterwards.
    SplitPathsIntoRegions(property, source, data->regionPaths);
    const Vector2f origin(-property.pivot.x * property.newSize.x, -property.pivot.y * property.newSize.y);
    ComputeNineSlices(property.border, origin, property.newSize, property.oldSize, data->slices, data->sliceCount);
    if (data->sliceCount == 0)
    {
        // With no slices there is no job to schedule, but the data still has to be freed. The
        // output gains nothing and the fence is not touched.
        CombineTiledShapes(data);
        return;
    }
    ScheduleJobForEach(fence, &TileJob, data, static_cast<uint32_t>(data->sliceCount), &CombineJob);
}

bool GenerateNow(const SpriteTilingProperty& property, const Polygon2D& source, float mergeDistance,
                 Polygon2D& output)
{
    JobFence fence;
    // The 3 is the fewest points a shape may keep. The result is true even when no shape was
    // produced, so callers have to look at the output's path count.
    Generate(fence, property, 3, source, output, mergeDistance);
    SyncFence(fence);
    return true;
}
} // namespace TilingShapeGenerator
