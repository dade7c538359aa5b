#pragma once
// SpriteUtility: a sprite's outline from the alpha of its texture rectangle (or from an outline given in
// pixels about the rectangle's centre), as paths about the pivot and/or as the sprite's triangle mesh
// with the tight rectangle it covers and the transform from mesh positions back to texture pixels.
//
// Coordinates: the pixel window is [floor(x), ceil(x + width)) x [floor(y), ceil(y + height)) of the
// texture, clamped to it; the pivot point inside it is (windowWidth / 2 + offset.x - (x - floor(x)),
// windowHeight / 2 + offset.y - (y - floor(y))). Paths come back in pixels about the pivot point, mesh
// positions in units (pixels / pixels-per-unit) about it. Threads: main thread (it reads the texture's CPU pixels).
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Texture2D;
struct SharedMeshData;

using SpriteOutlinePaths = dynamic_array<dynamic_array<Vector2f>>;

struct SpriteOutlineSettings
{
    uint8_t alphaTolerance = 0; // a pixel is opaque above it
    bool holeDetection = true;
    uint32_t extrude = 0;    // pixels the opaque area grows by: 0 reads as 1, at most 32
    int32_t tracerMode = 1;  // the generator's decimation mode
    bool isPolygon = false;  // a polygon mesh keeps its points where they fall; others round to pixels
    float pixelsPerUnit = 100.0f;
    float detail = -1.0f; // 1 keeps every point, 0 the fewest; negative: automatic
};

// Most pixels one outline is traced over (a 4096 x 4096 rectangle); larger rectangles give no outline.
constexpr uint64_t kMaxSpriteOutlinePixels = uint64_t{4096} * 4096;

namespace SpriteUtility
{
// The outline of the rectangle; every output may be null. paths: when it holds points it is the outline
// (each path moved from centre-relative to window pixels and clipped to the window), else it receives
// the traced outline. mesh: the triangulated outline (one vertex per triangulation vertex, the winding
// flipped, one sub-mesh), left as it was when the triangulation gives nothing. tightRect: the outline's
// bounding rectangle in window pixels (the whole window when the outline is empty). False without a
// texture; true and nothing produced for a rectangle beyond the texture (one pixel of slack at the far
// edges). Unreadable pixels and over-large rectangles are logged and produce nothing.
bool GenerateOutline(Texture2D* texture, const Rectf& rect, const Vector2f& offset, const SpriteOutlineSettings& settings,
                     SpriteOutlinePaths* paths, SharedMeshData* mesh, Rectf* tightRect, Vector4f* uvTransform);

// The boundary of a triangle mesh: the edges used by one triangle only, chained end to start, their
// start vertices in chain order (a mesh with holes gives every loop in the one path).
void MeshBoundaryOutline(const uint16_t* indices, uint32_t indexCount, const uint8_t* positions, uint32_t stride,
                         uint32_t vertexCount, dynamic_array<Vector2f>& path);
} // namespace SpriteUtility
