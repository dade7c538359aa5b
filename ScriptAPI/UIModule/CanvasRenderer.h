#pragma once
// What a canvas UI graphic hands its canvas to draw: its mesh, materials and textures, colour, culling
// and rectangle clipping. Each member forwards to the canvas module's native; a native the canvas module
// does not provide raises MissingMethodException. SetMaterial with a texture, and the conversions between
// a UIVertex list and per-channel lists, are the members with logic of their own. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/TextRendering/UIVertex.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace QuarnEngine
{
// How a canvas is drawn: over the screen, in front of a camera, or in the world.
enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

// The vertex channels a canvas hands its shaders beyond position, colour and the first texture
// coordinates.
enum class AdditionalCanvasShaderChannels : int32_t
{
    None = 0,
    TexCoord1 = 1,
    TexCoord2 = 2,
    TexCoord3 = 4,
    Normal = 8,
    Tangent = 16,
};

class CanvasRenderer : public Component
{
    SCRIPT_CLASS(CanvasRenderer, Component)

public:
    void set_hasPopInstruction(bool value);
    int32_t get_materialCount();
    void set_materialCount(int32_t value);
    void set_popMaterialCount(int32_t value);
    int32_t get_absoluteDepth();
    bool get_hasMoved();
    bool get_cull();
    void set_cull(bool value);
    void SetColor(Color color);
    Color GetColor();
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    void SetMaterial(ScriptRuntime::Ref<Material> material, int32_t index);
    // At least one material slot (more are kept), the material in slot 0, then the texture.
    void SetMaterial(ScriptRuntime::Ref<Material> material, ScriptRuntime::Ref<Texture> texture);
    ScriptRuntime::Ref<Material> GetMaterial(int32_t index);
    ScriptRuntime::Ref<Material> GetMaterial() { return GetMaterial(0); }
    void SetPopMaterial(ScriptRuntime::Ref<Material> material, int32_t index);
    void SetTexture(ScriptRuntime::Ref<Texture> texture);
    void SetAlphaTexture(ScriptRuntime::Ref<Texture> texture);
    void SetMesh(ScriptRuntime::Ref<Mesh> mesh);
    void Clear();

    // Each vertex's channels appended in vertex order to the channel lists (each list ends with as many
    // entries as there are vertices), and with the index list, the indices 0 to count - 1 of the vertices
    // read as a plain triangle list.
    static void SplitUIVertexStreams(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> positions,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Color32>> colors,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv0S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv1S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv2S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv3S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> normals,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> tangents,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> indices);
    static void SplitUIVertexStreams(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> positions,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Color32>> colors,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv0S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv1S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv2S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv3S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> normals,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> tangents);
    // The vertex list refilled with one vertex per index, each channel taken from the channel lists at
    // that index.
    static void CreateUIVertexStream(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> positions,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Color32>> colors,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv0S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv1S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv2S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uv3S,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> normals,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> tangents,
                                     ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> indices);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::RenderMode)
SCRIPT_ENUM(QuarnEngine::AdditionalCanvasShaderChannels)
