/*
 * Fills a record's output with one matrix per listed bone, read from the animator's evaluated
 * pose. The record selects plain world matrices or skin matrices, which are bone matrices taken
 * relative to the root bone and multiplied by the mesh's bind poses. Without a pose the output
 * becomes identities, so the renderer still gets a full array. The temporary pose and the record
 * are released last, because the writers read both.
 */
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace CalculateAnimatorSkinMatricesCpp
{
using kinetra::float4;

// Lane 3 of every column: 0 for the axes, 1 for the translation.
void Store(const float4& c0, const float4& c1, const float4& c2, const float4& c3, Matrix4x4f& out)
{
    const float columns[16] = {c0.x, c0.y, c0.z, 0.0f, c1.x, c1.y, c1.z, 0.0f,
                               c2.x, c2.y, c2.z, 0.0f, c3.x, c3.y, c3.z, 1.0f};
    std::memcpy(out.m_Data, columns, sizeof(columns));
}

float4 Column(const Matrix4x4f& m, int column)
{
    // Lane 3 is dropped, so column 3 comes back as a plain vector and the caller has to add the
    // translation itself.
    return {m.m_Data[column * 4], m.m_Data[column * 4 + 1], m.m_Data[column * 4 + 2], 0.0f};
}

// a.x * c0 + a.y * c1 + a.z * c2: the axes part of an affine matrix applied to a.
float4 Combine(const float4& c0, const float4& c1, const float4& c2, const float4& a)
{
    return a.x * c0 + a.y * c1 + a.z * c2;
}

// The rotation of the root bone's inverse: the matrix of the conjugate quaternion.
void ConjugateRotation(const float4& q, float4 (&r)[3])
{
    // r holds columns. A quarter turn about z, (0, 0, 0.707, 0.707), gives r[0] = (0, -1, 0): the
    // inverse takes x to -y.
    const float x = -q.x, y = -q.y, z = -q.z, w = q.w;
    r[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0};
    r[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0};
    r[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0};
}

void WriteWorldMatrices(const SkinMatrixJobRecord& record, const kinetra::affineX* pose)
{
    for (int32_t i = 0; i < record.boneCount; ++i)
    {
        const kinetra::affineX& bone = pose[record.boneIndices[i]];
        Store(bone.m_Col0, bone.m_Col1, bone.m_Col2, bone.m_Col3, record.output[i]);
    }
}

void WriteSkinMatrices(const SkinMatrixJobRecord& record, const kinetra::affineX* pose, const float4& rootRotation)
{
    float4 r[3];
    ConjugateRotation(rootRotation, r);
    const kinetra::affineX& root = pose[record.rootBoneIndex];
    // The inverse of x -> R x + t is x -> R' x - R' t. Only rotation and translation are undone; a
    // scale on the root stays in the results.
    const float4 rootTranslation = -1.0f * Combine(r[0], r[1], r[2], root.m_Col3);
    const Matrix4x4f* bindPoses =
        record.meshSkinData != nullptr ? record.meshSkinData->m_BindPoses.data() : nullptr;
    for (int32_t i = 0; i < record.boneCount; ++i)
    {
        const kinetra::affineX& bone = pose[record.boneIndices[i]];
        const float4 a0 = Combine(r[0], r[1], r[2], bone.m_Col0);
        const float4 a1 = Combine(r[0], r[1], r[2], bone.m_Col1);
        const float4 a2 = Combine(r[0], r[1], r[2], bone.m_Col2);
        const float4 a3 = Combine(r[0], r[1], r[2], bone.m_Col3) + rootTranslation;
        if (bindPoses == nullptr)
        {
            Store(a0, a1, a2, a3, record.output[i]);
            continue;
        }
        const Matrix4x4f& bind = bindPoses[i];
        // Affine product of bone and bind pose. Only column 3 is a point, so only it gets a3. Bind
        // poses follow the order of the bone list (i), not the skeleton index used to read the
        // pose.
        Store(Combine(a0, a1, a2, Column(bind, 0)), Combine(a0, a1, a2, Column(bind, 1)),
              Combine(a0, a1, a2, Column(bind, 2)), Combine(a0, a1, a2, Column(bind, 3)) + a3, record.output[i]);
    }
}

void Release(SkinMatrixJobRecord* record)
{
    // A record that is not owned keeps its mesh data reference too; both stay with whoever made
    // it.
    if (record->ownsRecord == 0)
        return;
    // The last holder of the mesh data frees it, whichever job that is.
    if (record->meshSkinData != nullptr)
        record->meshSkinData->Release();
    QUARN_DELETE(record, kMemTempJobAlloc);
}
} // namespace CalculateAnimatorSkinMatricesCpp

void CalculateAnimatorSkinMatrices(SkinMatrixJobRecord* record)
{
    using namespace CalculateAnimatorSkinMatricesCpp;
    kinetra::float4 rootRotation;
    kinetra::SkeletonMatrixPose* temporary = nullptr;
    const kinetra::SkeletonMatrixPose* pose =
        record->animator->GetSkeletonMatrices(record->rootBoneIndex, rootRotation, temporary);
    if (pose == nullptr)
    {
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < record->boneCount; ++i)
            record->output[i] = Matrix4x4f::Identity;
    }
    else
    {
        if ((reinterpret_cast<uintptr_t>(record->output) & 15u) != 0)
            ErrorString("Skin matrices must be 16-byte aligned");
        if (record->worldMatricesOnly != 0)
            WriteWorldMatrices(*record, pose->m_X.Get());
        else if (record->boneCount > 0)
            WriteSkinMatrices(*record, pose->m_X.Get(), rootRotation);
    }
    // Must follow the writes, since pose may refer to this temporary. Release comes after it
    // because it can delete the record.
    Animator::FreeSkeletonMatrices(temporary);
    Release(record);
}
