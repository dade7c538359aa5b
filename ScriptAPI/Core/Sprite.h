#pragma once
// QuarnEngine.Sprite: the script face of an engine sprite: a new sprite cut from a texture (Create:
// null for a null texture; ArgumentException for a rectangle past the texture or a pixels-per-unit of
// 0 or less), its rectangles, textures, nine-slice border, pixels per unit, pivot in pixels, atlas
// packing, local bounds and its mesh (each read a new array). Sprites.DataUtility reads its texture
// coordinates with and without the border, its padding and its minimum size. A destroyed sprite raises
// NullReferenceException. Main thread.
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace QuarnEngine
{
namespace Sprites
{
class DataUtility;
}

// The mesh a sprite is made with: the rectangle, or the outline of its texture's opaque pixels.
enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};

class Sprite : public Object
{
    SCRIPT_CLASS(Sprite, Object)

public:
    static ScriptRuntime::Ref<Sprite> Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                             float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType,
                                             Vector4 border, bool generateFallbackPhysicsShape);
    static ScriptRuntime::Ref<Sprite> Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                             float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType,
                                             Vector4 border);
    static ScriptRuntime::Ref<Sprite> Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                             float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType);
    // Tight, no border.
    static ScriptRuntime::Ref<Sprite> Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                             float pixelsPerUnit, uint32_t extrude);
    static ScriptRuntime::Ref<Sprite> Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                             float pixelsPerUnit);

    Bounds get_bounds();
    Rect get_rect();
    Rect get_textureRect();
    ScriptRuntime::Ref<Texture2D> get_texture();
    ScriptRuntime::Ref<Texture2D> get_associatedAlphaSplitTexture();
    Vector4 get_border();
    float get_pixelsPerUnit();
    Vector2 get_pivot();
    bool get_packed();
    ScriptRuntime::Ref<System::Array<Vector2>> get_vertices();
    ScriptRuntime::Ref<System::Array<uint16_t>> get_triangles();
    ScriptRuntime::Ref<System::Array<Vector2>> get_uv();

private:
    friend class Sprites::DataUtility;
    Vector4 GetInnerUVs();
    Vector4 GetOuterUVs();
    Vector4 GetPadding();
};
} // namespace QuarnEngine

namespace QuarnEngine::Sprites
{
class DataUtility final : public System::Object
{
    SCRIPT_CLASS(DataUtility, System::Object)

public:
    // (x0, y0, x1, y1) of the sprite inside its border.
    static Vector4 GetInnerUV(ScriptRuntime::Ref<Sprite> sprite);
    // (x0, y0, x1, y1) of the whole sprite.
    static Vector4 GetOuterUV(ScriptRuntime::Ref<Sprite> sprite);
    // The transparent margins (left, bottom, right, top) packing trimmed off, in pixels.
    static Vector4 GetPadding(ScriptRuntime::Ref<Sprite> sprite);
    // (left + right, bottom + top) border.
    static Vector2 GetMinSize(ScriptRuntime::Ref<Sprite> sprite);
};
} // namespace QuarnEngine::Sprites
SCRIPT_ENUM(QuarnEngine::SpriteMeshType)
