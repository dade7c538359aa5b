// The immediate-mode matrix stack: a push writes the top slot and moves above it, so each pop gives back
// the matrix its push saved; the bottom and the sixteenth slot refuse with an error and change nothing.
#include "Runtime/Graphics/MatrixStack.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace MatrixStackTestsCpp
{
// Only element (0, 3) takes x, so two results made from different x can never compare equal.
Matrix4x4f Translation(float x)
{
    Matrix4x4f matrix;
    matrix.Get(0, 3) = x;
    return matrix;
}

// The comparison is exact, without a tolerance, because the stack is expected to copy matrices and
// do no arithmetic on them.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace MatrixStackTestsCpp

using namespace MatrixStackTestsCpp;

TEST(MatrixStack, EachPopGivesBackWhatItsPushSaved)
{
    MatrixStack stack;
    // A new stack has depth 1. A goes into the bottom slot and B into the second, which leaves the
    // depth at 3.
    stack.Push(Translation(1)); // A
    stack.Push(Translation(2)); // B
    EXPECT_EQ(stack.GetDepth(), 3);
    stack.Pop();
    EXPECT_TRUE(SameMatrix(stack.GetMatrix(), Translation(2)));
    stack.Pop();
    EXPECT_TRUE(SameMatrix(stack.GetMatrix(), Translation(1)));
    // The first push replaced the bottom slot's identity with A, so Reset has to write the
    // identity again and not only lower the depth.
    stack.Reset();
    EXPECT_TRUE(SameMatrix(stack.GetMatrix(), Matrix4x4f::Identity));
}

TEST(MatrixStack, TheEndsRefuseWithAnErrorAndChangeNothing)
{
    MatrixStack stack;
    {
        LogCapture capture;
        stack.Pop();
        EXPECT_TRUE(capture.HasEntryContaining("Matrix stack empty"));
        EXPECT_EQ(stack.GetDepth(), 1);
        EXPECT_TRUE(SameMatrix(stack.GetMatrix(), Matrix4x4f::Identity));
    }
    {
        // A capture of its own, since the refused pop's error above would fail the check for no
        // entries.
        LogCapture capture;
        // Depth 1 plus fifteen pushes makes sixteen, the capacity.
        for (int i = 1; i <= 15; ++i)
            stack.Push(Translation(static_cast<float>(i)));
        EXPECT_TRUE(capture.GetEntries().empty()) << "fifteen pushes fit";
        EXPECT_EQ(stack.GetDepth(), MatrixStack::kCapacity);
        // A copy rather than a reference, so that a write to the top slot would show in the
        // comparison.
        const Matrix4x4f top = stack.GetMatrix();
        stack.Push(Translation(99));
        EXPECT_TRUE(capture.HasEntryContaining("Matrix stack full depth reached"));
        EXPECT_EQ(stack.GetDepth(), MatrixStack::kCapacity);
        EXPECT_TRUE(SameMatrix(stack.GetMatrix(), top));
        stack.Pop();
        EXPECT_TRUE(SameMatrix(stack.GetMatrix(), Translation(15))) << "the refused push overwrote nothing";
    }
}

TEST(MatrixStack, TheNineProcessStacksAreApartAndResetTogether)
{
    // These stacks are shared by the whole process, so the test relies on finding them at depth 1
    // and leaves them so through the reset.
    GetMatrixStack(MatrixStackKind::View).Push(Translation(3));
    EXPECT_EQ(GetMatrixStack(MatrixStackKind::View).GetDepth(), 2);
    EXPECT_EQ(GetMatrixStack(MatrixStackKind::World).GetDepth(), 1);
    EXPECT_EQ(GetMatrixStack(MatrixStackKind::RightEyeView).GetDepth(), 1);
    GetMatrixStack(MatrixStackKind::RightEyeProjection).Push(Translation(4));
    ResetMatrixStacks();
    for (int kind = 0; kind < static_cast<int>(MatrixStackKind::Count); ++kind)
        EXPECT_EQ(GetMatrixStack(static_cast<MatrixStackKind>(kind)).GetDepth(), 1) << kind;
}
