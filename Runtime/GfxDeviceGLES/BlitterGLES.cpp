/*
 * Draws a texture, or a rectangle of it, over the current viewport with one oversized triangle and
 * a small shader program built at run time. Prepare must succeed first: it builds the program, the
 * buffers and the fixed render states that Draw relies on, and a zero program name marks the
 * blitter as unprepared. DrawFull and DrawRect both end in Draw and differ in the offset and scale
 * they hand to the vertex shader. Destroy deletes the GL objects and then clears the fields
 * through Forget, after which Prepare builds anew.
 */
#include "Runtime/GfxDeviceGLES/BlitterGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>

#include <cstdio>

namespace BlitterGLESCpp
{
// x, y, u, v of one triangle whose visible part covers the viewport with texture coordinates 0 to 1.
constexpr float kVertices[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
constexpr uint16_t kIndices[3] = {0, 1, 2};
constexpr int32_t kVertexFormatFloat = 0;
constexpr uint32_t kResourceIDLimit = 0x100000;

// DECLARE_FRAG_COLOR is left undefined here, so the fragment template's #ifdef drops the output
// declaration and the shader writes the built-in gl_FragColor.
constexpr const char* kDefinesES2 = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n"
                                    "#define VARYING_OUT varying\n#define FRAG_COLOR gl_FragColor\n"
                                    "#define SAMPLE_TEXTURE_2D texture2D\n";
constexpr const char* kDefines = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
                                 "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
                                 "#define SAMPLE_TEXTURE_2D texture\n";
constexpr const char* kVertexFormat =
    "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
    "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
    "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
// Full precision wherever the fragment stage has it (every ES 3 context, and ES 2 ones that say so):
// a float texture copied at medium precision keeps only half floats' 11 bits. The sampler's own
// precision sets that of what it reads.
constexpr const char* kFragmentFormat =
    "%s\n%s\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\nprecision highp sampler2D;\n#else\n"
    "precision mediump float;\n#endif\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
    "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
    "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
// step picks the branch per channel without a jump: 0.001 lies below the threshold and gives
// 0.01292, while 1.0 takes the power curve and gives 1.055 - 0.055 = 1.0.
constexpr const char* kLinearToSRGB =
    "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), "
    "step(vec3(0.003130), c));\n}\n";

const char* VersionLine(GLContextLevel level)
{
    // A shader without a #version line is compiled as GLSL ES 1.00, the language that the
    // attribute and varying defines are written for.
    if (level == kGfxLevelES2)
        return "";
    return IsDesktopGLLevel(level) ? "#version 150" : "#version 300 es";
}
} // namespace BlitterGLESCpp

// Fills both text buffers, cut to the given sizes by snprintf, and makes no GL objects.
// usesSampler tells the caller that the texts leave the sRGB conversion out and a sampler object
// has to take its place.
void BlitterGLES::BuildShaderTexts(const ApiGLES& api, BlitterAlphaModeGLES alpha, BlitterSRGBModeGLES srgb,
                                   char* vertex, size_t vertexSize, char* fragment, size_t fragmentSize,
                                   bool& usesSampler)
{
    using namespace BlitterGLESCpp;
    const GLContextLevel level = api.GetCaps().level;
    const char* version = VersionLine(level);
    const char* defines = level == kGfxLevelES2 ? kDefinesES2 : kDefines;
    const bool keepAlpha = alpha == BlitterAlphaModeGLES::Keep;
    usesSampler = false;
    bool shaderConversion = false;
    if (srgb == BlitterSRGBModeGLES::LinearToSRGB)
    {
        // Exactly one of the two ways is chosen, since doing both would apply the conversion
        // twice.
        usesSampler = api.GetCaps().hasSRGBDecode;
        shaderConversion = !usesSampler;
    }
    const char* expression = keepAlpha ? "c" : "vec4(c.rgb, 1.0)";
    if (shaderConversion)
        expression = keepAlpha ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)";
    std::snprintf(vertex, vertexSize, kVertexFormat, version, defines);
    std::snprintf(fragment, fragmentSize, kFragmentFormat, version, defines, shaderConversion ? kLinearToSRGB : "",
                  expression);
}

// Returns true once a program exists. The alpha and sRGB modes count only on the call that builds
// it; later calls return early whatever modes they pass, until Destroy or Forget clears the
// program.
bool BlitterGLES::Prepare(GfxDevice& device, ApiGLES& api, BlitterAlphaModeGLES alpha, BlitterSRGBModeGLES srgb)
{
    using namespace BlitterGLESCpp;
    if (m_Program != 0)
        return true;
    char vertexText[1024];
    char fragmentText[1024];
    bool usesSampler = false;
    BuildShaderTexts(api, alpha, srgb, vertexText, sizeof(vertexText), fragmentText, sizeof(fragmentText),
                     usesSampler);
    if (usesSampler)
        m_Sampler = api.CreateSampler(GL_TEXTURE_2D, 1, 1, 1, 1, 0, false);

    uint32_t vertexShader = api.CreateShader(ShaderStageGLES::Vertex, vertexText);
    uint32_t fragmentShader = api.CreateShader(ShaderStageGLES::Fragment, fragmentText);
    uint32_t program = api.CreateProgram(vertexShader, 0, 0, 0, fragmentShader);
    // An attribute binding takes effect only at the next link, so it has to come before
    // LinkProgram. Location 0 is the one Draw feeds with SetVertexAttrib.
    api.glBindAttribLocation(program, 0, "vertex");
    api.LinkProgram(program);
    // The linked program keeps its own executable, so the shader objects are no longer needed,
    // whether or not the link succeeded.
    api.DeleteShader(vertexShader);
    api.DeleteShader(fragmentShader);
    int32_t linked = 0;
    api.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A program that did not link draws nothing: the blitter counts as unprepared.
    if (linked == 0)
    {
        api.DeleteProgram(program);
        program = 0;
    }
    m_Program = program;
    if (m_Program == 0)
        return false;
    m_TextureLocation = api.glGetUniformLocation(m_Program, "tex");
    m_UVLocation = api.glGetUniformLocation(m_Program, "uvOffsetAndScale");
    m_VertexBuffer = api.CreateBuffer(BufferTargetGLES::Array, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    m_IndexBuffer = api.CreateBuffer(BufferTargetGLES::ElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);

    DepthStateDesc depth;
    depth.depthWrite = false;
    depth.depthFunc = CompareFunction::Disabled;
    m_DepthState = device.CreateDepthState(depth);
    StencilStateDesc stencil;
    stencil.stencilEnable = false;
    stencil.readMask = stencil.writeMask = 255;
    stencil.front.func = stencil.back.func = CompareFunction::Always;
    m_StencilState = device.CreateStencilState(stencil);
    BlendStateDesc blend;
    for (RenderTargetBlendDesc& target : blend.renderTargets)
    {
        target.writeMask = 15;
        target.srcBlend = target.srcBlendAlpha = 1;
        target.dstBlend = target.dstBlendAlpha = 0;
    }
    m_BlendState = device.CreateBlendState(blend);
    RasterStateDesc raster;
    raster.cullMode = CullMode::Off;
    m_RasterState = device.CreateRasterState(raster);
    return true;
}

// Leaves its program, texture and render states set on return; only the index buffer and sampler
// bindings are undone. Without a program it records the rectangle and draws nothing.
void BlitterGLES::Draw(GfxDevice& device, ApiGLES& api, uint32_t textureID, const BlitterUVRectGLES& uv)
{
    using namespace BlitterGLESCpp;
    m_LastUV = uv;
    if (m_Program == 0)
        return;
    if (gDeviceStateGLES != nullptr)
        gDeviceStateGLES->SetProgram(m_Program, false, 0, 0);
    else
        api.UseProgram(m_Program, false);
    // The stride of 16 bytes is four floats, x, y, u and v, read as one vec4.
    api.SetVertexAttrib(0, m_VertexBuffer, kVertexFormatFloat, 4, 16, 0);
    api.BindElementArrayBuffer(m_IndexBuffer);
    const TextureRecordGLES* record = TextureIdMapGLES::Find(TextureID{textureID});
    // An unknown texture ends the draw here, with the index buffer unbound just as on the normal
    // path.
    if (textureID >= kResourceIDLimit || record == nullptr)
    {
        api.BindElementArrayBuffer(0);
        return;
    }
    if (gDeviceStateGLES != nullptr)
        gDeviceStateGLES->BindTexture(record->name, record->target, 0, DeviceStateGLES::kUnknown);
    else
        api.BindTexture(0, record->name, record->target);
    // A bound sampler object overrides the texture's own sampling parameters on that unit, so it
    // is unbound after the draw; otherwise later textures on unit 0 would be sampled through it
    // too.
    if (m_Sampler != 0)
        api.BindSampler(0, m_Sampler);
    // The uniform takes the texture unit, 0, and not the texture's name.
    api.glUniform1i(m_TextureLocation, 0);
    const float values[4] = {uv.offsetX, uv.offsetY, uv.scaleX, uv.scaleY};
    api.glUniform4fv(m_UVLocation, 1, values);
    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);
    api.DrawElements(GfxPrimitiveType::Triangles, 0, 3, 0, 1, 0);
    api.BindElementArrayBuffer(0);
    if (m_Sampler != 0)
        api.BindSampler(0, 0);
}

void BlitterGLES::DrawFull(GfxDevice& device, ApiGLES& api, uint32_t textureID)
{
    Draw(device, api, textureID, BlitterUVRectGLES{});
}

// Turns the source rectangle from texels into fractions of the texture: for a 256 by 128 texture,
// the source 64, 32, 128, 64 gives offset 0.25, 0.25 and scale 0.5, 0.5. Both texture sizes are
// divisors and must not be zero.
void BlitterGLES::DrawRect(GfxDevice& device, ApiGLES& api, int32_t textureWidth, int32_t textureHeight,
                           uint32_t textureID, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                           int32_t sourceHeight, const int32_t destination[4])
{
    const float tw = static_cast<float>(textureWidth);
    const float th = static_cast<float>(textureHeight);
    const BlitterUVRectGLES uv{static_cast<float>(sourceX) / tw, static_cast<float>(sourceY) / th,
                               static_cast<float>(sourceWidth) / tw, static_cast<float>(sourceHeight) / th};
    // Viewport and scissor are read before they are changed, so the caller's values can be put
    // back after the draw.
    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(RectInt{destination[0], destination[1], destination[2], destination[3]});
    device.DisableScissor();
    Draw(device, api, textureID, uv);
    device.SetViewport(viewport);
    // If scissoring was off before, the DisableScissor above already matches the caller's state
    // and the rectangle is left alone.
    if (scissor)
        device.SetScissorRect(scissorRect);
}

// Safe to repeat, as zero names are skipped and Forget zeroes them all. The render states came
// from the device and are only let go of here, not deleted.
void BlitterGLES::Destroy(ApiGLES& api)
{
    if (m_Program != 0)
        api.DeleteProgram(m_Program);
    if (m_VertexBuffer != 0)
        api.DeleteBuffer(m_VertexBuffer);
    if (m_IndexBuffer != 0)
        api.DeleteBuffer(m_IndexBuffer);
    if (m_Sampler != 0)
        api.DeleteSampler(m_Sampler);
    Forget();
}

// Makes no GL calls, so names that still exist are not freed; Destroy does that first. The
// locations go to -1 because 0 is a valid uniform location, while GL ignores a write to -1.
void BlitterGLES::Forget()
{
    m_Program = m_VertexBuffer = m_IndexBuffer = m_Sampler = 0;
    m_TextureLocation = m_UVLocation = -1;
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_BlendState = nullptr;
    m_RasterState = nullptr;
}

// Takes over names made elsewhere, which Destroy will later delete as its own. A nonzero program
// makes the next Prepare return at once, and the locations, sampler and render states keep the
// values they had.
void BlitterGLES::Adopt(uint32_t program, uint32_t vertexBuffer, uint32_t indexBuffer)
{
    m_Program = program;
    m_VertexBuffer = vertexBuffer;
    m_IndexBuffer = indexBuffer;
}

// One instance for the whole process, built on the first call. Its GL names belong to the context
// Prepare ran in, so they have to be destroyed or forgotten before it serves another.
BlitterGLES& GetPlatformBlitterGLES()
{
    static BlitterGLES s_Blitter;
    return s_Blitter;
}
