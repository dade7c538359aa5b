// A mesh's normals recalculated: each vertex's the normalised sum of the faces of the triangles it is in
// (line and point sub-meshes left out), worked out when first read.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <cmath>

namespace MeshNormalsCpp
{
constexpr uint32_t kPositionBit = ChannelBit(VertexAttribute::Position);
constexpr uint32_t kNormalBit = ChannelBit(VertexAttribute::Normal);
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);

// A sum of faces divided by its length; a zero sum stays zero.
Vector3f Normalised(Vector3f sum)
{
    const float squared = SqrMagnitude(sum);
    return squared != 0.0f ? sum / std::sqrt(squared) : sum;
}

// Whether the triangles name each of the vertexCount vertices once, in order.
bool AreOwnFacesInOrder(const dynamic_array<uint32_t>& triangles, size_t vertexCount)
{
    if (triangles.size() != vertexCount || vertexCount % 3 != 0)
        return false;
    bool inOrder = true;
    for (size_t i = 0; i < triangles.size(); ++i)
        inOrder &= triangles[i] == i;
    return inOrder;
}
} // namespace MeshNormalsCpp

void Mesh::RecalculateNormals()
{
    UnshareForEdit(MeshPendingWork::kBounds);
    if (GetVertexCount() != 0)
    {
        // A line or point sub-mesh is reported at the call; the sum worked out later leaves it out.
        dynamic_array<uint32_t> none(kMemTempAlloc);
        for (int32_t s = 0; s < GetSubMeshCount(); ++s)
            if (IsLineOrPointTopology(m_SharedData->m_SubMeshes[s].topology))
                AppendTriangles(none, s, true);
        m_PendingWork |= MeshPendingWork::kNormals;
    }
    m_DirtyFlags |= kMeshVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::ComputeNormals()
{
    using namespace MeshNormalsCpp;
    if (GetVertexCount() == 0)
        return;
    AddChannels(kPositionBit | kNormalBit);
    const dynamic_array<Vector3f> positions = GetVertices();
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    for (int32_t s = 0; s < GetSubMeshCount(); ++s)
        if (!IsLineOrPointTopology(m_SharedData->m_SubMeshes[s].topology))
            AppendTriangles(triangles, s, true);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    if (AreOwnFacesInOrder(triangles, positions.size()))
    {
        // Each vertex is in one triangle, the next in order (a mesh of separate faces): its sum is its face
        // alone, so the face is normalised once for its three corners.
        normals.resize_uninitialized(positions.size());
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f face = Vector3f(0.0f, 0.0f, 0.0f) +
                                  Cross(positions[t + 1] - positions[t], positions[t + 2] - positions[t]);
            const Vector3f n = Normalised(face);
            normals[t] = n;
            normals[t + 1] = n;
            normals[t + 2] = n;
        }
    }
    else
    {
        normals.resize_initialized(positions.size(), Vector3f(0.0f, 0.0f, 0.0f));
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size())
                continue;
            const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
            normals[i0] += face;
            normals[i1] += face;
            normals[i2] += face;
        }
        for (Vector3f& n : normals)
            n = Normalised(n);
    }
    VertexData& data = m_SharedData->m_VertexData;
    VertexData single;
    single.SetSingleChannel(static_cast<uint32_t>(normals.size()), 1, {kFloat32, 3});
    ConvertVertexChannels(static_cast<uint32_t>(normals.size()), kNormalBit, single,
                          reinterpret_cast<const uint8_t*>(normals.data()), data, data.GetData());
}
