/*
 * Saves matrices for immediate-mode drawing in stacks held in one constant-initialized array, so
 * they are usable before dynamic initializers run.
 */
#include "Runtime/Graphics/MatrixStack.h"

#include "Runtime/Graphics/Mesh/VertexKernels.h"
#include "Runtime/Logging/ErrorMacros.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0] = Matrix4x4f::Identity;
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    QUARN_FAIL_RETURN_VOID_IF(m_Depth >= kCapacity, "Matrix stack full depth reached");
    // The slot is written before the depth grows: from depth 1 a push fills slot 0, and the new
    // top, slot 1, keeps its old content.
    CopyMatrix4x4_NEON(&matrix, &m_Matrices[m_Depth - 1]);
    ++m_Depth;
}

void MatrixStack::Pop()
{
    QUARN_FAIL_RETURN_VOID_IF(m_Depth <= 1, "Matrix stack empty");
    --m_Depth;
}

namespace MatrixStackCpp
{
constinit MatrixStack s_Stacks[static_cast<size_t>(MatrixStackKind::Count)];
} // namespace MatrixStackCpp

MatrixStack& GetMatrixStack(MatrixStackKind kind)
{
    return MatrixStackCpp::s_Stacks[static_cast<size_t>(kind)];
}

void ResetMatrixStacks()
{
    for (MatrixStack& stack : MatrixStackCpp::s_Stacks)
        stack.Reset();
}
