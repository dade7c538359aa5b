// Eye adaptation on Mesa's OpenGL ES 3.2 context. Straight through GL: a flat copy of known brightness
// is counted into the bins, the fixed pass writes the exposure for that brightness into a 1 x 1 float
// target at once, and the progressive pass moves a previous exposure towards a new brightness's by the
// speed rule instead of jumping. Through the engine, with the device active: the component's own
// frame shows the adapted exposure on its first frame and after a history reset, and follows the
// speed rule on the frames between.
#include "Packages/PostProcessing/EyeAdaptationComponent.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/GLESDrawingInstall.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "ScriptAPI/Core/GL.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Time.h"
#include "Tools/PlayerDataBuilder/ComputeShaderAsset.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"
#include "Tools/PlayerDataBuilder/SamplePostProcessing.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace PostProcessingTests
{
namespace
{
namespace Names = PostProcessing::ShaderNames;
using PostProcessing::EyeAdaptationComponent;
using ScriptRuntime::Ref;

constexpr int32_t kCopySize = 20; // two thread groups a side, the second partly outside the copy
// Base-two logarithms: the histogram spans luminances from 2^-8 (about 0.004) to 2^4 (16). Those
// 12 stops over 63 steps make one bin about 0.19 of a stop wide.
constexpr int32_t kLogMin = -8;
constexpr int32_t kLogMax = 4;
// Also base-two logarithms, not luminances. They go through exp2 before use, so the adapted
// luminance is kept between 2^-5 = 0.03125 and 2^1 = 2.
constexpr float kMinLuminance = -5.0f;
constexpr float kMaxLuminance = 1.0f;
constexpr float kKeyValue = 0.25f;
constexpr float kLowPercent = 45.0f;
constexpr float kHighPercent = 95.0f;
// The two speeds differ so that a pass using the wrong one for its direction gives a measurably
// different exposure.
constexpr float kSpeedDown = 1.0f;
constexpr float kSpeedUp = 2.0f;
// Long enough for a visible move without arriving: one step covers 1 - 2^-0.25 = 0.159 of the gap
// at the down speed and 1 - 2^-0.5 = 0.293 at the up speed.
constexpr float kDeltaTime = 0.25f;
// These index both the shader text's pass list and m_Passes, so they must follow the order of the
// passes in the eye-adaptation shader.
constexpr int32_t kProgressivePass = 0;
constexpr int32_t kFixedPass = 1;

// The exposure the passes give for a flat frame of that grey: every texel in one bin, the bin standing
// for its centre's luminance, clamped, the key over it.
float ExposureFor(float grey)
{
    // Maps a log2 luminance onto 0..1: with the range -8..4 the scale is 1/12 and the offset 8/12,
    // so -8 lands on 0 and 4 on 1. The kernel and the passes get their mapping from
    // ScaleOffsetRes, so a change to the range has to reach both.
    const float scale = 1.0f / static_cast<float>(kLogMax - kLogMin);
    const float offset = -static_cast<float>(kLogMin) * scale;
    const float luminance = grey * (Names::kLumaR + Names::kLumaG + Names::kLumaB);
    // The clamp also takes in black: log2(0) is minus infinity, which becomes 0 and so bin 0. The
    // luminance clamp below then lifts it to 0.03125, for an exposure of 0.25 / 0.03125 = 8.
    const float x = std::clamp(std::log2(luminance) * scale + offset, 0.0f, 1.0f);
    // The factor is 63, not 64, so that x = 1 lands on the last index. With luma weights summing
    // to one, grey 0.18 gives x = 0.4605 and 29.01, hence bin 29; grey 0.9 gives 41.2, hence bin
    // 41.
    const int bin = static_cast<int>(x * 63.0f);
    // The inverse of the mapping above, taken at the bin's centre, so the result differs slightly
    // from the grey put in. Bin 29 gives 2^((29.5/63 - 8/12) * 12), about 0.192 rather than 0.18,
    // and so an exposure of about 1.302. Bin 41 gives about 0.936 and 0.267.
    const float binLuminance = std::exp2(((static_cast<float>(bin) + 0.5f) / 63.0f - offset) / scale);
    return kKeyValue / std::clamp(binLuminance, std::exp2(kMinLuminance), std::exp2(kMaxLuminance));
}

// The kernel linked straight through GL; 0 with a failure when it does not compile or link.
GLuint LinkedKernel(const std::string& source)
{
    // The compile status isn't queried: a shader that failed to compile makes the link fail too,
    // so the single link check below covers both.
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // The shader is still attached, so GL only marks it here and frees it together with the
    // program.
    glDeleteShader(shader);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != 0)
        return program;
    // A longer log is cut to fit, with its terminating zero kept.
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    ADD_FAILURE() << log;
    glDeleteProgram(program);
    return 0;
}

// Makes a square RGBA32F texture with the value in all four channels. The caller owns the name,
// and the texture stays bound to the active unit.
GLuint FloatTexture(int32_t size, float value)
{
    const std::vector<float> texels(static_cast<size_t>(size) * size * 4, value);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, size, size);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_FLOAT, texels.data());
    // The default minifying filter expects mipmaps, and this texture has one level. Full-float
    // textures also can't be filtered linearly in plain ES 3.2, so anything but nearest could
    // leave the texture incomplete and sampling as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// Runs the kernel and the two passes by hand, with no engine component between. Count fills
// m_Bins, then Expose turns those bins into an exposure, so each Expose answers for the latest
// Count.
class EyeAdaptationGLES : public GLESComputeDeviceTest
{
protected:
    void SetUp() override
    {
        GLESComputeDeviceTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be looked for here before any GL call.
        if (device == nullptr || HasFatalFailure() || IsSkipped())
            return;
        const std::string kernel = PostProcessing::Shaders::EyeHistogramKernelText();
        m_Kernel = LinkedKernel(kernel);
        ASSERT_NE(m_Kernel, 0u);
        for (const PostProcessing::Shaders::ShaderText& text : PostProcessing::Shaders::GetShaderTexts())
        {
            if (std::strcmp(text.shaderName, Names::kEyeAdaptationShader) != 0)
                continue;
            for (int32_t pass : {kProgressivePass, kFixedPass})
            {
                const char* source = text.passes[static_cast<size_t>(pass)][0].source.c_str();
                m_Passes[pass] =
                    LinkRawProgramGLES(GlslStageText(source, "VERTEX").c_str(),
                                       GlslStageText(source, "FRAGMENT").c_str(), "_glesVertex", "_glesMultiTexCoord0");
            }
        }
        // A pass stays 0 when the name search found no eye-adaptation shader, as well as when its
        // program did not link.
        ASSERT_NE(m_Passes[kProgressivePass], 0u);
        ASSERT_NE(m_Passes[kFixedPass], 0u);
        glGenBuffers(1, &m_Bins);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, m_Bins);
        // 64 bins of one 32-bit count each. Count, Bins and the reads here all rely on this size
        // of 256 bytes.
        glBufferData(GL_SHADER_STORAGE_BUFFER, 64 * 4, nullptr, GL_DYNAMIC_COPY);
        glGenBuffers(1, &m_Quad);
        // Four corners of six floats each: a clip-space position (x, y, z, w), then a texture
        // coordinate. The order is bottom left, bottom right, top left, top right, as a triangle
        // strip needs.
        const float corners[] = {-1, -1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glGenVertexArrays(1, &m_Layout);
        glGenFramebuffers(1, &m_Framebuffer);
        for (GLuint& exposure : m_Exposures)
            exposure = FloatTexture(1, 0.0f);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped halfway. Names never created are still 0,
        // and GL's delete calls ignore 0, so no check per object is needed.
        if (device != nullptr)
        {
            glDeleteProgram(m_Kernel);
            for (GLuint pass : m_Passes)
                glDeleteProgram(pass);
            glDeleteBuffers(1, &m_Bins);
            glDeleteBuffers(1, &m_Quad);
            glDeleteVertexArrays(1, &m_Layout);
            glDeleteFramebuffers(1, &m_Framebuffer);
            glDeleteTextures(2, m_Exposures);
        }
        GLESComputeDeviceTest::TearDown();
    }

    // The kernel over a flat copy of that grey, as the component dispatches it.
    void Count(float grey)
    {
        const GLuint copy = FloatTexture(kCopySize, grey);
        const std::vector<uint32_t> zeros(64, 0);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, m_Bins);
        // The buffer keeps its contents between dispatches, so the bins are emptied first;
        // otherwise the counts of an earlier grey would mix with this one's.
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, 64 * 4, zeros.data());
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, m_Bins);
        glUseProgram(m_Kernel);
        const QuarnEngine::Vector4 sor = ScaleOffsetRes();
        glUniform4f(glGetUniformLocation(m_Kernel, Names::kScaleOffsetRes), sor.x, sor.y, sor.z, sor.w);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, copy);
        glUniform1i(glGetUniformLocation(m_Kernel, Names::kHistogramSource), 0);
        const std::pair<int32_t, int32_t> groups = EyeAdaptationComponent::ThreadGroups(kCopySize, kCopySize);
        glDispatchCompute(static_cast<GLuint>(groups.first), static_cast<GLuint>(groups.second), 1);
        glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
        // Deleting the name right after the dispatch is allowed: GL keeps the storage until the
        // commands that use it have finished.
        glDeleteTextures(1, &copy);
    }
    std::vector<uint32_t> Bins()
    {
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, m_Bins);
        const void* mapped = glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, 64 * 4, GL_MAP_READ_BIT);
        std::vector<uint32_t> bins(64, 0);
        // If the mapping fails the bins stay zero, so the test's total check fails instead of a
        // null pointer being read.
        if (mapped != nullptr)
            std::memcpy(bins.data(), mapped, 64 * 4);
        glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
        return bins;
    }
    static QuarnEngine::Vector4 ScaleOffsetRes()
    {
        // The size passed is that of the full frame, 40 x 40, while the kernel reads a copy of
        // half that size a side.
        return EyeAdaptationComponent::ScaleOffsetRes(kLogMin, kLogMax, kCopySize * 2, kCopySize * 2);
    }
    // The pass into exposure target `into`, the other target as the previous exposure; its texel read back.
    float Expose(int32_t pass, int into)
    {
        const GLuint program = m_Passes[pass];
        glUseProgram(program);
        const std::pair<float, float> percents = EyeAdaptationComponent::ClampedPercents(kLowPercent, kHighPercent);
        // Percentages become fractions, 45 to 0.45, and the luminance limits go in as luminances,
        // not logarithms. The order is low, high, minimum, maximum.
        glUniform4f(glGetUniformLocation(program, Names::kEyeParams), percents.first * 0.01f, percents.second * 0.01f,
                    std::exp2(kMinLuminance), std::exp2(kMaxLuminance));
        // The down speed comes first, then the up speed. Swapping them would still adapt, but at
        // the wrong rate in each direction.
        glUniform4f(glGetUniformLocation(program, Names::kEyeSpeed), kSpeedDown, kSpeedUp, 0.0f, 0.0f);
        const QuarnEngine::Vector4 sor = ScaleOffsetRes();
        glUniform4f(glGetUniformLocation(program, Names::kScaleOffsetRes), sor.x, sor.y, sor.z, sor.w);
        glUniform1f(glGetUniformLocation(program, Names::kExposureCompensation), kKeyValue);
        glUniform1f(glGetUniformLocation(program, Names::kEyeDeltaTime), kDeltaTime);
        // The quad's corners are already in clip space, so both matrices are the identity and the
        // vertex stage leaves them where they are.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_ObjectToWorld"), 1, GL_FALSE, identity);
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_MatrixVP"), 1, GL_FALSE, identity);
        glActiveTexture(GL_TEXTURE0);
        // The previous exposure is read from the target not being written, since sampling a
        // texture while rendering into it is undefined. With `into` 0 it reads target 1, and the
        // other way round.
        glBindTexture(GL_TEXTURE_2D, m_Exposures[1 - into]);
        glUniform1i(glGetUniformLocation(program, Names::kMainTex), 0);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, m_Bins);

        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Exposures[into], 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // The target is a single texel, and the full quad covers it. The state set below removes
        // whatever earlier drawing left on that could discard, blend or mask this one fragment.
        glViewport(0, 0, 1, 1);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindVertexArray(m_Layout);
        // glVertexAttribPointer records the array buffer bound at the time of the call, so the
        // quad has to be bound before the two pointers are set.
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        // The corners at attribute 0, their texture coordinates at 1, as the program was linked.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(4 * sizeof(float)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // An exposure is positive, so -1 left in place points to a read that wrote nothing.
        float texel[4] = {-1, -1, -1, -1};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel);
        // GL holds an error until it is asked for, so this also catches errors from earlier calls,
        // such as those in Count.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return texel[0];
    }

    GLuint m_Kernel = 0;
    // Indexed by kProgressivePass and kFixedPass.
    GLuint m_Passes[2] = {};
    GLuint m_Bins = 0;
    GLuint m_Quad = 0;
    GLuint m_Layout = 0;
    GLuint m_Framebuffer = 0;
    // Used in turn as previous and new exposure. Both start at zero, so the test writes one with
    // the fixed pass before the progressive pass reads it.
    GLuint m_Exposures[2] = {};
};

TEST_F(EyeAdaptationGLES, TheFirstFrameHoldsTheAdaptedExposureAndTheNextMovesTowardsTheNewOneBySpeed)
{
    // Grey 0.18 sits just above the lower edge of bin 29 (29.01). A grey about 0.2 percent darker
    // would count in bin 28 and raise the exposure by some 14 percent, so a new test grey is
    // better chosen away from a bin edge.
    const float firstGrey = 0.18f;
    Count(firstGrey);
    const std::vector<uint32_t> bins = Bins();
    uint32_t total = 0;
    for (uint32_t count : bins)
        total += count;
    EXPECT_EQ(total, static_cast<uint32_t>(kCopySize * kCopySize)) << "every texel of the copy, none outside it";
    // The largest bin can equal the sum, 400 here, only when all the others are empty.
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), total) << "a flat frame fills one bin";

    // Writes target 0, which the next call then reads as its previous exposure.
    const float first = Expose(kFixedPass, 0);
    EXPECT_NEAR(first, ExposureFor(firstGrey), ExposureFor(firstGrey) * 1e-4f);

    // Brighter: the target exposure falls, so the eye adapts at the down speed.
    const float secondGrey = 0.9f;
    Count(secondGrey);
    const float target = ExposureFor(secondGrey);
    ASSERT_LT(target, first * 0.5f) << "the test's brightnesses must give clearly different exposures";
    const float second = Expose(kProgressivePass, 1);
    // Exponential approach: the share of the gap left after a step is 2^(-time * speed). From
    // 1.302 towards 0.267 the step covers 0.159 of the gap, giving about 1.138.
    const float expected = first + (target - first) * (1.0f - std::exp2(-kDeltaTime * kSpeedDown));
    EXPECT_NEAR(second, expected, std::abs(expected) * 1e-4f);
    EXPECT_GT(second, target) << "moved towards the new exposure, not jumped to it";
    EXPECT_LT(second, first);

    // Darker again, from that exposure: up at the up speed.
    Count(firstGrey);
    // Writes target 0 again and reads target 1, the second exposure. From 1.138 back towards
    // 1.302, 0.293 of the gap gives about 1.186.
    const float third = Expose(kProgressivePass, 0);
    const float up = second + (ExposureFor(firstGrey) - second) * (1.0f - std::exp2(-kDeltaTime * kSpeedUp));
    EXPECT_NEAR(third, up, up * 1e-4f);
}

// The engine's path on the same device: the device made the active one, the shared pass context and the
// material pass link installed, the copy and eye-adaptation shaders read back from their built-in
// resource rows, the histogram kernel as the data build writes it, read back and listed under its
// resource path, and the player's clock at its first frame (a nominal step, while playing).
class EyeAdaptationPrepareGLES : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    EyeAdaptationPrepareGLES() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}

    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        // Set only once the program tests have started, so that TearDown ends them only if they
        // were begun, even when a later step of SetUp fails.
        m_StartedPrograms = true;
        ScriptAPIFixture::SetUp();
        // Past the shell's codes: the context's highest level, ES 3.2 on Mesa.
        ASSERT_TRUE(m_Device.Start(6));
        m_GLES = m_Device.Get();
        ASSERT_EQ(m_GLES->GetDeviceLevel(), kGfxLevelES32);
        m_Drawing.Install(true);
        // Remembered before it is changed: the flag is global and would otherwise leak into later
        // tests.
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        m_Time->ResetTime(true);
        SetManagerInContext(kTimeManagerSlot, m_Time);

        for (const char* row : {"Internal-Blit.shader", "PostProcessing-EyeAdaptation.shader"})
            m_Drawing.LoadBuiltin(row);
        // HasFailure also counts non-fatal failures, so a shader row that was reported but did not
        // stop the loop ends the setup here.
        ASSERT_FALSE(HasFailure());
        m_Resources = Object::Produce<ResourceManager>();
        SetManagerInContext(kResourceManagerSlot, m_Resources);
        ComputeShader* kernel = ReadBackHistogramKernel();
        ASSERT_NE(kernel, nullptr);
        m_Resources->AddContainerEntry(core::string(Names::kEyeHistogramResource), PPtr<Object>(kernel));

        // Comes last, as enabling the component is meant to find the clock, the shaders and the
        // kernel's resource entry already in place.
        MakeComponent();
    }
    void TearDown() override
    {
        // The checks in this method let it run after a SetUp that stopped at any point. The
        // component is disabled first, while its context and factories still exist.
        if (m_Component)
            m_Component->OnDisable();
        if (m_Context)
        {
            m_Context->renderTextureFactory->ReleaseAll();
            m_Context->materialFactory->Dispose();
            // The camera lets go of its target before the loop below destroys that texture.
            m_Camera->set_targetTexture(nullptr);
        }
        for (const Ref<QuarnEngine::Object>& object : {Ref<QuarnEngine::Object>(m_Source), Ref<QuarnEngine::Object>(m_Target),
                                                      Ref<QuarnEngine::Object>(m_Profile)})
            if (object)
                QuarnEngine::Object::DestroyImmediate(object);
        m_Component = nullptr;
        m_Context = nullptr;
        m_Camera = nullptr;
        m_Source = m_Target = nullptr;
        m_Profile = nullptr;
        // The shaders' programs and the exposure targets belong to the device: they go before it.
        m_Drawing.Remove();
        if (m_Resources != nullptr)
        {
            // The slot is emptied before the manager is destroyed, so the context never holds a
            // dangling pointer. The clock below is handled the same way.
            SetManagerInContext(kResourceManagerSlot, nullptr);
            DestroySingleObject(m_Resources);
        }
        if (m_Time != nullptr)
        {
            SetManagerInContext(kTimeManagerSlot, nullptr);
            DestroySingleObject(m_Time);
            SetIsPlaying(m_WasPlaying);
        }
        ScriptAPIFixture::TearDown();
        m_Drawing.DestroyPassContext();
        m_Device.Stop();
        m_GLES = nullptr;
        if (m_StartedPrograms)
            EndGlslProgramTests();
    }

    // The data build's histogram shader, written as the resource file stores it and read back awake.
    ComputeShader* ReadBackHistogramKernel()
    {
        MadeObjects built;
        // A throwaway manager for the build step alone. It is never put in the context, and the
        // test's own entry is added to m_Resources in SetUp.
        ResourceManager* buildResources = Object::Produce<ResourceManager>();
        std::string error;
        Object* asset = SamplePostProcessingProfiles::AddEyeHistogram(built, *buildResources, &error);
        DestroySingleObject(buildResources);
        if (asset == nullptr)
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        const ByteBuffer bytes = WriteComputeShaderData(static_cast<ComputeShader&>(*asset));
        ComputeShader* shader = Object::Produce<ComputeShader>();
        shader->Reset();
        m_Drawing.made.push_back(shader->GetInstanceID());
        // The reader must consume exactly what the writer produced. Bytes left over or a short
        // read would mean the two disagree about the layout.
        EXPECT_EQ(ReadObject(*shader, bytes), bytes.size());
        shader->AwakeFromLoad(AwakeFromLoadMode::Default);
        return shader;
    }
    // The camera renders into a target of twice the kernel test's copy, so the component's copy is that.
    void MakeComponent()
    {
        m_Camera = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Camera"))->AddComponent<QuarnEngine::Camera>();
        m_Target = FloatTarget(kCopySize * 2);
        m_Camera->set_targetTexture(m_Target);
        m_Source = FloatTarget(kCopySize * 2);
        m_Profile = ScriptRuntime::Cast<PostProcessing::PostProcessingProfile>(QuarnEngine::ScriptableObject::CreateInstance(
                                                                                  ScriptRuntime::TypeOf<PostProcessing::PostProcessingProfile>())
                                                                                  .Get());
        // The settings are changed in a local and take effect through set_settings below.
        PostProcessing::EyeAdaptationModel::Settings settings = m_Profile->eyeAdaptation->get_settings();
        settings.lowPercent = kLowPercent;
        settings.highPercent = kHighPercent;
        settings.minLuminance = kMinLuminance;
        settings.maxLuminance = kMaxLuminance;
        settings.keyValue = kKeyValue;
        // Keeps the key at the fixed 0.25 that ExposureFor divides by.
        settings.dynamicKeyValue = false;
        settings.adaptationType = PostProcessing::EyeAdaptationModel::AdaptationType::Progressive;
        settings.speedUp = kSpeedUp;
        settings.speedDown = kSpeedDown;
        settings.logMin = kLogMin;
        settings.logMax = kLogMax;
        m_Profile->eyeAdaptation->set_settings(settings);
        m_Profile->eyeAdaptation->set_enabled(true);
        m_Context = ScriptRuntime::New<PostProcessing::PostProcessingContext>();
        m_Context->profile = m_Profile;
        m_Context->camera = m_Camera;
        m_Context->materialFactory = ScriptRuntime::New<PostProcessing::MaterialFactory>();
        m_Context->renderTextureFactory = ScriptRuntime::New<PostProcessing::RenderTextureFactory>();
        m_Component = ScriptRuntime::New<EyeAdaptationComponent>();
        // Init hands over the context and the model, so it has to come before OnEnable.
        m_Component->Init(m_Context, m_Profile->eyeAdaptation);
        m_Component->OnEnable();
    }
    static Ref<QuarnEngine::RenderTexture> FloatTarget(int32_t size)
    {
        QuarnEngine::RenderTextureDescriptor desc;
        // Full-float colour keeps the cleared grey close to the exact value, which matters for a
        // grey near a bin edge. The target has no depth buffer and no mipmaps.
        desc.Ctor(size, size, QuarnEngine::Experimental::Rendering::GraphicsFormat::R32G32B32A32_SFloat, 0);
        desc.set_useMipMap(false);
        Ref<QuarnEngine::RenderTexture> target = ScriptRuntime::New<QuarnEngine::RenderTexture>(desc);
        target->Create();
        return target;
    }
    // The camera's frame, flat grey, through the component; its exposure texel read back.
    float FrameOf(float grey)
    {
        QuarnEngine::RenderTexture::set_active(m_Source);
        QuarnEngine::GL::Clear(false, true, QuarnEngine::Color{grey, grey, grey, 1.0f});
        // The source is released as the render target before the component samples it.
        QuarnEngine::RenderTexture::set_active(Ref<QuarnEngine::RenderTexture>());
        const Ref<QuarnEngine::Texture> exposure = m_Component->Prepare(m_Source, Ref<QuarnEngine::Material>());
        if (!exposure)
        {
            ADD_FAILURE() << "no exposure texture";
            // The failure above is not fatal, so the test continues; -1 can't pass for an
            // exposure.
            return -1.0f;
        }
        const Ref<QuarnEngine::RenderTexture> target = ScriptRuntime::Cast<QuarnEngine::RenderTexture>(exposure);
        EXPECT_TRUE(target && target->get_width() == 1 && target->get_height() == 1) << "a 1 x 1 target";
        return TexelOf(GetNativeOfScriptObject<::Texture>(exposure.Get()));
    }
    // The texture's one texel straight through GL, the device's read binding put back.
    float TexelOf(::Texture& texture)
    {
        // For GL the native texture pointer is no address: it carries the texture's name, cast
        // back here to an integer.
        const GLuint name =
            static_cast<GLuint>(reinterpret_cast<uintptr_t>(m_GLES->GetNativeTexturePointer(texture.GetTextureID())));
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        // Only the read binding is changed, so the device's draw framebuffer stays as it was.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_READ_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        float texel[4] = {-1, -1, -1, -1};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return texel[0];
    }

    PlayerGLESDevice m_Device;
    // Borrowed from m_Device and not to be used once that has stopped.
    GfxDeviceGLES* m_GLES = nullptr;
    GLESDrawingInstall m_Drawing;
    bool m_StartedPrograms = false;
    bool m_WasPlaying = false;
    TimeManager* m_Time = nullptr;
    ResourceManager* m_Resources = nullptr;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<QuarnEngine::RenderTexture> m_Target;
    Ref<QuarnEngine::RenderTexture> m_Source;
    Ref<PostProcessing::PostProcessingProfile> m_Profile;
    Ref<PostProcessing::PostProcessingContext> m_Context;
    Ref<EyeAdaptationComponent> m_Component;
};

TEST_F(EyeAdaptationPrepareGLES, TheFirstFrameShowsTheAdaptedExposureAtOnceAndLaterFramesFollowTheSpeed)
{
    ASSERT_TRUE(m_Component->get_active()) << "compute shaders on the ES 3.2 device";
    const float dark = 0.18f;
    const float bright = 0.9f;
    const float first = FrameOf(dark);
    EXPECT_NEAR(first, ExposureFor(dark), ExposureFor(dark) * 1e-4f) << "the first frame jumps to the adapted exposure";

    // Playing, so the next frame adapts progressively, over the clock's step, down towards the bright one's.
    const float step = QuarnEngine::Time::get_deltaTime();
    ASSERT_GT(step, 0.0f);
    const float target = ExposureFor(bright);
    ASSERT_LT(target, first * 0.5f) << "the test's brightnesses must give clearly different exposures";
    const float second = FrameOf(bright);
    const float expected = first + (target - first) * (1.0f - std::exp2(-step * kSpeedDown));
    // Its source is pool 1, the first frame's exposure as the engine's copy shader wrote it there: at
    // half precision (its output is mediump), so within half a half-float step of the first's.
    EXPECT_NEAR(second, expected, first * std::exp2(-11.0f) + std::abs(expected) * 1e-4f);
    // The tolerance above is fixed by precision, not by the size of the move, so this check adds
    // that at least half the expected move took place. With a step of 0.02, for example, the move
    // is about 0.014, against a tolerance of about 0.0008.
    EXPECT_LT(second, first - (first - expected) * 0.5f) << "moved from the first frame's exposure";

    const float third = FrameOf(bright);
    const float further = second + (target - second) * (1.0f - std::exp2(-step * kSpeedDown));
    // No half-float allowance here: the frame has to start from the value the second frame
    // returned, at full precision.
    EXPECT_NEAR(third, further, std::abs(further) * 1e-4f) << "from the previous frame's exposure, not the first's";

    m_Component->ResetHistory();
    // The grey is unchanged, so one more progressive step would still be far above the target.
    // Only a jump can reach it in a single frame.
    const float reset = FrameOf(bright);
    EXPECT_NEAR(reset, target, target * 1e-4f) << "a history reset jumps again";
}
} // namespace
} // namespace PostProcessingTests
