#pragma once
// QuarnEngine.Graphics as far as choosing where drawing goes: Graphics.SetRenderTarget with a render
// texture (its colour and depth buffers, the texture created first) or with render buffers, Graphics.Blit,
// and QuarnEngine.RenderBuffer, one surface of a render texture. Bad buffers raise ArgumentException.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Material;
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
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::CubemapFace)
