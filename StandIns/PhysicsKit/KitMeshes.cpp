// The kit's collision meshes: cooking (convex hulls through Bullet's hull computer, triangle meshes
// checked and cleaned), the cooked byte form and its checked reader, the meshes and their Bullet shapes
// (a hull shape of the scaled vertices; a scaled view of the mesh's one bounding-volume tree), and the
// geometry questions of both kinds.
#include "StandIns/PhysicsKit/PxPhysics.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace physx
{
namespace KitMeshesCpp
{
// Counts the hull's polygons before they are cut up: a face with n corners counts once here,
// though it later gives n - 2 triangles.
constexpr PxU32 kMaxHullFaces = 255;
// Points closer than this (relative to the input's size) do not span a line, a triangle or a volume.
constexpr PxReal kDegenerateFraction = 1e-5f;
// A stream's bytes are drained in blocks of this size.
constexpr PxU32 kDrainBlock = 1u << 16;

// One NaN or infinite component is enough to reject the vector.
bool IsFinite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

PxReal Length(const PxVec3& v)
{
    return std::sqrt(v.magnitudeSquared());
}

// A zero vector comes back unchanged instead of being divided by zero, so a degenerate triangle
// yields a zero normal.
PxVec3 Normalized(const PxVec3& v)
{
    const PxReal length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

PxVec3 Min(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

PxVec3 Max(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Negative factors pass, since they only mirror the mesh; the convex geometry's isValid excludes
// them itself.
bool ScaleHasNoZeroAxis(const PxMeshScale& scale)
{
    return IsFinite(scale.scale) && scale.scale.x != 0.0f && scale.scale.y != 0.0f && scale.scale.z != 0.0f;
}

// The points of a description (stride given, at least 12 bytes), false when one is not finite.
bool GatherPoints(const PxBoundedData& points, std::vector<PxVec3>& out)
{
    // An empty description passes even with null data and leaves out empty, so callers must check
    // the number of points themselves.
    if (points.count > 0 && (points.data == nullptr || points.stride < sizeof(PxVec3)))
        return false;
    out.resize(points.count);
    const unsigned char* bytes = static_cast<const unsigned char*>(points.data);
    for (PxU32 i = 0; i < points.count; ++i)
    {
        // Copied bytewise because the caller's data need not be aligned. With a stride of 16,
        // point 3 starts at byte 48; the wider type keeps that product from wrapping at 32 bits.
        std::memcpy(&out[i], bytes + static_cast<size_t>(i) * points.stride, sizeof(PxVec3));
        if (!IsFinite(out[i]))
            return false;
    }
    return true;
}

// Whether the points span a volume: a first point, the farthest from it, the one farthest from that
// line, the one farthest from that plane, each farther than the size fraction.
bool SpansVolume(const std::vector<PxVec3>& points)
{
    if (points.size() < 4)
        return false;
    PxVec3 lo = points[0];
    PxVec3 hi = points[0];
    for (const PxVec3& p : points)
    {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    const PxReal size = Length(hi - lo);
    // The tolerance grows with the input: points whose bounds have a diagonal of 10 need an extent
    // above 0.0001 in every test below.
    const PxReal tolerance = size * kDegenerateFraction;
    // Catches points that all coincide, which would leave no direction for the line.
    if (!(size > 0.0f))
        return false;
    const PxVec3 a = points[0];
    PxVec3 b = a;
    for (const PxVec3& p : points)
        if ((p - a).magnitudeSquared() > (b - a).magnitudeSquared())
            b = p;
    // With a unit direction, the length of the cross product below is a point's distance from the
    // line.
    const PxVec3 line = Normalized(b - a);
    PxVec3 normal;
    PxReal best = 0.0f;
    for (const PxVec3& p : points)
    {
        const PxVec3 across = line.cross(p - a);
        if (across.magnitudeSquared() > best)
        {
            best = across.magnitudeSquared();
            normal = across;
        }
    }
    // best holds a squared length, so its root is taken before it is compared with the tolerance.
    // Points along one line stop here.
    if (!(std::sqrt(best) > tolerance))
        return false;
    normal = Normalized(normal);
    // Height is measured to either side of the plane. The four corners of a unit square get this
    // far but have height 0, so they span no volume.
    PxReal height = 0.0f;
    for (const PxVec3& p : points)
        height = std::max(height, std::fabs(normal.dot(p - a)));
    return height > tolerance;
}

// Each triangle turned so that its normal points away from the centre.
void OrientOutward(const std::vector<PxVec3>& vertices, std::vector<PxU32>& indices)
{
    PxVec3 centre;
    for (const PxVec3& v : vertices)
        centre = centre + v;
    // The average of a convex hull's vertices lies inside it, which is what makes the side test
    // below valid. The list must not be empty.
    centre = centre * (1.0f / static_cast<PxReal>(vertices.size()));
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const PxVec3& a = vertices[indices[t]];
        const PxVec3 n = (vertices[indices[t + 1]] - a).cross(vertices[indices[t + 2]] - a);
        // Swapping two corners reverses the normal. With the centre at the origin, a = (1,0,0) and
        // n = (-1,0,0), the product is -1 and the triangle is turned.
        if (n.dot(a - centre) < 0.0f)
            std::swap(indices[t + 1], indices[t + 2]);
    }
}

PxVec3 ScaledVertex(const PxCollisionMesh& mesh, PxU32 index, const PxMeshScale& scale)
{
    return mesh.getVertices()[index].multiply(scale.scale);
}

// Gives the mesh and fills in its scale for either mesh kind. For other geometry it returns null
// and leaves scale as it was, so callers test the pointer before they use the scale.
const PxCollisionMesh* MeshOf(const PxGeometry& geometry, PxMeshScale& scale)
{
    if (geometry.getType() == PxGeometryType::eCONVEXMESH)
    {
        const PxConvexMeshGeometry& convex = static_cast<const PxConvexMeshGeometry&>(geometry);
        scale = convex.scale;
        return convex.convexMesh;
    }
    if (geometry.getType() == PxGeometryType::eTRIANGLEMESH)
    {
        const PxTriangleMeshGeometry& triangles = static_cast<const PxTriangleMeshGeometry&>(geometry);
        scale = triangles.scale;
        return triangles.triangleMesh;
    }
    return nullptr;
}

// Möller and Trumbore's test: the distance along the ray to the triangle, false for a miss.
bool RayTriangle(const PxVec3& o, const PxVec3& d, const PxVec3& a, const PxVec3& b, const PxVec3& c, PxReal& t,
                 PxReal& u, PxReal& v)
{
    const PxVec3 e1 = b - a;
    const PxVec3 e2 = c - a;
    const PxVec3 p = d.cross(e2);
    // Zero when the ray runs parallel to the triangle's plane or the triangle has no area. The
    // sign is not tested, so both sides can be hit; PxMeshGeometryRaycast does the culling.
    const PxReal det = e1.dot(p);
    if (det == 0.0f)
        return false;
    const PxReal inverse = 1.0f / det;
    const PxVec3 s = o - a;
    // u is the weight of corner b and v that of corner c. For a = (0,0,0), b = (1,0,0), c =
    // (0,1,0) and a ray from (0.25,0.5,1) along (0,0,-1), det is 1, u is 0.25, v is 0.5 and t is
    // 1.
    u = s.dot(p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const PxVec3 q = s.cross(e1);
    v = d.dot(q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    t = e2.dot(q) * inverse;
    // A negative t lies behind the origin. It is a true distance only when d has unit length.
    return t >= 0.0f;
}

// Reads the stream to its end into out, or returns false once it has grown past the longest form a
// mesh can have.
bool Drain(PxInputStream& stream, std::vector<unsigned char>& out)
{
    // 12 bytes for each vertex and 16 for each triangle: three indices of 4 bytes plus one remap
    // entry.
    const size_t limit = PxCookedMeshData::kHeaderBytes + size_t(PxCookedMeshData::kMaxVertices) * 12 +
                         size_t(PxCookedMeshData::kMaxTriangles) * 16;
    for (;;)
    {
        const size_t at = out.size();
        // Checked before each further block, so an endless stream costs at most about one block
        // beyond the limit.
        if (at > limit)
            return false;
        out.resize(at + kDrainBlock);
        const PxU32 got = stream.read(out.data() + at, kDrainBlock);
        // Cuts the buffer back to what arrived; the minimum guards against a stream that reports
        // more than was asked for.
        out.resize(at + std::min(got, kDrainBlock));
        // A short block counts as the end, so a stream must fill each request while it has data.
        // 70000 bytes arrive as 65536 and 4464; exactly 65536 need a second read that returns 0.
        if (got < kDrainBlock)
            return true;
    }
}
} // namespace KitMeshesCpp

// --- the byte form ---

bool PxCookedMeshData::write(PxOutputStream& stream) const
{
    // The order of these six values is the one read expects, and the three counts alone tell it
    // where each array ends.
    const PxU32 header[6] = {kMagic,
                             kVersion,
                             static_cast<PxU32>(kind),
                             static_cast<PxU32>(vertices.size()),
                             static_cast<PxU32>(indices.size() / 3),
                             static_cast<PxU32>(remap.size())};
    bool whole = stream.write(header, sizeof(header)) == sizeof(header);
    const PxU32 vertexBytes = static_cast<PxU32>(vertices.size() * sizeof(PxVec3));
    // Dividing and multiplying by 3 drops an incomplete last triangle, in step with the header's
    // count: 7 indices are stored as 2 triangles, 24 bytes.
    const PxU32 indexBytes = static_cast<PxU32>(indices.size() / 3 * 3 * sizeof(PxU32));
    const PxU32 remapBytes = static_cast<PxU32>(remap.size() * sizeof(PxU32));
    // The write stands before && whole, so the later arrays are still sent after a short write,
    // and the result remembers the failure.
    if (vertexBytes > 0)
        whole = stream.write(vertices.data(), vertexBytes) == vertexBytes && whole;
    if (indexBytes > 0)
        whole = stream.write(indices.data(), indexBytes) == indexBytes && whole;
    if (remapBytes > 0)
        whole = stream.write(remap.data(), remapBytes) == remapBytes && whole;
    return whole;
}

// Checks everything into local copies and changes the object only at the end, so a failed read
// leaves it as it was. error is set on failure and untouched on success.
bool PxCookedMeshData::read(const void* bytes, size_t size, const char*& error)
{
    using namespace KitMeshesCpp;
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    if (size < kHeaderBytes || bytes == nullptr)
    {
        error = "shorter than the header";
        return false;
    }
    PxU32 header[6];
    std::memcpy(header, at, sizeof(header));
    if (header[0] != kMagic)
    {
        error = "not cooked mesh data";
        return false;
    }
    if (header[1] != kVersion)
    {
        error = "an unknown format version";
        return false;
    }
    // Kept as a plain number until it is known to be one of the two mesh kinds; only then is it
    // cast to the enum.
    const PxU32 storedKind = header[2];
    if (storedKind != PxConcreteType::eCONVEX_MESH && storedKind != PxConcreteType::eTRIANGLE_MESH_BVH33)
    {
        error = "an unknown mesh kind";
        return false;
    }
    const PxU32 vertexCount = header[3];
    const PxU32 triangleCount = header[4];
    const PxU32 remapCount = header[5];
    if (vertexCount > kMaxVertices || triangleCount > kMaxTriangles)
    {
        error = "more vertices or triangles than a mesh may have";
        return false;
    }
    // The table is either absent or holds one entry for each triangle, as cookTriangles writes it.
    if (remapCount != 0 && remapCount != triangleCount)
    {
        error = "a remap table of another length than the triangles";
        return false;
    }
    // Every count is checked against the bytes before anything is allocated or read.
    const uint64_t needed = uint64_t(kHeaderBytes) + uint64_t(vertexCount) * 12 + uint64_t(triangleCount) * 12 +
                            uint64_t(remapCount) * 4;
    // The sum is taken in 64 bits so that large counts can't wrap to a small size. 8 vertices and
    // 12 triangles with a remap table need 96 + 144 + 48 = 288 bytes after the header, no more and
    // no fewer.
    if (needed != size)
    {
        error = needed > size ? "cut short" : "longer than its counts say";
        return false;
    }
    // A tetrahedron is the smallest closed hull: 4 vertices and 4 triangles.
    if (storedKind == PxConcreteType::eCONVEX_MESH && (vertexCount < 4 || triangleCount < 4))
    {
        error = "a convex mesh without a volume";
        return false;
    }
    if (storedKind == PxConcreteType::eTRIANGLE_MESH_BVH33 && (vertexCount < 3 || triangleCount < 1))
    {
        error = "a triangle mesh without triangles";
        return false;
    }
    at += kHeaderBytes;
    std::vector<PxVec3> readVertices(vertexCount);
    std::memcpy(readVertices.data(), at, size_t(vertexCount) * 12);
    at += size_t(vertexCount) * 12;
    for (const PxVec3& v : readVertices)
        if (!IsFinite(v))
        {
            error = "a vertex that is not finite";
            return false;
        }
    std::vector<PxU32> readIndices(size_t(triangleCount) * 3);
    std::memcpy(readIndices.data(), at, readIndices.size() * 4);
    at += readIndices.size() * 4;
    // Later code looks vertices up by these indices without testing them again, here and inside
    // Bullet's tree, so each one must be in range.
    for (const PxU32 index : readIndices)
        if (index >= vertexCount)
        {
            error = "an index outside the vertices";
            return false;
        }
    std::vector<PxU32> readRemap(remapCount);
    if (remapCount > 0)
        std::memcpy(readRemap.data(), at, size_t(remapCount) * 4);
    kind = static_cast<PxConcreteType::Enum>(storedKind);
    vertices = std::move(readVertices);
    indices = std::move(readIndices);
    remap = std::move(readRemap);
    return true;
}

// --- meshes ---

PxCollisionMesh::PxCollisionMesh(PxFoundation& foundation, PxCookedMeshData&& data)
    : m_Foundation(foundation), m_Data(static_cast<PxCookedMeshData&&>(data))
{
    // Without vertices the bounds keep their default value, as there is no first vertex to start
    // from.
    if (m_Data.vertices.empty())
        return;
    m_Bounds = PxBounds3(m_Data.vertices[0], m_Data.vertices[0]);
    for (const PxVec3& v : m_Data.vertices)
        m_Bounds = PxBounds3(KitMeshesCpp::Min(m_Bounds.minimum, v), KitMeshesCpp::Max(m_Bounds.maximum, v));
}

void PxCollisionMesh::release()
{
    // Each call gives back one reference; the mesh is destroyed when the last one goes.
    if (--m_References > 0)
        return;
    // Taken into a local first, since m_Foundation can't be used once the destructor has run. The
    // block goes back to the allocator that PxMakeConvexMesh or PxMakeTriangleMesh got it from.
    PxFoundation& foundation = m_Foundation;
    this->~PxCollisionMesh();
    foundation.getAllocatorCallback().deallocate(this);
}

// Gives the largest signed distance to any face plane: negative inside, zero on the surface,
// positive outside. It relies on outward normals, as OrientOutward leaves them. Beyond an edge it
// is less than the true distance: for a cube from -1 to 1, the point (2,2,0) gives 1, not 1.41.
PxReal PxConvexMesh::distanceFromHull(const PxVec3& point) const
{
    PxReal farthest = -PX_MAX_F32;
    const PxU32* triangles = getTriangles();
    const PxVec3* vertices = getVertices();
    for (PxU32 t = 0; t < getNbTriangles(); ++t)
    {
        const PxVec3& a = vertices[triangles[3 * t]];
        const PxVec3 n =
            KitMeshesCpp::Normalized((vertices[triangles[3 * t + 1]] - a).cross(vertices[triangles[3 * t + 2]] - a));
        farthest = std::max(farthest, n.dot(point - a));
    }
    return farthest;
}

PxTriangleMesh::PxTriangleMesh(PxFoundation& foundation, PxCookedMeshData&& data)
    : PxCollisionMesh(foundation, static_cast<PxCookedMeshData&&>(data))
{
    // Bullet keeps pointers into m_Data's arrays rather than copies, so these must not be resized
    // while the mesh lives. The casts also need btScalar to be a 4-byte float, so that a PxVec3
    // reads as three of them.
    m_Arrays = new btTriangleIndexVertexArray(static_cast<int>(getNbTriangles()),
                                              reinterpret_cast<int*>(m_Data.indices.data()), 3 * sizeof(PxU32),
                                              static_cast<int>(getNbVertices()),
                                              reinterpret_cast<btScalar*>(m_Data.vertices.data()), sizeof(PxVec3));
    // The flag asks Bullet for quantized, more compact tree nodes. The tree refers to m_Arrays and
    // does not own it.
    m_Tree = new btBvhTriangleMeshShape(m_Arrays, true);
}

PxTriangleMesh::~PxTriangleMesh()
{
    // The tree uses the arrays, so it is deleted before them.
    delete m_Tree;
    delete m_Arrays;
}

// Takes over the data and sets its kind to fit the class being built. The contents are not checked
// here; they should come from cookConvex or from a successful read.
PxConvexMesh* PxMakeConvexMesh(PxFoundation& foundation, PxCookedMeshData&& data)
{
    data.kind = PxConcreteType::eCONVEX_MESH;
    void* block = foundation.getAllocatorCallback().allocate(sizeof(PxConvexMesh), "PxConvexMesh", __FILE__, __LINE__);
    return new (block) PxConvexMesh(foundation, static_cast<PxCookedMeshData&&>(data));
}

PxTriangleMesh* PxMakeTriangleMesh(PxFoundation& foundation, PxCookedMeshData&& data)
{
    data.kind = PxConcreteType::eTRIANGLE_MESH_BVH33;
    void* block =
        foundation.getAllocatorCallback().allocate(sizeof(PxTriangleMesh), "PxTriangleMesh", __FILE__, __LINE__);
    return new (block) PxTriangleMesh(foundation, static_cast<PxCookedMeshData&&>(data));
}

// Turns data cooked in memory into a mesh without going through the byte form. Any other type
// gives null, and the data is then not moved from.
PxBase* PxPhysics::Insertion::buildObjectFromData(PxConcreteType::Enum type, PxCookedMeshData&& data)
{
    if (type == PxConcreteType::eCONVEX_MESH)
        return PxMakeConvexMesh(m_Foundation, static_cast<PxCookedMeshData&&>(data));
    if (type == PxConcreteType::eTRIANGLE_MESH_BVH33)
        return PxMakeTriangleMesh(m_Foundation, static_cast<PxCookedMeshData&&>(data));
    return nullptr;
}

namespace KitMeshesCpp
{
PxBase* CreateFromStream(PxFoundation& foundation, PxInputStream& stream, PxConcreteType::Enum kind,
                         const char* caller)
{
    std::vector<unsigned char> bytes;
    PxCookedMeshData data;
    // This text stands if Drain gives up; a failing read replaces it with its own reason.
    const char* error = "too long";
    if (!Drain(stream, bytes) || !data.read(bytes.data(), bytes.size(), error) || data.kind != kind)
    {
        // Reached with a set kind when the data was read in full but belongs to the other mesh
        // class, a case for which read gives no reason.
        if (data.kind != kind && data.kind != PxConcreteType::eUNDEFINED)
            error = "of the other mesh kind";
        foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "%s: the cooked mesh data is %s (%zu bytes).", caller, error, bytes.size());
        return nullptr;
    }
    if (kind == PxConcreteType::eCONVEX_MESH)
        return PxMakeConvexMesh(foundation, std::move(data));
    return PxMakeTriangleMesh(foundation, std::move(data));
}
} // namespace KitMeshesCpp

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    // The cast holds because CreateFromStream returns a mesh of the kind asked for, or null.
    return static_cast<PxConvexMesh*>(KitMeshesCpp::CreateFromStream(m_Foundation, stream, PxConcreteType::eCONVEX_MESH,
                                                                      "PxPhysics::createConvexMesh"));
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    return static_cast<PxTriangleMesh*>(KitMeshesCpp::CreateFromStream(
        m_Foundation, stream, PxConcreteType::eTRIANGLE_MESH_BVH33, "PxPhysics::createTriangleMesh"));
}

// --- cooking ---

bool PxCooking::cookConvex(const PxConvexMeshDesc& desc, PxCookedMeshData& out,
                           PxConvexMeshCookingResult::Enum* result) const
{
    using namespace KitMeshesCpp;
    // Noted before any check, so the parameters of a failed cooking are recorded too.
    m_LastCookParams = m_Params;
    PxConvexMeshCookingResult::Enum answer = PxConvexMeshCookingResult::eFAILURE;
    std::vector<PxVec3> points;
    if (!desc.flags.isSet(PxConvexFlag::eCOMPUTE_CONVEX) || !GatherPoints(desc.points, points))
    {
        m_Foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                           "PxCooking::cookConvexMesh: the description needs eCOMPUTE_CONVEX and finite points.");
    }
    else if (!SpansVolume(points))
    {
        // Flat or coinciding points are told apart only through the result code; no error is
        // raised for them.
        answer = PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED;
    }
    else
    {
        btConvexHullComputer hull;
        // The two zeros switch off Bullet's shrinking, so the hull keeps the size of the input.
        hull.compute(&points[0].x, sizeof(PxVec3), static_cast<int>(points.size()), 0.0f, 0.0f);
        if (hull.faces.size() > static_cast<int>(kMaxHullFaces))
        {
            answer = PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED;
        }
        else if (hull.vertices.size() >= 4)
        {
            out.kind = PxConcreteType::eCONVEX_MESH;
            out.vertices.clear();
            out.indices.clear();
            out.remap.clear();
            for (int i = 0; i < hull.vertices.size(); ++i)
                out.vertices.push_back(PxVec3(hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()));
            for (int f = 0; f < hull.faces.size(); ++f)
            {
                // hull.faces holds the index of one edge of each face; the others are found by
                // following the links from it.
                const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
                const PxU32 origin = static_cast<PxU32>(first->getSourceVertex());
                // Cuts the polygon into a fan around the first edge's start. For corners 0, 1, 2,
                // 3 the walk begins at edge 1-2 and gives (0,1,2), then (0,2,3), and ends at edge
                // 3-0, which leads back to the start.
                for (const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
                     edge->getTargetVertex() != static_cast<int>(origin); edge = edge->getNextEdgeOfFace())
                {
                    out.indices.push_back(origin);
                    out.indices.push_back(static_cast<PxU32>(edge->getSourceVertex()));
                    out.indices.push_back(static_cast<PxU32>(edge->getTargetVertex()));
                }
            }
            // Makes the winding outward whichever way Bullet's edges run, as distanceFromHull and
            // the volume sum depend on it.
            OrientOutward(out.vertices, out.indices);
            // 12 indices are 4 triangles, the least that read accepts for a convex mesh.
            answer = out.indices.size() >= 12 ? PxConvexMeshCookingResult::eSUCCESS
                                              : PxConvexMeshCookingResult::eFAILURE;
        }
    }
    if (result != nullptr)
        *result = answer;
    return answer == PxConvexMeshCookingResult::eSUCCESS;
}

bool PxCooking::cookTriangles(const PxTriangleMeshDesc& desc, PxCookedMeshData& out,
                              PxTriangleMeshCookingResult::Enum* result) const
{
    using namespace KitMeshesCpp;
    m_LastCookParams = m_Params;
    // Set at the start so that every early return below already reports failure.
    if (result != nullptr)
        *result = PxTriangleMeshCookingResult::eFAILURE;
    std::vector<PxVec3> points;
    const bool sixteen = desc.flags.isSet(PxMeshFlag::e16_BIT_INDICES);
    const PxU32 indexSize = sixteen ? 2 : 4;
    const PxBoundedData& triangles = desc.triangles;
    // The stride must hold three indices: at least 6 bytes with 16-bit indices, 12 with 32-bit
    // ones. A larger stride skips the caller's extra data.
    if (!GatherPoints(desc.points, points) || desc.points.count < 3 || triangles.count == 0 ||
        triangles.data == nullptr || triangles.stride < 3 * indexSize)
    {
        m_Foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                           "PxCooking::cookTriangleMesh: the description needs finite points and triangles.");
        return false;
    }
    const bool clean = (m_Params.meshPreprocessParams & PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH) == 0;
    const bool flip = desc.flags.isSet(PxMeshFlag::eFLIPNORMALS);
    out.kind = PxConcreteType::eTRIANGLE_MESH_BVH33;
    // All points are kept, even those no triangle uses, so the input's indices stay valid without
    // renumbering.
    out.vertices = points;
    out.indices.clear();
    out.remap.clear();
    const unsigned char* bytes = static_cast<const unsigned char*>(triangles.data);
    for (PxU32 t = 0; t < triangles.count; ++t)
    {
        PxU32 corner[3];
        for (PxU32 k = 0; k < 3; ++k)
        {
            const unsigned char* at = bytes + static_cast<size_t>(t) * triangles.stride + k * indexSize;
            // A 16-bit index is read into its own variable and then widened; copying 2 bytes
            // straight into corner[k] would leave its other half unset.
            PxU16 small = 0;
            if (sixteen)
                std::memcpy(&small, at, 2);
            else
                std::memcpy(&corner[k], at, 4);
            if (sixteen)
                corner[k] = small;
            // Tested before the corners are used for the area below, and also for triangles that
            // cleaning would drop. One bad index rejects the whole mesh.
            if (corner[k] >= points.size())
            {
                m_Foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                   "PxCooking::cookTriangleMesh: triangle %u names vertex %u of %zu.", t, corner[k],
                                   points.size());
                return false;
            }
        }
        if (clean)
        {
            const PxVec3 n = (points[corner[1]] - points[corner[0]]).cross(points[corner[2]] - points[corner[0]]);
            // Drops triangles that repeat a corner or have no area. The negated comparison also
            // catches a NaN from overflowing coordinates.
            if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2] || !(n.magnitudeSquared() > 0.0f))
                continue;
        }
        if (flip)
            std::swap(corner[1], corner[2]);
        out.indices.insert(out.indices.end(), corner, corner + 3);
        // Maps each kept triangle to its place in the input: if triangle 1 of 0, 1, 2 is dropped,
        // the table is {0, 2}.
        if (!m_Params.suppressTriangleMeshRemapTable)
            out.remap.push_back(t);
    }
    // Cleaning may have removed every triangle; result then still says failure.
    if (out.indices.empty())
        return false;
    if (result != nullptr)
        *result = PxTriangleMeshCookingResult::eSUCCESS;
    return true;
}

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                               PxConvexMeshCookingResult::Enum* result) const
{
    PxCookedMeshData data;
    // Nothing is written when cooking fails. The result code covers the cooking alone, so a short
    // write shows only in the return value.
    return cookConvex(desc, data, result) && data.write(stream);
}

bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream,
                                 PxTriangleMeshCookingResult::Enum* result) const
{
    PxCookedMeshData data;
    return cookTriangles(desc, data, result) && data.write(stream);
}

PxConvexMesh* PxCooking::createConvexMesh(const PxConvexMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                          PxConvexMeshCookingResult::Enum* result) const
{
    PxCookedMeshData data;
    if (!cookConvex(desc, data, result))
        return nullptr;
    // The cast is not checked at run time: an insertion callback must return a PxConvexMesh for
    // this type, or null.
    return static_cast<PxConvexMesh*>(insertion.buildObjectFromData(PxConcreteType::eCONVEX_MESH, std::move(data)));
}

PxTriangleMesh* PxCooking::createTriangleMesh(const PxTriangleMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                              PxTriangleMeshCookingResult::Enum* result) const
{
    PxCookedMeshData data;
    if (!cookTriangles(desc, data, result))
        return nullptr;
    return static_cast<PxTriangleMesh*>(
        insertion.buildObjectFromData(PxConcreteType::eTRIANGLE_MESH_BVH33, std::move(data)));
}

// --- geometry ---

bool PxConvexMeshGeometry::isValid() const
{
    // A mirrored hull would have its faces turned inward, so each factor must be positive, not
    // merely different from zero.
    return convexMesh != nullptr && KitMeshesCpp::ScaleHasNoZeroAxis(scale) && scale.scale.x > 0.0f &&
           scale.scale.y > 0.0f && scale.scale.z > 0.0f;
}

bool PxTriangleMeshGeometry::isValid() const
{
    return triangleMesh != nullptr && KitMeshesCpp::ScaleHasNoZeroAxis(scale);
}

// Returns a new shape that the caller owns, or null for an invalid geometry and for kinds that are
// not meshes.
btCollisionShape* PxMakeBulletMeshShape(const PxGeometry& geometry)
{
    if (geometry.getType() == PxGeometryType::eCONVEXMESH)
    {
        const PxConvexMeshGeometry& convex = static_cast<const PxConvexMeshGeometry&>(geometry);
        if (!convex.isValid())
            return nullptr;
        btConvexHullShape* shape = new btConvexHullShape();
        for (PxU32 i = 0; i < convex.convexMesh->getNbVertices(); ++i)
        {
            const PxVec3 v = KitMeshesCpp::ScaledVertex(*convex.convexMesh, i, convex.scale);
            // false puts off the bounds update for each point; recalcLocalAabb then does it once
            // for all of them.
            shape->addPoint(btVector3(v.x, v.y, v.z), false);
        }
        shape->recalcLocalAabb();
        // The kit's hulls have no rounding; Bullet's margin would grow them.
        shape->setMargin(0.0f);
        return shape;
    }
    if (geometry.getType() == PxGeometryType::eTRIANGLEMESH)
    {
        const PxTriangleMeshGeometry& triangles = static_cast<const PxTriangleMeshGeometry&>(geometry);
        if (!triangles.isValid())
            return nullptr;
        const PxVec3& s = triangles.scale.scale;
        // The scaled shape only refers to the mesh's tree, so the mesh must outlive it. Shapes
        // with different scales can share one tree.
        return new btScaledBvhTriangleMeshShape(triangles.triangleMesh->getBulletTree(), btVector3(s.x, s.y, s.z));
    }
    return nullptr;
}

// Bounds of the scaled and then rotated vertices. Going through each vertex gives a tighter box
// than rotating the mesh's stored bounds would.
PxBounds3 PxMeshGeometryLocalBounds(const PxGeometry& geometry, const PxQuat& rotation)
{
    PxMeshScale scale;
    const PxCollisionMesh* mesh = KitMeshesCpp::MeshOf(geometry, scale);
    if (mesh == nullptr || mesh->getNbVertices() == 0)
        return PxBounds3();
    // Starts inside out, so that the first vertex replaces both corners.
    PxVec3 lo(PX_MAX_F32, PX_MAX_F32, PX_MAX_F32);
    PxVec3 hi = -lo;
    for (PxU32 i = 0; i < mesh->getNbVertices(); ++i)
    {
        const PxVec3 v = rotation.rotate(KitMeshesCpp::ScaledVertex(*mesh, i, scale));
        lo = KitMeshesCpp::Min(lo, v);
        hi = KitMeshesCpp::Max(hi, v);
    }
    return PxBounds3(lo, hi);
}

bool PxMeshGeometryContains(const PxGeometry& geometry, const PxVec3& point)
{
    PxMeshScale scale;
    const PxCollisionMesh* mesh = KitMeshesCpp::MeshOf(geometry, scale);
    if (mesh == nullptr || geometry.getType() != PxGeometryType::eCONVEXMESH)
        return false;
    // A positive scale keeps the hull convex: the point, brought into mesh space, is tested there.
    const PxVec3 inMesh(point.x / scale.scale.x, point.y / scale.scale.y, point.z / scale.scale.z);
    // Zero counts as inside, so points on the surface are contained. With scale (2,1,1) and a cube
    // from -1 to 1, the point (1.5,0,0) becomes (0.75,0,0), at distance -0.25. Uneven scale
    // changes the distance but not its sign.
    return static_cast<const PxConvexMesh*>(mesh)->distanceFromHull(inMesh) <= 0.0f;
}

// Finds the nearest hit by testing every triangle in turn, in the geometry's own space. On a miss
// the outputs keep what the caller put in them.
bool PxMeshGeometryRaycast(const PxGeometry& geometry, const PxVec3& origin, const PxVec3& unitDir, PxHitFlags flags,
                           PxReal& distance, PxVec3& normal, PxU32& faceIndex, PxReal& u, PxReal& v)
{
    using namespace KitMeshesCpp;
    PxMeshScale scale;
    const PxCollisionMesh* mesh = MeshOf(geometry, scale);
    if (mesh == nullptr)
        return false;
    bool bothSides = geometry.getType() == PxGeometryType::eCONVEXMESH || flags.isSet(PxHitFlag::eMESH_BOTH_SIDES);
    if (geometry.getType() == PxGeometryType::eTRIANGLEMESH &&
        static_cast<const PxTriangleMeshGeometry&>(geometry).meshFlags.isSet(PxMeshGeometryFlag::eDOUBLE_SIDED))
        bothSides = true;
    bool hit = false;
    const PxU32* triangles = mesh->getTriangles();
    for (PxU32 t = 0; t < mesh->getNbTriangles(); ++t)
    {
        // Scaled corners: an odd number of mirrored axes turns the winding, as it turns the surface.
        const PxVec3 a = ScaledVertex(*mesh, triangles[3 * t], scale);
        const PxVec3 b = ScaledVertex(*mesh, triangles[3 * t + 1], scale);
        const PxVec3 c = ScaledVertex(*mesh, triangles[3 * t + 2], scale);
        const PxVec3 n = (b - a).cross(c - a);
        // A normal pointing along the ray means the triangle is seen from behind; it is skipped
        // unless both sides count.
        if (!bothSides && n.dot(unitDir) >= 0.0f)
            continue;
        PxReal along = 0.0f;
        PxReal triangleU = 0.0f;
        PxReal triangleV = 0.0f;
        // Only a strictly nearer hit replaces the last one, so on a shared edge the triangle with
        // the lower index wins a tie.
        if (!RayTriangle(origin, unitDir, a, b, c, along, triangleU, triangleV) || (hit && along >= distance))
            continue;
        hit = true;
        distance = along;
        u = triangleU;
        v = triangleV;
        // Turned to face against the ray, so a hit from behind reports the normal on the side the
        // ray came from.
        normal = Normalized(n.dot(unitDir) > 0.0f ? -n : n);
        // The index counts the cooked triangles, which can differ from the input's numbering when
        // cleaning dropped some.
        faceIndex = t;
    }
    return hit;
}

bool PxMeshGeometryMass(const PxGeometry& geometry, PxReal& volume, PxVec3& inertiaPerMass)
{
    PxMeshScale scale;
    const PxCollisionMesh* mesh = KitMeshesCpp::MeshOf(geometry, scale);
    // A triangle mesh has no inside, hence no mass.
    if (mesh == nullptr || geometry.getType() != PxGeometryType::eCONVEXMESH)
        return false;
    // The hull's volume from the tetrahedra its faces make with the origin; its inertia as the box
    // of its bounds has it.
    volume = 0.0f;
    const PxU32* triangles = mesh->getTriangles();
    for (PxU32 t = 0; t < mesh->getNbTriangles(); ++t)
    {
        const PxVec3 a = KitMeshesCpp::ScaledVertex(*mesh, triangles[3 * t], scale);
        const PxVec3 b = KitMeshesCpp::ScaledVertex(*mesh, triangles[3 * t + 1], scale);
        const PxVec3 c = KitMeshesCpp::ScaledVertex(*mesh, triangles[3 * t + 2], scale);
        // Each term is signed, so the origin may lie outside the hull: faces turned towards it
        // subtract what the far ones add too much. For corners (1,0,0), (0,1,0), (0,0,1) the term
        // is 1/6.
        volume += a.dot(b.cross(c)) / 6.0f;
    }
    const PxBounds3 bounds = PxMeshGeometryLocalBounds(geometry, PxQuat());
    const PxVec3 h = (bounds.maximum - bounds.minimum) * 0.5f;
    // A solid box's inertia about its centre for unit mass, from half extents: (1,2,3) gives
    // (13/3, 10/3, 5/3).
    inertiaPerMass = PxVec3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) * (1.0f / 3.0f);
    // Both outputs are already written at this point, so callers must go by the return value.
    return volume > 0.0f;
}
} // namespace physx
