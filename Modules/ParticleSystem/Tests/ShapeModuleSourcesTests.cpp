// The shape module's mesh and texture sources: the sampling records each topology gives, the lookup
// table, the warnings, the texture sampler, emission on vertices, edges and triangles, and the mesh
// messages.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ShapeModuleSourcesTests
{
using ParticleModuleTestSupport::LogCapture;

// One sub-mesh as MakeMesh takes it. Its place in the list becomes its sub-mesh number, and
// leaving the topology out gives a plain triangle list.
struct SubMeshSource
{
    std::vector<uint32_t> indices;
    MeshTopology topology = MeshTopology::Triangles;
};

// Fixture around the shape module of the base class's m_System. A test sets the module's fields,
// runs Prepare to gather the sources, then Emit to place particles from them, and reads the result
// out of m_Particles. Changing a source, a type or a placement mode needs a new Prepare before it
// shows in the next Emit.
class ShapeSourceTest : public ParticleSystemObjectTest
{
protected:
    void TearDown() override
    {
        // The objects are kept as instance IDs rather than pointers because a test may destroy one
        // itself, as the deleted-mesh test does. The lookup then gives null and the entry is
        // skipped instead of being destroyed twice.
        for (int32_t id : m_Made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        ParticleSystemObjectTest::TearDown();
    }

    Mesh& MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<SubMeshSource>& subMeshes, bool readable = true)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName("source");
        mesh->SetVertices(vertices.data(), vertices.size());
        // Every vertex gets the unit normal +z. The vertices used in these tests lie in the z = 0
        // plane, so a normal offset can be read straight from a particle's z.
        std::vector<Vector3f> normals(vertices.size(), Vector3f(0, 0, 1));
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetSubMeshCount(static_cast<int32_t>(subMeshes.size()));
        for (size_t s = 0; s < subMeshes.size(); ++s)
            mesh->SetIndices(subMeshes[s].indices.data(), subMeshes[s].indices.size(), static_cast<int32_t>(s),
                             subMeshes[s].topology);
        mesh->SetIsReadable(readable);
        m_Made.push_back(mesh->GetInstanceID());
        return *mesh;
    }

    Texture2D& MakeTexture(int32_t width, int32_t height, const std::vector<ColorRGBA32>& pixels)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        // The ID is recorded before the first check, so the texture is destroyed in TearDown even
        // when InitTexture fails. Pixels are given row 0 first and must number width times height.
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1));
        texture->SetPixels32(0, pixels.data(), static_cast<int32_t>(pixels.size()));
        return *texture;
    }

    ShapeModule& Shape() { return m_System->GetModules().shapeModule; }

    // One emission pass of the system's shape module.
    void Prepare()
    {
        // Releasing first ends what an earlier pass still holds, so tests can call this
        // repeatedly. The identity matrix leaves source positions unchanged by the emitter.
        Shape().ReleaseSources();
        Shape().PrepareSources(*m_System, Matrix4x4f::Identity);
    }

    // count particles emitted from first into a buffer of their own, colours white unless given.
    void Emit(size_t count, ColorRGBA32 start = ColorRGBA32(255, 255, 255, 255))
    {
        m_Particles.Resize(0);
        // Shrinking to zero first means no particle of an earlier call is carried over. The fields
        // are then written by hand, so a later difference in position, colour or age comes from
        // the module: an age above 100 can only be its mark for a discarded particle.
        m_Particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            for (int c = 0; c < 3; ++c)
                m_Particles.position[c][i] = m_Particles.velocity[c][i] = 0.0f;
            m_Particles.rotation[0][i] = 0.0f;
            m_Particles.color[i] = start;
            m_Particles.age[i] = 0.0f;
        }
        // The module sees a range that starts at 0 on each call, yet it keeps its own count of
        // emitted particles. Two calls in a row therefore continue a sequential order even though
        // m_Particles is refilled from the start.
        Shape().Emit(m_State, m_Particles, ShapeEmissionTiming{}, ShapeEmitterMatrix{}, 0, false,
                     static_cast<uint32_t>(count));
    }

    Vector3f Position(size_t i) const
    {
        return Vector3f(m_Particles.position[0][i], m_Particles.position[1][i], m_Particles.position[2][i]);
    }

    void UseMesh(Mesh& mesh, ShapePlacementMode placement)
    {
        ShapeModule& shape = Shape();
        shape.SetEnabled(true);
        shape.type = ShapeType::Mesh;
        shape.m_Mesh = PPtr<Mesh>(&mesh);
        shape.placementMode = placement;
        ParticleSystemReadOnlyState settings;
        // Reseeding sets the emitted count and the speed accumulators back to zero, so each mesh
        // starts its sequence at the first element. Accumulators must for that reason be advanced
        // after UseMesh, while options such as the spawn mode or the material index are set before
        // it, in time for Prepare.
        shape.Reseed(settings);
        Prepare();
    }

    std::vector<int32_t> m_Made;
    ParticleSystemParticles m_Particles;
    ParticleSystemState m_State;
};

// Four corners of a unit square and a fifth point further along the diagonal. Three corners span
// an area of 0.5, the sides are 1 long and the diagonals 1.4142135. No index list in these tests
// names the fifth point, so it turns up in the records only when a mesh without indices has its
// vertices joined in order.
const std::vector<Vector3f> kSquare = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0),
                                       Vector3f(2, 2, 0)};

// --- Sources ---

TEST_F(ShapeSourceTest, RecordsByTopology)
{
    struct Case
    {
        const char* name;
        std::vector<SubMeshSource> subMeshes;
        bool useMaterialIndex;
        std::vector<MeshSampleRecord> records;
        int32_t kind;
        size_t colors;
    };
    // A record's weight is the triangle's area or the line's length. In the line strip 0, 1, 1, 2
    // the middle pair has length 0 and gives no record; a line repeats its second index as the
    // third. The second triangle of the strip 0, 1, 2, 3 comes out as 2, 1, 3, which keeps the
    // winding of the first. Without indices, neighbouring vertices form lines: 0-1, 1-2, 2-3 and
    // 3-4. Kind is 2 for lines and 3 for triangles.
    const Case cases[] = {
        {"two triangles", {{{0, 1, 2, 1, 3, 2}}}, false, {{0.5f, 0, 1, 2, 0}, {0.5f, 1, 3, 2, 0}}, 3, 1},
        {"line strip", {{{0, 1, 1, 2}, MeshTopology::LineStrip}}, false, {{1.0f, 0, 1, 1, 0}, {1.4142135f, 1, 2, 2, 0}}, 2, 1},
        {"triangle strip", {{{0, 1, 2, 3}, MeshTopology::TriangleStrip}}, false, {{0.5f, 0, 1, 2, 0}, {0.5f, 2, 1, 3, 0}}, 3, 1},
        {"no indices", {{{}}}, false, {{1.0f, 0, 1, 1, 0}, {1.4142135f, 1, 2, 2, 0}, {1.0f, 2, 3, 3, 0}, {1.4142135f, 3, 4, 4, 0}}, 2, 1},
        {"material index 1 of 3", {{{0, 1, 2}}, {{1, 3, 2}}, {{0, 1, 3}}}, true, {{0.5f, 1, 3, 2, 0}}, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMesh(kSquare, c.subMeshes);
        Shape().m_UseMeshMaterialIndex = c.useMaterialIndex;
        // The index is set in each case but counts only with the flag on. With the flag off, the
        // meshes with a single sub-mesh still give their records although they have no sub-mesh 1.
        Shape().m_MeshMaterialIndex = 1;
        UseMesh(mesh, ShapePlacementMode::Triangle);
        const dynamic_array<MeshSampleRecord>& records = Shape().GetSampleRecords();
        // This has to stop the test on a mismatch, since the loop below reads both lists by the
        // same index.
        ASSERT_EQ(records.size(), c.records.size());
        float total = 0.0f;
        for (size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_NEAR(records[i].weight, c.records[i].weight, 1e-5f) << i;
            EXPECT_EQ(records[i].index0, c.records[i].index0) << i;
            EXPECT_EQ(records[i].index1, c.records[i].index1) << i;
            EXPECT_EQ(records[i].index2, c.records[i].index2) << i;
            // The slot counts the sub-meshes in use, not those of the mesh: sub-mesh 1 picked out
            // of three still has slot 0, matching the single entry in the colour list.
            EXPECT_EQ(records[i].subMeshSlot, 0) << i;
            total += c.records[i].weight;
        }
        EXPECT_NEAR(Shape().GetTotalWeight(), total, 1e-5f);
        EXPECT_EQ(Shape().GetRecordKind(), c.kind);
        EXPECT_EQ(Shape().GetSubMeshColors().size(), c.colors);
        EXPECT_NE(Shape().GetHeldMeshData(), nullptr) << "the pass holds the mesh data";
        Shape().ReleaseSources();
        // The hold lasts from Prepare to ReleaseSources and has to be gone after it, otherwise the
        // mesh data would stay referenced between passes.
        EXPECT_EQ(Shape().GetHeldMeshData(), nullptr);
    }
}

TEST_F(ShapeSourceTest, LookupTableSizes)
{
    struct Case
    {
        uint32_t triangles;
        ShapePlacementMode placement;
        size_t entries;
    };
    // 120 triangles give 50 entries and 7 give 7, so a small mesh has one entry per triangle and a
    // large one shares a table of fixed size. Vertex placement builds no table, as a vertex is
    // chosen without weights.
    for (const Case c : {Case{120, ShapePlacementMode::Triangle, 50}, Case{7, ShapePlacementMode::Edge, 7},
                         Case{120, ShapePlacementMode::Vertex, 0}})
    {
        SCOPED_TRACE(c.triangles);
        std::vector<Vector3f> vertices;
        SubMeshSource list;
        for (uint32_t t = 0; t < c.triangles; ++t)
        {
            // Each triangle has its own three vertices, a base of 1 and a height of 1, 2 or 3 in
            // turn. The areas are then 0.5, 1 and 1.5, so the weights are uneven.
            const float x = static_cast<float>(t);
            for (const Vector3f& v : {Vector3f(x, 0, 0), Vector3f(x + 1, 0, 0), Vector3f(x, 1 + (t % 3), 0)})
                vertices.push_back(v);
            for (uint32_t k = 0; k < 3; ++k)
                list.indices.push_back(3 * t + k);
        }
        UseMesh(MakeMesh(vertices, {list}), c.placement);
        const dynamic_array<AreaLookupEntry>& lookup = Shape().GetAreaLookup();
        ASSERT_EQ(lookup.size(), c.entries);
        // The entries hold a running sum, which a search by weight relies on being in ascending
        // order. Starting at 1 also makes the loop do nothing for an empty table.
        for (size_t k = 1; k < lookup.size(); ++k)
            EXPECT_GE(lookup[k].cumulativeWeight, lookup[k - 1].cumulativeWeight) << "entries never decrease";
    }
}

TEST_F(ShapeSourceTest, SpriteAndMaterialColourSources)
{
    // A full-rect sprite: one quad of two triangles, white sub-mesh colours.
    Texture2D& texture = MakeTexture(4, 4, std::vector<ColorRGBA32>(16, ColorRGBA32(255, 255, 255, 255)));
    Sprite* sprite = Object::Produce<Sprite>();
    sprite->Reset();
    m_Made.push_back(sprite->GetInstanceID());
    sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    sprite->Initialize(&texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 100.0f, 0, SpriteMeshType::FullRect,
                       Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    Shape().SetEnabled(true);
    Shape().type = ShapeType::Sprite;
    Shape().m_Sprite = PPtr<Sprite>(sprite);
    Shape().placementMode = ShapePlacementMode::Triangle;
    Prepare();
    EXPECT_EQ(Shape().GetResolvedSpriteID(), sprite->GetInstanceID());
    ASSERT_EQ(Shape().GetSampleRecords().size(), 2u);
    // 4 pixels at 100 pixels a unit make a side of 0.04, so the two triangles weigh 0.0008 each
    // and 0.0016 together.
    EXPECT_NEAR(Shape().GetTotalWeight(), 0.04f * 0.04f, 1e-7f) << "4 pixels at 100 a unit";
    ASSERT_EQ(Shape().GetSubMeshColors().size(), 1u);
    EXPECT_EQ(Shape().GetSubMeshColors()[0], ColorRGBA32(255, 255, 255, 255));
    Shape().ReleaseSources();

    // A mesh renderer whose material has "_TintColor" and no "_Color".
    Mesh& mesh = MakeMesh(kSquare, {{{0, 1, 2}}});
    const char* const components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject& holder = CreateActiveGameObjectWithComponents("Source", components);
    // The mesh is set on the MeshFilter, while the module is handed only the MeshRenderer. The
    // resolved mesh checked below must therefore be found through the renderer's game object.
    holder.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    Material* material = Object::Produce<Material>();
    material->Reset();
    m_Made.push_back(material->GetInstanceID());
    material->SetColor(FastPropertyName::ToID("_TintColor"), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    MeshRenderer& renderer = *holder.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);
    Shape().type = ShapeType::MeshRenderer;
    Shape().m_MeshRenderer = PPtr<MeshRenderer>(&renderer);
    Prepare();
    EXPECT_EQ(Shape().GetResolvedMesh(), &mesh);
    ASSERT_EQ(Shape().GetSubMeshColors().size(), 1u);
    // The tint takes the place of the absent main colour. Its green of 0.5 is 127.5 in bytes and
    // rounds up to 128.
    EXPECT_EQ(Shape().GetSubMeshColors()[0], ColorRGBA32(255, 128, 0, 255));
    Shape().ReleaseSources();
    // The holder is not in m_Made and has to be destroyed here, after the module has let go of its
    // sources. The mesh and the material are left to TearDown.
    DestroyObjectHighLevel(&holder);
}

TEST_F(ShapeSourceTest, InvalidAndUnreadableMeshesWarn)
{
    Mesh& quads = MakeMesh(kSquare, {{{0, 1, 3, 2}, MeshTopology::Quads}});
    const std::string invalid = "Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag";
    // Counts the messages that contain the text, not how often the text occurs in them.
    auto count = [](const std::string& text) {
        size_t n = 0;
        for (const std::string& message : LogCapture::Messages())
            n += message.find(text) != std::string::npos ? 1 : 0;
        return n;
    };
    {
        LogCapture log;
        // UseMesh already runs one pass, so the capture has to be open before it. Together with
        // the Prepare below that makes two passes, and quads are no topology the module samples,
        // so each pass warns.
        UseMesh(quads, ShapePlacementMode::Triangle);
        Emit(4);
        Prepare();
        EXPECT_EQ(count(invalid), 2u) << "every pass";
        EXPECT_TRUE(Shape().GetSampleRecords().empty());
        // Particles count as emitted even when no source places them; they stay at the zero
        // position Emit gave them.
        EXPECT_EQ(Shape().GetEmittedParticleCount(), 4u);
        EXPECT_EQ(Position(0), Vector3f(0, 0, 0)) << "nothing placed from the mesh";
    }
    {
        LogCapture log;
        Mesh& unreadable = MakeMesh(kSquare, {{{0, 1, 2}}}, false);
        UseMesh(unreadable, ShapePlacementMode::Triangle);
        Prepare();
        EXPECT_EQ(count("requires Read/Write Enabled to be set in the importer"), 1u) << "once";
        // The unreadable mesh is also dropped from the module's reference. That is why the second
        // pass finds no mesh to complain about and the warning appears once, unlike the one for
        // the invalid mesh.
        EXPECT_EQ(Shape().m_Mesh.GetInstanceID(), 0);
    }
}

TEST_F(ShapeSourceTest, TextureSamplerRules)
{
    // Row 0: alphas 127, 128, 0, 255; row 1 all opaque red.
    const std::vector<ColorRGBA32> pixels = {
        ColorRGBA32(10, 20, 30, 127), ColorRGBA32(200, 100, 50, 128), ColorRGBA32(1, 2, 3, 0), ColorRGBA32(128, 64, 0, 255),
        ColorRGBA32(255, 0, 0, 255),  ColorRGBA32(255, 0, 0, 255),    ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
    Texture2D& texture = MakeTexture(4, 2, pixels);
    ShapeModule& shape = Shape();
    shape.type = ShapeType::Sphere;
    shape.m_Texture = PPtr<Texture2D>(&texture);
    Prepare();
    ASSERT_EQ(shape.GetTexturePixels().size(), 8u);
    struct Case
    {
        const char* name;
        float threshold;
        bool bilinear;
        float u;
        ColorRGBA32 expected;
    };
    // With four columns, u 0.3 falls in column 1 and 0.6 in column 2, while 1.0 stays on the last
    // column instead of wrapping to 0. Bilinear at 0.1 is left of the first texel's centre at
    // 0.125, and column 3 must not be blended in from the other side. For the clip, 127/255 is
    // 0.498 and fails 0.5, while 128/255 is 0.502 and passes. A failing texel keeps its colour and
    // gets alpha 0; at threshold 1 even 255 fails.
    const Case cases[] = {
        {"u 1.0 reads column 3", 0.0f, false, 1.0f, ColorRGBA32(128, 64, 0, 255)},
        {"bilinear at 0.1 takes the left texel", 0.0f, true, 0.1f, ColorRGBA32(10, 20, 30, 127)},
        {"alpha 127 fails 0.5", 0.5f, false, 0.0f, ColorRGBA32(10, 20, 30, 0)},
        {"alpha 128 passes 0.5", 0.5f, false, 0.3f, ColorRGBA32(200, 100, 50, 128)},
        {"threshold 0 keeps alpha 0", 0.0f, false, 0.6f, ColorRGBA32(1, 2, 3, 0)},
        {"threshold 1 fails everything", 1.0f, false, 1.0f, ColorRGBA32(128, 64, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        shape.m_TextureClipThreshold = c.threshold;
        shape.m_TextureBilinearFiltering = c.bilinear;
        ShapeTextureSampler sampler;
        // Setup takes the threshold and the filter from the module, so it follows the two
        // assignments above, with a fresh sampler for each case.
        sampler.Setup(shape);
        ASSERT_TRUE(sampler.IsActive());
        // The sampler works on four particles at once. The four lanes get the same coordinates,
        // and v 0 selects row 0.
        const float u[4] = {c.u, c.u, c.u, c.u}, v[4] = {0, 0, 0, 0};
        ColorRGBA32 out[4];
        sampler.Sample(u, v, out);
        EXPECT_EQ(out[0], c.expected);
    }
    // 255 acts as one: white leaves the other colour unchanged to the bit. Multiplying and merely
    // shifting down by 8 would turn 128 into 127.
    EXPECT_EQ(MultiplyColorBytes(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(128, 64, 0, 255)), ColorRGBA32(128, 64, 0, 255));

    // The cache follows the reference, not the pixels.
    std::vector<ColorRGBA32> blue(8, ColorRGBA32(0, 0, 255, 255));
    texture.SetPixels32(0, blue.data(), 8);
    // Prepare begins with a release, so the pixel copy outlives ReleaseSources too. Only a
    // different texture in the reference replaces it.
    Prepare();
    EXPECT_EQ(shape.GetTexturePixels()[0], pixels[0]) << "same texture: cache kept";
    shape.m_Texture = PPtr<Texture2D>(&MakeTexture(4, 2, blue));
    Prepare();
    EXPECT_EQ(shape.GetTexturePixels()[0], blue[0]) << "another texture: refreshed";
}

TEST_F(ShapeSourceTest, TexturedRectangleColoursAndClipsByPosition)
{
    // Left texel opaque red, right texel transparent: the clip keeps the rectangle's left half only.
    Texture2D& texture = MakeTexture(2, 1, {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 0)});
    ShapeModule& shape = Shape();
    shape.SetEnabled(true);
    shape.type = ShapeType::Rectangle;
    shape.m_Texture = PPtr<Texture2D>(&texture);
    shape.m_TextureClipThreshold = 0.5f;
    shape.Reseed(ParticleSystemReadOnlyState());
    Prepare();
    Emit(64);
    size_t kept = 0;
    for (size_t i = 0; i < 64; ++i)
    {
        const bool left = Position(i).x < 0.0f;
        // The rectangle is centred on the origin and u grows with x, so x below 0 reads the red
        // texel. The transparent one fails the 0.5 clip and its particles are marked by a large
        // age; they remain in the buffer.
        EXPECT_EQ(m_Particles.age[i] > 100.0f, !left) << i;
        if (left)
        {
            EXPECT_EQ(m_Particles.color[i], ColorRGBA32(255, 0, 0, 255)) << i;
        }
        kept += left ? 1 : 0;
    }
    // The positions are random, so no exact number can be expected. Both halves must be hit, or
    // the check in the loop would have covered one side only.
    EXPECT_TRUE(kept > 0 && kept < 64);
}

// --- Mesh emission ---

TEST_F(ShapeSourceTest, SequentialVertexOrder)
{
    const std::vector<Vector3f> three = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    struct Case
    {
        MultiModeParameterMode mode;
        std::vector<float> first, second;
    };
    // Vertex i lies at x = i, so x shows which vertex was taken. Loop takes particle number modulo
    // 3: numbers 8 and 9 give 2 and 0. PingPong repeats its end vertices, 0 1 2 2 1 0, with a
    // period of 6: numbers 8 and 9 are steps 2 and 3, both on vertex 2.
    const Case cases[] = {
        {MultiModeParameterMode::Loop, {0, 1, 2, 0, 1, 2, 0, 1}, {2, 0}},
        {MultiModeParameterMode::PingPong, {0, 1, 2, 2, 1, 0, 0, 1}, {2, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Shape().m_MeshSpawn.mode = c.mode;
        UseMesh(MakeMesh(three, {{{0, 1, 2}}}), ShapePlacementMode::Vertex);
        Emit(8);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(Position(i).x, c.first[i], 1e-5f) << i;
        Emit(2);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(Position(i).x, c.second[i], 1e-5f) << "continues across calls " << i;
    }
}

TEST_F(ShapeSourceTest, EdgeAndTrianglePlacement)
{
    // A right triangle with long legs: f 0.5 is halfway along the second edge, whatever its length.
    const std::vector<Vector3f> triangle = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 1, 0)};
    Shape().m_MeshSpawn.mode = MultiModeParameterMode::Loop;
    Shape().m_MeshSpawn.speed.Reset(MinMaxCurveState::Constant, 0.5f);
    UseMesh(MakeMesh(triangle, {{{0, 1, 2}}}), ShapePlacementMode::Edge);
    ParticleSystemReadOnlyState settings;
    settings.lengthInSec = 1.0f;
    // Speed 0.5 over 1 second brings the accumulator to 0.5. Spread evenly over three edges that
    // is 1.5 edges, the middle of the edge from (4, 0) to (0, 1), or (2, 0.5). Measured by length,
    // half the perimeter of about 9.12 would end near x = 3.45 instead.
    Shape().UpdateSpeedAccumulators(settings, m_State, 1.0f);
    Emit(4);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(Position(i).x, 2.0f, 1e-4f);
        EXPECT_NEAR(Position(i).y, 0.5f, 1e-4f);
    }

    Shape().placementMode = ShapePlacementMode::Triangle;
    // The records depend on the placement mode, so the same mesh is prepared again after the
    // change.
    Prepare();
    Emit(64);
    for (size_t i = 0; i < 64; ++i)
    {
        const Vector3f p = Position(i);
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        // The long side runs from (4, 0) to (0, 1), where x / 4 + y is exactly 1. With the two
        // checks above this bounds the triangle on its three sides.
        EXPECT_LE(p.x / 4.0f + p.y, 1.0f + 1e-5f) << "inside the triangle";
    }
}

TEST_F(ShapeSourceTest, ColoursDiscardAndNormalOffset)
{
    Mesh& mesh = MakeMesh(kSquare, {{{0, 1, 2, 1, 3, 2}}});
    const std::vector<ColorRGBA32> colors(kSquare.size(), ColorRGBA32(255, 0, 0, 255));
    mesh.SetColors32(colors.data(), colors.size());
    struct Case
    {
        const char* name;
        bool useMeshColors;
        ColorRGBA32 start;
        float offset;
        ColorRGBA32 color;
        bool discarded;
    };
    // White times the red mesh colour gives red, and with mesh colours off the start colour passes
    // through although the mesh has colours. In the last case the discard does not stop placement:
    // the particle is marked by its age and still moved by 0.5 along the normal.
    const Case cases[] = {
        {"mesh colours", true, ColorRGBA32(255, 255, 255, 255), 0.0f, ColorRGBA32(255, 0, 0, 255), false},
        {"mesh colours off", false, ColorRGBA32(10, 20, 30, 255), 0.0f, ColorRGBA32(10, 20, 30, 255), false},
        {"start alpha 0", false, ColorRGBA32(10, 20, 30, 0), 0.5f, ColorRGBA32(10, 20, 30, 0), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shape().m_UseMeshColors = c.useMeshColors;
        Shape().m_MeshNormalOffset = c.offset;
        Shape().m_MeshSpawn.mode = MultiModeParameterMode::Loop;
        UseMesh(mesh, ShapePlacementMode::Vertex);
        Emit(4, c.start);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(m_Particles.color[i], c.color) << i;
            EXPECT_EQ(m_Particles.age[i] > 100.0f, c.discarded) << i;
            EXPECT_NEAR(Position(i).z, c.offset, 1e-5f) << "moved along the unit normal";
        }
    }
}

TEST_F(ShapeSourceTest, SkinnedSourcesEmitFromTheSkinnedVertices)
{
    using namespace SkinnedMeshTestSupport;
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    m_Made.push_back(mesh->GetInstanceID());
    FillStrip(*mesh, ColorRGBA32(255, 255, 255, 255), true);
    mesh->SetSubMeshCount(1);
    const std::vector<uint32_t> triangles = StripTriangles();
    mesh->SetIndices(triangles.data(), triangles.size(), 0, MeshTopology::Triangles);
    const char* const strip[] = {"Transform", "SkinnedMeshRenderer", nullptr};
    const char* const bone[] = {"Transform", nullptr};
    GameObject& owner = CreateActiveGameObjectWithComponents("Strip", strip);
    owner.QueryTransform()->SetPosition(Vector3f(4, 0, 0));
    Transform& bone0 = *CreateActiveGameObjectWithComponents("Bone0", bone).QueryTransform();
    Transform& bone1 = *CreateActiveGameObjectWithComponents("Bone1", bone).QueryTransform();
    // Keeping local values puts the bone at the owner's position, x = 4. Keeping world values
    // would leave it at the origin and the expected shift of 4 would be missing.
    bone0.SetParent(owner.QueryTransform(), Transform::SetParentMode::LocalValuesStay);
    bone1.SetParent(&bone0, Transform::SetParentMode::LocalValuesStay);
    bone1.SetLocalPosition(Vector3f(1.0f, 3.0f, 0.0f)); // the strip's right half lifted by 3
    SkinnedMeshRenderer& renderer = *owner.QueryComponent<SkinnedMeshRenderer>();
    const PPtr<Transform> bones[2] = {&bone0, &bone1};
    renderer.SetBones(bones, 2);
    renderer.SetRootBone(&bone0);
    renderer.SetMesh(mesh);

    ShapeModule& shape = Shape();
    shape.SetEnabled(true);
    shape.type = ShapeType::SkinnedMeshRenderer;
    shape.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(&renderer);
    shape.placementMode = ShapePlacementMode::Vertex;
    shape.m_MeshSpawn.mode = MultiModeParameterMode::Loop;
    shape.Reseed(ParticleSystemReadOnlyState());
    Prepare();
    ASSERT_NE(shape.GetHeldSkinData(), nullptr);
    // Loop mode right after a reseed puts particle v on vertex v, which lets the loop below
    // compare by index.
    Emit(kStripVertices);
    const std::vector<Vector3f> rest = StripPositions();
    for (size_t v = 0; v < rest.size(); ++v)
    {
        // Vertices right of x = 1 follow the lifted bone by the full 3. Those at x = 1 are shared
        // equally by both bones and rise by half, 1.5. The narrow band around 1 absorbs rounding
        // in the stored positions.
        const Vector3f lifted = rest[v].x > 1.001f ? Vector3f(0, 3, 0) : (rest[v].x > 0.999f ? Vector3f(0, 1.5f, 0) : Vector3f(0, 0, 0));
        const Vector3f expected = rest[v] + Vector3f(4, 0, 0) + lifted;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Position(v)[c], expected[c], 1e-4f) << v << " " << c;
    }
    // The skin data is released while the renderer still exists; only then are the owner and its
    // bones destroyed.
    Shape().ReleaseSources();
    EXPECT_EQ(shape.GetHeldSkinData(), nullptr);
    DestroyObjectHighLevel(&owner); // the bones go with their parent
}

// --- Mesh messages ---

TEST_F(ShapeSourceTest, ModifiedAndDeletedMeshes)
{
    // The engine's graphics start-up resolves the message handlers; these tests start the object model only.
    GetMessageHandler().ResolveCallbacks();
    ASSERT_TRUE(GetMessageHandler().HasMessageCallback(m_System->GetRuntimeTypeIndex(), kOnDidModifyMeshDelete.messageID));
    Shape().Initialize(*m_System);
    Mesh& mesh = MakeMesh(kSquare, {{{0, 1, 2}}});
    UseMesh(mesh, ShapePlacementMode::Triangle);
    ASSERT_TRUE(Shape().IsMeshUserLinked());
    // The pass's hold on the mesh data ends before the mesh is changed. The next Prepare then has
    // to build new records, going from one triangle to two.
    Shape().ReleaseSources();
    // The temporary vector lives until the end of this statement, so its data pointer is valid for
    // the whole call.
    mesh.SetIndices(std::vector<uint32_t>{0, 1, 2, 1, 3, 2}.data(), 6, 0, MeshTopology::Triangles);
    Prepare();
    EXPECT_EQ(Shape().GetSampleRecords().size(), 2u) << "the modified mesh's triangles";
    Shape().ReleaseSources();

    // No Prepare comes between this and the next two checks: the delete message alone must clear
    // the resolved mesh and unlink the module. TearDown will find no object under this ID and skip
    // it.
    DestroySingleObject(&mesh);
    EXPECT_EQ(Shape().GetResolvedMesh(), nullptr);
    EXPECT_FALSE(Shape().IsMeshUserLinked());
    Prepare();
    Emit(4);
    EXPECT_EQ(Shape().GetHeldMeshData(), nullptr) << "no source left";
}
} // namespace ShapeModuleSourcesTests
