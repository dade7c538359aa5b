/*
 * Runs the mesh particle writers on small hand-built meshes and checks the bytes they leave in
 * plain vertex and index buffers. A test builds its meshes, calls SetParticles, changes the
 * particle fields and job settings its case needs, then calls SetMeshes and Write, and reads the
 * result back through VertexAt or at byte offsets. SetParticles has to come before the changes,
 * because it rewrites the particle fields and replaces the scratch. Job settings stay as they are
 * from one case to the next within a test, so a loop sets again whatever it varies.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshWriters.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleMeshTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace ParticleMeshWritersTests
{
using namespace ParticleMeshTestSupport;
using Stream = ParticleSystemVertexStream;

// Write fills both buffers with this byte first, so a byte that still holds it after the call
// shows where the writer stopped.
constexpr uint8_t kSentinel = 0xCD;

// Position, normal, colour and UV set 0: the default layout of a mesh with normals and one set.
constexpr uint8_t kDefaultStreams[] = {0, 1, 3, 4, kParticleStreamEnd};
// 36 bytes: position at 0, normal at 12, colour at 24 and UV at 28. VertexAt and the tests that
// read UVs rely on these offsets, so they change together with kDefaultStreams.
constexpr uint32_t kDefaultVertexBytes = 12 + 12 + 4 + 8;

// The UV set is left out; tests that check it read it from byte 28 of the vertex.
struct CopiedVertex
{
    Vector3f position, normal;
    ColorRGBA32 color;
};

// Particles at the given positions, unit size, white, alive, each with its own seed.
class MeshWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The capabilities are shared by the whole process, so the value is kept for TearDown to
        // put back.
        m_SavedIndex32 = GetGraphicsCaps().m_Has32BitIndexBuffer;
        // With 32-bit indices off, the 16-bit vertex limit holds unless a test turns them on.
        GetGraphicsCaps().m_Has32BitIndexBuffer = false;
        std::memcpy(m_Job.settings.streams, kDefaultStreams, sizeof(kDefaultStreams));
        m_Job.settings.meshUVSets = 1;
        m_Job.settings.alignment = ParticleRenderAlignment::World;
    }
    // gtest runs this after a failed ASSERT too, so a test that changed the capability cannot pass
    // the change on to the next one.
    void TearDown() override { GetGraphicsCaps().m_Has32BitIndexBuffer = m_SavedIndex32; }

    // Gives every particle known values again, so a case starts clean of the positions,
    // velocities, sizes and seeds of the one before. It does not turn off 3D size, 3D rotation or
    // mesh indices once a test has enabled them.
    void SetParticles(size_t count, bool size3D = false)
    {
        if (size3D)
            m_Particles.EnableSize3D();
        m_Particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                // Particles stand 3 apart on x: particle 2 is at x = 6. Tests subtract 3 * i to
                // get a vertex's offset within its own copy.
                m_Particles.position[a][i] = a == 0 ? static_cast<float>(i) * 3.0f : 0.0f;
                m_Particles.velocity[a][i] = 0.0f;
                m_Particles.animatedVelocity[a][i] = 0.0f;
                // The y and z sizes are written only when 3D size has been enabled above.
                if (size3D || a == 0)
                    m_Particles.startSize[a][i] = 1.0f;
            }
            m_Particles.rotation[0][i] = 0.0f;
            m_Particles.age[i] = 10.0f;
            // Seeds run 1000, 8919, 16838 and so on: different for each particle and the same on
            // every call, so random draws made from them repeat from run to run.
            m_Particles.randomSeed[i] = static_cast<uint32_t>(1000 + 7919 * i);
        }
        m_Scratch = std::make_unique<ParticleJobScratch>(count, true, false);
        // Filled up to roundedCount rather than count, so that any padding slots past the last
        // particle hold white and frame 0 as well.
        for (size_t i = 0; i < m_Scratch->roundedCount; ++i)
        {
            m_Scratch->colors[i] = ColorRGBA32(255, 255, 255, 255);
            m_Scratch->frameValues[i] = 0.0f;
        }
    }

    // One mesh (or several) in the table with room for every particle.
    void SetMeshes(std::initializer_list<const TestMesh*> meshes, bool index32 = false)
    {
        // Starting from an empty table drops the meshes, instancing flag and instance counts of an
        // earlier case.
        m_Table = ParticleMeshTable{};
        // An entry points into the TestMesh's own vertex and index storage, so each mesh must
        // outlive the Write calls that use the table.
        for (const TestMesh* mesh : meshes)
            m_Table.meshes[m_Table.meshCount++] = mesh->Entry();
        m_Table.indexFormat = index32 ? 1 : 0;
        m_Table.vertexTotal = 0xFFFFFFFFu;
        m_Table.indexTotal = 0xFFFFFFFFu;
        m_Job.meshTable = m_Table;
    }

    // Returns the number of copies the writer reports. The writer gets bare pointers and not these
    // byte counts, so the caller must pass sizes that hold everything it will write. An index size
    // of 0 suits meshes without indices and instanced writes.
    uint32_t Write(size_t vertexBytes, size_t indexBytes)
    {
        m_Vertices.assign(vertexBytes, kSentinel);
        m_Indices.assign(indexBytes, kSentinel);
        // Copied again because a test may change m_Table after SetMeshes, as the instanced case
        // does; the job and the table argument then agree.
        m_Job.meshTable = m_Table;
        // The writer is chosen from the job, so alignment, streams and the other settings must be
        // in place before this call.
        return GetParticleMeshWriter(m_Job)(m_Table, m_Job, m_Particles, *m_Scratch, m_Vertices.data(),
                                            m_Indices.data());
    }

    // Valid only for vertices written with the default streams. Vertex 2 starts at byte 72, with
    // its normal at 84 and its colour at 96.
    CopiedVertex VertexAt(size_t v) const
    {
        CopiedVertex out;
        const uint8_t* p = m_Vertices.data() + v * kDefaultVertexBytes;
        std::memcpy(&out.position, p, 12);
        std::memcpy(&out.normal, p + 12, 12);
        std::memcpy(&out.color, p + 24, 4);
        return out;
    }

    ParticleSystemParticles m_Particles;
    std::unique_ptr<ParticleJobScratch> m_Scratch;
    // gtest makes a new fixture for each test, so settings last through the cases of one test but
    // not into the next.
    ParticleGeometryJobData m_Job;
    ParticleMeshTable m_Table;
    std::vector<uint8_t> m_Vertices, m_Indices;
    bool m_SavedIndex32 = false;
};

// --- Mesh copies ---

TEST_F(MeshWriterTest, MirroredCopiesKeepIndexOrderAndOutwardNormals)
{
    // Mirroring an odd number of axes turns a triangle's winding round. The writer is expected to
    // leave the index order alone and still give normals that point outward, so the winding of the
    // copy is what changes.
    TestMesh cube;
    const MeshSource source = CubeSource();
    BuildMesh(cube, source);
    struct Case
    {
        Vector3f flip;
        float winding; // +1: the copy's triangles face outward as the mesh's do
    };
    // A flip of 1 mirrors that axis on every particle. One mirrored axis or three reverses the
    // winding; with none it stays.
    for (const Case c : {Case{Vector3f(0, 0, 0), 1.0f}, Case{Vector3f(1, 0, 0), -1.0f}, Case{Vector3f(1, 1, 1), -1.0f}})
    {
        SCOPED_TRACE(c.flip.x + c.flip.y + c.flip.z);
        SetParticles(1);
        m_Job.settings.flip = c.flip;
        SetMeshes({&cube});
        // The cube has 24 vertices and 36 indices of 16 bits, so the buffers are 864 and 72 bytes.
        ASSERT_EQ(Write(24 * kDefaultVertexBytes, 36 * 2), 1u);
        for (size_t i = 0; i < source.indices.size(); ++i)
        {
            // There is a single copy and its first vertex is 0, so its indices equal the mesh's
            // with nothing added.
            uint16_t index;
            std::memcpy(&index, m_Indices.data() + 2 * i, 2);
            EXPECT_EQ(index, source.indices[i]) << "index order is the mesh's";
        }
        for (size_t t = 0; t < 12; ++t)
        {
            uint16_t corner[3];
            std::memcpy(corner, m_Indices.data() + 6 * t, 6);
            const CopiedVertex a = VertexAt(corner[0]), b = VertexAt(corner[1]), d = VertexAt(corner[2]);
            // Particle 0 sits at the origin, so a position is also the offset from the cube's
            // centre. For normal (1, 0, 0) and corner (0.5, -0.5, -0.5) the product is 0.5.
            EXPECT_GT(Dot(a.normal, a.position), 0.0f) << "normals point out of the copy";
            EXPECT_NEAR(SqrMagnitude(a.normal), 1.0f, 1e-4f);
            // For an unmirrored face the edges from corner 0 are u and u + w, whose cross product
            // is the outward normal, so the dot product is 1. A mirror makes it negative, and the
            // case's winding of -1 brings it back above zero.
            const Vector3f face = Cross(b.position - a.position, d.position - a.position);
            EXPECT_GT(Dot(face, a.normal) * c.winding, 0.0f) << "a mirror reverses the winding";
        }
    }
}

// A size of zero on an axis leaves the copy's scale without an inverse, which is where a normal
// could turn infinite or NaN. One case flattens the cube on y, the other shrinks it to a point.
TEST_F(MeshWriterTest, FlatAndCollapsedCopiesGetFiniteNormals)
{
    TestMesh cube;
    BuildMesh(cube, CubeSource());
    struct Case
    {
        Vector3f size;
        bool allZero;
    };
    for (const Case c : {Case{Vector3f(1, 0, 1), false}, Case{Vector3f(0, 0, 0), true}})
    {
        SCOPED_TRACE(c.allZero);
        // 3D size is needed for y to differ from x and z; the sizes of 1 set here are then
        // replaced by the case's.
        SetParticles(1, true);
        for (int a = 0; a < 3; ++a)
            m_Particles.startSize[a][0] = c.size[a];
        SetMeshes({&cube});
        ASSERT_EQ(Write(24 * kDefaultVertexBytes, 36 * 2), 1u);
        for (size_t v = 0; v < 24; ++v)
        {
            const Vector3f n = VertexAt(v).normal;
            ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
            // A copy shrunk to a point has no direction left, so its normals must be exactly zero.
            // In the flat copy only the eight vertices of the two x faces are compared with the
            // mesh; the others just have to be finite.
            if (c.allZero)
                EXPECT_EQ(SqrMagnitude(n), 0.0f);
            else if (std::fabs(CubeSource().normals[v].x) == 1.0f)
            {
                EXPECT_NEAR(n.x, CubeSource().normals[v].x, 1e-4f) << "the kept axes keep their normals";
            }
        }
    }
}

// The copy maps its vertices four at a time: each vertex, the last partial group's too, is written as a
// copy of that vertex alone writes it, and a normal of zero, too small or too long a length is written zero.
TEST_F(MeshWriterTest, EachVertexIsWrittenAsItsCopyAloneWritesItWhenVerticesAreMappedInGroups)
{
    // Seven vertices make one full group of four and a partial group of three.
    MeshSource source;
    // Squaring shows the extremes: 1e-20 squared is 1e-40, below the smallest normal float, and
    // 1e30 squared is 1e60, which overflows to infinity. Neither length can be used to normalise,
    // so both must come out as zero, like the zero normal itself.
    const Vector3f normals[] = {Vector3f(0, 0, 1),     Vector3f(0.6f, 0.8f, 0),  Vector3f(0, 0, 0),
                                Vector3f(1e-20f, 0, 0), Vector3f(1e30f, 1e30f, 0), Vector3f(-1, 2, -3),
                                Vector3f(0.5f, -0.25f, 2)};
    for (size_t v = 0; v < std::size(normals); ++v)
    {
        source.positions.push_back(Vector3f(static_cast<float>(v), 0.5f * static_cast<float>(v), -1.0f));
        source.normals.push_back(normals[v]);
        source.uv0.push_back(Vector2f(0.125f * static_cast<float>(v), 1.0f));
    }
    // Positions in the array above of the zero, too short and too long normals.
    const uint32_t zeroWritten[] = {2, 3, 4};
    TestMesh whole;
    BuildMesh(whole, source);
    SetParticles(1, true);
    // SetParticles sets only rotation[0], so the other two axes are enabled here before all three
    // are written. Uneven angles and sizes make a mistake on any axis change the result.
    m_Particles.EnableRotation3D();
    const float rotation[3] = {0.7f, -1.1f, 2.3f}, size[3] = {1.5f, 0.75f, 2.0f};
    for (int a = 0; a < 3; ++a)
    {
        m_Particles.rotation[a][0] = rotation[a];
        m_Particles.startSize[a][0] = size[a];
    }
    SetMeshes({&whole});
    ASSERT_EQ(Write(std::size(normals) * kDefaultVertexBytes, 0), 1u);
    // Kept aside because every later Write refills m_Vertices.
    const std::vector<uint8_t> copied = m_Vertices;
    for (uint32_t v = 0; v < std::size(normals); ++v)
    {
        SCOPED_TRACE(v);
        MeshSource one;
        one.positions = {source.positions[v]};
        one.normals = {source.normals[v]};
        one.uv0 = {source.uv0[v]};
        TestMesh alone;
        BuildMesh(alone, one);
        SetMeshes({&alone});
        ASSERT_EQ(Write(kDefaultVertexBytes, 0), 1u);
        // Compared byte for byte, so even a difference in the last bit of a position or normal
        // between the grouped and the single path fails.
        EXPECT_EQ(std::memcmp(m_Vertices.data(), copied.data() + v * kDefaultVertexBytes, kDefaultVertexBytes), 0);
        const Vector3f n = VertexAt(0).normal;
        if (std::find(std::begin(zeroWritten), std::end(zeroWritten), v) != std::end(zeroWritten))
            EXPECT_TRUE(n.x == 0.0f && n.y == 0.0f && n.z == 0.0f);
        else
            EXPECT_NEAR(SqrMagnitude(n), 1.0f, 1e-5f);
    }
}

// Covers what is written when the mesh lacks a channel the streams ask for: the particle's colour
// for missing colours, and UV set 0 for the missing set 1. With a texture sheet, set 1 shows the
// tile after the current one instead.
TEST_F(MeshWriterTest, ChannelFallbacksAndTextureSheetSets)
{
    // Two vertices, no colour, UV set 0 only, copied with two sets.
    TestMesh mesh;
    MeshSource source;
    source.positions = {Vector3f(0, 0, 0), Vector3f(1, 1, 0)};
    source.normals = {Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    source.uv0 = {Vector2f(0, 0), Vector2f(1, 1)};
    source.indices = {0, 1, 1};
    BuildMesh(mesh, source);
    constexpr uint8_t streams[] = {0, 1, 3, 4, 5, kParticleStreamEnd};
    // 52 bytes: the default 36, then the second set as four floats from byte 36.
    constexpr uint32_t stride = 12 + 12 + 4 + 8 + 16;
    struct Case
    {
        bool sheet;
        float set0[4]; // vertex 1's set 0, then set 1 u, v and z, w
        float set1[4];
    };
    // In the sheet case 0.6 of 4 frames is 2.4: tile 2, blending 0.4 of the way to tile 3. With
    // two columns, tile 2 is the left tile of the bottom row, so UV (1, 1) becomes (0.5, 0.5);
    // tile 3 is to its right, giving (1.0, 0.5). The blend 0.4 and the frame 2.4 follow in z and
    // w.
    const Case cases[] = {
        {false, {1, 1, 0, 0}, {1, 1, 0, 0}},        // set 1 repeats set 0, z and w 0
        {true, {0.5f, 0.5f, 0, 0}, {1.0f, 0.5f, 0.4f, 2.4f}}, // 2 x 2 sheet, frame 0.6: tiles 2 and 3
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sheet);
        SetParticles(1);
        std::memcpy(m_Job.settings.streams, streams, sizeof(streams));
        m_Job.settings.meshUVSets = 2;
        // Set after SetParticles, whose new scratch is filled with white.
        m_Scratch->colors[0] = ColorRGBA32(200, 100, 50, 255);
        // Assigned rather than combined, so no flag is carried over from the case before. The tile
        // counts are set without a sheet too, which shows that they alone leave the UVs unchanged.
        m_Job.params.flags = (2u << ParticleRenderFlags::kTilesXShift) | (2u << ParticleRenderFlags::kTilesYShift);
        m_Job.params.frameCount = 4;
        if (c.sheet)
        {
            // The mask 3 has bits 0 and 1 set, so the sheet applies to both UV sets.
            m_Job.params.flags |= ParticleRenderFlags::kTextureSheetActive | (3u << ParticleRenderFlags::kUVChannelMaskShift);
            m_Scratch->frameValues[0] = 0.6f;
        }
        SetMeshes({&mesh});
        ASSERT_EQ(Write(2 * stride, 3 * 2), 1u);
        const uint8_t* v0 = m_Vertices.data();
        const uint8_t* v1 = m_Vertices.data() + stride;
        ColorRGBA32 color;
        std::memcpy(&color, v1 + 24, 4);
        EXPECT_EQ(color, ColorRGBA32(200, 100, 50, 255)) << "no mesh colours: the particle colour";
        float uv[6];
        // The 24 bytes from 28 to the end of the vertex: uv[0..1] is set 0 and uv[2..5] is set 1.
        std::memcpy(uv, v1 + 28, sizeof(uv));
        EXPECT_NEAR(uv[0], c.set0[0], 1e-6f);
        EXPECT_NEAR(uv[1], c.set0[1], 1e-6f);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(uv[2 + k], c.set1[k], 1e-5f) << k;
        std::memcpy(uv, v0 + 28, sizeof(uv));
        EXPECT_NEAR(uv[0], 0.0f, 1e-6f) << "tile 2 starts at u 0";
        EXPECT_NEAR(uv[1], 0.0f, 1e-6f) << "the bottom row starts at v 0";
        EXPECT_NEAR(uv[2], c.sheet ? 0.5f : 0.0f, 1e-6f) << "set 1 shows the next tile";
    }
}

// --- Mesh writers ---

TEST_F(MeshWriterTest, VertexLimitByIndexFormat)
{
    // Only the number of vertices matters here, so they all lie at one point and a single triangle
    // serves as the index list.
    auto strip = [](uint32_t vertices) {
        MeshSource s;
        s.positions.assign(vertices, Vector3f(0, 0, 0));
        s.normals.assign(vertices, Vector3f(0, 0, 1));
        s.uv0.assign(vertices, Vector2f(0, 0));
        s.indices = {0, 1, 2};
        return s;
    };
    TestMesh small, huge;
    BuildMesh(small, strip(1000));
    BuildMesh(huge, strip(65535));
    struct Case
    {
        const TestMesh* mesh;
        size_t particles;
        bool device32;
        uint32_t copies;
    };
    // With 16-bit indices the vertex total must stay below 65535. 65 copies of 1000 make 65000 and
    // fit. A mesh of 65535 is refused whole, although its highest index would be only 65534.
    const Case cases[] = {
        {&small, 0, false, 0},   // nothing to write
        {&small, 100, false, 65}, // the 66th would bring the total to 66000
        {&huge, 2, false, 0},    // one copy reaches 65535
        {&small, 100, true, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.particles << " " << c.device32);
        GetGraphicsCaps().m_Has32BitIndexBuffer = c.device32;
        SetParticles(c.particles);
        // The table's index format follows the device capability, so both change together from
        // case to case.
        SetMeshes({c.mesh}, c.device32);
        const size_t vertices = c.mesh->data.GetVertexCount() * c.particles;
        // The extra byte keeps the buffers from being empty with 0 particles, and gives the
        // sentinel check a byte to read when all 100 copies are written. Index room is counted at
        // 4 bytes each, which is more than the 16-bit cases need.
        const uint32_t copies = Write(vertices * kDefaultVertexBytes + 1, 3 * c.particles * 4 + 1);
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(m_Vertices[c.copies * c.mesh->data.GetVertexCount() * kDefaultVertexBytes], kSentinel)
            << "nothing past the last copy";
        if (c.copies == 0)
        {
            EXPECT_EQ(m_Indices[0], kSentinel);
        }
        if (c.device32 && c.copies > 0)
        {
            // Copy 99 starts at vertex 99000, so its last index is 99002, a value 16 bits cannot
            // hold.
            uint32_t last[3];
            std::memcpy(last, m_Indices.data() + 12 * (c.copies - 1), sizeof(last));
            EXPECT_EQ(last[2], 2u + 1000u * (c.copies - 1)) << "32-bit indices past 65535";
        }
    }
}

// Vertex 0 lies at the mesh's origin and vertex 1 one unit along z. The first shows where the copy
// is placed, and the difference between them shows where the mesh's z axis ends up, whatever the
// offset.
TEST_F(MeshWriterTest, TransformCases)
{
    TestMesh point;
    MeshSource source;
    source.positions = {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    source.normals = {Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    source.uv0 = {Vector2f(0, 0), Vector2f(0, 0)};
    source.indices = {0, 1, 1};
    BuildMesh(point, source);
    struct Case
    {
        const char* name;
        ParticleRenderAlignment alignment;
        Vector3f pivot;
        Vector3f velocity;
        Vector3f cameraPosition;
        Vector3f axisZ; // where the mesh's z axis lands
        Vector3f origin;
    };
    // The pivot counts in bounds sizes: z 1 on a depth of 2 moves the copy by -2. With the camera
    // on the particle, or a velocity of zero, there is no direction to turn to, and the mesh's z
    // axis must stay where it is.
    const Case cases[] = {
        {"pivot z 1 on bounds -1..1", ParticleRenderAlignment::World, Vector3f(0, 0, 1), Vector3f(0, 0, 0),
         Vector3f(0, 0, -10), Vector3f(0, 0, 1), Vector3f(0, 0, -2)},
        {"facing from the particle's own place", ParticleRenderAlignment::Facing, Vector3f(0, 0, 0), Vector3f(0, 0, 0),
         Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
        {"velocity at rest", ParticleRenderAlignment::Velocity, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -10),
         Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
        {"velocity along y", ParticleRenderAlignment::Velocity, Vector3f(0, 0, 0), Vector3f(0, 5, 0), Vector3f(0, 0, -10),
         Vector3f(0, 1, 0), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetParticles(1);
        // Must follow SetParticles, which zeroes the velocities.
        for (int a = 0; a < 3; ++a)
            m_Particles.velocity[a][0] = c.velocity[a];
        m_Job.settings.alignment = c.alignment;
        m_Job.settings.pivot = c.pivot;
        // Set by hand, since these bounds come from the job; the mesh's own z runs only from 0 to
        // 1.
        m_Job.settings.meshBoundsMin = Vector3f(-1, -1, -1);
        m_Job.settings.meshBoundsMax = Vector3f(1, 1, 1);
        m_Job.params.cameraPosition = c.cameraPosition;
        SetMeshes({&point});
        ASSERT_EQ(Write(2 * kDefaultVertexBytes, 3 * 2), 1u);
        const Vector3f origin = VertexAt(0).position;
        const Vector3f z = VertexAt(1).position - origin;
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(origin[a], c.origin[a], 1e-5f) << a;
            EXPECT_NEAR(z[a], c.axisZ[a], 1e-5f) << a;
        }
    }
}

// The one vertex is at (1, 1, 1), so each mirrored axis shows as a negative offset, and counting
// signs counts mirrored axes.
TEST_F(MeshWriterTest, FlipIsDrawnPerParticleAndStable)
{
    TestMesh point;
    MeshSource source;
    source.positions = {Vector3f(1, 1, 1)};
    source.normals = {Vector3f(0, 0, 1)};
    source.uv0 = {Vector2f(0, 0)};
    source.indices = {0, 0, 0};
    BuildMesh(point, source);
    constexpr size_t kCount = 64;
    for (const float flip : {0.0f, 1.0f, 0.5f})
    {
        SCOPED_TRACE(flip);
        SetParticles(kCount);
        m_Job.settings.flip = Vector3f(flip, flip, flip);
        SetMeshes({&point});
        std::vector<Vector3f> first;
        // The second pass calls Write again with the same particles, so any difference would have
        // to come from the writer drawing its flips anew.
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_EQ(Write(kCount * kDefaultVertexBytes, 3 * 2 * kCount), kCount);
            int mirrored = 0;
            for (size_t i = 0; i < kCount; ++i)
            {
                const Vector3f offset = VertexAt(i).position - Vector3f(3.0f * i, 0, 0);
                mirrored += (offset.x < 0) + (offset.y < 0) + (offset.z < 0);
                if (frame == 0)
                    first.push_back(offset);
                else
                    EXPECT_EQ(offset, first[i]) << "the same seed mirrors the same axes every frame";
            }
            // 64 particles with three axes give 192 chances. At 0.5 the count must lie strictly
            // between 0 and 192; the fixed seeds make the outcome the same on every run.
            if (flip == 0.0f)
                EXPECT_EQ(mirrored, 0);
            else if (flip == 1.0f)
                EXPECT_EQ(mirrored, static_cast<int>(3 * kCount));
            else
                EXPECT_TRUE(mirrored > 0 && mirrored < static_cast<int>(3 * kCount));
        }
    }
}

// Places one copy with the camera upright and one with it rolled 0.5 radians about its viewing
// axis. The vertex is one unit off that axis, so a copy that follows the roll moves by 2 *
// sin(0.25), about 0.49, well over the 0.1 asked for.
TEST_F(MeshWriterTest, RollCancellationFollowsAllowRoll)
{
    TestMesh point;
    MeshSource source;
    source.positions = {Vector3f(1, 0, 0)};
    source.normals = {Vector3f(0, 0, 1)};
    source.uv0 = {Vector2f(0, 0)};
    source.indices = {0, 0, 0};
    BuildMesh(point, source);
    const float angle = 0.5f;
    // A turn about z as a quaternion takes the sine and cosine of half the angle.
    const Quaternionf roll(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    for (const bool allowRoll : {false, true})
    {
        SCOPED_TRACE(allowRoll);
        Vector3f placed[2];
        for (int turned = 0; turned < 2; ++turned)
        {
            SetParticles(1);
            m_Job.settings.alignment = ParticleRenderAlignment::View;
            m_Job.settings.allowRoll = allowRoll;
            const Quaternionf q = turned != 0 ? roll : Quaternionf::Identity();
            // The rotation and the three axis vectors describe the same camera and must agree, so
            // all are derived from q.
            m_Job.params.cameraRotation = q;
            m_Job.params.cameraRight = RotateVectorByQuaternion(q, Vector3f(1, 0, 0));
            m_Job.params.cameraUp = RotateVectorByQuaternion(q, Vector3f(0, 1, 0));
            m_Job.params.cameraBack = RotateVectorByQuaternion(q, Vector3f(0, 0, 1));
            SetMeshes({&point});
            ASSERT_EQ(Write(kDefaultVertexBytes, 6), 1u);
            placed[turned] = VertexAt(0).position;
        }
        const float moved = Magnitude(placed[1] - placed[0]);
        if (allowRoll)
            EXPECT_GT(moved, 0.1f) << "the copy turns with the camera";
        else
            EXPECT_LT(moved, 1e-4f) << "the camera's roll is taken off";
    }
}

// The same four particles are written as plain copies, which keep particle order, and as instance
// records, which are grouped by mesh.
TEST_F(MeshWriterTest, MultiMeshCopiesByMeshIndex)
{
    TestMesh three, four;
    MeshSource a;
    a.positions.assign(3, Vector3f(0, 0, 0));
    a.normals.assign(3, Vector3f(0, 0, 1));
    a.uv0.assign(3, Vector2f(0, 0));
    a.indices = {0, 1, 2};
    MeshSource b = a;
    b.positions.push_back(Vector3f(0, 0, 0));
    b.normals.push_back(Vector3f(0, 0, 1));
    b.uv0.push_back(Vector2f(0, 0));
    b.indices = {0, 1, 2, 0, 2, 3};
    BuildMesh(three, a);
    BuildMesh(four, b);
    const int32_t choice[4] = {1, 0, 1, 1};
    for (const bool instanced : {false, true})
    {
        SCOPED_TRACE(instanced);
        SetParticles(4);
        m_Particles.EnableMeshIndex();
        for (size_t i = 0; i < 4; ++i)
            m_Particles.meshIndex[i] = choice[i];
        SetMeshes({&three, &four});
        if (!instanced)
        {
            // Meshes 1, 0, 1, 1 need 4 + 3 + 4 + 4 = 15 vertices and 6 + 3 + 6 + 6 = 21 indices.
            ASSERT_EQ(Write(15 * kDefaultVertexBytes, 21 * 2), 4u);
            uint16_t indices[21];
            std::memcpy(indices, m_Indices.data(), sizeof(indices));
            // The copies start at vertices 0, 4, 7 and 11, and each mesh's indices are raised by
            // that start.
            const uint16_t expected[21] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 7, 9, 10, 11, 12, 13, 11, 13, 14};
            for (int k = 0; k < 21; ++k)
                EXPECT_EQ(indices[k], expected[k]) << k;
            continue;
        }
        m_Table.instanced = true;
        m_Table.instanceStride = 56;
        // The counts must match the choices above: mesh 0 is drawn once, in slot 0, and mesh 1
        // three times, in slots 1 to 3.
        m_Table.meshes[0].instanceCount = 1;
        m_Table.meshes[1].instanceCount = 3;
        ASSERT_EQ(Write(4 * 56, 0), 4u);
        const float expectedX[4] = {3.0f, 0.0f, 6.0f, 9.0f}; // mesh 0's copy, then mesh 1's in draw order
        for (size_t slot = 0; slot < 4; ++slot)
        {
            // A record is 56 bytes. Float 9 holds the x of the particle's place, and the colour
            // sits at byte 48.
            float record[14];
            std::memcpy(record, m_Vertices.data() + 56 * slot, sizeof(record));
            EXPECT_EQ(record[9], expectedX[slot]) << slot;
            EXPECT_EQ(record[0], 1.0f) << "column 0 of L";
            ColorRGBA32 color;
            std::memcpy(&color, m_Vertices.data() + 56 * slot + 48, 4);
            EXPECT_EQ(color, ColorRGBA32(255, 255, 255, 255));
        }
    }
}
// Meshes of different channels taken in turns: each copy reads its own mesh's channels and fallbacks,
// none those of the mesh copied before it.
TEST_F(MeshWriterTest, MeshesTakenInTurnsCopyTheirOwnChannels)
{
    // One mesh has normals, green vertices and a UV set; the other has positions only, so every
    // other stream of its copies must come from fallbacks.
    TestMesh coloured, bare;
    MeshSource a;
    a.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    a.normals.assign(3, Vector3f(0, 0, 1));
    a.colors.assign(3, ColorRGBA32(0, 255, 0, 255));
    a.uv0.assign(3, Vector2f(0.25f, 0.75f));
    a.indices = {0, 1, 2};
    MeshSource b;
    b.positions = {Vector3f(0, 0, 5), Vector3f(1, 0, 5), Vector3f(1, 1, 5), Vector3f(0, 1, 5)};
    b.indices = {0, 1, 2, 0, 2, 3};
    BuildMesh(coloured, a);
    BuildMesh(bare, b);
    struct Copy
    {
        int32_t mesh;
        const MeshSource* source;
    };
    // The bare mesh comes both first and after the coloured one, so green, a normal or a UV left
    // over from the previous copy would show in the third.
    const Copy copies[] = {{1, &b}, {0, &a}, {1, &b}, {0, &a}};
    SetParticles(std::size(copies));
    m_Particles.EnableMeshIndex();
    for (size_t i = 0; i < std::size(copies); ++i)
        m_Particles.meshIndex[i] = copies[i].mesh;
    SetMeshes({&coloured, &bare});
    // 4 + 3 + 4 + 3 = 14 vertices and 6 + 3 + 6 + 3 = 18 indices.
    ASSERT_EQ(Write(14 * kDefaultVertexBytes, 18 * 2), 4u);
    // Counted across all copies, because the meshes differ in size and a copy's first vertex
    // cannot be had from i alone.
    size_t vertex = 0;
    for (size_t i = 0; i < std::size(copies); ++i)
    {
        const MeshSource& source = *copies[i].source;
        for (size_t v = 0; v < source.positions.size(); ++v, ++vertex)
        {
            SCOPED_TRACE(testing::Message() << "copy " << i << " vertex " << v);
            const CopiedVertex out = VertexAt(vertex);
            const Vector3f expected = source.positions[v] + Vector3f(3.0f * static_cast<float>(i), 0, 0);
            EXPECT_NEAR(out.position.x, expected.x, 1e-5f);
            EXPECT_NEAR(out.position.y, expected.y, 1e-5f);
            EXPECT_NEAR(out.position.z, expected.z, 1e-5f);
            const bool hasNormals = !source.normals.empty();
            // Missing normals are written as zero, not as some default direction.
            EXPECT_NEAR(out.normal.z, hasNormals ? 1.0f : 0.0f, 1e-5f);
            // The particles are white, so the mesh's green must come out unchanged and the bare
            // mesh's copies must be white.
            EXPECT_EQ(out.color, source.colors.empty() ? ColorRGBA32(255, 255, 255, 255) : source.colors[v]);
            float uv[2];
            std::memcpy(uv, m_Vertices.data() + vertex * kDefaultVertexBytes + 28, sizeof(uv));
            const Vector2f expectedUV = source.uv0.empty() ? Vector2f(0, 0) : source.uv0[v];
            EXPECT_EQ(uv[0], expectedUV.x);
            EXPECT_EQ(uv[1], expectedUV.y);
        }
    }
}
} // namespace ParticleMeshWritersTests
