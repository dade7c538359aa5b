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
constinit InternalCall<Types::QuarnEngine_Sprite__get_rect_Injected> s_GetRect("QuarnEngine.Sprite::get_rect_Injected(QuarnEngine.Rect&)");
constinit InternalCall<Types::QuarnEngine_Sprite__GetTextureRect_Injected>
    s_GetTextureRect("QuarnEngine.Sprite::GetTextureRect_Injected(QuarnEngine.Rect&)");
constinit InternalCall<Types::QuarnEngine_Sprite__get_texture> s_GetTexture("QuarnEngine.Sprite::get_texture()");
constinit InternalCall<Types::QuarnEngine_Sprite__get_associatedAlphaSplitTexture>
    s_GetAlphaSplitTexture("QuarnEngine.Sprite::get_associatedAlphaSplitTexture()");
constinit InternalCall<Types::QuarnEngine_Sprite__get_border_Injected>
    s_GetBorder("QuarnEngine.Sprite::get_border_Injected(QuarnEngine.Vector4&)");
constinit InternalCall<Types::QuarnEngine_Sprite__get_pixelsPerUnit> s_GetPixelsPerUnit("QuarnEngine.Sprite::get_pixelsPerUnit()");
constinit InternalCall<Types::QuarnEngine_Sprite__get_pivot_Injected>
    s_GetPivot("QuarnEngine.Sprite::get_pivot_Injected(QuarnEngine.Vector2&)");
constinit InternalCall<Types::QuarnEngine_Sprite__GetPacked> s_GetPacked("QuarnEngine.Sprite::GetPacked()");
constinit InternalCall<Types::QuarnEngine_Sprite__GetInnerUVs_Injected>
    s_GetInnerUVs("QuarnEngine.Sprite::GetInnerUVs_Injected(QuarnEngine.Vector4&)");
constinit InternalCall<Types::QuarnEngine_Sprite__GetOuterUVs_Injected>
    s_GetOuterUVs("QuarnEngine.Sprite::GetOuterUVs_Injected(QuarnEngine.Vector4&)");
constinit InternalCall<Types::QuarnEngine_Sprite__GetPadding_Injected>
    s_GetPadding("QuarnEngine.Sprite::GetPadding_Injected(QuarnEngine.Vector4&)");

template <class Value, class Native, class Call> Value ReadInjected(Sprite* self, Call& call)
{
    static_assert(sizeof(Value) == sizeof(Native));
    Value value{};
    call.Get()(self, reinterpret_cast<Native*>(&value));
    return value;
}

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

Rect Sprite::get_rect()
{
    return ReadInjected<Rect, Rectf>(this, s_GetRect);
}

Rect Sprite::get_textureRect()
{
    return ReadInjected<Rect, Rectf>(this, s_GetTextureRect);
}

ScriptRuntime::Ref<Texture2D> Sprite::get_texture()
{
    return ScriptRuntime::Ref<Texture2D>::FromObject(s_GetTexture.Get()(this));
}

ScriptRuntime::Ref<Texture2D> Sprite::get_associatedAlphaSplitTexture()
{
    return ScriptRuntime::Ref<Texture2D>::FromObject(s_GetAlphaSplitTexture.Get()(this));
}

Vector4 Sprite::get_border()
{
    return ReadInjected<Vector4, Vector4f>(this, s_GetBorder);
}

float Sprite::get_pixelsPerUnit()
{
    return s_GetPixelsPerUnit.Get()(this);
}

Vector2 Sprite::get_pivot()
{
    return ReadInjected<Vector2, Vector2f>(this, s_GetPivot);
}

bool Sprite::get_packed()
{
    return s_GetPacked.Get()(this) == 1;
}

Vector4 Sprite::GetInnerUVs()
{
    return ReadInjected<Vector4, Vector4f>(this, s_GetInnerUVs);
}

Vector4 Sprite::GetOuterUVs()
{
    return ReadInjected<Vector4, Vector4f>(this, s_GetOuterUVs);
}

Vector4 Sprite::GetPadding()
{
    return ReadInjected<Vector4, Vector4f>(this, s_GetPadding);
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

namespace QuarnEngine::Sprites
{
Vector4 DataUtility::GetInnerUV(ScriptRuntime::Ref<Sprite> sprite)
{
    return sprite->GetInnerUVs();
}

Vector4 DataUtility::GetOuterUV(ScriptRuntime::Ref<Sprite> sprite)
{
    return sprite->GetOuterUVs();
}

Vector4 DataUtility::GetPadding(ScriptRuntime::Ref<Sprite> sprite)
{
    return sprite->GetPadding();
}

Vector2 DataUtility::GetMinSize(ScriptRuntime::Ref<Sprite> sprite)
{
    const Vector4 border = sprite->get_border();
    return Vector2{border.x + border.z, border.y + border.w};
}
} // namespace QuarnEngine::Sprites
