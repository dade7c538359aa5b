#pragma once
// What the skinned-renderer tests share: a strip of two bones along x (x from 0 to 2, y of -0.25 and
// 0.25), bone 0 at x 0 and bone 1 at x 1; columns left of 1 follow bone 0, the middle column both
// halves, the rest bone 1; every vertex has a normal (0, 0, -1) and the strip's colour. The reference
// deformation is the plain sum of weighted matrices, as a test writes it without the kernels.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <vector>

namespace SkinnedMeshTestSupport
{
constexpr int32_t kColumns = 9;
constexpr int32_t kStripVertices = kColumns * 2;

inline std::vector<Vector3f> StripPositions()
{
    std::vector<Vector3f> positions;
    for (int32_t c = 0; c < kColumns; ++c)
        for (float y : {-0.25f, 0.25f})
            positions.push_back(Vector3f(2.0f * c / (kColumns - 1), y, 0.0f));
    return positions;
}

inline std::vector<BoneWeights4> StripWeights()
{
    std::vector<BoneWeights4> weights;
    for (const Vector3f& p : StripPositions())
    {
        BoneWeights4 w;
        if (p.x < 0.999f)
            w.weight[0] = 1.0f;
        else if (p.x > 1.001f)
        {
            w.weight[0] = 1.0f;
            w.boneIndex[0] = 1;
        }
        else
        {
            w.weight[0] = 0.5f;
            w.weight[1] = 0.5f;
            w.boneIndex[1] = 1;
        }
        weights.push_back(w);
    }
    return weights;
}

inline std::vector<uint32_t> StripTriangles()
{
    std::vector<uint32_t> indices;
    for (uint32_t c = 0; c + 1 < kColumns; ++c)
    {
        const uint32_t a = 2 * c, b = a + 1, d = a + 2, e = a + 3;
        indices.insert(indices.end(), {a, d, b, b, d, e});
    }
    return indices;
}

// Positions, normals, colour and indices; with bones the two bind poses and the influences.
inline void FillStrip(Mesh& mesh, ColorRGBA32 colour, bool withBones)
{
    const std::vector<Vector3f> positions = StripPositions();
    mesh.SetVertices(positions.data(), positions.size());
    const std::vector<Vector3f> normals(positions.size(), Vector3f(0.0f, 0.0f, -1.0f));
    mesh.SetNormals(normals.data(), normals.size());
    const std::vector<ColorRGBA32> colours(positions.size(), colour);
    mesh.SetColors32(colours.data(), colours.size());
    if (withBones)
    {
        const std::vector<BoneWeights4> weights = StripWeights();
        mesh.SetBoneWeights(weights.data(), weights.size());
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
        mesh.SetBindPoses(poses, 2);
    }
    const std::vector<uint32_t> indices = StripTriangles();
    mesh.SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles);
}

// skin[i] = rootWorldToLocal x bone[i] x bindPose[i]; each strip vertex by its weighted matrices.
inline std::vector<Vector3f> DeformStrip(const Matrix4x4f& rootWorldToLocal, const Matrix4x4f (&bones)[2])
{
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
    Matrix4x4f skin[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        Matrix4x4f boneBind = bones[i];
        boneBind *= poses[i];
        skin[i] = rootWorldToLocal;
        skin[i] *= boneBind;
    }
    std::vector<Vector3f> out;
    const std::vector<Vector3f> positions = StripPositions();
    const std::vector<BoneWeights4> weights = StripWeights();
    for (size_t v = 0; v < positions.size(); ++v)
    {
        Vector3f sum(0.0f, 0.0f, 0.0f);
        for (int32_t k = 0; k < 4; ++k)
            if (weights[v].weight[k] > 0.0f)
                sum = sum + skin[weights[v].boneIndex[k]].MultiplyPoint3(positions[v]) * weights[v].weight[k];
        out.push_back(sum);
    }
    return out;
}
} // namespace SkinnedMeshTestSupport
