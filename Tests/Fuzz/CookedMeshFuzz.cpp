// The physics kit's cooked mesh bytes on any input: the reader either refuses them with a reason or
// gives data whose every index lies inside its vertices, whose remap table matches its triangles, and
// which writes back to the same bytes; such data then makes a live mesh of its kind that answers world
// bounds and ray casts. The input is copied to a heap block of its own size, so that a read past its
// end is caught.
#include "StandIns/PhysicsKit/PxPhysicsAPI.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace CookedMeshFuzz
{
// Aborts in all builds, unlike assert, which NDEBUG removes, so a broken rule ends the process
// where the fuzzer sees it.
void Check(bool condition)
{
    if (!condition)
        abort();
}

class Allocator final : public physx::PxAllocatorCallback
{
public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // 16: a request for 20 bytes takes 32.
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

class Errors final : public physx::PxErrorCallback
{
public:
    // Messages are dropped; the verdict comes from return values and Check alone.
    void reportError(physx::PxErrorCode::Enum, const char*, const char*, int) override {}
};

class ByteSink final : public physx::PxOutputStream
{
public:
    // Appends and reports the full count, so a writer does not see a short write here.
    physx::PxU32 write(const void* source, physx::PxU32 count) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(source);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
        return count;
    }
    std::vector<uint8_t> m_Bytes;
};

// The live foundation (a process that started the engine has one), else one of our own.
physx::PxFoundation& Foundation()
{
    // Static because the foundation is handed references to both and outlives this call, serving
    // later inputs too.
    static Allocator s_Allocator;
    static Errors s_Errors;
    physx::PxFoundation* foundation = physx::PxGetFoundation();
    if (foundation == nullptr)
        foundation = physx::PxCreateFoundation(physx::PX_FOUNDATION_VERSION, s_Allocator, s_Errors);
    Check(foundation != nullptr);
    return *foundation;
}

// Passes when rays miss; only a reported hit has its distance checked. The bounds are computed for
// the sake of running that code, and their value is dropped.
void Exercise(const physx::PxGeometry& geometry)
{
    const physx::PxTransform pose(physx::PxVec3(0.5f, -1.0f, 2.0f));
    physx::PxGeometryQuery::getWorldBounds(geometry, pose);
    const physx::PxVec3 directions[] = {physx::PxVec3(0, -1, 0), physx::PxVec3(1, 0, 0), physx::PxVec3(0, 0, 1)};
    for (const physx::PxVec3& direction : directions)
    {
        physx::PxRaycastHit hit;
        // Starting 50 units back with a reach of 100 centres the ray on the pose: for direction
        // (0, -1, 0) it runs from (0.5, 49, 2) down to (0.5, -51, 2).
        const physx::PxVec3 origin = pose.p - direction * 50.0f;
        if (physx::PxGeometryQuery::raycast(origin, direction, geometry, pose, 100.0f,
                                            physx::PxHitFlags(physx::PxHitFlag::eDEFAULT), 1, &hit) == 1)
            Check(hit.distance >= 0.0f && hit.distance <= 100.0f);
    }
}
} // namespace CookedMeshFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    using namespace CookedMeshFuzz;
    // At least one byte is allocated, and the copy is skipped for empty input, whose pointer may
    // be null.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size > 0 ? size : 1]);
    if (size > 0)
        std::memcpy(copy.get(), bytes, size);
    physx::PxCookedMeshData data;
    const char* error = nullptr;
    if (!data.read(copy.get(), size, error))
    {
        Check(error != nullptr);
        return 0;
    }
    for (const physx::PxU32 index : data.indices)
        Check(index < data.vertices.size());
    // One remap entry per triangle, or none at all: 36 indices go with 12 entries.
    Check(data.remap.empty() || data.remap.size() * 3 == data.indices.size());
    ByteSink sink;
    Check(data.write(sink));
    // Compared before the mesh is made, because making it moves the data away.
    Check(sink.m_Bytes.size() == size && (size == 0 || std::memcmp(sink.m_Bytes.data(), copy.get(), size) == 0));

    physx::PxFoundation& foundation = Foundation();
    if (data.kind == physx::PxConcreteType::eCONVEX_MESH)
    {
        physx::PxConvexMesh* mesh = physx::PxMakeConvexMesh(foundation, std::move(data));
        Exercise(physx::PxConvexMeshGeometry(mesh, physx::PxMeshScale(physx::PxVec3(1.0f, 2.0f, 0.5f))));
        mesh->release();
    }
    else
    {
        physx::PxTriangleMesh* mesh = physx::PxMakeTriangleMesh(foundation, std::move(data));
        // The negative x scale mirrors the mesh, which reverses its winding, so the ray casts meet
        // that case as well.
        Exercise(physx::PxTriangleMeshGeometry(mesh, physx::PxMeshScale(physx::PxVec3(-1.0f, 1.0f, 3.0f))));
        // The geometry holding the mesh pointer was a temporary of the line above and is gone by
        // now.
        mesh->release();
    }
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <string>

namespace CookedMeshFuzz
{
using SerializeFuzzSeeds::WriteSeed;

// The unit cube's corners and outward triangles, cooked by the kit.
std::vector<uint8_t> CookCube(physx::PxCooking& cooking, bool convex, bool flip)
{
    std::vector<physx::PxVec3> corners;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: corner 5 is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        corners.push_back(physx::PxVec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    // Counter-clockwise seen from outside: 0, 2, 1 gives a normal along -z, on the face at z =
    // -0.5.
    const physx::PxU32 triangles[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    ByteSink sink;
    if (convex)
    {
        physx::PxConvexMeshDesc desc;
        desc.points = {static_cast<physx::PxU32>(corners.size()), sizeof(physx::PxVec3), corners.data()};
        // Only points are supplied, so the cooker has to work out the hull's faces. The flip
        // argument has no effect on this branch.
        desc.flags = physx::PxConvexFlags(physx::PxConvexFlag::eCOMPUTE_CONVEX);
        Check(cooking.cookConvexMesh(desc, sink));
    }
    else
    {
        physx::PxTriangleMeshDesc desc;
        desc.points = {static_cast<physx::PxU32>(corners.size()), sizeof(physx::PxVec3), corners.data()};
        desc.triangles = {12, 3 * sizeof(physx::PxU32), triangles};
        if (flip)
            desc.flags = physx::PxMeshFlags(physx::PxMeshFlag::eFLIPNORMALS);
        Check(cooking.cookTriangleMesh(desc, sink));
    }
    return sink.m_Bytes;
}
} // namespace CookedMeshFuzz

int main(int argc, char** argv)
{
    using namespace CookedMeshFuzz;
    const std::string folder = argc > 1 ? argv[1] : ".";
    physx::PxFoundation& foundation = Foundation();
    physx::PxCooking* cooking =
        physx::PxCreateCooking(physx::PX_PHYSICS_VERSION, foundation, physx::PxCookingParams(physx::PxTolerancesScale()));
    Check(cooking != nullptr);
    const std::vector<uint8_t> triangles = CookCube(*cooking, false, false);
    const std::vector<uint8_t> flipped = CookCube(*cooking, false, true);
    const std::vector<uint8_t> hull = CookCube(*cooking, true, false);
    physx::PxCookingParams noRemap = cooking->getParams();
    noRemap.suppressTriangleMeshRemapTable = true;
    // Set after the first three cooks, so that only the last one runs with the remap table
    // suppressed.
    cooking->setParams(noRemap);
    const std::vector<uint8_t> withoutRemap = CookCube(*cooking, false, false);
    cooking->release();
    std::vector<uint8_t> cut(hull.begin(), hull.begin() + static_cast<std::ptrdiff_t>(hull.size() / 2));
    std::vector<uint8_t> badIndex = triangles;
    // The eight corners take 12 bytes each, so this is byte 120. An index with 0xFF in any of its
    // bytes is at least 255, far beyond the eight corners.
    badIndex[24 + 8 * 12] = 0xFF;
    // The chain stops at the first seed that fails to write, and the exit code is then 1.
    const bool ok = WriteSeed(folder, "seed-triangles", triangles) && WriteSeed(folder, "seed-triangles-flipped", flipped) &&
                    WriteSeed(folder, "seed-hull", hull) && WriteSeed(folder, "seed-triangles-without-remap", withoutRemap) &&
                    WriteSeed(folder, "seed-hull-cut-in-half", cut) && WriteSeed(folder, "seed-bad-index", badIndex);
    return ok ? 0 : 1;
}
#endif
