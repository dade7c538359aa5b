// The meta render on the OpenGL ES device through Mesa's llvmpipe: quads of mesh renderers drawn with
// the built-in "Standard" shader's meta pass into a system's texture at their lightmap rectangles and
// read back, then reduced as the GI side reduces them.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GI/GIAlbedoRenderer.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GIRendering/GIMetaRenderer.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kSide = 16;                      // the render; the system's texture is half of it
// Scale 0.5 of 16 texels is 8, and offset 0.25 of 16 is 4, which gives the half-open range 4 to 12
// on both axes.
const Vector4f kChartST(0.5f, 0.5f, 0.25f, 0.25f); // texels 4 to 11 of the render
const ColorRGBAf kColour(0.8f, 0.4f, 0.2f, 1.0f);
// The colour's channels times 255: 0.8 gives 204, 0.4 gives 102 and 0.2 gives 51.
const std::array<int, 4> kColourBytes = {204, 102, 51, 255};

// Owns the game objects and meshes its helpers make and destroys them in TearDown. A test that
// destroys an object itself has to take it out of m_Objects first.
class GIMetaRendererGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // The white default of the materials' "_MainTex".
        CreateBuiltinTextures();
    }
    void TearDown() override
    {
        ResetBuiltinTextures();
        // Objects go before meshes, because their mesh filters refer to the meshes.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        for (Mesh* mesh : m_Meshes)
        {
            // Device buffers are given up before the mesh itself, and before the base fixture's
            // TearDown runs.
            mesh->ReleaseDeviceBuffers();
            DestroySingleObject(mesh);
        }
        ForwardLoopGLESTest::TearDown();
    }

    // A quad of unit lightmap UVs (both channels) in sub-meshes of equal width side by side.
    Mesh& MakeQuads(int32_t subMeshes)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        // Listed at once, so TearDown finds the mesh even if a later expectation fails.
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> corners;
        std::vector<float> uvs;
        for (int32_t s = 0; s < subMeshes; ++s)
            for (int i = 0; i < 4; ++i)
            {
                // Bit 0 of i picks the left or right edge and bit 1 the bottom or top. With three
                // sub-meshes, corner 1 of sub-mesh 1 has u = (1 + 1) / 3, two thirds of the way
                // across.
                const float u = (float(s) + float(i & 1)) / float(subMeshes);
                const float v = float(i >> 1);
                corners.push_back(Vector3f(u, v, 0.0f));
                uvs.push_back(u);
                uvs.push_back(v);
            }
        mesh->SetVertices(corners.data(), corners.size());
        // The same coordinates go to three channels, so the result does not depend on which of
        // them a pass reads.
        for (int32_t channel : {0, 1, 2})
            mesh->SetUv(channel, uvs.data(), 2, corners.size());
        // The count is set before the index lists, since each list is stored under its sub-mesh
        // number.
        mesh->SetSubMeshCount(subMeshes);
        for (int32_t s = 0; s < subMeshes; ++s)
        {
            const uint32_t base = uint32_t(s) * 4;
            // Corners run bottom left, bottom right, top left, top right. The triangles 0-1-3 and
            // 0-3-2 share the diagonal and wind the same way, so both halves face the same side.
            const uint32_t faces[6] = {base, base + 1, base + 3, base, base + 3, base + 2};
            EXPECT_TRUE(mesh->SetIndices(faces, 6, s, MeshTopology::Triangles));
        }
        return *mesh;
    }
    // Material i goes into slot i. The number of materials and the number of sub-meshes are
    // independent, so a caller may pass more of one than of the other.
    MeshRenderer& MakeQuadObject(const std::vector<Material*>& materials, int32_t subMeshes = 1)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Quad", kComponents);
        m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(&MakeQuads(subMeshes));
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i], static_cast<int32_t>(i));
        return renderer;
    }
    // Loads the shader on first use and not in SetUp. The fallback test depends on this: its first
    // render must happen while "Standard" is not loaded yet.
    Material& Standard(const ColorRGBAf& colour)
    {
        if (m_Standard == nullptr)
            m_Standard = &LoadBuiltin("Standard.shader");
        return MakeMaterial(*m_Standard, colour);
    }
    // The albedo render as R, G, B, A bytes, bottom row first.
    std::vector<uint8_t> RenderAlbedo(const std::vector<GIRenderEntry>& entries, int32_t flags = kGIRenderAlbedo)
    {
        // The filler differs from both the empty and the expected colours, so a texel the render
        // never wrote cannot pass as cleared.
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0xEE);
        EXPECT_TRUE(RenderMetaToImage(GIRenderMode::Albedo, entries.data(), entries.size(), flags, pixels.data(), kSide,
                                      kSide, true));
        return pixels;
    }
    // Rows are stored one after another with four bytes per texel. At side 16, texel (8, 8) starts
    // at byte (8 * 16 + 8) * 4 = 544. The side is a parameter because the reduced image is half as
    // wide.
    static std::array<int, 4> Texel(const std::vector<uint8_t>& pixels, int32_t side, int32_t x, int32_t y)
    {
        const size_t i = (size_t(y) * side + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    static std::string Text(const std::array<int, 4>& t)
    {
        return std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + " " +
               std::to_string(t[3]);
    }
    // Allows a difference of one step per channel, which absorbs rounding to 8 bits.
    static bool Near(const std::array<int, 4>& a, const std::array<int, 4>& b)
    {
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(a[c] - b[c]) > 1)
                return false;
        return true;
    }

    // Null until Standard() is first called in a test.
    Shader* m_Standard = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};

// Alpha is 0 too, which tells an uncovered texel from one drawn in black, whose alpha is 255.
const std::array<int, 4> kEmpty = {0, 0, 0, 0};

TEST_F(GIMetaRendererGLESTest, FlatQuadFillsItsChartAndTheReducedAlbedo)
{
    MeshRenderer& quad = MakeQuadObject({&Standard(kColour)});
    const std::vector<uint8_t> pixels = RenderAlbedo({{quad.GetInstanceID(), kChartST, {1, 1, 0, 0}}});
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            // The whole image is checked, not just the chart, so a quad that spills past its
            // rectangle by a single texel fails.
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            EXPECT_TRUE(Near(Texel(pixels, kSide, x, y), inside ? kColourBytes : kEmpty))
                << x << "," << y << ": " << Text(Texel(pixels, kSide, x, y));
        }

    // Halving the side turns the chart's texels 4 to 11 into texels 2 to 5.
    std::vector<uint8_t> reduced(size_t(kSide / 2) * (kSide / 2) * 4, 0xEE);
    PostProcessAlbedoImage(pixels.data(), kSide, kSide, reduced.data(), 1, 1, true, nullptr);
    // Only the chart itself is compared here. The ring around it, texels 1 and 6, may be filled by
    // the dilation and is left unasserted.
    for (int32_t y = 2; y < 6; ++y)
        for (int32_t x = 2; x < 6; ++x)
            EXPECT_TRUE(Near(Texel(reduced, kSide / 2, x, y), kColourBytes)) << x << "," << y;
    // One dilation reaches one texel past the chart: the corner texels stay empty.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 0}, std::pair{0, 7}, std::pair{7, 7}})
        EXPECT_EQ(Texel(reduced, kSide / 2, x, y), kEmpty) << x << "," << y;
}

TEST_F(GIMetaRendererGLESTest, MetaRenderCases)
{
    const ColorRGBAf red(0.8f, 0.0f, 0.0f, 1.0f), green(0.0f, 0.8f, 0.0f, 1.0f), blue(0.0f, 0.0f, 0.8f, 1.0f);
    // Green has no expected bytes: it is drawn on the second sub-mesh as well, and blue, drawn
    // later on the same sub-mesh, replaces it.
    const std::array<int, 4> redBytes = {204, 0, 0, 255}, blueBytes = {0, 0, 204, 255};

    // Three material slots on two sub-meshes (the static batch's count, over a mesh of three thirds): the
    // third material draws on the second sub-mesh, and the mesh's third sub-mesh stays undrawn.
    MeshRenderer& three = MakeQuadObject({&Standard(red), &Standard(green), &Standard(blue)}, 3);
    three.SetStaticBatchInfo(0, 2);
    // The chart spans the whole render, so each third of the mesh is 16 / 3, about 5.33 texels
    // wide. Column 2 falls in the first third, column 8 in the second and column 13 in the third.
    std::vector<uint8_t> pixels = RenderAlbedo({{three.GetInstanceID(), {1, 1, 0, 0}, {1, 1, 0, 0}}});
    EXPECT_TRUE(Near(Texel(pixels, kSide, 2, 8), redBytes)) << Text(Texel(pixels, kSide, 2, 8));
    EXPECT_TRUE(Near(Texel(pixels, kSide, 8, 8), blueBytes)) << Text(Texel(pixels, kSide, 8, 8));
    EXPECT_EQ(Texel(pixels, kSide, 13, 8), kEmpty) << Text(Texel(pixels, kSide, 13, 8));

    // An entry naming neither a mesh renderer nor a terrain draws nothing and reports nothing.
    {
        LogCapture capture;
        // The ID of the game object is a live object of the wrong type, which is a different case
        // from an ID that finds nothing.
        pixels = RenderAlbedo({{three.GetGameObject().GetInstanceID(), kChartST, {1, 1, 0, 0}}});
        EXPECT_EQ(Texel(pixels, kSide, 8, 8), kEmpty);
        EXPECT_TRUE(capture.GetEntries().empty());
        EXPECT_TRUE(capture.GetConsoleText().empty());
    }

    // Emission with the realtime flag: black realtime emission (lightmap flags 5) is not drawn, 1 is.
    for (const auto& [lightmapFlags, drawn] : {std::pair{5u, false}, std::pair{1u, true}})
    {
        // A new material for each pass, so the flags set for one case cannot leak into the next.
        Material& emissive = Standard(kColour);
        emissive.SetColor(FastPropertyName::ToID("_EmissionColor"), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        emissive.SetLightmapFlags(lightmapFlags);
        MeshRenderer& quad = MakeQuadObject({&emissive});
        const GIRenderEntry entry{quad.GetInstanceID(), kChartST, {1, 1, 0, 0}};
        // 0xFFFF is a NaN as a half float and compares equal to nothing, so a texel left unwritten
        // fails every check below.
        std::vector<uint16_t> half(size_t(kSide) * kSide * 4, 0xFFFF);
        ASSERT_TRUE(RenderMetaToImage(GIRenderMode::Emission, &entry, 1, kGIRenderRealtimeEmission, half.data(), kSide,
                                      kSide, false));
        // Texel (8, 8) lies inside the chart. The index counts half floats, four per texel, not
        // bytes.
        const size_t i = (size_t(8) * kSide + 8) * 4;
        // Exact comparison works because 0.5 and 1 are represented exactly as half floats.
        EXPECT_EQ(HalfToFloat(half[i]), drawn ? 0.5f : 0.0f) << lightmapFlags;
        EXPECT_EQ(HalfToFloat(half[i + 2]), drawn ? 1.0f : 0.0f) << lightmapFlags;
        // Alpha is 1 whether or not the quad was drawn, so only the colour channels tell the two
        // cases apart.
        EXPECT_EQ(HalfToFloat(half[i + 3]), 1.0f) << lightmapFlags; // cleared to opaque black
        DestroyObjectHighLevel(&quad.GetGameObject());
        // MakeQuadObject appended this quad last, so removing the last entry keeps TearDown from
        // destroying it again. Its mesh stays listed until then.
        m_Objects.pop_back();
    }

    // Both controls are zero after a render.
    const ShaderPropertySheet& globals = GetShaderPassContextOrFallback().properties;
    for (const char* name : {kMetaVertexControlName, kMetaFragmentControlName})
    {
        const int32_t index = globals.FindPropertyIndex(FastPropertyName(name).index, ShaderPropertyKind::Vector);
        // Asserted rather than expected: the index is used in the next statement, and a negative
        // one names no property.
        ASSERT_GE(index, 0) << name;
        const Vector4f value = globals.GetVector(index);
        // A control left set would still be in the global properties for whatever is drawn next.
        EXPECT_TRUE(value.x == 0 && value.y == 0 && value.z == 0 && value.w == 0) << name;
    }
}

TEST_F(GIMetaRendererGLESTest, MaterialWithoutMetaPassFallsBackOrIsReported)
{
    // Only this shader is loaded here. Calling Standard() any earlier would supply the fallback
    // and the first half of the test would see no message.
    Material& diffuse = MakeMaterial(LoadBuiltin("Normal-Diffuse.shader"), kColour);
    diffuse.SetName("Plain");
    MeshRenderer& quad = MakeQuadObject({&diffuse});
    quad.GetGameObject().SetName("Floor");
    const GIRenderEntry entry{quad.GetInstanceID(), kChartST, {1, 1, 0, 0}};
    {
        // No "Standard" shader to fall back on: the console line names the material and the object.
        LogCapture capture;
        // The pixels are ignored; only the console text of this render matters.
        RenderAlbedo({entry});
        EXPECT_NE(capture.GetConsoleText().find("GI: material 'Plain' does not have Meta pass, and could not find "
                                                "default material. Object 'Floor' will not be affecting GI."),
                  core::string::npos)
            << capture.GetConsoleText();
    }
    // With "Standard" loaded, its default material draws the object (white, kept below the maximum output).
    Standard(kColour);
    const std::vector<uint8_t> pixels = RenderAlbedo({entry});
    // Adding 0.5 before the cast rounds to the nearest byte. A limit of 0.5, for example, would
    // give 127.5 + 0.5 = 128.
    const int top = static_cast<int>(kMetaMaxOutputValue * 255.0f + 0.5f);
    EXPECT_TRUE(Near(Texel(pixels, kSide, 8, 8), {top, top, top, 255}));
}
} // namespace

namespace
{
TEST_F(GIMetaRendererGLESTest, AsynchronousReadbackGivesTheRenderedChart)
{
    MeshRenderer& quad = MakeQuadObject({&Standard(kColour)});
    const GIRenderEntry entry{quad.GetInstanceID(), kChartST, {1, 1, 0, 0}};
    GIReadbackRecord record;
    // Four bytes per texel: 16 * 16 * 4 = 1024. The buffer has to be given its size before the
    // request fills it.
    record.albedo.Initialize(uint32_t(kSide) * kSide * 4, AsyncGPUReadbackStorage::GlobalIllumination);
    ASSERT_TRUE(RequestAlbedoReadback(kSide, kSide, &entry, 1, record, kGIRenderAlbedo));
    ASSERT_NE(record.texture, nullptr);
    // The request must not leave its own target active.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // The data is read only after the status says done; passing true makes the call finish the
    // readback instead of just polling it.
    ASSERT_EQ(record.albedo.Update(true), AsyncGPUReadbackBuffer::kStatusDone);
    const uint8_t* bytes = static_cast<const uint8_t*>(record.albedo.GetData());
    // Copied out because the pointer refers to the record's own storage, which is released at the
    // end of the test.
    const std::vector<uint8_t> pixels(bytes, bytes + size_t(kSide) * kSide * 4);
    EXPECT_TRUE(Near(Texel(pixels, kSide, 8, 8), kColourBytes)) << Text(Texel(pixels, kSide, 8, 8));
    EXPECT_EQ(Texel(pixels, kSide, 1, 1), kEmpty);
    // The texture stays with the record after the readback, so the holder of the record returns it
    // to the pool.
    ReleaseTemporaryRenderTexture(record.texture);
    record.albedo.Release();
}

TEST_F(GIMetaRendererGLESTest, AsynchronousEmissionReadbackGivesHalfFloats)
{
    Material& emissive = Standard(kColour);
    emissive.SetColor(FastPropertyName::ToID("_EmissionColor"), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    emissive.SetLightmapFlags(1);
    MeshRenderer& quad = MakeQuadObject({&emissive});
    const GIRenderEntry entry{quad.GetInstanceID(), kChartST, {1, 1, 0, 0}};
    // Albedo and emission into one record, as the GI manager asks for them: the second render takes
    // the first one's texture back to the pool.
    GIReadbackRecord record;
    record.albedo.Initialize(uint32_t(kSide) * kSide * 4, AsyncGPUReadbackStorage::GlobalIllumination);
    // Emission takes eight bytes per texel, four half floats of two bytes: 16 * 16 * 8 = 2048.
    record.emission.Initialize(uint32_t(kSide) * kSide * 8, AsyncGPUReadbackStorage::GlobalIllumination);
    ASSERT_TRUE(RequestAlbedoReadback(kSide, kSide, &entry, 1, record, kGIRenderAlbedo));
    ASSERT_TRUE(RequestEmissionReadback(kSide, kSide, &entry, 1, record, kGIRenderRealtimeEmission));
    // Waited for in the opposite order to the requests, so neither result depends on the other
    // being collected first.
    ASSERT_EQ(record.emission.Update(true), AsyncGPUReadbackBuffer::kStatusDone);
    ASSERT_EQ(record.albedo.Update(true), AsyncGPUReadbackBuffer::kStatusDone);
    const uint16_t* half = static_cast<const uint16_t*>(record.emission.GetData());
    // (8 * 16 + 8) * 4 = 544, counted in half floats. The texel outside the chart used further
    // down is (1 * 16 + 1) * 4 = 68.
    const size_t inside = (size_t(8) * kSide + 8) * 4;
    EXPECT_EQ(HalfToFloat(half[inside]), 0.5f);
    EXPECT_EQ(HalfToFloat(half[inside + 1]), 0.25f);
    EXPECT_EQ(HalfToFloat(half[inside + 2]), 1.0f);
    const size_t outside = (size_t(1) * kSide + 1) * 4;
    EXPECT_EQ(HalfToFloat(half[outside]), 0.0f);
    EXPECT_EQ(HalfToFloat(half[outside + 3]), 1.0f) << "cleared to opaque black";
    const uint8_t* bytes = static_cast<const uint8_t*>(record.albedo.GetData());
    // The albedo bytes must still be right although the texture they were read from went back to
    // the pool when the emission was requested.
    const std::vector<uint8_t> pixels(bytes, bytes + size_t(kSide) * kSide * 4);
    EXPECT_TRUE(Near(Texel(pixels, kSide, 8, 8), kColourBytes)) << Text(Texel(pixels, kSide, 8, 8));
    // Comes after the last use of both data pointers, since they point into the record.
    ReleaseReadbackRecord(record);
    EXPECT_EQ(record.texture, nullptr);
}
} // namespace

// Uses no fixture, so it needs no OpenGL ES context.
TEST(GIMetaRenderer, AlbedoReadbackWithoutAGraphicsDeviceIsRefused)
{
    // The current device may itself be null here, so it is fetched without a check and put back as
    // found.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(nullptr);
    LogCapture capture;
    GIReadbackRecord record;
    const GIRenderEntry entry;
    EXPECT_FALSE(RequestAlbedoReadback(4, 4, &entry, 1, record, kGIRenderAlbedo));
    EXPECT_TRUE(capture.HasEntryContaining(kGINoGraphicsDeviceMessage));
    // A refused request leaves nothing in the record for the caller to release.
    EXPECT_EQ(record.texture, nullptr);
    // The checks above are all expectations, not assertions, so this line is reached even when one
    // fails and later tests get their device back.
    SetGfxDevice(previous);
}
