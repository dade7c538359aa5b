#pragma once
// The collider shape of a sliced or tiled sprite: the sprite's collider outline (pivot-relative units) is
// cut into the nine regions of the sprite's border, each region's pieces are laid out over the slices and
// tiles the renderer draws, and every tile's piece becomes one path of the output. The pieces overlap
// and touch; the collider unions them. One job per slice, then one combining step.
// Threads: Generate on any thread that may schedule jobs; the output is the combining job's until the
// fence completes.
#include "Runtime/Renderers/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Geometry/SpriteTilingProperty.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

namespace TilingShapeGenerator
{
constexpr int32_t kRegionCount = 9;
// Points nearer than this (squared) to a piece's first or last point are not added again.
constexpr float kSplitWeldDistanceSquared = 1e-10f;

using PathList = dynamic_array<Polygon2D::Path>;

// What the slice jobs and the combining step share; one block, freed by the combining step.
struct TilingShapeJobData
{
    SpriteSlice slices[kRegionCount];
    PathList regionPaths[kRegionCount]; // region r: every source path's piece in r
    SpriteTilingProperty property;
    Polygon2D* output = nullptr;
    float mergeDistance = 0.0f;
    int32_t minimumPointCount = 0;
    int32_t sliceCount = 0;
    PathList regionOutput[kRegionCount]; // the tile paths of each slice's region
    bool clipping = false;
};

// Schedules the work behind the fence; the output must stay alive and untouched until it completes.
void Generate(JobFence& fence, const SpriteTilingProperty& property, int32_t minimumPointCount,
              const Polygon2D& source, Polygon2D& output, float mergeDistance);
// Generate, waited for: what the polygon collider asks (at least three points a piece).
bool GenerateNow(const SpriteTilingProperty& property, const Polygon2D& source, float mergeDistance,
                 Polygon2D& output);

// The steps (tests). Region r = column + 3 × row of the border lines; each region's piece of every
// source path, in region-origin coordinates, crossing points added where an edge leaves its region.
void SplitPathsIntoRegions(const SpriteTilingProperty& property, const Polygon2D& source,
                           PathList (&regions)[kRegionCount]);
// The tile paths of one slice into its region's output list.
void TileRegionShapes(TilingShapeJobData& data, uint32_t slice);
// Appends every slice's tile paths to the output and frees the block.
void CombineTiledShapes(TilingShapeJobData* data);
} // namespace TilingShapeGenerator
