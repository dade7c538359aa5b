#pragma once
// QuarnEngine.Rendering.CommandBuffer: a list of rendering commands recorded by script code and run
// later by the cameras it is added to (Camera.AddCommandBuffer) at their events. The object owns one
// reference of its native buffer from construction until Release (or Dispose, or its finaliser); a
// released buffer raises ArgumentNullException. QuarnEngine.Rendering.RenderTargetIdentifier names
// a texture or target the commands use. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace ScriptBindingRecords
{
struct RendererDraw;
}

namespace QuarnEngine
{
class Material;
class MaterialPropertyBlock;
class Mesh;
class Renderer;
class Texture;
enum class FilterMode : int32_t;

namespace Rendering
{
// The camera's own targets a command may name, by the kinds the engine resolves.
enum class BuiltinRenderTextureType : int32_t
{
    None = 0,
    CurrentActive = 1,
    CameraTarget = 2,
    Depth = 3,
    DepthNormals = 4,
    GBuffer0 = 10,
    MotionVectors = 15,
};

// Where a buffer may run: any queue, or an asynchronous compute queue.
enum class CommandBufferExecutionFlags : int32_t
{
    None = 0,
    AsyncCompute = 2,
};

// Where the events of a camera's loop run their buffers (the engine's camera event indices).
enum class CameraEvent : int32_t
{
    BeforeDepthTexture = 0,
    AfterDepthTexture = 1,
    BeforeDepthNormalsTexture = 2,
    AfterDepthNormalsTexture = 3,
    BeforeGBuffer = 4,
    AfterGBuffer = 5,
    BeforeLighting = 6,
    AfterLighting = 7,
    BeforeFinalPass = 8,
    AfterFinalPass = 9,
    BeforeForwardOpaque = 10,
    AfterForwardOpaque = 11,
    BeforeImageEffectsOpaque = 12,
    AfterImageEffectsOpaque = 13,
    BeforeSkybox = 14,
    AfterSkybox = 15,
    BeforeForwardAlpha = 16,
    AfterForwardAlpha = 17,
    BeforeImageEffects = 18,
    AfterImageEffects = 19,
    AfterEverything = 20,
    BeforeReflections = 21,
    AfterReflections = 22,
    BeforeHaloAndLensFlares = 23,
    AfterHaloAndLensFlares = 24,
};

// 24 bytes, as the natives read them: the kind, the name ID (-1: none), the texture's instance ID,
// then the mip level, cube face (-1: none) and depth slice.
struct RenderTargetIdentifier
{
    SCRIPT_STRUCT(RenderTargetIdentifier)
    int32_t m_Type;
    int32_t m_NameID;
    int32_t m_InstanceID;
    int32_t m_MipLevel;
    int32_t m_CubeFace;
    int32_t m_DepthSlice;

    void Ctor(BuiltinRenderTextureType type);
    void Ctor(int32_t nameID);
    void Ctor(ScriptRuntime::Ref<Texture> texture);
};

class CommandBuffer final : public System::Object
{
    SCRIPT_CLASS(CommandBuffer, System::Object)

public:
    void Ctor();
    // Releases the buffer.
    ~CommandBuffer() override;
    void Release();
    void Dispose();
    void set_name(ScriptRuntime::Ref<System::String> value);
    void Clear();

    void DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material,
                  int32_t submeshIndex, int32_t shaderPass, ScriptRuntime::Ref<MaterialPropertyBlock> properties);
    void DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material);
    void DrawRenderer(const ScriptRuntime::Ref<Renderer>& renderer, const ScriptRuntime::Ref<Material>& material,
                      int32_t submeshIndex, int32_t shaderPass);
    // The draws in order, as one DrawRenderer each would record them, in one call: for a recorder that keeps
    // its draws' instance IDs (a gone material's as 0) and hands them over every frame.
    SCRIPT_HIDDEN void DrawRenderers(const ScriptBindingRecords::RendererDraw* draws, int32_t count);
    void SetRenderTarget(RenderTargetIdentifier rt);
    // Draws into every colour target at once (at most eight) with the depth of `depth`.
    void SetRenderTarget(ScriptRuntime::Ref<System::Array<RenderTargetIdentifier>> colors,
                         RenderTargetIdentifier depth);
    void Blit(ScriptRuntime::Ref<Texture> source, RenderTargetIdentifier dest);
    // A null source draws the material's pass without a source texture.
    void Blit(ScriptRuntime::Ref<Texture> source, RenderTargetIdentifier dest, ScriptRuntime::Ref<Material> mat,
              int32_t pass);
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest);
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, ScriptRuntime::Ref<Material> mat,
              int32_t pass);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth);
    // No depth buffer for 0 bits, filter 1 (bilinear), the default colour format, one sample.
    void GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer);
    // A width or height of -1 or less is the camera's pixel size divided by its negation.
    void GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer, FilterMode filter,
                        Experimental::Rendering::GraphicsFormat format);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, Vector4 value);
    void SetGlobalTexture(int32_t nameID, RenderTargetIdentifier value);
    // Always true for a live buffer.
    bool ValidateAgainstExecutionFlags(CommandBufferExecutionFlags requiredFlags,
                                       CommandBufferExecutionFlags invalidFlags);

private:
    void* m_Ptr = nullptr;
};
} // namespace Rendering
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::Rendering::BuiltinRenderTextureType)
SCRIPT_ENUM(QuarnEngine::Rendering::CameraEvent)
SCRIPT_ENUM(QuarnEngine::Rendering::CommandBufferExecutionFlags)
