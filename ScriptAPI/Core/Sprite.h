#pragma once
// QuarnEngine.Sprite: the script face of an engine sprite: a new sprite cut from a texture (Create: a
// null or destroyed texture gives null; a rectangle reaching past the texture's right or top edge, or
// a pixels-per-unit of 0 or less, raises ArgumentException), its local bounds (the rectangle in units
// about the pivot) and its mesh's positions, triangle indices and texture coordinates, each read a new
// array. A destroyed sprite raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace QuarnEngine
{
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
    ScriptRuntime::Ref<System::Array<Vector2>> get_vertices();
    ScriptRuntime::Ref<System::Array<uint16_t>> get_triangles();
    ScriptRuntime::Ref<System::Array<Vector2>> get_uv();
};
} // namespace QuarnEngine
SCRIPT_ENUM(QuarnEngine::SpriteMeshType)
