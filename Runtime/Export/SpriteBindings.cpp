// The natives of the script classes QuarnEngine.Sprite (a new sprite cut from a texture, its rectangle,
// pivot in pixels, border, pixels per unit, bounds, texture coordinates, margins, texture and alpha-split
// texture, packing bits and its mesh's positions, indices and texture coordinates as new arrays), QuarnEngine.SpriteRenderer
// (its sprite), QuarnEngine.Q2D.SpriteAtlas (whether it holds an entry for a sprite) and
// QuarnEngine.Q2D.SpriteAtlasManager (registering an atlas). A null receiver or a destroyed object raises
// NullReferenceException. Main thread.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include <cstring>

namespace SpriteBindingsCpp
{
// A new script array of the element class; an element class the scripts lack raises, as an array of an
// unknown type cannot be made.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int32_t elementSize, int32_t count)
{
    if (elementClass == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentException("Cannot unmarshal. No scripting class type for element!"));
    return ScriptingArrayNew(elementClass, elementSize, count);
}

ScriptingClassPtr Vector2Class()
{
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    return classes != nullptr ? classes->vector2 : nullptr;
}

// The (x, y) of the channel's first two floats of every vertex (positions or texture coordinates).
ScriptingArrayPtr ChannelAsVector2(const SharedMeshData& mesh, VertexAttribute channel)
{
    const VertexData& vertices = mesh.m_VertexData;
    const bool present = vertices.HasChannel(channel) && vertices.GetData() != nullptr;
    const int32_t count = present ? static_cast<int32_t>(vertices.GetVertexCount()) : 0;
    ScriptingArrayPtr array = NewArray(Vector2Class(), sizeof(Vector2f), count);
    const int32_t index = static_cast<int32_t>(channel);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(ScriptingArrayGetElementAddress(array, sizeof(Vector2f), i),
                    vertices.GetData() + vertices.GetChannelOffset(index) +
                        static_cast<size_t>(i) * vertices.GetChannelStride(index),
                    sizeof(Vector2f));
    return array;
}
} // namespace SpriteBindingsCpp

namespace SpriteBindings
{
int32_t GetPacked(ScriptingObjectPtr self)
{
    return (GetNativeOfScriptObject<Sprite>(self).GetRenderData().settingsRaw & SpriteSettings::kPacked) != 0 ? 1 : 0;
}

int32_t GetPackingMode(ScriptingObjectPtr self)
{
    return (GetNativeOfScriptObject<Sprite>(self).GetRenderData().settingsRaw & SpriteSettings::kPackingModeRectangle) != 0
               ? 1
               : 0;
}

float get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Sprite>(self).GetPixelsToUnits();
}

void GetInnerUVs_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetInnerUVs();
}

void GetOuterUVs_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetOuterUVs();
}

void GetPadding_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetPadding();
}

void GetTextureRect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetRenderData().textureRect;
}

void get_border_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetBorder();
}

void get_bounds_Injected(ScriptingObjectPtr self, AABB* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetBounds(0);
}

// The engine keeps the pivot as a fraction of the rectangle; scripts read it in pixels.
void get_pivot_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    const Sprite& sprite = GetNativeOfScriptObject<Sprite>(self);
    const Rectf& rect = sprite.GetRect();
    *ret = Vector2f(sprite.GetPivot().x * rect.width, sprite.GetPivot().y * rect.height);
}

void get_rect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetRect();
}

ScriptingObjectPtr get_texture(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<Sprite>(self).GetRenderData().GetTexture());
}

// Null when the sprite's texture carries its own alpha.
ScriptingObjectPtr get_associatedAlphaSplitTexture(ScriptingObjectPtr self)
{
    Texture2D* alpha = GetNativeOfScriptObject<Sprite>(self).GetRenderData().alphaTexture;
    return GetOrCreateScriptingWrapper(alpha);
}

// The script side has checked the texture, rectangle and pixels-per-unit; a texture gone since cuts
// from none (the quad, no texture).
ScriptingObjectPtr CreateSprite_Injected(ScriptingObjectPtr texture, const Rectf* rect, const Vector2f* pivot,
                                         float pixelsPerUnit, uint32_t extrude, int32_t meshType, const Vector4f* border,
                                         bool generateFallbackPhysicsShape)
{
    Texture2D* source = ScriptingObjectWithIntPtrField<Texture2D>(texture).GetPtr();
    Sprite* sprite = Object::Produce<Sprite>();
    sprite->Reset();
    sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    SpriteCreationOptions options;
    options.generateFallbackPhysicsShape = generateFallbackPhysicsShape;
    sprite->Initialize(source, *rect, *pivot, pixelsPerUnit, extrude,
                       meshType == static_cast<int32_t>(SpriteMeshType::Tight) ? SpriteMeshType::Tight
                                                                               : SpriteMeshType::FullRect,
                       *border, options);
    sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return GetOrCreateScriptingWrapper(sprite);
}

ScriptingArrayPtr get_vertices(ScriptingObjectPtr self)
{
    SharedMeshData* mesh = GetNativeOfScriptObject<Sprite>(self).AcquireSharedRenderData();
    ScriptingArrayPtr array = SpriteBindingsCpp::ChannelAsVector2(*mesh, VertexAttribute::Position);
    mesh->Release();
    return array;
}

ScriptingArrayPtr get_triangles(ScriptingObjectPtr self)
{
    SharedMeshData* mesh = GetNativeOfScriptObject<Sprite>(self).AcquireSharedRenderData();
    const uint32_t count = mesh->GetIndexCount();
    ScriptingArrayPtr array =
        SpriteBindingsCpp::NewArray(GetCommonScriptingClasses().uInt16, sizeof(uint16_t), static_cast<int32_t>(count));
    // Sprite meshes keep 16-bit indices: element i is the i-th 16-bit value of the index bytes.
    const size_t available = mesh->m_IndexBuffer.size() / sizeof(uint16_t);
    for (uint32_t i = 0; i < count && i < available; ++i)
        std::memcpy(ScriptingArrayGetElementAddress(array, sizeof(uint16_t), static_cast<int32_t>(i)),
                    mesh->m_IndexBuffer.data() + static_cast<size_t>(i) * sizeof(uint16_t), sizeof(uint16_t));
    mesh->Release();
    return array;
}

ScriptingArrayPtr get_uv(ScriptingObjectPtr self)
{
    Sprite& sprite = GetNativeOfScriptObject<Sprite>(self);
    sprite.PrepareRenderData(true);
    SharedMeshData* mesh = sprite.AcquireSharedRenderData();
    ScriptingArrayPtr array = SpriteBindingsCpp::ChannelAsVector2(*mesh, VertexAttribute::UV0);
    mesh->Release();
    return array;
}
} // namespace SpriteBindings

namespace SpriteRendererBindings
{
ScriptingObjectPtr get_sprite(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<SpriteRenderer>(self).GetSprite().Resolve());
}
} // namespace SpriteRendererBindings

namespace SpriteAtlasBindings
{
// A null or destroyed sprite raises as the receiver does: it has no key to look up.
bool CanBindTo(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    const SpriteAtlas& atlas = GetNativeOfScriptObject<SpriteAtlas>(self);
    return atlas.CanBindTo(GetNativeOfScriptObject<Sprite>(sprite));
}
} // namespace SpriteAtlasBindings

namespace SpriteAtlasManagerBindings
{
void Register(ScriptingObjectPtr spriteAtlas)
{
    GetSpriteAtlasManager().Register(spriteAtlas != nullptr ? GetInstanceIDFromScriptingWrapper(spriteAtlas) : 0);
}
} // namespace SpriteAtlasManagerBindings
