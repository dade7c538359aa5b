/*
 * Copies a mesh's positions and triangles into plain arrays, welding bitwise equal positions
 * unless told not to, and supplies the memory stream and the cooking object used around cooking.
 * Extraction makes its checks before it writes, so its output arrays change only on success. The
 * stream keeps separate write and read positions over one buffer, which it may replace with a
 * larger one of its own.
 */
#include "Modules/Physics/CollisionMeshData.h"

#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace CollisionMeshDataCpp
{
constexpr const char* kNotReadableMessage =
    "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.";
constexpr size_t kBufferAlignment = 16;

// Joins two texts with the separator, which is written only when both are non-empty.
core::string Join(const core::string& left, const char* separator, const core::string& right)
{
    if (left.empty())
        return right;
    if (right.empty())
        return left;
    return left + separator + right;
}

// The detail after the message: the asset path part (a player keeps no asset paths, so it is empty
// there) and the name part.
core::string NotReadableDetail(const Mesh& mesh)
{
    const core::string hierarchy;
    const core::string assetPath = PhysicsManager::MeshAssetPathText(&mesh);
    const core::string name = core::string("Mesh name \"") + mesh.GetName() + "\"";
    // When the inner join comes out empty, the outer one gives the name part alone, with no
    // leading space.
    return Join(Join(hierarchy, ", ", assetPath), " ", name);
}

// The bit pattern of a position, so that only bit-for-bit equal positions meet.
struct PositionBits
{
    // Comparing integers, not floats, keeps 0.0 and -0.0 apart and lets NaNs with the same bits
    // match.
    uint32_t x, y, z;
    bool operator==(const PositionBits& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PositionBitsHash
{
    size_t operator()(const PositionBits& p) const
    {
        // Different positions may share a hash; operator== settles those, so the hash affects
        // speed only.
        return (static_cast<size_t>(p.x) * 73856093u) ^ (static_cast<size_t>(p.y) * 19349663u) ^
               (static_cast<size_t>(p.z) * 83492791u);
    }
};

// Compacts the vertices in place and then sends the indices through the table built on the way.
// Positions A, B, A, C give the remap 0, 1, 0, 2 and the vertices A, B, C, so a triangle 1, 2, 3
// becomes 1, 0, 2.
void Weld(dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap)
{
    core::hash_map<PositionBits, uint32_t, PositionBitsHash> kept(kMemTempAlloc);
    remap.resize(vertices.size());
    size_t count = 0;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        PositionBits bits;
        std::memcpy(&bits, &vertices[i], sizeof(bits));
        if (const uint32_t* found = kept.find_value(bits))
        {
            remap[i] = *found;
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(count);
        kept.insert(bits, index);
        // count never exceeds i, so this never overwrites a vertex still to be visited.
        vertices[count++] = vertices[i];
        remap[i] = index;
    }
    vertices.resize(count);
    // The bound is the vertex count before merging, which remap still has and vertices no longer
    // does. An index outside it stays as it is, and triangles whose corners merged stay in the
    // list.
    for (uint32_t& index : indices)
        index = index < remap.size() ? remap[index] : index;
}
} // namespace CollisionMeshDataCpp

bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                          dynamic_array<uint32_t>& remap, uint32_t flags)
{
    using namespace CollisionMeshDataCpp;
    // Tested before readability, so a mesh without vertices fails quietly even when it is not
    // readable.
    if (mesh.GetVertexCount() == 0)
        return false;
    QUARN_FAIL_RETURN_IF(!mesh.GetIsReadable(), false,
                         (core::string(kNotReadableMessage) + " " + NotReadableDetail(mesh)).c_str(),
                         mesh.GetInstanceID());
    vertices = mesh.GetVertices();
    indices.clear();
    mesh.GetAllTriangles(indices);
    // Only Weld fills this table, so with kNoWelding it comes back empty.
    remap.clear();
    if ((flags & CollisionExtraction::kNoWelding) == 0)
        Weld(vertices, indices, remap);
    return true;
}

MemoryStream::MemoryStream(void* buffer, uint32_t capacity, MemLabelId label)
    : m_OwnsBuffer(buffer == nullptr), m_Label(label), m_Capacity(capacity), m_Buffer(static_cast<uint8_t*>(buffer))
{
    // With capacity 0 nothing is allocated, and m_Buffer stays null until a write grows it.
    if (m_OwnsBuffer && capacity > 0)
        m_Buffer = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(m_Label, capacity, CollisionMeshDataCpp::kBufferAlignment));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        QUARN_FREE(m_Label, m_Buffer);
}

physx::PxU32 MemoryStream::write(const void* source, physx::PxU32 count)
{
    if (count == 0)
        return 0;
    // Widened to 64 bits so that the sum cannot wrap. An exact fit grows too: length 100 plus 3996
    // bytes in a capacity of 4096.
    if (static_cast<uint64_t>(m_Length) + count >= m_Capacity)
    {
        // From capacity 0, writing 100 bytes gives 4096; writing 5000 more adds 10000, making
        // 14096. The growth is never less than count, so the new buffer holds the whole write.
        const uint64_t growth = count <= kMinGrowth ? kMinGrowth : 2ull * count;
        const uint64_t capacity = m_Capacity + growth;
        // Failing here leaves the buffer, length and capacity as they were.
        QUARN_FAIL_RETURN_IF(capacity > UINT32_MAX, 0, "A memory stream cannot grow past 4 GB.");
        uint8_t* grown = static_cast<uint8_t*>(
            QUARN_MALLOC_ALIGNED(m_Label, static_cast<size_t>(capacity), CollisionMeshDataCpp::kBufferAlignment));
        // Before the first write m_Buffer can be null, which memcpy must not be given.
        if (m_Length > 0)
            std::memcpy(grown, m_Buffer, m_Length);
        // A caller's buffer is not freed; later writes go to the stream's own copy and no longer
        // reach it.
        if (m_OwnsBuffer && m_Buffer != nullptr)
            QUARN_FREE(m_Label, m_Buffer);
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Capacity = static_cast<uint32_t>(capacity);
    }
    std::memcpy(m_Buffer + m_Length, source, count);
    m_Length += count;
    return count;
}

physx::PxU32 MemoryStream::read(void* destination, physx::PxU32 count)
{
    // The comparison keeps the unsigned subtraction from wrapping. With capacity 10 and position
    // 8, a request for 4 copies 2 bytes and returns 2; the next returns 0.
    const uint32_t left = m_ReadPosition < m_Capacity ? m_Capacity - m_ReadPosition : 0;
    if (count > left)
        count = left;
    if (count > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}

physx::PxCookingParams FastCooker::MakeParams(const physx::PxTolerancesScale& scale)
{
    physx::PxCookingParams params(scale);
    params.targetPlatform = physx::PxPlatform::eARM;
    params.skinWidth = 0.025f * scale.length;
    // An area scales with the square of the length: length 2 gives 0.24 here, against a skin width
    // of 0.05.
    params.areaTestEpsilon = 0.06f * scale.length * scale.length;
    params.planeTolerance = 0.0007f;
    params.convexMeshCookingType = physx::PxConvexMeshCookingType::eQUICKHULL;
    params.suppressTriangleMeshRemapTable = false;
    params.buildTriangleAdjacencies = false;
    params.buildGPUData = false;
    // With no flag set the kit cleans meshes but does not weld them; merging is left to Weld.
    params.meshPreprocessParams = 0;
    params.meshCookingHint = physx::PxMeshCookingHint::eCOOKING_PERFORMANCE;
    params.meshSizePerformanceTradeOff = 0.55f;
    params.meshWeldTolerance = 0.0f;
    params.midphaseDesc = physx::PxMeshMidPhase::eLAST;
    params.gaussMapLimit = 32;
    return params;
}

FastCooker::FastCooker(physx::PxFoundation* foundation)
{
    // m_Cooking stays null on this path, so users of GetCooking have to expect null.
    QUARN_WARN_RETURN_VOID_IF(foundation == nullptr, "Could not initialize FastCooker because PxFoundation is null.");
    // The engine's tolerance scale: length 1, mass 1000, speed 10.
    m_Cooking = physx::PxCreateCooking(physx::PX_PHYSICS_VERSION, *foundation, MakeParams(physx::PxTolerancesScale()));
}

FastCooker::~FastCooker()
{
    if (m_Cooking != nullptr)
        m_Cooking->release();
}
