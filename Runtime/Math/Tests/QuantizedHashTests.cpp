// The math types' quantized fingerprints: the same values as the plain float arrays they hold.
#include "Runtime/Math/QuantizedHash.h"

#include <gtest/gtest.h>

TEST(QuantizedHash, MatchesTheFloatArrayFormsWhenGivenMathTypes)
{
    Matrix4x4f matrix;
    matrix.Get(0, 3) = 12.3456f;
    matrix.Get(2, 1) = -0.25f;
    const float elements[16] = {1, 0, 0, 0, 0, 1, -0.25f, 0, 0, 0, 1, 0, 12.3456f, 0, 0, 1};
    EXPECT_EQ(HashMatrixQuantized(matrix), HashMatrixQuantized(elements));

    const float components[3] = {4.0f, -5.5f, 0.001f};
    EXPECT_EQ(HashVector3Quantized(Vector3f(4.0f, -5.5f, 0.001f)), HashVector3Quantized(components));
    EXPECT_FALSE(HashVector3Quantized(Vector3f(4.0f, -5.5f, 0.001f)) ==
                 HashVector3Quantized(Vector3f(-5.5f, 4.0f, 0.001f)));
}
