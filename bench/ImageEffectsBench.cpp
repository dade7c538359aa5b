// A frame of three full-screen image effects (invert, add a constant, scale) at 1280 x 720 on the
// OpenGL ES device (Mesa's llvmpipe): the image-filter chain runs them from a source render texture
// into a destination through two pooled temporaries, each effect a blit of its material (one pass of
// a multiply-and-add shader over the full-screen quad). The peer draws the same three passes with
// direct GL calls: its own program of the same fragment code, a quad buffer, and source, two
// temporaries and destination as GL textures of the same size and format behind framebuffers.
// Both finish the frame (glFinish). Goal: at most 1.3 times the peer's CPU time per frame; the two
// destinations read back must hold the same pixels. Interleaved repetitions, medians;
// `--check-goals` times both by turns and answers the goal as the exit status.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ImageEffectsBench
{
// Draws one chain of colour effects through the engine and through plain GL, then compares cost
// and pixels. Setup builds the shader, render textures, materials and filter list, and MakePeer
// mirrors them in s_Peer. OursFrame reaches BlitEffect through the filter entries, while PeerFrame
// loops over the same kMul and kAdd. Both use one GL context, so the device's cached state must be
// invalidated when the engine follows raw GL calls. s_Device has to be set before Setup runs.
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int kEffects = 3;
// An effect computes colour * mul + add. Source red 0.2 goes to 0.8, then 0.9, then 0.45; green
// ends at 0.35 and blue at 0.25. No step leaves the range 0 to 1, so clamping in the targets plays
// no part.
const float kMul[kEffects] = {-1.0f, 1.0f, 0.5f};
const float kAdd[kEffects] = {1.0f, 0.1f, 0.0f};
const float kSourceColor[4] = {0.2f, 0.4f, 0.6f, 1.0f};

// Has no #version line, because both users put their own text in front and GLSL wants #version
// first. Alpha is written as 1.0, so the fourth components of _Mul and _Add have no effect.
const char* const kFragment =
    "uniform lowp sampler2D _MainTex;\nuniform highp vec4 _Mul;\nuniform highp vec4 _Add;\n"
    "in highp vec2 vUV;\nout highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(texture(_MainTex, vUV).rgb * _Mul.rgb + _Add.rgb, 1.0); }\n";

GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
std::vector<Material*> s_Materials;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Destination = nullptr;
ImageFilters* s_Filters = nullptr;

struct Peer
{
    GLuint program = 0;
    GLint mainTex = -1, mul = -1, add = -1;
    GLuint vertexArray = 0, vertexBuffer = 0;
    GLuint textures[4] = {}; // source, two temporaries, destination
    GLuint framebuffers[4] = {};
};
Peer s_Peer;

// The callback shared by the three effects. The static_cast holds because Setup stores a Material
// as the component of its entries.
void BlitEffect(Object* component, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(*GetShaderPassContext(), source, destination, 0, *static_cast<Material*>(component), -1,
                       BlitFlags::kBindDestination, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void OursFrame()
{
    // The peer's raw calls leave the device's state cache behind: the engine's frame starts afresh.
    s_Device->InvalidateState();
    ImageFilters::RenderImageFilters(*GetShaderPassContext(), s_Source, s_Destination, s_Filters->GetFinalFilters());
    glFinish();
}

void PeerFrame()
{
    // The engine's frames use the same context, so program, vertex array, viewport and the depth
    // and blend switches are set again in each frame.
    glUseProgram(s_Peer.program);
    glBindVertexArray(s_Peer.vertexArray);
    glActiveTexture(GL_TEXTURE0);
    // Writes to the current program, so it has to follow glUseProgram; 0 names the unit chosen by
    // GL_TEXTURE0.
    glUniform1i(s_Peer.mainTex, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Pass e reads texture e and writes texture e + 1. No pass samples the texture it draws into,
    // which GL leaves undefined, and source texture 0 keeps its colour for all frames.
    const int inputs[kEffects] = {0, 1, 2};
    const int outputs[kEffects] = {1, 2, 3};
    for (int e = 0; e < kEffects; ++e)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, s_Peer.framebuffers[outputs[e]]);
        glBindTexture(GL_TEXTURE_2D, s_Peer.textures[inputs[e]]);
        glUniform4f(s_Peer.mul, kMul[e], kMul[e], kMul[e], 1.0f);
        glUniform4f(s_Peer.add, kAdd[e], kAdd[e], kAdd[e], 0.0f);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
}

std::vector<uint8_t> ReadFramebuffer(GLuint framebuffer)
{
    // A row is 1280 * 4 = 5,120 bytes, a multiple of GL's default pack alignment of 4, so rows
    // follow each other without padding. The read converts a 10-bit target to 8 bits.
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

// Expects both destinations to hold a finished frame. Setup draws one of each, so the check also
// works when just one of the two benchmarks was selected.
void CheckEqualPixels()
{
    const std::vector<uint8_t> ours = ReadRenderTextureRGBA8(*s_Device, s_Destination, kWidth, kHeight);
    RenderTexture::SetActive(nullptr);
    // The raw read below binds framebuffers without the device knowing, so its cached state is
    // dropped before and after it.
    s_Device->InvalidateState();
    const std::vector<uint8_t> peer = ReadFramebuffer(s_Peer.framebuffers[3]);
    s_Device->InvalidateState();
    CheckResult(ours == peer, "the chain's destination differs from the direct passes' pixels");
    // ((1 - 0.2) + 0.1) * 0.5 = 0.45, times 255 is 114.75, and adding 0.5 before the cut gives
    // 115, so red may be 113 to 117. This catches an error shared by both sides, which the
    // comparison alone would pass.
    const int expected = static_cast<int>(((1.0f - kSourceColor[0]) + 0.1f) * 0.5f * 255.0f + 0.5f);
    CheckResult(ours[0] >= expected - 2 && ours[0] <= expected + 2, "the composed red is not the effects' value");
}

GLuint Compile(GLenum stage, const std::string& text)
{
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok != 0 ? shader : 0;
}

// The peer's textures take the format the engine's render textures got (the intermediate's, which
// may be a 10-bit one), so both quantise alike.
bool MakePeer(bool tenBit)
{
    // The corner coordinates 0 to 1 double as texture coordinates; times 2 minus 1 spreads them
    // over clip space, so (1, 0) lands at (1, -1).
    const std::string vertex = "#version 300 es\nin highp vec2 aPosition;\nout highp vec2 vUV;\n"
                               "void main() { vUV = aPosition; gl_Position = vec4(aPosition * 2.0 - 1.0, 0.0, 1.0); }\n";
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, std::string("#version 300 es\n") + kFragment);
    if (vs == 0 || fs == 0)
        return false;
    Peer& p = s_Peer;
    p.program = glCreateProgram();
    glAttachShader(p.program, vs);
    glAttachShader(p.program, fs);
    glBindAttribLocation(p.program, 0, "aPosition");
    glLinkProgram(p.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
    if (linked == 0)
        return false;
    p.mainTex = glGetUniformLocation(p.program, "_MainTex");
    p.mul = glGetUniformLocation(p.program, "_Mul");
    p.add = glGetUniformLocation(p.program, "_Add");
    // Corners in order around the square, as GL_TRIANGLE_FAN needs to cover it with two triangles.
    const float quad[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    glGenVertexArrays(1, &p.vertexArray);
    glGenBuffers(1, &p.vertexBuffer);
    glBindVertexArray(p.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, p.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this call, so the buffer must be bound before
    // it and may be unbound after it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenTextures(4, p.textures);
    glGenFramebuffers(4, p.framebuffers);
    for (int i = 0; i < 4; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, p.textures[i]);
        glTexStorage2D(GL_TEXTURE_2D, 1, tenBit ? GL_RGB10_A2 : GL_RGBA8, kWidth, kHeight);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.textures[i], 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffers[0]);
    glClearColor(kSourceColor[0], kSourceColor[1], kSourceColor[2], kSourceColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool MakeShader()
{
    BuiltinShaderSource source;
    source.resourceName = "Bench-Effect.shader";
    source.identifier = 0;
    source.shaderName = "Bench/Effect";
    BuiltinShaderPass pass;
    // One text serves both stages. kFragment ends with a line break, which puts the closing #endif
    // on a line of its own.
    pass.source = std::string("#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\n"
                              "uniform highp mat4 quarn_MatrixVP;\nin highp vec4 _glesVertex;\n"
                              "in highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
                              "void main() { vUV = _glesMultiTexCoord0; "
                              "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
                              "#endif\n#ifdef FRAGMENT\n") +
                  kFragment + "#endif\n";
    source.passes.push_back(pass);
    source.colorProperties = {"_Mul", "_Add"};
    source.textureProperties = {"_MainTex"};
    s_Shader = Object::Produce<Shader>();
    s_Shader->Reset();
    FillBuiltinShader(*s_Shader, source);
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(source);
    // The blob has to be in place before PrepareLoadedData and AwakeFromLoad, after which the
    // runtime form is tested.
    s_Shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    s_Shader->PrepareLoadedData();
    s_Shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    return s_Shader->GetShaderLabShader() != nullptr;
}

// Size and formats are set before Create. The result is null when Create fails, and Setup then
// stops.
RenderTexture* MakeTarget(int32_t format)
{
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetWidth(kWidth);
    texture->SetHeight(kHeight);
    texture->SetDepthFormat(kRTDepthNone);
    texture->SetColorFormat(format);
    return texture->Create() ? texture : nullptr;
}

bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    if (!MakeShader())
    {
        std::fprintf(stderr, "ImageEffectsBench: the effect shader has no runtime form\n");
        return false;
    }
    const int32_t format = GetIntermediateColorFormat(false, false, false);
    s_Source = MakeTarget(format);
    s_Destination = MakeTarget(format);
    if (s_Source == nullptr || s_Destination == nullptr)
        return false;
    RenderTexture::SetActive(s_Source);
    s_Device->Clear(kGfxClearColor, ColorRGBAf(kSourceColor[0], kSourceColor[1], kSourceColor[2], kSourceColor[3]),
                    1.0f, 0);
    GLint redBits = 8;
    // Asks about the framebuffer bound at this moment, so it has to run while s_Source is active.
    // A result of 10 gives the peer GL_RGB10_A2, anything else GL_RGBA8.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,
                                          &redBits);
    RenderTexture::SetActive(nullptr);
    s_Filters = QUARN_NEW(ImageFilters, kMemCamera);
    // Entries are added in effect order, and the order matters: scaling before adding would end
    // red at 0.8 * 0.5 + 0.1 = 0.5 instead of 0.45.
    for (int e = 0; e < kEffects; ++e)
    {
        Material* material = Material::CreateMaterial("Bench Effect", s_Shader);
        material->SetVector(FastPropertyName::ToID("_Mul"), Vector4f(kMul[e], kMul[e], kMul[e], 1.0f));
        material->SetVector(FastPropertyName::ToID("_Add"), Vector4f(kAdd[e], kAdd[e], kAdd[e], 0.0f));
        s_Materials.push_back(material);
        ImageFilterEntry entry;
        entry.component = material;
        entry.renderFunc = &BlitEffect;
        s_Filters->AddImageFilter(entry);
    }
    s_Device->InvalidateState();
    if (!MakePeer(redBits == 10))
    {
        std::fprintf(stderr, "ImageEffectsBench: the direct GL passes could not be set up\n");
        return false;
    }
    // A first frame on each side keeps first-use work out of the timings and fills both
    // destinations for the check.
    OursFrame();
    PeerFrame();
    CheckEqualPixels();
    return true;
}

void Teardown()
{
    Peer& p = s_Peer;
    glDeleteFramebuffers(4, p.framebuffers);
    glDeleteTextures(4, p.textures);
    glDeleteBuffers(1, &p.vertexBuffer);
    glDeleteVertexArrays(1, &p.vertexArray);
    glDeleteProgram(p.program);
    s_Device->InvalidateState();
    // The filter entries point to the materials, and the materials were made from the shader, so
    // the order is filters, materials, shader.
    QUARN_DELETE(s_Filters, kMemCamera);
    s_Filters = nullptr;
    for (Material* material : s_Materials)
        DestroySingleObject(material);
    s_Materials.clear();
    // std::ref lets the loop variable bind to the globals themselves, so setting texture to null
    // clears s_Source and s_Destination instead of copies.
    for (RenderTexture*& texture : {std::ref(s_Source), std::ref(s_Destination)})
    {
        if (texture != nullptr)
            DestroySingleObject(texture);
        texture = nullptr;
    }
    DestroySingleObject(s_Shader);
    s_Shader = nullptr;
    if (RenderBufferManager* manager = GetRenderBufferManager())
        manager->Cleanup();
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

void BM_ImageEffectChain(benchmark::State& state)
{
    for (auto _ : state)
        OursFrame();
    // Runs after the timed loop, so the read-back is not measured.
    CheckEqualPixels();
}
BENCHMARK(BM_ImageEffectChain)->Unit(benchmark::kMicrosecond);

void BM_DirectGLPasses(benchmark::State& state)
{
    for (auto _ : state)
        PeerFrame();
    CheckEqualPixels();
}
BENCHMARK(BM_DirectGLPasses)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    constexpr double kGoal = 1.3;
    const bool met = MeetsRatioGoals(
        {{"image effects: a chain of three full-screen effects / the same passes by direct GL", kGoal,
          [] { OursFrame(); }, [] { PeerFrame(); }}},
        5, 9);
    // The pixels are compared again after the timed runs, whether or not the goal was met.
    CheckEqualPixels();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ImageEffectsBench

int main(int argc, char** argv)
{
    using namespace ImageEffectsBench;
    return RunOnPlayerDeviceGLES(argc, argv, "ImageEffectsBench", s_Device, Setup, CheckGoals, Teardown);
}
