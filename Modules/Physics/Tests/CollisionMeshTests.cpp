// From engine mesh to kit collision mesh: extraction with welding, the memory stream's growth and cut
// reads, the fast cooker's parameters, convex and triangle cooking with their transforms and options,
// and the cooked byte form against meshes made directly.
#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/CollisionMeshData.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace PhysicsTests
{
namespace
{
// Checks the path from an engine mesh to a physics collision mesh, and the byte form in between.
// The fixture owns the source meshes: MakeMesh and MakeCube register them, and TearDown destroys
// them. Collision meshes made from them are held in KitMesh, which releases them at the end of the
// test's scope, before TearDown runs. The tests go from extraction through the stream and cooker
// settings to cooking itself, and end with cooked bytes being read back, whole, cut short or
// altered. Many of them clear m_Log first, so that the entries counted afterwards come from the
// calls under test.
class CollisionMeshTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        // The meshes go before the base fixture is torn down, so DestroySingleObject still runs in
        // the set-up environment.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        PhysicsTest::TearDown();
    }

    // Empty lists skip their setter, so MakeMesh(name, {}, {}) gives a mesh with no vertices at
    // all. The reference stays valid until TearDown, and a test must not destroy the mesh itself.
    Mesh& MakeMesh(const char* name, const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& indices)
    {
        Mesh& mesh = *Mesh::CreateMesh(name);
        // Registered before it is filled, so TearDown finds it however the rest of the test goes.
        m_Meshes.push_back(&mesh);
        if (!vertices.empty())
            mesh.SetVertices(vertices.data(), vertices.size());
        if (!indices.empty())
            mesh.SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles);
        return mesh;
    }

    // A unit cube about the origin: 8 corners, 12 outward triangles.
    Mesh& MakeCube(const char* name)
    {
        std::vector<Vector3f> corners;
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
        // 101) is (0.5, -0.5, 0.5). The index list below depends on this numbering.
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
        // Two triangles per face, in the order -z, +z, -y, +y, -x, +x. For example 0, 2, 1 has the
        // edges (0, 1, 0) and (1, 0, 0), whose cross product is (0, 0, -1), pointing out of the -z
        // face.
        const std::vector<uint32_t> triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        return MakeMesh(name, corners, triangles);
    }

    // Raw pointers to the meshes from MakeMesh, destroyed in TearDown.
    std::vector<Mesh*> m_Meshes;
};

// Lets a unique_ptr give meshes back through ReleaseKitMesh instead of delete, also when a failed
// ASSERT leaves the test early.
struct KitMeshDeleter
{
    void operator()(physx::PxBase* mesh) const { ReleaseKitMesh(mesh); }
};
using KitMesh = std::unique_ptr<physx::PxBase, KitMeshDeleter>;

// The cast is unchecked and the pointer is dereferenced, so the caller must pass a mesh that is
// not null.
const physx::PxCollisionMesh& AsMesh(const KitMesh& mesh)
{
    return *static_cast<const physx::PxCollisionMesh*>(mesh.get());
}

// One ray against a kit mesh at the identity pose.
physx::PxRaycastHit Cast(const physx::PxBase& mesh, const physx::PxVec3& origin, const physx::PxVec3& direction,
                         bool& hit)
{
    physx::PxRaycastHit result;
    // Points at one of the two locals below, which is why both are declared at function scope: the
    // chosen one must still exist when raycast reads it.
    const physx::PxGeometry* geometry = nullptr;
    physx::PxConvexMeshGeometry convex;
    physx::PxTriangleMeshGeometry triangles;
    // Any type other than a convex mesh is taken as a triangle mesh. The assignment inside the
    // parentheses fills the local and yields it, so its address can be taken. The const_cast is
    // there because the geometry constructors want a pointer to a non-const mesh.
    if (mesh.getConcreteType() == physx::PxConcreteType::eCONVEX_MESH)
        geometry = &(convex = physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(const_cast<physx::PxBase*>(&mesh))));
    else
        geometry = &(triangles = physx::PxTriangleMeshGeometry(
                         static_cast<physx::PxTriangleMesh*>(const_cast<physx::PxBase*>(&mesh))));
    // Asks for at most one hit within 100 units, so the count returned is 0 or 1. On a miss the
    // result holds no hit data, and the caller must look at the flag first.
    hit = physx::PxGeometryQuery::raycast(origin, direction, *geometry, physx::PxTransform(), 100.0f,
                                          physx::PxHitFlags(physx::PxHitFlag::eDEFAULT), 1, &result) == 1;
    return result;
}
} // namespace

TEST_F(CollisionMeshTest, ExtractionWeldsEqualPositionsUnlessAskedNotTo)
{
    // Vertices 1 and 3 share a position.
    Mesh& mesh = MakeMesh("Quad", {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
                          {0, 1, 2, 2, 3, 0});
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    ASSERT_TRUE(ExtractCollisionData(mesh, vertices, indices, remap, 0));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[2], Vector3f(0, 1, 0)) << "first occurrences in mesh order";
    ASSERT_EQ(remap.size(), 4u);
    // The remap has one entry for each mesh vertex, giving its place in the welded list. Vertex 3
    // equals vertex 1 and maps to 1, so the mesh indices 2, 3, 0 come out as 2, 1, 0.
    EXPECT_EQ(std::vector<uint32_t>(remap.begin(), remap.end()), (std::vector<uint32_t>{0, 1, 2, 1}));
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));

    // The arrays still hold the first result. Four vertices afterwards, not seven, show that the
    // call replaces their contents.
    ASSERT_TRUE(ExtractCollisionData(mesh, vertices, indices, remap, CollisionExtraction::kNoWelding));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));

    // Positions equal as numbers but not bit for bit stay apart.
    Mesh& signs = MakeMesh("Signs", {Vector3f(0, 0, 0), Vector3f(-0.0f, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    // -0.0f == 0.0f is true, yet the sign bit differs. Welding compares bits, so all three
    // vertices remain.
    ASSERT_TRUE(ExtractCollisionData(signs, vertices, indices, remap, 0));
    EXPECT_EQ(vertices.size(), 3u);

    // Cleared so that the empty log below speaks for this one call.
    m_Log.Clear();
    Mesh& empty = MakeMesh("Empty", {}, {});
    EXPECT_FALSE(ExtractCollisionData(empty, vertices, indices, remap, 0));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "a mesh without vertices is not an error";

    mesh.SetIsReadable(false);
    // Unlike the empty mesh, an unreadable one is reported, with its name. The asset path is empty
    // for a mesh created in memory.
    EXPECT_FALSE(ExtractCollisionData(mesh, vertices, indices, remap, 0));
    EXPECT_EQ(CountEntries("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. "
                           "Mesh asset path \"\" Mesh name \"Quad\""),
              1);
}

TEST_F(CollisionMeshTest, StreamsGrowByTheRuleAndCutReadsAtTheCapacity)
{
    struct Case
    {
        uint32_t capacity;
        std::vector<uint32_t> writes;
        // Capacity after all writes. It also decides the expected ownership: if it differs from
        // the starting capacity, the stream has grown and holds a buffer of its own.
        uint32_t grownCapacity;
    };
    // Growth is added to the old capacity. A write of up to 4096 bytes adds 4096, and a larger one
    // adds twice its size, so 4096 gives 4096 but 5000 gives 10000. Reaching the capacity is
    // enough to grow: after 4000 bytes the capacity is 4096, and 96 more land exactly on it,
    // giving 8192. With a 100-byte buffer, 50 + 60 passes the end and gives 4196.
    const Case cases[] = {
        {0, {10}, 4096},           // a small write grows by 4096
        {0, {5000}, 10000},        // a large one by twice its size
        {0, {4000, 96}, 8192},     // the write that reaches the capacity grows it
        {0, {4096}, 4096},         // exactly the minimum growth
        {100, {50}, 100},          // fits: the caller's buffer, not owned
        {100, {50, 60}, 100 + 4096},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " first write " << c.writes[0]);
        std::vector<uint8_t> callerBuffer(c.capacity);
        // With capacity 0 the stream starts from a null buffer and must allocate on the first
        // write. Otherwise it works in callerBuffer, which is declared first and so outlives it.
        MemoryStream stream(c.capacity > 0 ? callerBuffer.data() : nullptr, c.capacity, kMemPhysics);
        std::vector<uint8_t> expected;
        for (uint32_t count : c.writes)
        {
            std::vector<uint8_t> bytes(count);
            // Values carry on from the position in the whole stream, modulo 256, so a write put in
            // the wrong place shows up in the memcmp. In the 4000 + 96 case the second write
            // starts with 4000 mod 256 = 160.
            for (uint32_t i = 0; i < count; ++i)
                bytes[i] = static_cast<uint8_t>(expected.size() + i);
            EXPECT_EQ(stream.write(bytes.data(), count), count);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(stream.GetCapacity(), c.grownCapacity);
        EXPECT_EQ(stream.GetLength(), expected.size());
        EXPECT_EQ(stream.OwnsBuffer(), c.grownCapacity != c.capacity);
        EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected.data(), expected.size()), 0) << "growth keeps the bytes";
    }

    uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStream reader(ten, sizeof(ten), kMemPhysics);
    uint8_t out[8] = {};
    EXPECT_EQ(reader.read(out, 6), 6u);
    // Six of the ten bytes are gone, so a request for 8 yields the last 4, values 6 to 9, at the
    // start of out. A further read returns 0 instead of failing.
    EXPECT_EQ(reader.read(out, 8), 4u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);
    EXPECT_EQ(reader.read(out, 8), 0u);
    EXPECT_FALSE(reader.OwnsBuffer());
}

TEST_F(CollisionMeshTest, FastCookerHoldsTheFixedParametersOrWarnsWithoutAFoundation)
{
    FastCooker cooker(GetPhysXContext().m_Foundation);
    ASSERT_NE(cooker.GetCooking(), nullptr);
    const physx::PxCookingParams& params = cooker.GetCooking()->getParams();
    EXPECT_EQ(params.targetPlatform, physx::PxPlatform::eARM);
    EXPECT_EQ(params.skinWidth, 0.025f);
    EXPECT_EQ(params.areaTestEpsilon, 0.06f);
    EXPECT_EQ(params.planeTolerance, 0.0007f);
    EXPECT_EQ(params.scale.mass, 1000.0f);
    EXPECT_EQ(params.scale.speed, 10.0f);
    EXPECT_EQ(params.meshCookingHint, physx::PxMeshCookingHint::eCOOKING_PERFORMANCE);
    EXPECT_EQ(params.midphaseDesc, physx::PxMeshMidPhase::eLAST);
    EXPECT_EQ(params.gaussMapLimit, 32u);
    // Since the object is separate, the fixed parameters above do not touch those of the shared
    // cooking object.
    EXPECT_NE(cooker.GetCooking(), GetPhysicsCooking()) << "a cooking object of its own";

    m_Log.Clear();
    // A null foundation does not stop construction. The cooker simply has no cooking object, so
    // users must check GetCooking() for null.
    FastCooker none(nullptr);
    EXPECT_EQ(none.GetCooking(), nullptr);
    EXPECT_EQ(CountEntries("Could not initialize FastCooker because PxFoundation is null."), 1);
}

TEST_F(CollisionMeshTest, AFlatConvexCookFailsWithTheZeroAreaMessageAndLeavesNoBytes)
{
    // All four points lie in the plane y = 0, so they span no volume and no hull can be built from
    // them.
    Mesh& flat = MakeMesh("FlatPlate", {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)},
                          {0, 1, 2, 2, 1, 3});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Filled beforehand, so that an empty array afterwards proves the failed cook cleared it.
    bytes.resize(7);
    m_Log.Clear();
    EXPECT_FALSE(CookMeshToBytes(flat, true, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(CountEntries("Failed to create Convex Mesh from source mesh \"FlatPlate\". Couldn't pick 4 vertices that "
                           "don't form a single zero-area triangle."),
              1);
    // Exactly one entry, tied to the source mesh by its instance ID.
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_EQ(m_Log.GetEntries()[0].instanceID, flat.GetInstanceID());

    EXPECT_TRUE(CookMeshToBytes(flat, false, bytes)) << "as triangles the plate cooks";
    EXPECT_FALSE(bytes.empty());
    // The cook switches the shared object to ePC and puts eARM back. getParams shows what is left,
    // getParamsOfLastCook what the cook really used.
    EXPECT_EQ(GetPhysicsCooking()->getParams().targetPlatform, physx::PxPlatform::eARM) << "restored after the cook";
    EXPECT_EQ(GetPhysicsCooking()->getParamsOfLastCook().targetPlatform, physx::PxPlatform::ePC);
}

TEST_F(CollisionMeshTest, MirroringFlagsFlipTheTrianglesAndFlagsZeroKeepTheStoredVertices)
{
    Mesh& mesh = MakeMesh("Tri", {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0)}, {0, 1, 2});
    Matrix3x3f mirror;
    // Reverses x, so the first vertex moves from x = 1 to x = -1 whenever the matrix is applied.
    mirror.Get(0, 0) = -1.0f;
    struct Case
    {
        int32_t flags;
        std::vector<uint32_t> triangle;
        float firstX;
    };
    // Mirroring turns a triangle's winding round, and swapping its last two indices turns it back.
    // Only the flag decides this, not the matrix: flags 2 with this mirror matrix moves the vertex
    // to -1 but keeps 0, 1, 2. Code passing a mirroring matrix must therefore set kMirrored as
    // well. With kAsStored the matrix is ignored and x stays 1.
    const Case cases[] = {
        {MeshCookingTransform::kAsStored, {0, 1, 2}, 1.0f},
        {MeshCookingTransform::kMirrored, {0, 2, 1}, -1.0f},
        {MeshCookingTransform::kMirrored | 2, {0, 2, 1}, -1.0f},
        {2, {0, 1, 2}, -1.0f}, // transformed, not mirrored by the flags
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        KitMesh made(CreateKitMesh(mesh, false, mirror, c.flags, 0));
        ASSERT_NE(made, nullptr);
        const physx::PxCollisionMesh& kit = AsMesh(made);
        ASSERT_EQ(kit.getNbTriangles(), 1u);
        // Compared in stored order, so the same winding begun at another corner would fail too.
        EXPECT_EQ(std::vector<uint32_t>(kit.getTriangles(), kit.getTriangles() + 3), c.triangle);
        EXPECT_EQ(kit.getVertices()[0].x, c.firstX);
    }
}

TEST_F(CollisionMeshTest, CookingOptionsSetTheHintAndCleaningForTheCallOnly)
{
    Mesh& cube = MakeCube("Cube");
    physx::PxCooking& cooking = *GetPhysicsCooking();
    // A copy, not a reference: getParams returns a reference to the live parameters, and comparing
    // that with itself later would prove nothing.
    const physx::PxCookingParams before = cooking.getParams();
    // A live mesh, or the byte form cooked with the options.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Each cooked call overwrites the shared bytes array. Further down, the welded mesh is still
    // read after the unwelded one has been cooked, so a mesh made from bytes must not depend on
    // them afterwards.
    auto make = [&](Mesh& mesh, bool convex, int32_t options, bool cooked) {
        if (!cooked)
            return KitMesh(CreateKitMeshWithOptions(mesh, convex, options, Matrix3x3f(), 0));
        if (!CookMeshToBytes(mesh, convex, bytes, options))
            return KitMesh();
        return KitMesh(CreateKitMeshFromCookedData(convex, bytes.data(), bytes.size()));
    };
    struct Case
    {
        int32_t options;
        physx::PxU32 hint;
        bool cleaningDisabled;
    };
    // Bits 2 and 4 are always set or cleared together here: with both, the hint is
    // eSIM_PERFORMANCE and cleaning stays on; with neither, it is eCOOKING_PERFORMANCE and
    // cleaning is off. Adding 8 (6 to 14, 0 to 8) changes neither value, as it governs only the
    // welding checked below.
    const Case cases[] = {
        {6, physx::PxMeshCookingHint::eSIM_PERFORMANCE, false},
        {0, physx::PxMeshCookingHint::eCOOKING_PERFORMANCE, true},
        {14, physx::PxMeshCookingHint::eSIM_PERFORMANCE, false},
        {8, physx::PxMeshCookingHint::eCOOKING_PERFORMANCE, true},
    };
    for (const Case& c : cases)
        for (const bool convex : {false, true})
            for (const bool cooked : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "options " << c.options << " convex " << convex << " cooked " << cooked);
            KitMesh made = make(cube, convex, c.options, cooked);
            ASSERT_NE(made, nullptr);
            // Taken from the cook itself, since by now the shared parameters have been put back.
            const physx::PxCookingParams& used = cooking.getParamsOfLastCook();
            EXPECT_EQ(used.meshCookingHint, c.hint);
            EXPECT_EQ((used.meshPreprocessParams & physx::PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH) != 0,
                      c.cleaningDisabled);
            const physx::PxCookingParams& after = cooking.getParams();
            EXPECT_EQ(after.meshCookingHint, before.meshCookingHint);
            EXPECT_EQ(after.meshPreprocessParams, before.meshPreprocessParams);
            EXPECT_EQ(after.targetPlatform, before.targetPlatform);
        }

    // Without option 8 the engine welds first: two triangles stored apart share an edge after it.
    Mesh& apart = MakeMesh("Apart",
                           {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0),
                            Vector3f(1, 1, 0), Vector3f(0, 1, 0)},
                           {0, 2, 1, 3, 5, 4});
    for (const bool cooked : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "cooked " << cooked);
        // The corners (1, 0, 0) and (0, 1, 0) are each stored twice, so welding takes six vertices
        // to four. Options 14 are 6 plus 8 and keep all six.
        KitMesh welded = make(apart, false, 6, cooked);
        KitMesh unwelded = make(apart, false, 14, cooked);
        ASSERT_NE(welded, nullptr);
        ASSERT_NE(unwelded, nullptr);
        EXPECT_EQ(AsMesh(welded).getNbVertices(), 4u);
        EXPECT_EQ(AsMesh(unwelded).getNbVertices(), 6u);
    }
    ASSERT_TRUE(CookMeshToBytes(apart, false, bytes));
    KitMesh asStored(CreateKitMeshFromCookedData(false, bytes.data(), bytes.size()));
    EXPECT_EQ(AsMesh(asStored).getNbVertices(), 4u) << "without options the vertices are welded";
    EXPECT_EQ(cooking.getParamsOfLastCook().meshCookingHint, before.meshCookingHint) << "and the parameters kept";
}

TEST_F(CollisionMeshTest, ConvexDescriptionsAlwaysCarryTheHullLimits)
{
    // One count below the limit of 255 and two above it: the limits do not follow the number of
    // points.
    for (const size_t count : {size_t(4), size_t(300), size_t(1000)})
    {
        dynamic_array<Vector3f> vertices(kMemTempAlloc);
        vertices.resize(count);
        const physx::PxConvexMeshDesc desc = MakeConvexMeshDesc(vertices);
        EXPECT_EQ(desc.vertexLimit, 255);
        EXPECT_EQ(desc.quantizedCount, 255);
        EXPECT_EQ(desc.points.count, count);
        // Three 4-byte floats with no padding, so the cooker can step through the Vector3f array
        // directly.
        EXPECT_EQ(desc.points.stride, 12u);
        // Only points are supplied, no polygons. This flag makes the cooker compute the hull from
        // them, and without it the description would be incomplete.
        EXPECT_TRUE(desc.flags.isSet(physx::PxConvexFlag::eCOMPUTE_CONVEX));
    }
}

TEST_F(CollisionMeshTest, CookedBytesMakeMeshesThatAnswerRaysAsDirectlyMadeOnes)
{
    Mesh& cube = MakeCube("Cube");
    // Each row is an origin and a direction. The fourth ray starts beside the cube and misses,
    // while the fifth passes just inside the edge, at 0.49 of 0.5. The hitting rays stay off the
    // diagonal shared by a face's two triangles, so each meets one triangle clearly.
    const physx::PxVec3 rays[][2] = {
        {physx::PxVec3(0.1f, 5, 0.2f), physx::PxVec3(0, -1, 0)},       {physx::PxVec3(5, 0.2f, 0.1f), physx::PxVec3(-1, 0, 0)},
        {physx::PxVec3(0.3f, 0.1f, -4), physx::PxVec3(0, 0, 1)}, {physx::PxVec3(2, 2, 2), physx::PxVec3(0, 1, 0)},
        {physx::PxVec3(0, -3, 0.49f), physx::PxVec3(0, 1, 0)},
    };
    for (const bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(CookMeshToBytes(cube, convex, bytes));
        // An exact-size block, so that a read past its end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        KitMesh fromBytes(CreateKitMeshFromCookedData(convex, exact.get(), bytes.size()));
        // Option 8, part of 14, turns welding off, but the cube's eight corners are all different,
        // so both meshes get the same vertices.
        KitMesh direct(CreateKitMeshWithOptions(cube, convex, 14, Matrix3x3f(), 0));
        ASSERT_NE(fromBytes, nullptr);
        ASSERT_NE(direct, nullptr);
        int hits = 0;
        for (const auto& ray : rays)
        {
            bool hitBytes = false;
            bool hitDirect = false;
            const physx::PxRaycastHit a = Cast(*fromBytes, ray[0], ray[1], hitBytes);
            const physx::PxRaycastHit b = Cast(*direct, ray[0], ray[1], hitDirect);
            // An ASSERT, because distance and normal can only be compared when both rays hit or
            // both miss.
            ASSERT_EQ(hitBytes, hitDirect);
            hits += hitBytes ? 1 : 0;
            if (!hitBytes)
                continue;
            EXPECT_NEAR(a.distance, b.distance, 1e-6f);
            // For unit normals a dot product of 1 means the same direction.
            EXPECT_NEAR(a.normal.dot(b.normal), 1.0f, 1e-6f);
        }
        EXPECT_EQ(hits, 4) << "the ray beside the cube misses";
        bool hit = false;
        // From y = 5 down to the top face at y = 0.5.
        EXPECT_NEAR(Cast(*fromBytes, rays[0][0], rays[0][1], hit).distance, 4.5f, 1e-5f);

        // Every cut of the bytes fails cleanly, as does the other kind.
        m_Log.Clear();
        // Lengths 0 to 63 are tried one by one, which covers the 24-byte header and the first
        // vertices. After that the step is 37 (64, 101, 138), an odd number, so cuts also fall
        // inside 4-byte values. The full length is not reached.
        for (size_t length = 0; length < bytes.size(); length += (length < 64 ? 1 : 37))
        {
            std::unique_ptr<uint8_t[]> cut(new uint8_t[length + 1]);
            std::memcpy(cut.get(), bytes.data(), length);
            EXPECT_EQ(CreateKitMeshFromCookedData(convex, cut.get(), length), nullptr) << length << " bytes";
        }
        EXPECT_EQ(CreateKitMeshFromCookedData(!convex, exact.get(), bytes.size()), nullptr);
        EXPECT_GT(CountEntries("the cooked mesh data is cut short"), 0);
        // Exactly one, from the call with !convex: none of the cuts may be mistaken for the other
        // kind.
        EXPECT_EQ(CountEntries("the cooked mesh data is of the other mesh kind"), 1);
    }
}

TEST_F(CollisionMeshTest, InconsistentCookedBytesAreRefusedWithTheirReason)
{
    Mesh& cube = MakeCube("Cube");
    dynamic_array<uint8_t> cooked(kMemTempAlloc);
    ASSERT_TRUE(CookMeshToBytes(cube, false, cooked));
    const std::vector<uint8_t> good(cooked.begin(), cooked.end());
    // Six 32-bit values make up the 24-byte header. By the offsets used below they are magic,
    // version, kind, vertex count, triangle count and remap count.
    uint32_t header[6];
    std::memcpy(header, good.data(), sizeof(header));
    // Vertices follow the header at 12 bytes each, and the indices come after them. With eight
    // vertices the first index is at 24 + 96 = 120.
    const size_t firstIndex = 24 + header[3] * 12;
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
        const char* reason;
    };
    // The order of the checks matters, since one change can break several rules. A triangle count
    // raised by 1000 also makes the data too short, yet the remap mismatch must be the reason
    // given. The huge vertex count has to be refused by the limit, as 12 times it overflows 32
    // bits. The index case uses the vertex count itself, the smallest index out of range, and
    // 0x7F800000 is the float infinity, put in the first vertex's x.
    const Case cases[] = {
        {"magic", 0, 0x12345678u, "not cooked mesh data"},
        {"version", 4, 9, "an unknown format version"},
        {"kind", 8, 2, "an unknown mesh kind"},
        {"vertex count", 12, header[3] - 1, "longer than its counts say"},
        {"huge vertex count", 12, 0xFFFFFFF0u, "more vertices or triangles than a mesh may have"},
        {"triangle count", 16, header[4] + 1000, "a remap table of another length than the triangles"},
        {"remap count", 20, 3, "a remap table of another length than the triangles"},
        {"index", firstIndex, header[3], "an index outside the vertices"},
        {"vertex", 24, 0x7F800000u, "a vertex that is not finite"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so it carries one altered value and nothing from the
        // case before.
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, sizeof(c.value));
        m_Log.Clear();
        EXPECT_EQ(CreateKitMeshFromCookedData(false, bad.data(), bad.size()), nullptr);
        EXPECT_EQ(CountEntries(c.reason), 1);
    }
    // The unaltered bytes still load, so the refusals above come from the altered values alone.
    KitMesh intact(CreateKitMeshFromCookedData(false, good.data(), good.size()));
    ASSERT_NE(intact, nullptr);
    // The bytes were cooked with convex false, which makes this downcast valid.
    const physx::PxTriangleMesh& triangles = static_cast<const physx::PxTriangleMesh&>(AsMesh(intact));
    ASSERT_NE(triangles.getTrianglesRemap(), nullptr);
    // Entry 11 belongs to the last of the cube's 12 triangles. That it maps to itself shows the
    // last triangle kept its place.
    EXPECT_EQ(triangles.getTrianglesRemap()[11], 11u) << "the remap table survives the byte form";
}
} // namespace PhysicsTests
