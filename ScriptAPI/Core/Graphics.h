#pragma once
// QuarnEngine.Graphics as far as choosing where drawing goes: Graphics.SetRenderTarget with a render
// texture (its colour and depth buffers, the texture created first) or with render buffers, Graphics.Blit,
// Graphics.DrawMesh (a mesh drawn in this frame only), and QuarnEngine.RenderBuffer, one surface of a
// render texture. Bad buffers raise ArgumentException.
// Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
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
