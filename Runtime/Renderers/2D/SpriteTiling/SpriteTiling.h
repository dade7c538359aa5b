#pragma once
// Sliced and tiled sprite geometry. The main thread sizes the renderer's private mesh from exact counts
// (SetupSpriteTiling); a job fills it behind a fence (ScheduleSpriteTilingJob). Quads share no vertices:
// 4 vertices and 6 indices each. Threads: SetupSpriteTiling and ScheduleSpriteTilingJob on the main
// thread; the job on a job worker, owning its copy of the record and one mesh reference.
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class Sprite;

enum class SpriteDrawMode : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
};

enum class SpriteTileMode : int32_t
{
    Continuous = 0,
    Adaptive = 1,
};

// Most geometry one tiled renderer may make.
constexpr uint32_t kMaxTilingVertices = 65534;
constexpr uint32_t kMaxTilingIndices = 196604;

struct SpriteSlice
{
    int32_t index = 0;
    Vector2f sourceOffset{0.0f, 0.0f}; // units from the sprite's bottom-left corner
    Vector2f sourceSize{0.0f, 0.0f};
    Vector2f targetPosition{0.0f, 0.0f}; // renderer's local space
    Vector2f targetSize{0.0f, 0.0f};
};

struct SpriteTilingData
{
    SharedMeshData* mesh = nullptr; // one reference, owned by the record
    SpriteSlice slices[9];
    Vector4f uvRect{0.0f, 0.0f, 0.0f, 0.0f}; // uMin, vMin, uMax, vMax of the sprite's corners
    Vector2f spriteSize{0.0f, 0.0f};         // units
    float adaptiveThreshold[4] = {};
    SpriteDrawMode drawMode = SpriteDrawMode::Sliced;
    int32_t sliceCount = 0;
    bool adaptive = false;

    // Drops the mesh reference.
    void ReleaseMesh();
};

// A sprite is cut by its border into up to nine slices (columns left to right, rows bottom to top, index
// column + 3 * row). Per axis: borders (left, bottom, right, top in units), the bottom-left origin, the target size
// (negative mirrors the layout) and the sprite's size in units.
void ComputeNineSlices(const Vector4f& border, const Vector2f& origin, const Vector2f& targetSize,
                       const Vector2f& spriteSize, SpriteSlice (&slices)[9], int32_t& count);
// Exact vertex and index counts of the slices in the mode: in sliced mode each slice becomes one stretched
// quad, in tiled mode it is covered by repeated quads of the slice's own size (continuous: the last row and
// column cut short; adaptive: whole tiles stretched, a new tile only once the remainder passes the
// threshold).
void CountTilingGeometry(float adaptiveThreshold, SpriteDrawMode mode, bool adaptive, const SpriteSlice* slices,
                         int32_t count, uint32_t& indexCount, uint32_t& vertexCount);
// The tiles of one slice as the mode lays them out: tiles per axis (fractional in continuous tiling, whose
// last row and column are cut short) and each tile's size.
void GetSliceTileLayout(SpriteDrawMode mode, bool adaptive, float adaptiveThreshold, const SpriteSlice& slice,
                        Vector2f& counts, Vector2f& tileSize);
// Sizes the mesh (one reference the caller gives up) for a tiling job and returns true, or writes
// the fallback quad over the whole renderer rectangle, drops the reference and returns false. The
// sprite's border is clamped to its rectangle (logged with the sprite's instance ID).
bool SetupSpriteTiling(SharedMeshData* mesh, const Vector2f& size, SpriteDrawMode mode, bool adaptive,
                       const Sprite& sprite, SpriteTilingData& data, float adaptiveThreshold);
// Fills the record's mesh from its slices (what the job runs).
void GenerateTilingGeometry(const SpriteTilingData& data);
// Copies the record (with one more mesh reference) into a job and schedules it behind the fence.
void ScheduleSpriteTilingJob(JobFence& fence, const SpriteTilingData& data);
