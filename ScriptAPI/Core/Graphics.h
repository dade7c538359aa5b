#pragma once
// QuarnEngine.Graphics as far as choosing where drawing goes: Graphics.SetRenderTarget with a render
// texture (its colour and depth buffers, the texture created first) or with render buffers, Graphics.Blit,
// Graphics.DrawMesh (a mesh drawn in this frame only), and QuarnEngine.RenderBuffer, one surface of a
// render texture. Bad buffers raise ArgumentException.
// Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Texture;

enum class CubemapFace : int32_t
{
    Unknown = -1,
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5,
};

// The render texture's instance ID and the engine's surface: 16 bytes, as the natives read them.
struct RenderBuffer
{
    SCRIPT_STRUCT(RenderBuffer)
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;

    void* GetNativeRenderBufferPtr() const { return m_BufferPtr; }
};

// One texture drawn at once, as the native reads it (120 bytes): the rectangles, pixel borders,
// colour, the rounded rectangle's border widths and corner radii (zero from Graphics), the pass, the
// texture and the material.
struct Internal_DrawTextureArguments
{
    SCRIPT_STRUCT(Internal_DrawTextureArguments)
    Rect screenRect;
    Rect sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    Color color;
    Vector4 borderWidths;
    Vector4 cornerRadiuses;
    int32_t pass;
    ScriptRuntime::Ref<Texture> texture;
    ScriptRuntime::Ref<Material> mat;
};

class Graphics : public System::Object
{
    SCRIPT_CLASS(Graphics, System::Object)

public:
    static void SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt);
    static void SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt, int32_t mipLevel);
    static void SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt, int32_t mipLevel, CubemapFace face);
    static void SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt, int32_t mipLevel, CubemapFace face,
                                int32_t depthSlice);
    static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer);
    static void SetRenderTarget(ScriptRuntime::Ref<System::Array<RenderBuffer>> colorBuffers, RenderBuffer depthBuffer);
    // The record drawn as it is (the GUI's images fill every field themselves).
    static void Internal_DrawTexture(Internal_DrawTextureArguments& args);
    // The texture's source rectangle (0..1) over the screen rectangle (GUI pixels, y down) in the active
    // target at once, with pixel borders (a nine-slice grid), the colour, and the material's pass (null:
    // the GUI texture material; -1 every pass). A null texture draws nothing.
    static void DrawTextureImpl(Rect screenRect, ScriptRuntime::Ref<Texture> texture, Rect sourceRect,
                                int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                                Color color, ScriptRuntime::Ref<Material> mat, int32_t pass);
    // The forms below draw with the default colour, half grey at half alpha.
    static void DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, Rect sourceRect, int32_t leftBorder,
                            int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                            ScriptRuntime::Ref<Material> mat, int32_t pass);
    static void DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, int32_t leftBorder,
                            int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                            ScriptRuntime::Ref<Material> mat, int32_t pass);
    static void DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, ScriptRuntime::Ref<Material> mat,
                            int32_t pass);
    static void DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, ScriptRuntime::Ref<Material> mat);
    // Copies source into dest (null: the back buffer); with a material, draws its pass (-1: every pass)
    // with source as "_MainTex". A null material raises ArgumentNullException.
    static void Blit(ScriptRuntime::Ref<Texture> source, ScriptRuntime::Ref<RenderTexture> dest);
    static void Blit(ScriptRuntime::Ref<Texture> source, ScriptRuntime::Ref<RenderTexture> dest,
                     ScriptRuntime::Ref<Material> mat, int32_t pass);
    // The mesh in this frame's drawing with the matrix and material (null: the default material), in
    // every camera or only the one given; shadows cast and received. A null mesh raises
    // ArgumentNullException.
    static void DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material,
                         int32_t layer);
    static void DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material,
                         int32_t layer, ScriptRuntime::Ref<Camera> camera, int32_t submeshIndex,
                         ScriptRuntime::Ref<MaterialPropertyBlock> properties, bool castShadows,
                         bool receiveShadows);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::CubemapFace)
