#pragma once
// Copies a texture, or a rectangle of it, into the bound framebuffer by drawing one triangle that
// covers the viewport with a small built-in GLSL program: for grabs that change format, where a
// framebuffer blit cannot, and for a platform presenting the engine's back buffer, optionally
// converting linear colour to sRGB. Each framebuffer state owns one; a platform may keep one of
// its own (GetPlatformBlitterGLES). The GL objects belong to the context current at Prepare.
//
// Threads: the thread that owns that GL context.
#include <cstddef>
#include <cstdint>

class GfxDevice;
class ApiGLES;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

enum class BlitterAlphaModeGLES : int32_t
{
    Opaque = 0, // alpha written as 1
    Keep = 1,
};

enum class BlitterSRGBModeGLES : int32_t
{
    Plain = 0,
    LinearToSRGB = 1,
};

struct BlitterUVRectGLES
{
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

class BlitterGLES
{
public:
    // The texts Prepare compiles for the api's level and the modes (the sRGB conversion in the
    // shader only where the texture's decode cannot be skipped).
    static void BuildShaderTexts(const ApiGLES& api, BlitterAlphaModeGLES alpha, BlitterSRGBModeGLES srgb,
                                 char* vertex, size_t vertexSize, char* fragment, size_t fragmentSize,
                                 bool& usesSampler);

    // Builds the program and objects on the first call; later calls keep them, whatever modes
    // they pass. True when a program exists.
    bool Prepare(GfxDevice& device, ApiGLES& api, BlitterAlphaModeGLES alpha, BlitterSRGBModeGLES srgb);
    void Draw(GfxDevice& device, ApiGLES& api, uint32_t textureID, const BlitterUVRectGLES& uv);
    void DrawFull(GfxDevice& device, ApiGLES& api, uint32_t textureID);
    // The source rectangle of a tw x th texture into the destination rectangle (x, y, w, h) of the
    // bound framebuffer; the viewport and scissor are as they were afterwards.
    void DrawRect(GfxDevice& device, ApiGLES& api, int32_t textureWidth, int32_t textureHeight, uint32_t textureID,
                  int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                  const int32_t destination[4]);
    // Deletes the GL objects (when the context is current) and forgets the state objects.
    void Destroy(ApiGLES& api);
    // Forgets everything without deleting a GL name (the context is gone).
    void Forget();
    // Takes objects made elsewhere in the current context as its own (a platform that built them).
    void Adopt(uint32_t program, uint32_t vertexBuffer, uint32_t indexBuffer);

    bool IsPrepared() const { return m_Program != 0; }
    uint32_t GetProgram() const { return m_Program; }
    uint32_t GetSampler() const { return m_Sampler; }
    const BlitterUVRectGLES& GetLastUV() const { return m_LastUV; }

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    uint32_t m_Sampler = 0;
    int32_t m_TextureLocation = -1;
    int32_t m_UVLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    BlitterUVRectGLES m_LastUV;
};

// The platform's process-wide blitter (its presentation of the back buffer).
BlitterGLES& GetPlatformBlitterGLES();
