/*
 * Feeds an engine mesh through extraction, an optional transform and a kit description, ending
 * either in cooked bytes or in a live kit mesh. PrepareVertices is the shared front half of
 * CookMeshData and CreateKitMesh; CookMeshToBytes and CreateKitMeshWithOptions wrap those two in
 * temporary cooking parameters. These four share the one cooking interface held by the physics
 * context, so CookMeshData and CreateKitMesh work under whatever parameters are set when they are
 * called. Bytes from CookMeshToBytes can later go to CreateKitMeshFromCookedData, which needs the
 * physics object but no cooking interface.
 */
#include "Modules/Physics/CollisionMeshCreation.h"

#include "Modules/Physics/CollisionMeshData.h"
#include "Modules/Physics/PhysXContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace CollisionMeshCreationCpp
{
constexpr uint32_t kVertexStride = sizeof(Vector3f);
// Three 32-bit indices make 12 bytes; this stride and the element type of the index arrays have to
// change together.
constexpr uint32_t kTriangleStride = 3 * sizeof(uint32_t);
// PhysX addresses hull vertices with 8-bit indices, so the vertex limit cannot go past 255.
constexpr uint32_t kHullLimit = 255;

// The cooking interface's parameters, put back when the scope ends whatever path it takes.
class ParamsRestorer
{
public:
    // Construct this before the first setParams of a scope: what the constructor reads is what
    // gets put back.
    explicit ParamsRestorer(physx::PxCooking& cooking) : m_Cooking(cooking), m_Saved(cooking.getParams()) {}
    ~ParamsRestorer() { m_Cooking.setParams(m_Saved); }
    ParamsRestorer(const ParamsRestorer&) = delete;
    ParamsRestorer& operator=(const ParamsRestorer&) = delete;
    const physx::PxCookingParams& GetSaved() const { return m_Saved; }

private:
    physx::PxCooking& m_Cooking;
    // A copy, so the setParams calls made during the scope leave it untouched.
    physx::PxCookingParams m_Saved;
};

// Each text holds exactly one %s, which CookMeshData fills with the mesh's name; a new case has to
// keep that placeholder.
const char* ConvexFailureFormat(physx::PxConvexMeshCookingResult::Enum result)
{
    switch (result)
    {
    case physx::PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED:
        return "Failed to create Convex Mesh from source mesh \"%s\". Couldn't pick 4 vertices that don't form a "
               "single zero-area triangle.";
    case physx::PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED:
        return "Failed to create Convex Mesh from source mesh \"%s\". Reached the maximum polygons limit (256). "
               "Consider simplifying your mesh.";
    case physx::PxConvexMeshCookingResult::eFAILURE:
        return "Failed to create Convex Mesh from source mesh \"%s\". An internal unspecified error has occured that "
               "could mean the Quickhull algorithm found the input mesh topologically challenging. ";
    default:
        return "Failed to create Convex Mesh from source mesh \"%s\". Unexpected error happened.";
    }
}

// The options' cooking hint and cleaning bit put into the parameters; answers the options' extraction
// flags.
uint32_t ApplyCookingOptions(int32_t cookingOptions, physx::PxCookingParams& params)
{
    params.meshCookingHint = (cookingOptions & MeshCookingOptions::kFasterSimulation) != 0
                                 ? physx::PxMeshCookingHint::eSIM_PERFORMANCE
                                 : physx::PxMeshCookingHint::eCOOKING_PERFORMANCE;
    // The kit's flag is a disabling one, so the option is inverted: asking for cleaning clears the
    // bit. Both branches write it, so the bit found in the saved parameters never decides the
    // outcome.
    if ((cookingOptions & MeshCookingOptions::kMeshCleaning) != 0)
        params.meshPreprocessParams &= ~static_cast<physx::PxU32>(physx::PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH);
    else
        params.meshPreprocessParams |= physx::PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH;
    // The option bit is 8 but the extraction bit is 2, so the value is translated, not passed on.
    // With the default options, 2 | 4 | 8 = 14, the hint becomes eSIM_PERFORMANCE, the disabling
    // bit is cleared and 2 is returned.
    return (cookingOptions & MeshCookingOptions::kNoWelding) != 0 ? CollisionExtraction::kNoWelding : 0;
}

// The mesh's data as cooking takes it, transformed when the flags say so.
bool PrepareVertices(Mesh& mesh, const Matrix3x3f& matrix, int32_t transformFlags, uint32_t extractionFlags,
                     dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices)
{
    // Neither cooking path needs the vertex remap, so it lives only for this call.
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    if (!ExtractCollisionData(mesh, vertices, indices, remap, extractionFlags))
        return false;
    // Welding has already happened, so equality was judged on the stored positions, not the
    // transformed ones. The test is against zero, not a bit: a flag value of 1 applies the matrix
    // without flipping, while 4 applies it and has the triangles flipped later. With kAsStored the
    // matrix is never read.
    if (transformFlags != MeshCookingTransform::kAsStored)
        for (Vector3f& v : vertices)
            v = matrix.MultiplyVector3(v);
    return true;
}
} // namespace CollisionMeshCreationCpp

physx::PxCooking* GetPhysicsCooking()
{
    return GetPhysXContext().m_Cooking;
}

physx::PxConvexMeshDesc MakeConvexMeshDesc(const dynamic_array<Vector3f>& vertices)
{
    using namespace CollisionMeshCreationCpp;
    physx::PxConvexMeshDesc desc;
    desc.points.count = static_cast<physx::PxU32>(vertices.size());
    desc.points.stride = kVertexStride;
    desc.points.data = vertices.data();
    // The kit computes the hull's faces from the points alone, so the extracted indices play no
    // part in a convex mesh.
    desc.flags = physx::PxConvexFlags(physx::PxConvexFlag::eCOMPUTE_CONVEX);
    desc.vertexLimit = kHullLimit;
    desc.quantizedCount = kHullLimit;
    return desc;
}

physx::PxTriangleMeshDesc MakeTriangleMeshDesc(const dynamic_array<Vector3f>& vertices,
                                               const dynamic_array<uint32_t>& indices, bool flipped)
{
    using namespace CollisionMeshCreationCpp;
    physx::PxTriangleMeshDesc desc;
    desc.points.count = static_cast<physx::PxU32>(vertices.size());
    desc.points.stride = kVertexStride;
    desc.points.data = vertices.data();
    // Counted in triangles: 36 indices give 12, and one or two left over would be dropped by the
    // division.
    desc.triangles.count = static_cast<physx::PxU32>(indices.size() / 3);
    desc.triangles.stride = kTriangleStride;
    desc.triangles.data = indices.data();
    // Flipping makes up for a mirroring transform, which turns the triangles inside out. The
    // 16-bit index flag is set in neither case, so the kit reads 32-bit indices.
    if (flipped)
        desc.flags = physx::PxMeshFlags(physx::PxMeshFlag::eFLIPNORMALS);
    return desc;
}

bool CookMeshData(Mesh& mesh, bool convex, const Matrix3x3f& matrix, int32_t transformFlags,
                  physx::PxOutputStream& stream, uint32_t extractionFlags)
{
    using namespace CollisionMeshCreationCpp;
    physx::PxCooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (!PrepareVertices(mesh, matrix, transformFlags, extractionFlags, vertices, indices))
        return false;
    // The description points into the two local arrays, which live until the cook has returned. A
    // failed triangle cook comes back as a plain false, without the log entry of the convex path.
    if (!convex)
        return cooking->cookTriangleMesh(
            MakeTriangleMeshDesc(vertices, indices, (transformFlags & MeshCookingTransform::kMirrored) != 0), stream);
    physx::PxConvexMeshCookingResult::Enum result = physx::PxConvexMeshCookingResult::eSUCCESS;
    // The message is picked from result, which the cook call in the condition fills in, so the
    // condition has to run first.
    QUARN_FAIL_RETURN_IF(!cooking->cookConvexMesh(MakeConvexMeshDesc(vertices), stream, &result), false,
                         Format(ConvexFailureFormat(result), mesh.GetName()).c_str(), mesh.GetInstanceID());
    return true;
}

bool CookMeshToBytes(Mesh& mesh, bool convex, dynamic_array<uint8_t>& out, std::optional<int32_t> cookingOptions)
{
    using namespace CollisionMeshCreationCpp;
    physx::PxCooking* cooking = GetPhysicsCooking();
    // Cleared ahead of every return, so a caller never finds an earlier mesh's bytes after a
    // failure.
    out.clear();
    if (cooking == nullptr)
        return false;
    const ParamsRestorer restorer(*cooking);
    physx::PxCookingParams params = restorer.GetSaved();
    // Set on the copy, so it holds for this cook only and the restorer brings back the former
    // platform.
    params.targetPlatform = physx::PxPlatform::ePC;
    uint32_t extraction = 0;
    if (cookingOptions.has_value())
        extraction = ApplyCookingOptions(*cookingOptions, params);
    cooking->setParams(params);
    // A null buffer makes the stream own its memory; with capacity 0 the first non-empty write
    // allocates it.
    MemoryStream stream(nullptr, 0, kMemTempAlloc);
    if (!CookMeshData(mesh, convex, Matrix3x3f(), MeshCookingTransform::kAsStored, stream, extraction))
        return false;
    // The length counts the bytes written, while the buffer is usually larger: a single write of
    // 5000 bytes leaves a capacity of 10000 but gives 5000 bytes here. The copy is needed because
    // the stream frees its buffer when the scope ends.
    out.resize(stream.GetLength());
    if (stream.GetLength() > 0)
        std::memcpy(out.data(), stream.GetBuffer(), stream.GetLength());
    return true;
}

physx::PxBase* CreateKitMeshWithOptions(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix3x3f& matrix,
                                        int32_t transformFlags)
{
    using namespace CollisionMeshCreationCpp;
    physx::PxCooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return nullptr;
    const ParamsRestorer restorer(*cooking);
    physx::PxCookingParams params = restorer.GetSaved();
    const uint32_t extraction = ApplyCookingOptions(cookingOptions, params);
    cooking->setParams(params);
    // The mesh is made before the restorer's destructor runs, so the cook sees the options and the
    // caller gets the interface back as it was.
    return CreateKitMesh(mesh, convex, matrix, transformFlags, extraction);
}

physx::PxBase* CreateKitMesh(Mesh& mesh, bool convex, const Matrix3x3f& matrix, int32_t transformFlags,
                             uint32_t extractionFlags)
{
    using namespace CollisionMeshCreationCpp;
    physx::PxCooking* cooking = GetPhysicsCooking();
    // Needed besides the cooking interface because its insertion callback takes the new mesh
    // directly, with no byte stream in between.
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    if (cooking == nullptr || physics == nullptr)
        return nullptr;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (!PrepareVertices(mesh, matrix, transformFlags, extractionFlags, vertices, indices))
        return nullptr;
    if (convex)
        return cooking->createConvexMesh(MakeConvexMeshDesc(vertices), physics->getPhysicsInsertionCallback());
    return cooking->createTriangleMesh(
        MakeTriangleMeshDesc(vertices, indices, (transformFlags & MeshCookingTransform::kMirrored) != 0),
        physics->getPhysicsInsertionCallback());
}

physx::PxBase* CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t size)
{
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    // The stream counts in 32 bits; without the size check, 4294967297 would be cast to 1.
    if (physics == nullptr || size > UINT32_MAX)
        return nullptr;
    // The cast only satisfies the constructor: the kit gets an input stream, whose read copies out
    // of the buffer.
    MemoryStream stream(const_cast<void*>(bytes), static_cast<uint32_t>(size), kMemPhysics);
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

physx::PxBase* CreateKitHeightField(const physx::PxHeightFieldDesc& desc)
{
    physx::PxCooking* cooking = GetPhysicsCooking();
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    if (cooking == nullptr || physics == nullptr)
        return nullptr;
    return cooking->createHeightField(desc, physics->getPhysicsInsertionCallback());
}

void ReleaseKitMesh(physx::PxBase* mesh)
{
    // In PhysX a shape using the mesh holds a reference of its own, so the object may outlive this
    // call.
    if (mesh != nullptr)
        mesh->release();
}
