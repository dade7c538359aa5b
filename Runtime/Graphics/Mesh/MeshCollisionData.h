#pragma once
// A mesh's shared collision meshes for 3D physics: a convex hull and a triangle mesh of the mesh as
// stored, each cooked through the physics module on first use (default cooking options, no transform)
// and kept, so that every collider of the mesh at a scale the kit can carry shares them. A change of
// positions or indices marks them stale; the next request drops both and cooks again. Released through
// the module; while no module is published nothing is cooked. Main thread.
#include <cstdint>

class Mesh;
namespace physx
{
class PxBase;
}

class MeshCollisionData
{
public:
    // The default cooking options of the shared meshes.
    static constexpr int32_t kSharedCookingOptions = 14;

    MeshCollisionData() = default;
    ~MeshCollisionData();
    MeshCollisionData(const MeshCollisionData&) = delete;
    MeshCollisionData& operator=(const MeshCollisionData&) = delete;

    // Null when the mesh cannot be cooked or no physics module is published.
    physx::PxBase* GetConvexMesh(Mesh& mesh);
    physx::PxBase* GetTriangleMesh(Mesh& mesh);
    // Sets the stale mark, only while a cooked mesh exists.
    void MarkStale();
    bool IsStale() const { return m_Stale; }
    bool HasConvexMesh() const { return m_Convex != nullptr; }
    bool HasTriangleMesh() const { return m_Triangles != nullptr; }
    // Drops both (each user of a kit mesh holds a reference of its own).
    void Release();

private:
    physx::PxBase* Get(Mesh& mesh, bool convex);

    physx::PxBase* m_Convex = nullptr;
    physx::PxBase* m_Triangles = nullptr;
    bool m_Stale = false;
};
