/*
 * Cooks a mesh's convex hull or triangle mesh for physics on demand: both getters go through Get,
 * which drops stale results, then returns the kept mesh or has the physics module make it.
 */
#include "Runtime/Graphics/Mesh/MeshCollisionData.h"

#include "Runtime/BaseClasses/IPhysics.h"

MeshCollisionData::~MeshCollisionData()
{
    Release();
}

physx::PxBase* MeshCollisionData::Get(Mesh& mesh, bool convex)
{
    if (m_Stale)
        Release();
    // A reference to the member, so the assignment below is what keeps the cooked mesh. A cook
    // that yields null leaves the slot empty, and the next request tries again.
    physx::PxBase*& slot = convex ? m_Convex : m_Triangles;
    if (slot != nullptr)
        return slot;
    if (IPhysics* physics = GetPhysicsModule())
        slot = physics->CreateCollisionMesh(mesh, convex, kSharedCookingOptions, Matrix3x3f(), 0);
    return slot;
}

physx::PxBase* MeshCollisionData::GetConvexMesh(Mesh& mesh)
{
    return Get(mesh, true);
}

physx::PxBase* MeshCollisionData::GetTriangleMesh(Mesh& mesh)
{
    return Get(mesh, false);
}

void MeshCollisionData::MarkStale()
{
    if (m_Convex != nullptr || m_Triangles != nullptr)
        m_Stale = true;
}

void MeshCollisionData::Release()
{
    m_Stale = false;
    IPhysics* physics = GetPhysicsModule();
    if (physics == nullptr)
    {
        // Nothing is left to release them through: the module unpublishes only when its kit ends.
        m_Convex = m_Triangles = nullptr;
        return;
    }
    if (m_Convex != nullptr)
        physics->ReleaseConvexMesh(m_Convex);
    if (m_Triangles != nullptr)
        physics->ReleaseTriangleMesh(m_Triangles);
    m_Convex = m_Triangles = nullptr;
}
