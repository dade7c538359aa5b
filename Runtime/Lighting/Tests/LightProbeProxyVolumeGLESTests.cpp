/*
 * Tests the proxy volume in two stages: first the free functions for grid size, cell positions,
 * job count and texel packing, then whole volumes on an OpenGL ES device. The device tests share a
 * fixture that supplies coloured probes and a game object, and mostly use a box of two cells whose
 * expected colours come from blending the probes at the cell centres. One reads the texels back,
 * one follows the dirty flag and the two buffers through several updates, and the last renders
 * quads and checks pixels. Each device test calls Release before its local volume goes out of
 * scope.
 */
#include "Runtime/Lighting/LightProbeProxyVolume.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/Tests/LightProbeGLESTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LightProbes/Tests/LightProbeTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace LightProbeTestSupport;

// The automatic rows multiply size by density and round to a power of two. For 100 at density 1
// the neighbours are 64 and 128; 128 is nearer, and the cap then makes it 32.
TEST(LightProbeProxyVolumeRules, ResolutionFollowsDensityOrTheCustomValuesWithinOneTo32)
{
    struct Case
    {
        ProxyVolumeResolutionMode mode;
        Vector3f size;
        float density;
        // One value for all three axes. It is 0 in the automatic rows, where it would lead to 1
        // cell per axis if it were read by mistake.
        int32_t custom;
        int32_t expected[3];
        const char* what;
    };
    const Case cases[] = {
        {ProxyVolumeResolutionMode::Automatic, {3, 3, 3}, 1.0f, 0, {4, 4, 4}, "n 3, P 4: 3 - 2 < 4 - 3 is false"},
        {ProxyVolumeResolutionMode::Automatic, {5, 6, 0.2f}, 1.0f, 0, {4, 8, 1}, "5 nearer 4, 6 ties up to 8, 0 to 1"},
        {ProxyVolumeResolutionMode::Automatic, {100, 1000, 7}, 5.0f, 0, {32, 32, 8}, "density clamped to 1"},
        {ProxyVolumeResolutionMode::Automatic, {100, 100, 100}, 0.001f, 0, {1, 1, 1}, "density clamped to 0.01"},
        {ProxyVolumeResolutionMode::Custom, {3, 3, 3}, 1.0f, 0, {1, 1, 1}, "custom 0"},
        {ProxyVolumeResolutionMode::Custom, {3, 3, 3}, 1.0f, 1, {1, 1, 1}, "custom 1"},
        {ProxyVolumeResolutionMode::Custom, {3, 3, 3}, 1.0f, 100, {32, 32, 32}, "custom 100"},
        {ProxyVolumeResolutionMode::Custom, {3, 3, 3}, 1.0f, 5, {5, 5, 5}, "custom values stay as given"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LightProbeProxyVolumeSettings settings;
        settings.resolutionMode = c.mode;
        settings.probeDensity = c.density;
        std::fill(std::begin(settings.customResolution), std::end(settings.customResolution), c.custom);
        int32_t resolution[3] = {};
        ComputeProxyVolumeResolution(c.size, settings, resolution);
        // Compared as vectors so that a failure prints all three axes at once.
        EXPECT_EQ(std::vector<int32_t>(resolution, resolution + 3), std::vector<int32_t>(c.expected, c.expected + 3));
    }
}

// The extents are half sizes. On y, 1.5 * 4 / 3 = 2; on z, 2 * 2 / 1 = 4; x has one cell, where R
// / (R - 1) would divide by zero, so it stays 1.
TEST(LightProbeProxyVolumeRules, CornerModeStretchesTheExtentExceptOnAnAxisOfOneCell)
{
    const int32_t resolution[3] = {1, 4, 2};
    const Vector3f extent(1.0f, 1.5f, 2.0f);
    const Vector3f corner = ProxyVolumeCellExtent(extent, resolution, ProxyVolumeProbePositionMode::CellCorner);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 2.0f);
    EXPECT_FLOAT_EQ(corner.z, 4.0f);
    const Vector3f centre = ProxyVolumeCellExtent(extent, resolution, ProxyVolumeProbePositionMode::CellCenter);
    EXPECT_EQ(centre, extent);
    // Corner mode puts the first and last probes on the box's faces.
    const Vector3f first = ProxyVolumeCellPosition(Vector3f(0, 0, 0), corner, resolution, 0, 0, 0);
    // On y the four cells span -2..2, each 1 wide, so their centres run from -1.5 to 1.5, exactly
    // the faces of the unstretched box. On z two cells of width 4 have their centres at -2 and 2.
    const Vector3f last = ProxyVolumeCellPosition(Vector3f(0, 0, 0), corner, resolution, 0, 3, 1);
    EXPECT_FLOAT_EQ(first.x, 0.0f);
    EXPECT_FLOAT_EQ(first.y, -1.5f);
    EXPECT_FLOAT_EQ(last.y, 1.5f);
    EXPECT_FLOAT_EQ(first.z, -2.0f);
    EXPECT_FLOAT_EQ(last.z, 2.0f);
}

TEST(LightProbeProxyVolumeRules, CellsGoToJobsOf64AndTexelsPackTheCoefficients)
{
    EXPECT_EQ(GetProxyVolumeJobCount(4 * 4 * 4), 1u);
    // 125 cells fill one job of 64 and leave 61 for a second, so the division has to round up; no
    // cells means no job.
    EXPECT_EQ(GetProxyVolumeJobCount(5 * 5 * 5), 2u);
    EXPECT_EQ(GetProxyVolumeJobCount(0), 0u);
    EXPECT_EQ(RoundToNearestPowerOfTwo(3), 4u);
    EXPECT_EQ(RoundToNearestPowerOfTwo(5), 4u);
    EXPECT_EQ(RoundToNearestPowerOfTwo(1), 1u);
    // Different values for the coefficients show which one lands where: the texel takes s3, s1 and
    // s2, then s0 - s6 = 10 - 6 = 4.
    const float s[9] = {10, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(PackProxyVolumeTexel(s), Vector4f(3, 1, 2, 4));
}

namespace
{
// Pure red, blue and green beside two greys, so that moving along the box changes the channels by
// different amounts.
const std::vector<Vector3f> kVolumeProbeColours = {
    {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}};

// Colours a pixel with the constant term of the proxy volume's red, green and blue planes at its
// world position: the volume's box mapped to 0..1, each plane a quarter of the texture's width, and x
// kept half a texel inside a plane so that the planes do not bleed into each other; magenta where
// the volume parameters say disabled.
const char* const kProbeVolumeColourSource =
    "#version 300 es\n#ifdef VERTEX\n"
    "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nout highp vec3 vWorld;\n"
    "void main() {\n"
    "  highp vec4 world = quarn_ObjectToWorld * _glesVertex; vWorld = world.xyz;\n"
    "  gl_Position = quarn_MatrixVP * world;\n"
    "}\n#endif\n#ifdef FRAGMENT\n"
    "uniform highp sampler3D quarn_ProbeVolumeSH;\nuniform highp mat4 quarn_ProbeVolumeWorldToObject;\n"
    "uniform highp vec4 quarn_ProbeVolumeMin;\nuniform highp vec4 quarn_ProbeVolumeSizeInv;\n"
    "uniform highp vec4 quarn_ProbeVolumeParams;\n"
    "in highp vec3 vWorld;\nout highp vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec3 p = (quarn_ProbeVolumeWorldToObject * vec4(vWorld, 1.0)).xyz;\n"
    "  highp vec3 t = (p - quarn_ProbeVolumeMin.xyz) * quarn_ProbeVolumeSizeInv.xyz;\n"
    "  highp float edge = 0.5 * quarn_ProbeVolumeParams.z;\n"
    "  highp float u = clamp(0.25 * t.x, edge, 0.25 - edge);\n"
    "  highp vec4 sampled = vec4(texture(quarn_ProbeVolumeSH, vec3(u, t.yz)).w,\n"
    "                            texture(quarn_ProbeVolumeSH, vec3(u + 0.25, t.yz)).w,\n"
    "                            texture(quarn_ProbeVolumeSH, vec3(u + 0.5, t.yz)).w, 1.0);\n"
    "  fragColor = quarn_ProbeVolumeParams.x > 0.5 ? sampled : vec4(1.0, 0.0, 1.0, 1.0);\n"
    "}\n#endif\n";

// Packs red into the highest byte and a full alpha into the lowest, the order in which the pixels
// are compared. A channel of 0.5 becomes 127.5 and rounds to 128, so mid grey is 0x808080FF.
uint32_t ToRGBA8(const Vector3f& c)
{
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (channel(c.x) << 24) | (channel(c.y) << 16) | (channel(c.z) << 8) | 0xFFu;
}

// The object outlives each test's volume: the volume is a local of the test body, while the object
// is destroyed in TearDown, which runs after the body.
class LightProbeProxyVolumeGLESTest : public ProbeSetGLESTest
{
protected:
    LightProbeProxyVolumeGLESTest() : ProbeSetGLESTest(kVolumeProbeColours) {}
    void SetUp() override
    {
        ProbeSetGLESTest::SetUp();
        // A fatal assertion or skip in the base SetUp only returns from that function, so it has
        // to be asked about here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        static const char* const kParts[] = {"Transform", nullptr};
        m_Object = &CreateActiveGameObjectWithComponents("Volume", kParts);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, when no object was made. The object
        // goes before the base fixture takes down its own setup.
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        ProbeSetGLESTest::TearDown();
    }

    // A custom box of two cells along x at y -0.3, z 5 (inside the bipyramid's lower tetrahedron).
    void UseTwoCellBox(LightProbeProxyVolume& volume)
    {
        // This is the volume's own settings record, so the writes take effect at its next update
        // without a separate apply step.
        LightProbeProxyVolumeSettings& settings = volume.GetSettings();
        settings.boundsMode = ProxyVolumeBoundsMode::Custom;
        settings.boxSize = Vector3f(1.2f, 0.2f, 0.2f);
        settings.boxOrigin = Vector3f(0.0f, -0.3f, 4.9f);
        settings.resolutionMode = ProxyVolumeResolutionMode::Custom;
        settings.customResolution[0] = 2;
        settings.customResolution[1] = settings.customResolution[2] = 1;
        // With centre positions the two cells, each 0.6 wide, sit at x -0.3 and 0.3. Corner
        // positions would move them to the box's ends at -0.6 and 0.6.
        settings.probePositionMode = ProxyVolumeProbePositionMode::CellCenter;
    }

    GameObject* m_Object = nullptr;
};
} // namespace

TEST_F(LightProbeProxyVolumeGLESTest, TwoCellsTakeTheProbeColoursBlendedAtTheirCentres)
{
    LightProbeProxyVolume volume(*m_Object->QueryTransform(), m_Object->GetInstanceID());
    UseTwoCellBox(volume);
    // A new volume starts dirty, so this direct call computes the coefficients without the manager
    // or a render.
    volume.UpdateVolume(0, true);
    EXPECT_FALSE(volume.IsDirty());
    EXPECT_EQ(std::vector<int32_t>(volume.GetResolution(), volume.GetResolution() + 3), (std::vector<int32_t>{2, 1, 1}));
    Texture3D* texture = dynamic_cast<Texture3D*>(FindLiveObject(volume.GetCombinedTexture()));
    ASSERT_NE(texture, nullptr);
    // Four planes side by side, each two cells wide.
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_STREQ(texture->GetName(), "LPPV_CombinedSHCoefficients");
    EXPECT_EQ(volume.GetRealtimeTexture(), 0) << "no realtime coefficients, no realtime textures";
    const float* texels = reinterpret_cast<const float*>(texture->GetPixelData());
    ASSERT_NE(texels, nullptr);
    for (int32_t cell = 0; cell < 2; ++cell)
    {
        SCOPED_TRACE(cell);
        // The box centre (0, -0.3, 4.9) plus or minus 0.3 along x. The object is never moved, so
        // the same numbers serve as world positions for the probe blend.
        const Vector3f expected = BlendedProbeColour(Vector3f(cell == 0 ? -0.3f : 0.3f, -0.3f, 4.9f));
        // Plane k's texel of cell x is column 2 k + x; only the constant term is set, so each texel's
        // last value is the channel's colour and the others are 0.
        for (int plane = 0; plane < 3; ++plane)
        {
            // Height and depth are 1, so the data is a single row of 8 texels with 4 floats each.
            // For cell 1 the blue plane is column 2 * 2 + 1 = 5, which starts at float 20.
            const float* texel = texels + (plane * 2 + cell) * 4;
            EXPECT_NEAR(texel[3], plane == 0 ? expected.x : plane == 1 ? expected.y : expected.z, 1e-4f) << plane;
            EXPECT_EQ(texel[0], 0.0f);
        }
        // The occlusion plane comes last, in columns 6 and 7.
        const float* occlusion = texels + (3 * 2 + cell) * 4;
        EXPECT_EQ(Vector4f(occlusion[0], occlusion[1], occlusion[2], occlusion[3]), Vector4f(1, 1, 1, 1));
    }
    // The left cell is redder than the right one, which is bluer.
    EXPECT_GT(texels[3], texels[7]);
    // A plane takes 2 texels * 4 floats = 8 floats, so blue starts at float 16, and floats 19 and
    // 23 are the last values of its two cells.
    EXPECT_LT(texels[2 * 8 + 3], texels[2 * 8 + 7]);

    LightProbeProxyVolumeRecord record;
    volume.FillShaderRecord(record);
    EXPECT_EQ(record.textures[0], texture->GetTextureID());
    // One texel as a fraction of the texture's width of 8.
    EXPECT_FLOAT_EQ(record.scale, 1.0f / 8.0f);
    EXPECT_TRUE(record.flags[0]) << "a custom box is local";
    // The centre of the box maps to the origin, so the matrix includes the box's offset and not
    // just the object's transform.
    EXPECT_EQ(record.worldToVolume.MultiplyPoint3(Vector3f(0.0f, -0.3f, 4.9f)), Vector3f(0, 0, 0));
    volume.Release();
}

TEST_F(LightProbeProxyVolumeGLESTest, UpdatesRunOnlyWhenDirtyAndGridsOf125CellsTakeTwoJobs)
{
    LightProbeProxyVolume volume(*m_Object->QueryTransform(), m_Object->GetInstanceID());
    UseTwoCellBox(volume);
    // Raises all three axes to 5 cells, 125 in total, which is more than one job's 64.
    volume.GetSettings().customResolution[0] = volume.GetSettings().customResolution[1] =
        volume.GetSettings().customResolution[2] = 5;
    volume.UpdateVolume(0, true);
    EXPECT_EQ(volume.GetLastJobCount(), 2u);
    // Remembers the texture of the buffer in use, to tell later whether an update switched to the
    // other one.
    const int32_t first = volume.GetCombinedTexture();
    // Not dirty: nothing is computed and the buffer stays.
    volume.UpdateVolume(0, true);
    EXPECT_EQ(volume.GetCombinedTexture(), first);
    // The probes changed: the manager passes it on and the automatic refresh recomputes into the other
    // buffer.
    LightProbeProxyVolumeManager& manager = GetLightProbeProxyVolumeManager();
    // The callback reaches the volume through the manager, so it has to be registered while the
    // callback runs. It is taken out straight afterwards, and the updates below are direct calls
    // again.
    manager.RegisterVolume(volume);
    GetGlobalCallbacks().lightProbesChanged.Invoke();
    manager.UnregisterVolume(volume);
    EXPECT_TRUE(volume.IsDirty());
    volume.UpdateVolume(0, true);
    // The new result goes into the second buffer, so the ID must change; the first texture remains
    // alive until Release.
    EXPECT_NE(volume.GetCombinedTexture(), first);
    EXPECT_FALSE(volume.IsDirty());
    // A disabled table updates bounds and resolution only.
    volume.GetSettings().customResolution[0] = 4;
    // The volume was clean before this call, so the dirty flag checked below comes from the
    // changed resolution. With the table disabled no coefficients are computed and the flag stays
    // set for a later update.
    volume.UpdateVolume(3, false);
    EXPECT_EQ(volume.GetIndex(), 3);
    EXPECT_EQ(volume.GetResolution()[0], 4);
    EXPECT_TRUE(volume.IsDirty());
    volume.Release();
    // `first` belongs to the buffer that is no longer current, so this shows that Release does not
    // stop at the current one.
    EXPECT_EQ(FindLiveObject(first), nullptr);
}

// The camera's render updates the volume on this device and the forward loop binds it: a quad that
// uses the volume, drawn with a shader that reads the volume's texture, shows the left cell's colour
// at its left end and the right cell's at its right end; a quad without a volume reads the disabled
// default.
TEST_F(LightProbeProxyVolumeGLESTest, AQuadInTheVolumeShowsEachCellsColourAtItsEnd)
{
    LightProbeProxyVolume volume(*m_Object->QueryTransform(), m_Object->GetInstanceID());
    UseTwoCellBox(volume);
    // Settings made for this test replace the current ones, with the volumes switched on in all
    // three tiers so that the result does not depend on which tier is active.
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    settings->Reset();
    m_Made.push_back(settings->GetInstanceID());
    for (int32_t tier = 0; tier < 3; ++tier)
        settings->GetTierSettingsForEdit(tier).enableLPPV = true;
    // Kept so that the test can put it back. The checks made before that are EXPECTs, which do not
    // return early, so the restore is reached even when one fails.
    GraphicsSettings* previous = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, settings);
    LightProbeProxyVolumeManager& manager = GetLightProbeProxyVolumeManager();
    // Registering is all the test does to get the volume computed; UpdateVolume is not called
    // here, so the render has to do it.
    manager.RegisterVolume(volume);

    MakeOrthoCamera("Ortho");
    BuiltinShaderSource source;
    source.resourceName = "Test-ProbeVolumeColour.shader";
    source.identifier = 0;
    source.shaderName = "Test/ProbeVolumeColour";
    BuiltinShaderPass pass;
    pass.source = kProbeVolumeColourSource;
    pass.depthTest = 4.0f; // less or equal
    pass.depthWrite = true;
    source.passes.push_back(pass);
    Material& material = MakeMaterial(LoadShader(source, nullptr), ColorRGBAf(1, 1, 1, 1));
    // Lies inside the box, which spans x -0.6..0.6, y -0.4..-0.2 and z 4.8..5.0, and covers its
    // full length along x.
    QuadRenderer& inside = AddQuad(material, QuadShape{-0.6f, -0.38f, 0.6f, -0.22f, 4.9f});
    // The renderer names its volume by the instance ID of the volume's game object.
    inside.m_ProxyVolumeGameObject = m_Object->GetInstanceID();
    // The same material without a volume, placed above the first quad so that the two do not
    // overlap.
    AddQuad(material, QuadShape{-0.6f, 0.2f, 0.6f, 0.4f, 4.9f});
    RenderFrame();
    EXPECT_TRUE(manager.IsEnabled()) << "the OpenGL ES device samples float 3D textures";
    EXPECT_NE(volume.GetCombinedTexture(), 0) << "the render computed the volume";
    manager.UnregisterVolume(volume);
    SetManagerInContext(kGraphicsSettingsSlot, previous);

    // Near the ends the shader's clamp takes over. At x -0.55 the box coordinate is about 0.04, a
    // quarter of which is 0.01, below the half texel of 1/16; the lookup lands on the centre of
    // the first texel. The pixel therefore shows the pure colour of the cell at -0.3, which is why
    // the expected values use the cell centres and not the pixel's own position.
    const uint32_t left = WorldPixel(-0.55f, -0.3f);
    const uint32_t right = WorldPixel(0.55f, -0.3f);
    const uint32_t leftColour = ToRGBA8(BlendedProbeColour(Vector3f(-0.3f, -0.3f, 4.9f)));
    const uint32_t rightColour = ToRGBA8(BlendedProbeColour(Vector3f(0.3f, -0.3f, 4.9f)));
    // If both cells had nearly the same colour, the two checks below would pass even with the
    // cells swapped.
    ASSERT_FALSE(PixelsWithin(leftColour, rightColour)) << "the two cells must differ for the test to tell";
    EXPECT_TRUE(PixelsWithin(left, leftColour)) << std::hex << left << " " << leftColour;
    EXPECT_TRUE(PixelsWithin(right, rightColour)) << std::hex << right << " " << rightColour;
    // The quad drawn after it without a volume gets the disabled default.
    EXPECT_EQ(WorldPixel(0.0f, 0.3f), 0xFF00FFFFu);
    // Comes after the pixel reads, and after the volume was unregistered, so no later render can
    // ask for its textures.
    volume.Release();
}
