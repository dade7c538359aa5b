#pragma once
// A batched vertex transform resolved once for every mesh that shares a source layout and transform flags: the
// output vertex size, the source's strides and block, and the routine that runs them (a vector kernel when one is
// installed and fits, else the matching loop). A batch keeps one and resolves it again only when a mesh brings
// another layout or other flags, so a mesh of four vertices pays the call alone. A value owned by its user; any
// thread (the plan reads the installed kernel table when it is resolved, which is installed before any job runs).
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

class BatchTransformPlan
{
public:
    // A plan that is for no layout: the first IsFor fails.
    BatchTransformPlan() = default;
    // The plan of a packed source layout (PackBatchSourceLayout) and an instance's transform flags.
    static BatchTransformPlan ForLayout(uint64_t sourceLayout, uint32_t flags);
    // The plan of the strided transform (TransformVerticesStrided): positions positionStride apart, a block of
    // blockBytes blockStride apart (none when blockBytes is 0).
    static BatchTransformPlan ForStrides(uint32_t positionStride, uint32_t blockStride, uint32_t blockBytes,
                                         uint32_t flags);

    // Whether this plan was resolved for the layout and flags.
    bool IsFor(uint64_t sourceLayout, uint32_t flags) const
    {
        return m_HasLayout && m_SourceLayout == sourceLayout && m_Flags == flags;
    }
    // Bytes one output vertex takes (GetBatchVertexSize).
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetPositionStride() const { return m_PositionStride; }
    uint32_t GetBlockStride() const { return m_BlockStride; }
    uint32_t GetBlockBytes() const { return m_BlockBytes; }

    // TransformBatchVertices under this plan's layout and flags (a plan from ForLayout).
    void TransformMesh(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* vertexData, uint32_t firstVertex,
                       uint32_t vertexCount) const
    {
        const uint8_t* position = vertexData + static_cast<size_t>(firstVertex) * m_PositionStride;
        const uint8_t* block =
            m_BlockBytes != 0 ? vertexData + m_BlockOffset + static_cast<size_t>(firstVertex) * m_BlockStride : nullptr;
        TransformStrided(destination, matrix, vertexCount, position, block);
    }
    // TransformVerticesStrided under this plan's strides and flags; blockSource is ignored without a block.
    void TransformStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                          const uint8_t* positionSource, const uint8_t* blockSource) const;

private:
    // One of the loops: the same arithmetic as the kernels, for every layout.
    using Loop = void (*)(const BatchTransformPlan& plan, uint8_t* destination, const Matrix4x4f& matrix,
                          const uint8_t* position, const uint8_t* block, uint32_t count);

    uint64_t m_SourceLayout = 0;
    uint32_t m_Flags = 0;
    uint32_t m_VertexSize = 0;
    uint32_t m_PositionStride = 0;
    uint32_t m_BlockStride = 0;
    uint32_t m_BlockBytes = 0;
    uint32_t m_BlockOffset = 0;
    BatchStridedKernel m_Kernel = nullptr; // null: m_Loop runs
    Loop m_Loop = nullptr;
    bool m_HasLayout = false; // resolved by ForLayout, so IsFor can match
};
