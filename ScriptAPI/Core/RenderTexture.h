#pragma once
// QuarnEngine.RenderTexture and QuarnEngine.RenderTextureDescriptor: a texture the device renders
// into, made by script with its size or a whole descriptor, created and released explicitly. The
// descriptor is the engine's 48 bytes, copied in and out whole. Setting a size, format or descriptor
// while the texture is created is refused by the engine with an error. RenderTexture.active is the
// texture drawing goes into (null: the screen's back buffer); setting it creates the texture when
// needed. A destroyed texture raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstdint>

namespace QuarnEngine
{
struct RenderTextureDescriptor
{
    SCRIPT_STRUCT(RenderTextureDescriptor)
    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_MsaaSamples = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_MipCount = -1;
    int32_t m_GraphicsFormat = 8;
    int32_t m_DepthBufferBits = 2; // the engine's depth kind: 0 none, 1 16-bit, 2 24-bit
    int32_t m_Dimension = 2;
    int32_t m_ShadowSamplingMode = 2;
    int32_t m_VrUsage = 0;
    uint32_t m_Flags = 0x82;
    uint32_t m_Memoryless = 0;

    // A 2D descriptor of the size and colour format with a depth buffer of that many bits (0, 16, 24).
    void Ctor(int32_t width, int32_t height, Experimental::Rendering::GraphicsFormat format, int32_t depthBufferBits);
    int32_t get_width() const { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() const { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    int32_t get_msaaSamples() const { return m_MsaaSamples; }
    void set_msaaSamples(int32_t value) { m_MsaaSamples = value; }
    Experimental::Rendering::GraphicsFormat get_graphicsFormat() const
    {
        return static_cast<Experimental::Rendering::GraphicsFormat>(m_GraphicsFormat);
    }
    void set_graphicsFormat(Experimental::Rendering::GraphicsFormat value) { m_GraphicsFormat = static_cast<int32_t>(value); }
    bool get_useMipMap() const { return (m_Flags & 0x1) != 0; }
    void set_useMipMap(bool value) { m_Flags = value ? (m_Flags | 0x1) : (m_Flags & ~0x1u); }
};

class RenderTexture : public Texture
{
    SCRIPT_CLASS(RenderTexture, Texture)

public:
    // A 2D RGBA8 texture of the size with a depth buffer of that many bits (0, 16, 24).
    void Ctor(int32_t width, int32_t height, int32_t depth);
    void Ctor(RenderTextureDescriptor desc);

    bool Create();
    void Release();
    bool IsCreated();
    int32_t get_width();
    void set_width(int32_t value);
    int32_t get_height();
    void set_height(int32_t value);
    // Bits of the depth buffer: 0, 16 or 24; setting picks the smallest kind that holds the bits.
    int32_t get_depth();
    void set_depth(int32_t value);
    Experimental::Rendering::GraphicsFormat get_graphicsFormat();
    void set_graphicsFormat(Experimental::Rendering::GraphicsFormat value);
    bool get_sRGB();
    void set_useMipMap(bool value);
    void set_autoGenerateMips(bool value);
    void set_antiAliasing(int32_t value);
    RenderTextureDescriptor get_descriptor();
    void set_descriptor(RenderTextureDescriptor desc);
    // The texture's surfaces, the texture created first.
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();
    static ScriptRuntime::Ref<RenderTexture> get_active();
    static void set_active(ScriptRuntime::Ref<RenderTexture> value);
    // A texture of the engine's temporary pool fitting the request (equal requests after a release reuse
    // the same one), null when no pool runs; ReleaseTemporary hands it back.
    static ScriptRuntime::Ref<RenderTexture> GetTemporary(RenderTextureDescriptor desc);
    static ScriptRuntime::Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                                          Experimental::Rendering::GraphicsFormat format);
    static void ReleaseTemporary(ScriptRuntime::Ref<RenderTexture> temp);
};
} // namespace QuarnEngine
