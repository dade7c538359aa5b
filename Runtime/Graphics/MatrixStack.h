#pragma once
// A fixed-depth save-and-restore stack of 4 x 4 matrices. Immediate-mode drawing keeps nine of them for
// the whole process: world, view and projection, and the same three for each eye of a stereo pair; its
// push saves the device's current matrices into them and its pop restores them. A push writes the top
// slot and moves above it, so the saved value reads back only after the matching pop. At most 15
// pushes can be outstanding. Main thread.
#include "Runtime/Math/Matrix4x4f.h"

#include <cstddef>
#include <cstdint>

class MatrixStack
{
public:
    static constexpr int32_t kCapacity = 16;

    constexpr MatrixStack() = default;

    // Depth 1, the bottom matrix the identity.
    void Reset();
    // Saves the matrix in the top slot and moves one up; a full stack logs "Matrix stack full depth reached" and
    // changes nothing.
    void Push(const Matrix4x4f& matrix);
    // Drops the top; at depth 1 logs "Matrix stack empty" and changes nothing.
    void Pop();
    // The top slot: after a pop, what the matching push saved.
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    int32_t GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kCapacity];
    int32_t m_Depth = 1;
};

enum class MatrixStackKind : int32_t
{
    World,
    View,
    Projection,
    LeftEyeWorld,
    LeftEyeView,
    LeftEyeProjection,
    RightEyeWorld,
    RightEyeView,
    RightEyeProjection,
    Count,
};

// One of the nine process-wide stacks; they are never destroyed.
MatrixStack& GetMatrixStack(MatrixStackKind kind);
// Resets all nine (the graphics start-up does, before any immediate-mode drawing).
void ResetMatrixStacks();
