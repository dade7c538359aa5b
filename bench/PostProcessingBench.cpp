// One 1280 x 720 frame of the sample level with the data builder's "grey" grading (frame 600 of the
// README's run, the bridge built) on the OpenGL ES device (Mesa's llvmpipe): the player's rendering
// step with the post-processing behaviour (camera, image pass, uber material sampling the baked table),
// against the same frame drawn by raw GLES calls into a texture of its own (bench/RawSampleFrame.h: the
// camera's clear, the unlit objects and the lit ground, nearest first) plus one raw GLES full-screen
// pass drawing it through the same table (a copy of the baked table's texels) with our uber shader's
// text. Goal: the engine at most 1.2 times the peer. Beside it, the bake on a settings
// change (the grading component's table generation: curve texture, generator material, its pass)
// against the generator pass drawn by raw GL into a table of its own (with the curve texture's upload).
// Goal: at most 1.5 times. And the frame with bloom on as well (threshold 0.5, intensity 1, radius 4: the
// prefilter to 640 x 360, four down-samples to 40 x 22, three up-samples, the uber pass adding the
// result), against the raw frame with the same pyramid of passes drawn by raw GL into half-float
// textures of its own with our bloom shader's texts. Goal: at most 1.2 times. The player runs in this
// process up to that frame, its device on the main thread ("-force-gfx-direct"); both frame sides are
// read back once and compared. The raw side draws the level's world only: the arrival effect's
// particle renderers and the canvases (the level's buttons, drawn after the grading) are switched off
// for the compared and timed frames. `--check-goals`
// times both by turns and answers the goals as the exit status. LP_NUM_THREADS is fixed (4 unless set).
//   QUARN_BENCH_BUILD_SCRIPT: the build script (SampleGame/Data/bridge.txt of the source by default)
//   QUARN_BENCH_DATA_BUILDER: the data builder (the build's by default)
#include "Classes/PlayerRun.h"
#include "Classes/PlayerShell.h"
#include "Classes/QuarnAppController.h"
#include "Packages/PostProcessing/BloomComponent.h"
#include "Packages/PostProcessing/PostProcessingBehaviour.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Misc/PlayerRendering.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/LevelOverlays.h"
#include "bench/MedianTime.h"
#include "bench/RawSampleFrame.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef QUARN_BENCH_SOURCE_DIR
#define QUARN_BENCH_SOURCE_DIR "."
#endif
#ifndef QUARN_BENCH_DATA_BUILDER
#define QUARN_BENCH_DATA_BUILDER "quarn-data-builder"
#endif

namespace PostProcessingBench
{
using ScriptRuntime::Ref;
namespace Names = PostProcessing::ShaderNames;

constexpr int64_t kBuiltFrame = 600;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kTableWidth = 1024;
constexpr int32_t kTableHeight = 32;
constexpr double kFrameGoal = 1.2;
constexpr double kBakeGoal = 1.5;
constexpr double kBloomGoal = 1.2;
constexpr float kBloomThreshold = 0.5f;
constexpr float kBloomIntensity = 1.0f;
constexpr float kBloomSoftKnee = 0.5f;
constexpr float kBloomRadius = 4.0f;
// The graphics format of the bloom's half-float targets (R16G16B16A16_SFloat), the device's HDR default.
constexpr int32_t kHalfFloatFormat = 48;
constexpr size_t kBloomPasses = PostProcessing::BloomComponent::kUpsamplePass + 1;

// One level of the raw bloom pyramid: its texture and the framebuffer drawing into it.
struct RawTarget
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The raw bloom: the pyramid's sizes, the four passes' programs (prefilter, first and further
// down-samples, up-sample) and its targets.
struct RawBloom
{
    PostProcessing::BloomPyramid pyramid;
    GLuint passes[kBloomPasses] = {};
    RawTarget prefiltered;
    std::vector<RawTarget> down;
    std::vector<RawTarget> up;
};

// The raw side's GL objects: the scene drawn into the frame texture (with its depth-stencil buffer), the
// table's copy, a 1x1 white texture, the full-screen quad, the uber and generator programs, and the
// generator's own table with its curve texture.
struct RawSide
{
    GLint framebuffer = 0;
    RawSampleFrame scene;
    GLuint frame = 0;
    GLuint frameDepth = 0;
    GLuint frameFramebuffer = 0;
    GLuint table = 0;
    GLuint white = 0;
    GLuint quad = 0;
    GLuint uber = 0;
    GLuint generator = 0;
    GLuint bakedTable = 0;
    GLuint bakedFramebuffer = 0;
    GLuint curves = 0;
    std::vector<uint16_t> curveTexels;
    RawBloom bloom;
};

RawSide* s_Raw = nullptr;
LevelOverlays s_Overlays;
Ref<PostProcessing::PostProcessingBehaviour> s_Behaviour;
PlayerLoopCallback s_RenderingStep = nullptr;
int s_Result = 1;
bool s_Measured = false;
int s_BenchArgc = 0;
int s_ReportOutput = STDOUT_FILENO;
char** s_BenchArgv = nullptr;
uint8_t s_Finish[16];

void FinishWithFourPixels(GLuint framebuffer)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, s_Finish);
    benchmark::DoNotOptimize(s_Finish);
}

Ref<PostProcessing::PostProcessingBehaviour> FindBehaviour()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(MonoBehaviour::GetTypeStatic(), found, true);
    for (Object* object : found)
        if (Ref<PostProcessing::PostProcessingBehaviour> behaviour =
                ScriptRuntime::As<PostProcessing::PostProcessingBehaviour>(static_cast<MonoBehaviour*>(object)->GetInstance()))
            return behaviour;
    return Ref<PostProcessing::PostProcessingBehaviour>();
}

// A pass of our shader text compiled straight through GL: the text's stage defined after its version line.
GLuint LinkOurs(const std::string& text)
{
    const size_t line = text.find('\n') + 1;
    const std::string vertex = text.substr(0, line) + "#define VERTEX\n" + text.substr(line);
    const std::string fragment = text.substr(0, line) + "#define FRAGMENT\n" + text.substr(line);
    return LinkRawProgramGLES(vertex.c_str(), fragment.c_str(), "_glesVertex", "_glesMultiTexCoord0");
}

const std::string& VariantText(size_t shader, const std::vector<std::string>& keywords, size_t pass = 0)
{
    const PostProcessing::Shaders::PassVariants& variants = PostProcessing::Shaders::GetShaderTexts()[shader].passes[pass];
    for (const PostProcessing::Shaders::ShaderVariant& variant : variants)
        if (variant.keywords == keywords)
            return variant.source;
    return variants.front().source;
}

size_t ShaderIndex(const char* name)
{
    const std::vector<PostProcessing::Shaders::ShaderText>& texts = PostProcessing::Shaders::GetShaderTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        if (std::strcmp(texts[i].shaderName, name) == 0)
            return i;
    CheckResult(false, "our shader texts lack a shader the raw side draws");
    return 0;
}

// The engine draws its quad through the built-in matrices; the raw side gives both the identity.
void SetIdentityMatrices(GLuint program)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "quarn_ObjectToWorld"), 1, GL_FALSE, identity);
    glUniformMatrix4fv(glGetUniformLocation(program, "quarn_MatrixVP"), 1, GL_FALSE, identity);
}

void DrawQuad()
{
    glBindBuffer(GL_ARRAY_BUFFER, s_Raw->quad);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

GLuint MakeTexture(GLint format, int32_t width, int32_t height, GLenum layout, GLenum type, const void* texels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, layout, type, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

RawTarget MakeTarget(int32_t width, int32_t height)
{
    RawTarget target{MakeTexture(GL_RGBA16F, width, height, GL_RGBA, GL_HALF_FLOAT, nullptr), 0, width, height};
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    CheckResult(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "a raw bloom target is incomplete");
    return target;
}

// The raw bloom's programs from our bloom shader's texts and its pyramid's targets, made once (the
// engine takes its targets from the render-texture factory each frame).
void MakeRawBloom()
{
    CheckResult(static_cast<int32_t>(QuarnEngine::SystemInfo::GetGraphicsFormat(
                    QuarnEngine::Experimental::Rendering::DefaultFormat::HDR)) == kHalfFloatFormat,
                "the device's HDR format is not half float, which the raw bloom draws into");
    RawBloom& bloom = s_Raw->bloom;
    const size_t shader = ShaderIndex(Names::kBloomShader);
    for (size_t pass = 0; pass < kBloomPasses; ++pass)
    {
        bloom.passes[pass] = LinkOurs(VariantText(shader, {}, pass));
        CheckResult(bloom.passes[pass] != 0, "our bloom shader's text does not link through GL");
    }
    bloom.pyramid = PostProcessing::MakeBloomPyramid(kWidth, kHeight, kBloomRadius);
    bloom.prefiltered = MakeTarget(bloom.pyramid.prefiltered.width, bloom.pyramid.prefiltered.height);
    for (int32_t level = 0; level < bloom.pyramid.iterations; ++level)
    {
        const PostProcessing::BloomPyramid::Size size = bloom.pyramid.levels[static_cast<size_t>(level)];
        bloom.down.push_back(MakeTarget(size.width, size.height));
        bloom.up.push_back(level + 1 < bloom.pyramid.iterations ? MakeTarget(size.width, size.height) : RawTarget{});
    }
}

void SetBloomOn(bool on)
{
    s_Behaviour->profile->bloom->set_enabled(on);
}

// Bloom off but for the bloom frames, the profile's colour grading as it was built.
void SetBloomSettings()
{
    PostProcessing::BloomModel::Settings settings = s_Behaviour->profile->bloom->get_settings();
    settings.bloom.threshold = kBloomThreshold;
    settings.bloom.intensity = kBloomIntensity;
    settings.bloom.softKnee = kBloomSoftKnee;
    settings.bloom.radius = kBloomRadius;
    settings.bloom.antiFlicker = false;
    s_Behaviour->profile->bloom->set_settings(settings);
    SetBloomOn(false);
}

// The raw side's objects, the table's texels read from the engine's baked table once.
void MakeRawSide()
{
    Ref<QuarnEngine::RenderTexture> lut = s_Behaviour->profile->colorGrading->get_bakedLut();
    CheckResult(static_cast<bool>(lut), "the grading has no baked table");
    auto* table = static_cast<RenderTexture*>(lut->GetCachedPtr());
    const GLuint tableName =
        static_cast<GLuint>(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(table->GetTextureID())));
    GLuint readFramebuffer = 0;
    glGenFramebuffers(1, &readFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tableName, 0);
    std::vector<float> texels(static_cast<size_t>(kTableWidth * kTableHeight * 4));
    glReadPixels(0, 0, kTableWidth, kTableHeight, GL_RGBA, GL_FLOAT, texels.data());
    glDeleteFramebuffers(1, &readFramebuffer);
    s_Raw->table = MakeTexture(GL_RGBA16F, kTableWidth, kTableHeight, GL_RGBA, GL_FLOAT, texels.data());
    s_Raw->frame = MakeTexture(GL_RGBA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &s_Raw->frameDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, s_Raw->frameDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &s_Raw->frameFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_Raw->frameFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_Raw->frame, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s_Raw->frameDepth);
    CheckResult(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "the raw frame's target is incomplete");
    CheckResult(s_Raw->scene.Take(), "the level has no main camera, or a raw program does not link");
    const uint8_t white[4] = {255, 255, 255, 255};
    s_Raw->white = MakeTexture(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    const float quad[] = {-1, -1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1};
    glGenBuffers(1, &s_Raw->quad);
    glBindBuffer(GL_ARRAY_BUFFER, s_Raw->quad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    const bool linear = PostProcessing::GraphicsUtils::get_isLinearColorSpace();
    s_Raw->uber = LinkOurs(linear ? VariantText(0, {Names::kColorGrading})
                                  : VariantText(0, {Names::kColorGrading, Names::kGammaSpace}));
    s_Raw->generator = LinkOurs(VariantText(1, {}));
    CheckResult(s_Raw->uber != 0 && s_Raw->generator != 0, "our shader text does not link through GL");
    s_Raw->bakedTable = MakeTexture(GL_RGBA16F, kTableWidth, kTableHeight, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &s_Raw->bakedFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_Raw->bakedFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_Raw->bakedTable, 0);
    // The default curves as half floats: row 0 the four 0.5 zero values, row 1 the diagonal.
    s_Raw->curveTexels.assign(128 * 2 * 4, 0);
    for (int i = 0; i < 128; ++i)
        for (int c = 0; c < 4; ++c)
        {
            s_Raw->curveTexels[static_cast<size_t>(i * 4 + c)] = 0x3800; // 0.5
            const float t = static_cast<float>(i) / 128.0f;
            // t = i / 128 in half precision: exponent and mantissa of a power-of-two fraction.
            uint16_t half = 0;
            if (i > 0)
            {
                const int exponent = static_cast<int>(std::floor(std::log2(t)));
                const float mantissa = t / std::ldexp(1.0f, exponent) - 1.0f;
                half = static_cast<uint16_t>(((exponent + 15) << 10) | static_cast<int>(std::lround(mantissa * 1024.0f)));
            }
            s_Raw->curveTexels[static_cast<size_t>((128 + i) * 4 + c)] = half;
        }
    s_Raw->curves = MakeTexture(GL_RGBA16F, 128, 2, GL_RGBA, GL_HALF_FLOAT, s_Raw->curveTexels.data());
    MakeRawBloom();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Raw->framebuffer));
}

// The engine's frame: the player's rendering step with the behaviour's image pass.
void EngineFrame()
{
    SetBloomOn(false);
    GetGfxDevice().InvalidateState();
    s_RenderingStep();
    FinishWithFourPixels(static_cast<GLuint>(s_Raw->framebuffer));
}

// The engine's frame with bloom on.
void EngineBloomFrame()
{
    SetBloomOn(true);
    GetGfxDevice().InvalidateState();
    s_RenderingStep();
    FinishWithFourPixels(static_cast<GLuint>(s_Raw->framebuffer));
}

// One pass of the raw bloom from the source (unit 0) into the target.
void DrawBloomPass(GLuint program, const RawTarget& target, GLuint source)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glUseProgram(program);
    SetIdentityMatrices(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(glGetUniformLocation(program, Names::kMainTex), 0);
    DrawQuad();
}

// The bloom pyramid by raw GL from the frame texture; answers the texture the uber pass adds.
GLuint DrawRawBloom()
{
    const RawBloom& bloom = s_Raw->bloom;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLuint prefilter = bloom.passes[PostProcessing::BloomComponent::kPrefilterPass];
    glUseProgram(prefilter);
    const float threshold = GammaToLinearSpace(kBloomThreshold);
    const float knee = threshold * kBloomSoftKnee + 0.00001f;
    glUniform1f(glGetUniformLocation(prefilter, Names::kThreshold), threshold);
    glUniform4f(glGetUniformLocation(prefilter, Names::kCurve), threshold - knee, knee * 2.0f, 0.25f / knee, 0.0f);
    glUniform1f(glGetUniformLocation(prefilter, Names::kPrefilterOffs), 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s_Raw->white);
    glUniform1i(glGetUniformLocation(prefilter, Names::kAutoExposure), 1);
    DrawBloomPass(prefilter, bloom.prefiltered, s_Raw->frame);
    GLuint last = bloom.prefiltered.texture;
    for (size_t level = 0; level < bloom.down.size(); ++level)
    {
        DrawBloomPass(bloom.passes[level == 0 ? PostProcessing::BloomComponent::kFirstDownsamplePass
                                              : PostProcessing::BloomComponent::kDownsamplePass],
                      bloom.down[level], last);
        last = bloom.down[level].texture;
    }
    const GLuint upsample = bloom.passes[PostProcessing::BloomComponent::kUpsamplePass];
    glUseProgram(upsample);
    glUniform1f(glGetUniformLocation(upsample, Names::kSampleScale), bloom.pyramid.sampleScale);
    glUniform1i(glGetUniformLocation(upsample, Names::kBaseTex), 1);
    for (size_t level = bloom.down.size() - 1; level-- > 0;)
    {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, bloom.down[level].texture);
        DrawBloomPass(upsample, bloom.up[level], last);
        last = bloom.up[level].texture;
    }
    return last;
}

// The same frame drawn by raw GL into the frame texture, with the bloom pyramid when bloomed (its
// result added by the uber pass), then drawn through the table by raw GL.
void PeerFrame(bool bloomed = false)
{
    s_Raw->scene.Draw(s_Raw->frameFramebuffer, kWidth, kHeight);
    const GLuint bloom = bloomed ? DrawRawBloom() : s_Raw->white;
    const GLuint framebuffer = static_cast<GLuint>(s_Raw->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(s_Raw->uber);
    SetIdentityMatrices(s_Raw->uber);
    const GLuint textures[4] = {s_Raw->frame, s_Raw->table, s_Raw->white, bloom};
    const char* samplers[4] = {Names::kMainTex, Names::kLogLut, Names::kAutoExposure, Names::kBloomTex};
    for (int unit = 0; unit < 4; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
        glUniform1i(glGetUniformLocation(s_Raw->uber, samplers[unit]), unit);
    }
    glActiveTexture(GL_TEXTURE0);
    glUniform4f(glGetUniformLocation(s_Raw->uber, Names::kLogLutParams), 1.0f / kTableWidth, 1.0f / kTableHeight,
                kTableHeight - 1.0f, 0.0f);
    glUniform1f(glGetUniformLocation(s_Raw->uber, Names::kExposureEV), 1.0f);
    glUniform4f(glGetUniformLocation(s_Raw->uber, Names::kBloomSettings), s_Raw->bloom.pyramid.sampleScale,
                bloomed ? kBloomIntensity : 0.0f, 0.0f, 0.0f);
    DrawQuad();
    FinishWithFourPixels(framebuffer);
}

// The bake: the grading component's table generation, finished by a read of the table.
void EngineBake()
{
    GetGfxDevice().InvalidateState();
    s_Behaviour->get_colorGradingComponent()->GenerateLut();
    auto* table = static_cast<RenderTexture*>(s_Behaviour->profile->colorGrading->get_bakedLut()->GetCachedPtr());
    RenderTexture::SetActive(table);
    uint8_t pixel[4] = {};
    ImageReference image;
    image.data = pixel;
    GetGfxDevice().ReadbackImage(0, 0, 1, 1, image);
    benchmark::DoNotOptimize(pixel);
    RenderTexture::SetActive(nullptr);
}

// The generator pass by raw GL with the grey profile's values, its curve texture uploaded first.
void RawBake()
{
    glBindTexture(GL_TEXTURE_2D, s_Raw->curves);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 128, 2, GL_RGBA, GL_HALF_FLOAT, s_Raw->curveTexels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, s_Raw->bakedFramebuffer);
    glViewport(0, 0, kTableWidth, kTableHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    const GLuint program = s_Raw->generator;
    glUseProgram(program);
    SetIdentityMatrices(program);
    glUniform4f(glGetUniformLocation(program, Names::kLutParams), 32.0f, 0.5f / kTableWidth, 0.5f / kTableHeight,
                32.0f / 31.0f);
    glUniform1f(glGetUniformLocation(program, Names::kHueShift), 0.0f);
    glUniform1f(glGetUniformLocation(program, Names::kSaturation), 0.0f);
    glUniform1f(glGetUniformLocation(program, Names::kContrast), 1.0f);
    for (const char* one : {Names::kBalance, Names::kInvGamma, Names::kGain, Names::kSlope, Names::kPower})
        glUniform4f(glGetUniformLocation(program, one), 1.0f, 1.0f, 1.0f, 0.0f);
    for (const char* zero : {Names::kLift, Names::kOffset})
        glUniform4f(glGetUniformLocation(program, zero), 0.0f, 0.0f, 0.0f, 0.0f);
    glUniform4f(glGetUniformLocation(program, Names::kChannelMixerRed), 1.0f, 0.0f, 0.0f, 0.0f);
    glUniform4f(glGetUniformLocation(program, Names::kChannelMixerGreen), 0.0f, 1.0f, 0.0f, 0.0f);
    glUniform4f(glGetUniformLocation(program, Names::kChannelMixerBlue), 0.0f, 0.0f, 1.0f, 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s_Raw->curves);
    glUniform1i(glGetUniformLocation(program, Names::kCurves), 0);
    DrawQuad();
    FinishWithFourPixels(s_Raw->bakedFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Raw->framebuffer));
}

std::vector<uint8_t> ReadWholeFrame()
{
    return RawMeshSceneGLES::ReadFrame(static_cast<GLuint>(s_Raw->framebuffer), kWidth, kHeight);
}

// Both sides draw the same grey picture within 2/255 but for a few edge pixels.
void CheckFrames()
{
    EngineFrame();
    const std::vector<uint8_t> engine = ReadWholeFrame();
    PeerFrame();
    const std::vector<uint8_t> raw = ReadWholeFrame();
    const size_t differing = RawMeshSceneGLES::CountFarPixels(engine, raw, 4);
    size_t coloured = 0;
    for (size_t i = 0; i < engine.size(); i += 4)
        coloured += std::max({engine[i], engine[i + 1], engine[i + 2]}) - std::min({engine[i], engine[i + 1], engine[i + 2]}) > 1
                        ? 1
                        : 0;
    std::fprintf(stderr, "PostProcessingBench: %zu of %zu pixels differ, %zu not grey\n", differing, engine.size() / 4,
                 coloured);
    CheckResult(coloured == 0, "the engine's graded frame is not grey");
    CheckResult(RawMeshSceneGLES::FramesAgree(differing, engine.size() / 4), "the raw pass's frame differs from the engine's");
}

// Both bloomed frames agree within 2/255 but for a few edge pixels, and the bloom brightens much of the
// frame (else the comparison would say nothing about the pyramid).
void CheckBloomFrames()
{
    EngineFrame();
    const std::vector<uint8_t> plain = ReadWholeFrame();
    EngineBloomFrame();
    const std::vector<uint8_t> engine = ReadWholeFrame();
    PeerFrame(true);
    const std::vector<uint8_t> raw = ReadWholeFrame();
    const size_t differing = RawMeshSceneGLES::CountFarPixels(engine, raw, 4);
    const size_t bloomed = RawMeshSceneGLES::CountFarPixels(engine, plain, 4);
    std::fprintf(stderr, "PostProcessingBench: bloom: %zu of %zu pixels differ from the raw pyramid's, %zu from the unbloomed frame\n",
                 differing, engine.size() / 4, bloomed);
    CheckResult(bloomed * 4 >= engine.size() / 4, "the bloom changes less than a quarter of the frame");
    CheckResult(RawMeshSceneGLES::FramesAgree(differing, engine.size() / 4),
                "the raw bloom pyramid's frame differs from the engine's");
}

constexpr int kWarmFrames = 3;

void WarmBothSides()
{
    for (int frame = 0; frame < kWarmFrames; ++frame)
    {
        EngineFrame();
        PeerFrame();
        EngineBake();
        RawBake();
        EngineBloomFrame();
        PeerFrame(true);
    }
}

int CheckGoals()
{
    CheckFrames();
    CheckBloomFrames();
    const bool met = MeetsRatioGoals({{"PostProcessingBench: frame 600 graded / the raw frame and a raw pass", kFrameGoal,
                                       [] { EngineFrame(); }, [] { PeerFrame(); }},
                                      {"PostProcessingBench: the table's bake / the raw generator pass", kBakeGoal,
                                       [] { EngineBake(); }, [] { RawBake(); }},
                                      {"PostProcessingBench: frame 600 graded with bloom / the raw frame, pyramid and pass",
                                       kBloomGoal, [] { EngineBloomFrame(); }, [] { PeerFrame(true); }}},
                                     3, kMinimumPairs);
    double load[1] = {0.0};
    getloadavg(load, 1);
    std::fprintf(stderr, "PostProcessingBench: load %.1f\n", load[0]);
    return met ? 0 : kGoalMissedStatus;
}

void BM_EngineGradedFrame(benchmark::State& state)
{
    for (auto _ : state)
        EngineFrame();
    CheckFrames();
}
BENCHMARK(BM_EngineGradedFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawFrameAndRawPass(benchmark::State& state)
{
    for (auto _ : state)
        PeerFrame();
    CheckFrames();
}
BENCHMARK(BM_RawFrameAndRawPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EngineBake(benchmark::State& state)
{
    for (auto _ : state)
        EngineBake();
    CheckFrames();
}
BENCHMARK(BM_EngineBake)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawGeneratorPass(benchmark::State& state)
{
    for (auto _ : state)
        RawBake();
    CheckFrames();
}
BENCHMARK(BM_RawGeneratorPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EngineBloomFrame(benchmark::State& state)
{
    for (auto _ : state)
        EngineBloomFrame();
    CheckBloomFrames();
}
BENCHMARK(BM_EngineBloomFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawFrameAndRawBloom(benchmark::State& state)
{
    for (auto _ : state)
        PeerFrame(true);
    CheckBloomFrames();
}
BENCHMARK(BM_RawFrameAndRawBloom)->Unit(benchmark::kMicrosecond)->UseRealTime();

void RenderAndMeasure()
{
    s_RenderingStep();
    if (s_Measured || GetPlayerRun().framesRun + 1 != kBuiltFrame)
        return;
    s_Measured = true;
    s_Behaviour = FindBehaviour();
    CheckResult(s_Behaviour && s_Behaviour->profile, "the level camera has no post-processing behaviour");
    Camera* camera = FindMainCamera();
    CheckResult(camera != nullptr, "the level has no main camera");
    CheckResult(!camera->GetImageFilters().GetFinalFilters().empty(), "the camera runs no image pass");
    SetBloomSettings();
    s_Overlays.Find();
    s_Overlays.Show(false);
    s_Raw = new RawSide;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s_Raw->framebuffer);
    MakeRawSide();
    WarmBothSides();
    const bool checkGoals = s_BenchArgc == 2 && std::strcmp(s_BenchArgv[1], "--check-goals") == 0;
    std::fflush(stdout);
    dup2(s_ReportOutput, STDOUT_FILENO);
    s_Result = checkGoals ? CheckGoals() : RunInterleavedRepetitions(s_BenchArgc, s_BenchArgv, 5);
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    s_Overlays.Show(true);
    EngineFrame();
    delete s_Raw;
    s_Raw = nullptr;
    s_Behaviour = nullptr;
}

class BenchAppController : public QuarnAppController
{
public:
    explicit BenchAppController(const char* folder) : QuarnAppController(folder, PlayerShellCalls::Default()) {}
    void PreStartQuarn() override
    {
        PlayerLoopCallback& slot = GetPlayerLoopStepTable().callbacks[kPostLateUpdateFinishFrameRendering];
        s_RenderingStep = slot != nullptr ? slot : &PlayerFinishFrameRendering;
        slot = &RenderAndMeasure;
    }
};
} // namespace PostProcessingBench

// The player finds the level's raw files beside its program: the program runs from a link in a folder
// of this run that holds the graded data (the data builder's), and that run does the measuring.
int main(int argc, char** argv)
{
    using namespace PostProcessingBench;
    const char* given = getenv("QUARN_BENCH_GRADED_FOLDER");
    if (given == nullptr || *given == '\0')
    {
        char folder[] = "/tmp/PostProcessingBench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return 1;
        const char* builder = getenv("QUARN_BENCH_DATA_BUILDER");
        const std::string command = "'" + std::string(builder != nullptr && *builder != '\0' ? builder : QUARN_BENCH_DATA_BUILDER) +
                                    "' '" + folder + "/Data' -post-processing grey >&2";
        const std::string program = std::string(folder) + "/PostProcessingBench";
        std::error_code copied;
        const bool made = std::system(command.c_str()) == 0 &&
                          std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), program, copied);
        if (!made)
        {
            std::fprintf(stderr, "PostProcessingBench: the graded data or the program's copy could not be made in %s\n", folder);
            return 1;
        }
        setenv("QUARN_BENCH_GRADED_FOLDER", folder, 1);
        argv[0] = const_cast<char*>(program.c_str());
        execv(program.c_str(), argv);
        return 1;
    }
    const std::string folder = given;
    s_BenchArgc = argc;
    s_BenchArgv = argv;
    setenv("LP_NUM_THREADS", "4", 0);
    // The player's own lines go to the standard error, leaving the standard output to the report.
    s_ReportOutput = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    const char* script = getenv("QUARN_BENCH_BUILD_SCRIPT");
    std::string buildScript = script != nullptr && *script != '\0' ? script : QUARN_BENCH_SOURCE_DIR "/SampleGame/Data/bridge.txt";
    std::string frames = std::to_string(kBuiltFrame + 1);
    char* playerArgv[] = {argv[0], const_cast<char*>("-frames"), frames.data(), const_cast<char*>("-buildscript"),
                          buildScript.data(), const_cast<char*>("-force-gfx-direct"), nullptr};
    const int playerArgc = 6;
    InitPlayerRuntime(playerArgc, playerArgv, folder.c_str());
    BenchAppController controller(folder.c_str());
    const int status = RunApplicationMain(controller);
    std::error_code removeError;
    std::filesystem::remove_all(folder, removeError);
    if (!s_Measured)
    {
        std::fprintf(stderr, "PostProcessingBench: the run ended before frame %lld (status %d)\n",
                     static_cast<long long>(kBuiltFrame), status);
        return 1;
    }
    return s_Result;
}
