/*
 * Hands a UI graphic's drawing state to the engine and converts between whole-vertex lists and
 * per-channel lists. The instance members pass the renderer itself and their arguments to a
 * native, and the state stays in the engine, so getters read it back from there. Material slots
 * have an order to keep: the count is set before a slot is filled, as the SetMaterial overload
 * with a texture does. The stream conversions are static and work only on the lists they are
 * given, with no renderer involved.
 */
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <algorithm>

namespace QuarnEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using Self = ScriptingObjectPtr;

// The natives by the types their binding rows will give them.
constinit InternalCall<void(Self, bool)> s_SetHasPopInstruction("QuarnEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)");
// In these declarations the template argument is the C++ signature and the text is the script one,
// with Self standing for the object that the text leaves out. A change to a native's parameters
// has to be made in both places.
constinit InternalCall<int32_t(Self)> s_GetMaterialCount("QuarnEngine.CanvasRenderer::get_materialCount()");
constinit InternalCall<void(Self, int32_t)> s_SetMaterialCount("QuarnEngine.CanvasRenderer::set_materialCount(System.Int32)");
constinit InternalCall<void(Self, int32_t)> s_SetPopMaterialCount("QuarnEngine.CanvasRenderer::set_popMaterialCount(System.Int32)");
constinit InternalCall<int32_t(Self)> s_GetAbsoluteDepth("QuarnEngine.CanvasRenderer::get_absoluteDepth()");
constinit InternalCall<bool(Self)> s_GetHasMoved("QuarnEngine.CanvasRenderer::get_hasMoved()");
constinit InternalCall<bool(Self)> s_GetCull("QuarnEngine.CanvasRenderer::get_cull()");
constinit InternalCall<void(Self, bool)> s_SetCull("QuarnEngine.CanvasRenderer::set_cull(System.Boolean)");
constinit InternalCall<void(Self, const ColorRGBAf*)> s_SetColor("QuarnEngine.CanvasRenderer::SetColor_Injected(QuarnEngine.Color&)");
constinit InternalCall<void(Self, ColorRGBAf*)> s_GetColor("QuarnEngine.CanvasRenderer::GetColor_Injected(QuarnEngine.Color&)");
constinit InternalCall<void(Self, const Rectf*)> s_EnableRectClipping("QuarnEngine.CanvasRenderer::EnableRectClipping_Injected(QuarnEngine.Rect&)");
constinit InternalCall<void(Self)> s_DisableRectClipping("QuarnEngine.CanvasRenderer::DisableRectClipping()");
constinit InternalCall<void(Self, ScriptingObjectPtr, int32_t)> s_SetMaterial("QuarnEngine.CanvasRenderer::SetMaterial(QuarnEngine.Material,System.Int32)");
constinit InternalCall<ScriptingObjectPtr(Self, int32_t)> s_GetMaterial("QuarnEngine.CanvasRenderer::GetMaterial(System.Int32)");
constinit InternalCall<void(Self, ScriptingObjectPtr, int32_t)> s_SetPopMaterial("QuarnEngine.CanvasRenderer::SetPopMaterial(QuarnEngine.Material,System.Int32)");
constinit InternalCall<void(Self, ScriptingObjectPtr)> s_SetTexture("QuarnEngine.CanvasRenderer::SetTexture(QuarnEngine.Texture)");
constinit InternalCall<void(Self, ScriptingObjectPtr)> s_SetAlphaTexture("QuarnEngine.CanvasRenderer::SetAlphaTexture(QuarnEngine.Texture)");
constinit InternalCall<void(Self, ScriptingObjectPtr)> s_SetMesh("QuarnEngine.CanvasRenderer::SetMesh(QuarnEngine.Mesh)");
constinit InternalCall<void(Self)> s_Clear("QuarnEngine.CanvasRenderer::Clear()");
// The stream natives take no Self because they are static, and their lists cross as System.Object.
// The element types are therefore fixed only by the typed parameters of the members below.
constinit InternalCall<ScriptBindingTypes::QuarnEngine_CanvasRenderer__SplitUIVertexStreamsInternal> s_SplitUIVertexStreams(
    "QuarnEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object,System.Object)");
constinit InternalCall<ScriptBindingTypes::QuarnEngine_CanvasRenderer__SplitIndicesStreamsInternal> s_SplitIndicesStreams(
    "QuarnEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)");
constinit InternalCall<ScriptBindingTypes::QuarnEngine_CanvasRenderer__CreateUIVertexStreamInternal> s_CreateUIVertexStream(
    "QuarnEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)");
} // namespace

using ScriptRuntime::Ref;
template <class T> using List = System::Collections::Generic::List<T>;

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    s_SetHasPopInstruction(this, value);
}

int32_t CanvasRenderer::get_materialCount()
{
    return s_GetMaterialCount(this);
}

void CanvasRenderer::set_materialCount(int32_t value)
{
    s_SetMaterialCount(this, value);
}

void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    s_SetPopMaterialCount(this, value);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    return s_GetAbsoluteDepth(this);
}

bool CanvasRenderer::get_hasMoved()
{
    return s_GetHasMoved(this);
}

bool CanvasRenderer::get_cull()
{
    return s_GetCull(this);
}

void CanvasRenderer::set_cull(bool value)
{
    s_SetCull(this, value);
}

void CanvasRenderer::SetColor(Color color)
{
    // Passes the address of the by-value parameter, which is valid only until this call returns.
    // The cast needs Color and ColorRGBAf to have identical layouts, here and in GetColor.
    s_SetColor(this, reinterpret_cast<const ColorRGBAf*>(&color));
}

Color CanvasRenderer::GetColor()
{
    Color color{};
    // The native writes its result over the zeroed local; the colour is not a return value.
    s_GetColor(this, reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}

void CanvasRenderer::EnableRectClipping(Rect rect)
{
    // As with SetColor, the native gets the address of a local copy, and Rect has to match Rectf
    // field for field.
    s_EnableRectClipping(this, reinterpret_cast<const Rectf*>(&rect));
}

void CanvasRenderer::DisableRectClipping()
{
    s_DisableRectClipping(this);
}

void CanvasRenderer::SetMaterial(ScriptRuntime::Ref<Material> material, int32_t index)
{
    s_SetMaterial(this, material.Get(), index);
}

void CanvasRenderer::SetMaterial(ScriptRuntime::Ref<Material> material, ScriptRuntime::Ref<Texture> texture)
{
    // Slot 0 has to exist before it is filled. A count of 0 is raised to 1, while a count of 3
    // stays 3, so the materials in further slots are not dropped by this call.
    set_materialCount(std::max(1, get_materialCount()));
    // The literal 0 is an exact match for the int32_t parameter, so this picks the overload with
    // an index and does not call itself again.
    SetMaterial(material, 0);
    SetTexture(texture);
}

ScriptRuntime::Ref<Material> CanvasRenderer::GetMaterial(int32_t index)
{
    // The index goes to the engine as given; it is not compared with get_materialCount here.
    return ScriptRuntime::Ref<Material>::FromObject(s_GetMaterial(this, index));
}

void CanvasRenderer::SetPopMaterial(ScriptRuntime::Ref<Material> material, int32_t index)
{
    // Pop materials go through a native of their own, and their number is set by
    // set_popMaterialCount. Neither is touched by the SetMaterial overload that takes a texture.
    s_SetPopMaterial(this, material.Get(), index);
}

void CanvasRenderer::SetTexture(ScriptRuntime::Ref<Texture> texture)
{
    s_SetTexture(this, texture.Get());
}

void CanvasRenderer::SetAlphaTexture(ScriptRuntime::Ref<Texture> texture)
{
    s_SetAlphaTexture(this, texture.Get());
}

void CanvasRenderer::SetMesh(ScriptRuntime::Ref<Mesh> mesh)
{
    s_SetMesh(this, mesh.Get());
}

void CanvasRenderer::Clear()
{
    s_Clear(this);
}

void CanvasRenderer::SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                          Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices)
{
    // With nine arguments this resolves to the overload without indices, which fills the channels;
    // the index list is then made from the vertex list alone. Six vertices give the indices 0 to
    // 5, that is the triangles 0, 1, 2 and 3, 4, 5. Vertices with equal contents are not merged.
    SplitUIVertexStreams(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
    s_SplitIndicesStreams(verts.Get(), indices.Get());
}

void CanvasRenderer::SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                          Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents)
{
    // The order of the arguments is what tells the channels apart. The four texture coordinate
    // lists share one type, as do positions and normals, so a swapped pair would still compile and
    // would put the data in the wrong channel.
    s_SplitUIVertexStreams(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), uv2S.Get(), uv3S.Get(),
                           normals.Get(), tangents.Get());
}

void CanvasRenderer::CreateUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                          Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices)
{
    // A corner shared by triangles is written once for each index that names it. Four corners with
    // the indices 0, 1, 2, 2, 3, 0 become six vertices, with corners 0 and 2 appearing twice.
    // Splitting that result again gives six entries per channel and the indices 0 to 5, so the
    // sharing is not recovered.
    s_CreateUIVertexStream(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), uv2S.Get(), uv3S.Get(),
                           normals.Get(), tangents.Get(), indices.Get());
}
} // namespace QuarnEngine
