#pragma once
// The sprites' test fixture: a sprite sheet texture made by code (a 64 x 64 RGBA32 texture whose four
// 32 x 32 cells have their own colours) and sprites cut out of it, destroyed after each test.
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include <initializer_list>
#include <utility>
#include <vector>

class Texture2D;

// Positions and texture coordinates of a sprite mesh's vertices, in order.
struct SpriteMeshVertex
{
    Vector2f position;
    Vector2f uv;
};
std::vector<SpriteMeshVertex> ReadSpriteMesh(const SharedMeshData& data);
std::vector<uint16_t> ReadSpriteIndices(const SharedMeshData& data);
// A mesh of the vertex count (vertex i at (i, 2i), texture coordinate (i / 4, 1 / 2)) and index count
// (index k is k mod the vertex count) in one triangle sub-mesh; one reference for the caller.
SharedMeshData* MakeSpriteTestMesh(uint32_t vertexCount, uint32_t indexCount);
// A secondary-texture list of (name, texture) entries, in order.
dynamic_array<SecondarySpriteTexture> MakeSecondaryTextures(std::initializer_list<std::pair<const char*, Texture2D*>> entries);

class SpriteTest : public GraphicsObjectTest
{
protected:
    static constexpr int32_t kSheetSize = 64;

    // The sheet: cell (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white; each cell's left half is
    // darker, so a mirrored sprite reads differently.
    Texture2D& MakeSheet();
    // A sprite over the rectangle of the texture at the pixels-per-unit, pivot and border.
    Sprite& MakeSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit = 32.0f,
                       const Vector4f& border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
};
