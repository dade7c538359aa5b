#pragma once
// The kit's collision meshes: convex hulls and triangle meshes, the descriptions cooking takes, the
// byte streams cooked data passes through, and the cooked byte form (PxCookedMeshData gives its
// layout). Meshes are reference counted: whoever made one holds a reference, every shape whose
// geometry names it holds another, and the last release ends it. Main thread, as the physics object.
#include "StandIns/PhysicsKit/PxFoundation.h"

#include <vector>

class btCollisionShape;
class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace physx
{
// The kit's class tags of its objects, as getConcreteType answers them.
struct PxConcreteType
{
    enum Enum : PxU16
    {
        eUNDEFINED = 0,
        eTRIANGLE_MESH_BVH33 = 1,
        eHEIGHTFIELD = 2,
        eCONVEX_MESH = 3,
        eRIGID_STATIC = 5,
        eRIGID_DYNAMIC = 6,
    };
};

// What the kit's releasable objects share.
class PxBase
{
public:
    virtual void release() = 0;
    virtual PxConcreteType::Enum getConcreteType() const = 0;

protected:
    virtual ~PxBase() = default;
};

class PxOutputStream
{
public:
    virtual PxU32 write(const void* source, PxU32 count) = 0;
    virtual ~PxOutputStream() = default;
};

class PxInputStream
{
public:
    // Copies at most count bytes and answers how many it copied (fewer at the end of the data).
    virtual PxU32 read(void* destination, PxU32 count) = 0;
    virtual ~PxInputStream() = default;
};

struct PxBoundedData
{
    PxU32 count = 0;
    PxU32 stride = 0;
    const void* data = nullptr;
};

struct PxConvexFlag
{
    enum Enum : PxU16
    {
        e16_BIT_INDICES = 1 << 0,
        eCOMPUTE_CONVEX = 1 << 1,
        eCHECK_ZERO_AREA_TRIANGLES = 1 << 2,
    };
};
using PxConvexFlags = PxFlags<PxConvexFlag::Enum, PxU16>;

struct PxConvexMeshDesc
{
    PxBoundedData points;
    PxBoundedData polygons;
    PxBoundedData indices;
    PxConvexFlags flags;
    PxU16 vertexLimit = 255;
    PxU16 quantizedCount = 255;
};

struct PxMeshFlag
{
    enum Enum : PxU16
    {
        eFLIPNORMALS = 1 << 0,
        e16_BIT_INDICES = 1 << 1,
    };
};
using PxMeshFlags = PxFlags<PxMeshFlag::Enum, PxU16>;

struct PxTriangleMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles;
    PxMeshFlags flags;
};

struct PxConvexMeshCookingResult
{
    enum Enum
    {
        eSUCCESS = 0,
        eZERO_AREA_TEST_FAILED = 1,
        ePOLYGONS_LIMIT_REACHED = 2,
        eFAILURE = 3,
    };
};

struct PxTriangleMeshCookingResult
{
    enum Enum
    {
        eSUCCESS = 0,
        eLARGE_TRIANGLE = 1,
        eFAILURE = 2,
    };
};

// The plain data of a cooked mesh, as the byte form holds it: a header of six 32-bit words (magic
// "QKCM", format version, kind, vertex count, triangle count, remap count), then the vertices (three
// floats each), the triangles (three 32-bit indices each) and the remap table (one 32-bit entry per
// triangle, or none). A convex mesh stores its hull's vertices and the hull's faces as triangles; a
// triangle mesh its cooked vertices and triangles and, unless suppressed, which input triangle each
// one came from.
struct PxCookedMeshData
{
    static constexpr PxU32 kMagic = 0x4D434B51u; // "QKCM" in memory order
    static constexpr PxU32 kVersion = 1;
    static constexpr PxU32 kHeaderBytes = 24;
    // Counts beyond these are refused before anything is allocated.
    static constexpr PxU32 kMaxVertices = 1u << 24;
    static constexpr PxU32 kMaxTriangles = 1u << 24;

    PxConcreteType::Enum kind = PxConcreteType::eUNDEFINED;
    std::vector<PxVec3> vertices;
    std::vector<PxU32> indices; // three per triangle
    std::vector<PxU32> remap;   // empty or one per triangle

    // The byte form, appended to the stream; false when the stream took fewer bytes.
    bool write(PxOutputStream& stream) const;
    // Refuses (false, the reason in error) a header other than ours, counts that do not fit the byte
    // length or the limits above, an index outside the vertices, a remap table of another length than the
    // triangles, vertices that are not finite, and a convex mesh with fewer than four vertices or
    // triangles. Nothing is read past size.
    bool read(const void* bytes, size_t size, const char*& error);
};

// Scale along the axes of the rotation (identity here: the host gives axis-aligned scales).
struct PxMeshScale
{
    PxVec3 scale = PxVec3(1.0f, 1.0f, 1.0f);
    PxQuat rotation;
    constexpr PxMeshScale() = default;
    constexpr explicit PxMeshScale(const PxVec3& s, const PxQuat& r = PxQuat()) : scale(s), rotation(r) {}
};

// The kit's meshes, built by cooking or from cooked bytes. Ray casts and world bounds see the same
// vertices and triangles the simulation does.
class PxCollisionMesh : public PxBase
{
public:
    void release() override;
    void acquireReference() { ++m_References; }
    PxU32 getReferenceCount() const { return m_References; }
    PxU32 getNbVertices() const { return static_cast<PxU32>(m_Data.vertices.size()); }
    const PxVec3* getVertices() const { return m_Data.vertices.data(); }
    PxU32 getNbTriangles() const { return static_cast<PxU32>(m_Data.indices.size() / 3); }
    const PxU32* getTriangles() const { return m_Data.indices.data(); }
    PxBounds3 getLocalBounds() const { return m_Bounds; }
    const PxCookedMeshData& getCookedData() const { return m_Data; }

protected:
    PxCollisionMesh(PxFoundation& foundation, PxCookedMeshData&& data);
    ~PxCollisionMesh() override = default;

    PxFoundation& m_Foundation;
    PxCookedMeshData m_Data;
    PxBounds3 m_Bounds;
    PxU32 m_References = 1;
};

class PxConvexMesh final : public PxCollisionMesh
{
public:
    PxConcreteType::Enum getConcreteType() const override { return PxConcreteType::eCONVEX_MESH; }
    // The hull's faces, each as the triangles it was split into.
    PxU32 getNbPolygons() const { return getNbTriangles(); }
    // The signed distance of a point in mesh space from the hull (negative inside).
    PxReal distanceFromHull(const PxVec3& point) const;

private:
    friend PxConvexMesh* PxMakeConvexMesh(PxFoundation&, PxCookedMeshData&&);
    using PxCollisionMesh::PxCollisionMesh;
    ~PxConvexMesh() override = default;
};

class PxTriangleMesh final : public PxCollisionMesh
{
public:
    PxConcreteType::Enum getConcreteType() const override { return PxConcreteType::eTRIANGLE_MESH_BVH33; }
    // The input triangle each cooked triangle came from; null when the remap table was suppressed.
    const PxU32* getTrianglesRemap() const { return m_Data.remap.empty() ? nullptr : m_Data.remap.data(); }
    // Kit internals: the bounding-volume tree shared by every shape of this mesh.
    btBvhTriangleMeshShape* getBulletTree() const { return m_Tree; }

private:
    friend PxTriangleMesh* PxMakeTriangleMesh(PxFoundation&, PxCookedMeshData&&);
    PxTriangleMesh(PxFoundation& foundation, PxCookedMeshData&& data);
    ~PxTriangleMesh() override;

    btTriangleIndexVertexArray* m_Arrays = nullptr;
    btBvhTriangleMeshShape* m_Tree = nullptr;
};

// One grid point of a height field: its height (times the geometry's height scale) and the materials
// of the two triangles of the cell it starts.
struct PxHeightFieldSample
{
    PxI16 height = 0;
    PxU8 materialIndex0 = 0;
    PxU8 materialIndex1 = 0;
};

struct PxHeightFieldFormat
{
    enum Enum
    {
        eS16_TM = 1 << 0,
    };
};

struct PxStridedData
{
    PxU32 stride = 0;
    const void* data = nullptr;
};

// A grid of nbRows by nbColumns samples (at least 2 by 2), row by row: sample (row, column) is at
// row * nbColumns + column.
struct PxHeightFieldDesc
{
    PxU32 nbRows = 0;
    PxU32 nbColumns = 0;
    PxHeightFieldFormat::Enum format = PxHeightFieldFormat::eS16_TM;
    PxStridedData samples;
    bool isValid() const;
};

// A height field's samples as the kit keeps them, row by row.
struct PxHeightFieldData
{
    PxU32 rows = 0;
    PxU32 columns = 0;
    std::vector<PxHeightFieldSample> samples;
};

// A height field: in its own frame row r and column c lie at (r, height, c) before the geometry's
// scales. Reference counted as the meshes are.
class PxHeightField final : public PxBase
{
public:
    void release() override;
    PxConcreteType::Enum getConcreteType() const override { return PxConcreteType::eHEIGHTFIELD; }
    void acquireReference() { ++m_References; }
    PxU32 getReferenceCount() const { return m_References; }
    PxU32 getNbRows() const { return m_Data.rows; }
    PxU32 getNbColumns() const { return m_Data.columns; }
    // The sample's height; 0 outside the grid.
    PxReal getHeight(PxU32 row, PxU32 column) const;
    PxHeightFieldSample getSample(PxU32 row, PxU32 column) const;
    PxI16 getMinHeight() const { return m_MinHeight; }
    PxI16 getMaxHeight() const { return m_MaxHeight; }
    // Kit internals: the heights column by column, as Bullet's terrain reads them.
    const PxI16* getBulletHeights() const { return m_Columns.data(); }

private:
    friend PxHeightField* PxMakeHeightField(PxFoundation&, PxHeightFieldData&&);
    PxHeightField(PxFoundation& foundation, PxHeightFieldData&& data);
    ~PxHeightField() override = default;

    PxFoundation& m_Foundation;
    PxHeightFieldData m_Data;
    std::vector<PxI16> m_Columns;
    PxI16 m_MinHeight = 0;
    PxI16 m_MaxHeight = 0;
    PxU32 m_References = 1;
};

// Kit internals: meshes made from checked data (a reference held by the caller).
PxConvexMesh* PxMakeConvexMesh(PxFoundation& foundation, PxCookedMeshData&& data);
PxTriangleMesh* PxMakeTriangleMesh(PxFoundation& foundation, PxCookedMeshData&& data);
PxHeightField* PxMakeHeightField(PxFoundation& foundation, PxHeightFieldData&& data);

// Where created meshes go; the physics object hands out its own.
class PxPhysicsInsertionCallback
{
public:
    virtual PxBase* buildObjectFromData(PxConcreteType::Enum type, PxCookedMeshData&& data) = 0;
    virtual PxHeightField* buildHeightFieldFromData(PxHeightFieldData&& data) = 0;

protected:
    virtual ~PxPhysicsInsertionCallback() = default;
};
} // namespace physx
