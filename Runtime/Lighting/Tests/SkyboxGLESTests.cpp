// The sky on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a six-sided
// material of six solid faces made here, seen by cameras looking along each axis, with a far plane
// of 1 and through an orthographic camera; the cube's and the sphere's vertex counts; and a sky
// material that is missing or destroyed leaving the camera's background colour.
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
// Face (pass) order: +Z, -Z, +X, -X, +Y, -Y.
constexpr const uint32_t (&kFaceColors)[6] = kSixSidedSkyColors;

// Fixture that puts its own RenderSettings into the manager context, so a test picks the sky by
// setting a material on m_Settings and then rendering a frame.
class SkyboxGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // The base set-up can end without a device. No settings object is made then and m_Settings
        // stays null, while TearDown still clears the slot.
        if (m_GLES == nullptr)
            return;
        m_Settings = Object::Produce<RenderSettings>();
        m_Settings->Reset();
        m_Made.push_back(m_Settings->GetInstanceID());
        SetManagerInContext(kRenderSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The context slot is emptied and the sky's buffers are released before the base teardown
        // runs, so neither step depends on state the base has already taken down.
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        ReleaseSkyboxBuffers();
        ForwardLoopGLESTest::TearDown();
    }

    Camera& SkyCamera(const Quaternionf& rotation)
    {
        // The camera stands away from the origin on purpose: the tests expect faces that depend on
        // rotation alone, so a sky that did not follow the camera's position would show.
        Camera& camera = MakeCamera("Sky", Vector3f(3.0f, -2.0f, 5.0f), rotation);
        camera.SetClearFlags(kCameraClearSkybox);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetAllowHDR(false);
        camera.SetAllowMSAA(false);
        return camera;
    }
    // Every pixel of the back buffer is one of the face colours.
    void ExpectSkyEverywhere()
    {
        // Counts the pixels that match no face and checks the total once, so a bad frame gives one
        // failure with a number instead of one per pixel.
        const BackBufferImage back = ReadBack();
        int32_t other = 0;
        for (size_t i = 0; i + 3 < back.pixels.size(); i += 4)
        {
            // Packs four bytes as 0xRRGGBBAA, so 0, 0, 255, 255 becomes 0x0000FFFF. The first byte
            // is made unsigned before the shift by 24, because a value of 128 or more would reach
            // the sign bit of an int.
            const uint32_t p = static_cast<uint32_t>(back.pixels[i]) << 24 | back.pixels[i + 1] << 16 |
                               back.pixels[i + 2] << 8 | back.pixels[i + 3];
            bool face = false;
            for (uint32_t c : kFaceColors)
                face = face || PixelsWithin(p, c);
            other += face ? 0 : 1;
        }
        EXPECT_EQ(other, 0);
    }

    RenderSettings* m_Settings = nullptr;
};

// Quaternion for a turn about an axis, which must have unit length. Degrees times pi over 360 is
// half the angle in radians: 90 degrees gives 0.785, so sine and cosine are both about 0.707.
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
}
} // namespace

TEST_F(SkyboxGLESTest, CamerasLookingAlongEachAxisSeeThatFace)
{
    Material& sky = MakeSixSidedSky();
    m_Settings->SetSkyboxMaterial(&sky);
    struct Case
    {
        const char* what;
        Quaternionf rotation;
        int face;
    };
    // Rotations turn the +Z view direction onto each axis: +90 degrees about Y leads to +X, and
    // -90 degrees about X leads to +Y. The last number indexes kFaceColors, which is in pass
    // order.
    const Case cases[] = {
        {"+Z", Quaternionf(0, 0, 0, 1), 0},
        {"-Z", AxisAngle(Vector3f(0, 1, 0), 180.0f), 1},
        {"+X", AxisAngle(Vector3f(0, 1, 0), 90.0f), 2},
        {"-X", AxisAngle(Vector3f(0, 1, 0), -90.0f), 3},
        {"+Y", AxisAngle(Vector3f(1, 0, 0), -90.0f), 4},
        {"-Y", AxisAngle(Vector3f(1, 0, 0), 90.0f), 5},
    };
    // One camera serves all six cases and only its rotation changes between frames.
    Camera& camera = SkyCamera(Quaternionf(0, 0, 0, 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        camera.GetGameObject().QueryTransform()->SetRotation(c.rotation);
        RenderFrame();
        EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), kFaceColors[c.face])) << std::hex << Pixel(0.5f, 0.5f);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("skybox frames", __FILE__, __LINE__));
}

TEST_F(SkyboxGLESTest, TheSkyFillsTheFrameWithAFarPlaneOfOneAndForAnOrthographicCamera)
{
    Material& sky = MakeSixSidedSky();
    m_Settings->SetSkyboxMaterial(&sky);
    // Turned 30 degrees off the axis, the view may take in more than one face, which is why the
    // check accepts any of the six colours.
    Camera& camera = SkyCamera(AxisAngle(Vector3f(0, 1, 0), 30.0f));
    camera.SetFar(1.0f);
    RenderFrame();
    ExpectSkyEverywhere();
    // The far plane goes back out first, so the second frame tests the orthographic projection by
    // itself. The rotation is reset as well, which makes +Z the face expected at the centre.
    camera.SetFar(1000.0f);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    camera.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0, 0, 0, 1));
    RenderFrame();
    ExpectSkyEverywhere();
    EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), kFaceColors[0])) << std::hex << Pixel(0.5f, 0.5f);
}

// With six passes each one draws a single cube face, two triangles or 6 vertices, 36 in all. With
// any other tested count every pass draws the whole sphere, so five passes give 5 times its vertex
// count.
TEST_F(SkyboxGLESTest, SixPassesDrawTheCubeAndOtherPassCountsTheSphere)
{
    Camera& camera = SkyCamera(Quaternionf(0, 0, 0, 1));
    const uint32_t sphere = GetSkyboxSphereVertexCount();
    // 512 triangles after three splits, and more near the horizon after the refinement.
    EXPECT_GT(sphere, 512u * 3u);
    // Three vertices per triangle, so a remainder would mean an incomplete triangle.
    EXPECT_EQ(sphere % 3u, 0u);
    struct Case
    {
        const char* what;
        // Changes the shader source before the material is made; null leaves the six passes as
        // they are. The lambdas below capture nothing, which lets them convert to this plain
        // function pointer.
        void (*edit)(BuiltinShaderSource&);
        uint32_t vertices;
    };
    const Case cases[] = {
        {"six passes", nullptr, 36u},
        {"five passes", [](BuiltinShaderSource& s) { s.passes.pop_back(); }, 5u * sphere},
        {"seven passes", [](BuiltinShaderSource& s) { s.passes.push_back(s.passes.front()); }, 7u * sphere},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material& sky = MakeSixSidedSky(c.edit);
        m_GLES->BeginStats();
        // RenderSkybox is called directly rather than through a frame, and the count is taken as a
        // difference, so only the sky's own vertices are compared.
        const uint32_t before = m_GLES->GetStats().vertices;
        RenderSkybox(&sky, camera);
        EXPECT_EQ(m_GLES->GetStats().vertices - before, c.vertices);
    }
}

TEST_F(SkyboxGLESTest, AMissingOrDestroyedSkyMaterialLeavesTheBackgroundColourWithoutLogging)
{
    Camera& camera = SkyCamera(Quaternionf(0, 0, 0, 1));
    // Full blue with full alpha converts to bytes without rounding, so the background can be
    // compared exactly, unlike the face colours.
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    RenderFrame();
    EXPECT_EQ(Pixel(0.5f, 0.5f), 0x0000FFFFu);
    Material& sky = MakeSixSidedSky();
    m_Settings->SetSkyboxMaterial(&sky);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), kFaceColors[0]));
    // The settings are not told about the destruction, so the following frames run with a sky
    // material that was set but no longer exists.
    DestroySingleObject(&sky);
    // Cleared here so that the check at the end covers only frames drawn after the destruction.
    // Three frames also catch a message that first appears after the first of them.
    m_Log.Clear();
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();
    EXPECT_EQ(Pixel(0.5f, 0.5f), 0x0000FFFFu);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
