#include "ScriptAPI/Core/Sprite.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace SpriteCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Sprite__get_bounds_Injected>
    s_GetBounds("QuarnEngine.Sprite::get_bounds_Injected(QuarnEngine.Bounds&)");
constinit InternalCall<Types::QuarnEngine_Sprite__CreateSprite_Injected> s_CreateSprite(
    "QuarnEngine.Sprite::CreateSprite_Injected(QuarnEngine.Texture2D,QuarnEngine.Rect&,QuarnEngine.Vector2&,"
    "System.Single,System.UInt32,QuarnEngine.SpriteMeshType,QuarnEngine.Vector4&,System.Boolean)");
constinit InternalCall<Types::QuarnEngine_Sprite__get_vertices> s_GetVertices("QuarnEngine.Sprite::get_vertices()");
constinit InternalCall<Types::QuarnEngine_Sprite__get_triangles> s_GetTriangles("QuarnEngine.Sprite::get_triangles()");
constinit InternalCall<Types::QuarnEngine_Sprite__get_uv> s_GetUV("QuarnEngine.Sprite::get_uv()");

// Copies rect, pivot and border to locals for the native.
ScriptRuntime::Ref<Sprite> CreateSprite(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                        float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border,
                                        bool generateFallbackPhysicsShape)
{
    static_assert(sizeof(Rect) == sizeof(Rectf) && sizeof(Vector2) == sizeof(Vector2f) && sizeof(Vector4) == sizeof(Vector4f));
    return ScriptRuntime::Ref<Sprite>::FromObject(s_CreateSprite.Get()(
        texture.Get(), reinterpret_cast<const Rectf*>(&rect), reinterpret_cast<const Vector2f*>(&pivot), pixelsPerUnit,
        extrude, static_cast<int32_t>(meshType), reinterpret_cast<const Vector4f*>(&border), generateFallbackPhysicsShape));
}
} // namespace SpriteCpp
using namespace SpriteCpp;

ScriptRuntime::Ref<Sprite> Sprite::Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border,
                                          bool generateFallbackPhysicsShape)
{
    if (Object::op_Equality(texture, nullptr))
        return nullptr;
    const int32_t width = texture->get_width();
    const int32_t height = texture->get_height();
    if (rect.get_xMax() > static_cast<float>(width) || rect.get_yMax() > static_cast<float>(height))
        ScriptRuntime::ThrowArgument(Format("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.m_XMin,
                                            rect.m_YMin, rect.m_Width, rect.m_Height, width, height)
                                         .c_str());
    if (pixelsPerUnit <= 0.0f)
        ScriptRuntime::ThrowArgument("pixelsPerUnit must be set to a positive non-zero value.");
    return CreateSprite(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, generateFallbackPhysicsShape);
}

ScriptRuntime::Ref<Sprite> Sprite::Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border)
{
    return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, false);
}

ScriptRuntime::Ref<Sprite> Sprite::Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType)
{
    return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, Vector4::get_zero(), false);
}

ScriptRuntime::Ref<Sprite> Sprite::Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit, uint32_t extrude)
{
    return Create(texture, rect, pivot, pixelsPerUnit, extrude, SpriteMeshType::Tight, Vector4::get_zero(), false);
}

ScriptRuntime::Ref<Sprite> Sprite::Create(ScriptRuntime::Ref<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit)
{
    return Create(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshType::Tight, Vector4::get_zero(), false);
}

Bounds Sprite::get_bounds()
{
    Bounds bounds;
    s_GetBounds.Get()(this, reinterpret_cast<AABB*>(&bounds));
    return bounds;
}

ScriptRuntime::Ref<System::Array<Vector2>> Sprite::get_vertices()
{
    return ScriptRuntime::Ref<System::Array<Vector2>>::FromObject(s_GetVertices.Get()(this));
}

ScriptRuntime::Ref<System::Array<uint16_t>> Sprite::get_triangles()
{
    return ScriptRuntime::Ref<System::Array<uint16_t>>::FromObject(s_GetTriangles.Get()(this));
}

ScriptRuntime::Ref<System::Array<Vector2>> Sprite::get_uv()
{
    return ScriptRuntime::Ref<System::Array<Vector2>>::FromObject(s_GetUV.Get()(this));
}
} // namespace QuarnEngine
