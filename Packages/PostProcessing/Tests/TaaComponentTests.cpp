// Temporal anti-aliasing: the jitter sequence, the jittered projections, the device requirements that
// leave it inactive while the method stays, and a held jittered-matrix function used instead of our
// own matrix.
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/TaaComponent.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Shader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PostProcessingTests
{
namespace
{
using namespace PostProcessing;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

// Builds a camera that renders into a small target, a profile with temporal anti-aliasing
// selected, and the component bound to both through a context. Tests then change only the device
// capabilities or the matrix function.
class TaaComponentTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    TaaComponentTest() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The capabilities are one global structure that the tests overwrite, so a copy is kept
        // for TearDown to put back.
        m_SavedCaps = GetGraphicsCaps();
        ::Shader* shader = Object::Produce<::Shader>();
        // The material factory raises for a shader name it cannot find, so a shader with the
        // component's expected name has to exist.
        shader->SetName(ShaderNames::kTaaShader);
        Keep(shader);
        m_Camera = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Camera"))->AddComponent<QuarnEngine::Camera>();
        // The target gives the camera its pixel size, 64 by 32, which the jitter in texture units
        // is divided by.
        m_Target = ScriptRuntime::New<QuarnEngine::RenderTexture>(64, 32, 0);
        m_Camera->set_targetTexture(m_Target);
        m_Profile = ScriptRuntime::Cast<PostProcessingProfile>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessingProfile>()).Get());
        m_Context = ScriptRuntime::New<PostProcessingContext>();
        m_Context->camera = m_Camera;
        m_Context->materialFactory = ScriptRuntime::New<MaterialFactory>();
        m_Context->profile = m_Profile;
        m_Profile->antialiasing->set_enabled(true);
        AntialiasingModel::Settings settings = m_Profile->antialiasing->get_settings();
        settings.method = AntialiasingModel::Method::Taa;
        // With a spread of 1 the offsets keep the values of the sequence, so tests can compare
        // against them directly.
        settings.taaSettings.jitterSpread = 1.0f;
        m_Profile->antialiasing->set_settings(settings);
        m_Taa = ScriptRuntime::New<TaaComponent>();
        m_Taa->Init(m_Context, m_Profile->antialiasing);
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        m_Context->materialFactory->Dispose();
        QuarnEngine::Object::DestroyImmediate(m_Profile);
        // The camera lets go of the target before the target is destroyed, so it is not left
        // rendering into a dead texture.
        m_Camera->set_targetTexture(nullptr);
        QuarnEngine::Object::DestroyImmediate(m_Target);
        m_Target = nullptr;
        // The fixture's members outlive TearDown, so the references are cleared by hand before the
        // base fixture shuts down what they depend on.
        m_Taa = nullptr;
        m_Context = nullptr;
        m_Profile = nullptr;
        m_Camera = nullptr;
        ScriptAPIFixture::TearDown();
    }

    GraphicsCaps m_SavedCaps;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<QuarnEngine::RenderTexture> m_Target;
    Ref<PostProcessingProfile> m_Profile;
    Ref<PostProcessingContext> m_Context;
    Ref<TaaComponent> m_Taa;
};
} // namespace

TEST(TaaComponent, TheFirstEightJitterOffsetsThenTheSequenceRepeats)
{
    // Each offset mirrors the digits of its index across the point, in base 2 for x and base 3 for
    // y. Index 3 is 11 in binary, giving 0.75, and 10 in base 3, giving 1/9.
    const float expected[8][2] = {{0.0f, 0.0f},     {0.5f, 1.0f / 3.0f},   {0.25f, 2.0f / 3.0f},  {0.75f, 1.0f / 9.0f},
                                  {0.125f, 4.0f / 9.0f}, {0.625f, 7.0f / 9.0f}, {0.375f, 2.0f / 9.0f}, {0.875f, 5.0f / 9.0f}};
    Ref<TaaComponent> taa = ScriptRuntime::New<TaaComponent>();
    // One component is used for both rounds, so the ninth call must return the first offset again.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << ", offset " << i);
            const Vector2 offset = taa->GenerateRandomOffset();
            EXPECT_FLOAT_EQ(offset.x, expected[i][0]);
            EXPECT_NEAR(offset.y, expected[i][1], 1e-6f);
        }
}

TEST(TaaComponent, APixelOfJitterShiftsTheProjectionByTwoOverTheWidth)
{
    const float fov = 60.0f;
    const float aspect = 16.0f / 9.0f;
    const Matrix4x4 plain = TaaComponent::GetPerspectiveProjectionMatrix({0.0f, 0.0f}, fov, aspect, 0.3f, 1000.0f, 1920, 1080);
    // This is the tangent of half the vertical field of view in radians: tan(30°), about 0.577, so
    // m11 is about 1.732 and m00 about 0.974.
    const float v = std::tan(0.5f * fov * 3.14159265f / 180.0f);
    EXPECT_NEAR(plain.m11, 1.0f / v, 1e-5f);
    EXPECT_NEAR(plain.m00, 1.0f / (v * aspect), 1e-5f);
    EXPECT_FLOAT_EQ(plain.m02, 0.0f);
    EXPECT_FLOAT_EQ(plain.m32, -1.0f);
    // The depth term is -(far + near) / (far - near), with near 0.3 and far 1000.
    EXPECT_NEAR(plain.m22, -(1000.3f / 999.7f), 1e-5f);
    const Matrix4x4 shifted = TaaComponent::GetPerspectiveProjectionMatrix({1.0f, -0.5f}, fov, aspect, 0.3f, 1000.0f, 1920, 1080);
    // Clip space runs from -1 to 1, so one pixel is 2 / 1920 of it across. Vertically, half a
    // pixel down gives 2 * -0.5 / 1080, which is -1 / 1080.
    EXPECT_NEAR(shifted.m02, 2.0f / 1920.0f, 1e-6f);
    EXPECT_NEAR(shifted.m12, -1.0f / 1080.0f, 1e-6f);
}

TEST_F(TaaComponentTest, WithoutMotionVectorsOrASecondRenderTargetTaaStaysOffAndTheMethodStays)
{
    // This engine's device reports no motion vectors, whatever the render-target count.
    GetGraphicsCaps().m_SupportedRenderTargetCount = 8;
    // With eight render targets allowed, the target count cannot be what keeps the effect off,
    // which leaves the motion vectors.
    EXPECT_FALSE(m_Taa->get_active());
    GetGraphicsCaps().m_SupportedRenderTargetCount = 1;
    EXPECT_FALSE(m_Taa->get_active());
    // Inactivity is decided on each query and is not written back into the model, so the user's
    // choice of method survives on such a device.
    EXPECT_EQ(m_Profile->antialiasing->get_settings().method, AntialiasingModel::Method::Taa);
    // 5 combines the bits 1 and 4. The flags are reported even though the component is inactive
    // here.
    EXPECT_EQ(static_cast<int32_t>(m_Taa->GetCameraFlags()), 5) << "depth and motion vectors";
}

TEST_F(TaaComponentTest, AHeldJitteredMatrixFunctionIsAskedInsteadOfOurOwnMatrix)
{
    Matrix4x4 given = Matrix4x4::get_identity();
    // Neither the identity nor the component's own projection has a value in m03, so 42 marks this
    // matrix wherever it turns up.
    given.m03 = 42.0f;
    // Both start values lie outside the sequence, so they would reveal a function that was never
    // called.
    Vector2 asked{-1.0f, -1.0f};
    // The lambda captures locals by reference, so the function must not be called after this test
    // returns.
    Ref<JitteredMatrixFunc> function = JitteredMatrixFunc::FromLambda([&](Vector2 offset) {
        asked = offset;
        return given;
    });
    m_Taa->GenerateRandomOffset(); // the second offset, (0.5, 1/3), comes next
    const Camera& native = *static_cast<const Camera*>(m_Camera->GetCachedPtr());
    // The flag has to start out true, or finding it false after the call would prove nothing.
    ASSERT_TRUE(native.GetUseJitteredProjectionForTransparent());
    m_Taa->SetProjectionMatrix(function);
    EXPECT_FALSE(native.GetUseJitteredProjectionForTransparent()) << "transparents draw without the jitter";
    EXPECT_FLOAT_EQ(asked.x, 0.5f);
    EXPECT_NEAR(asked.y, 1.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m_Camera->get_projectionMatrix().m03, 42.0f);
    // The expected jitter is 0.5 / 64, so the camera must really take its width from the target.
    ASSERT_EQ(m_Camera->get_pixelWidth(), 64);
    EXPECT_FLOAT_EQ(m_Taa->get_jitterVector().x, 0.5f / 64.0f) << "in texture units";

    // The camera still holds the matrix with 42 in m03, so reading 0 shows that this call replaced
    // it.
    m_Taa->SetProjectionMatrix(Ref<JitteredMatrixFunc>());
    EXPECT_FLOAT_EQ(m_Camera->get_projectionMatrix().m03, 0.0f) << "our own matrix without a function";
}
} // namespace PostProcessingTests
