#pragma once
// Free matrix operations: products, comparison, scale classification and batch point transforms.
// Pure functions, any thread.
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// out = a * b. out may alias a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out);
// The affine product: both treated as affine (row 3 = 0, 0, 0, 1), out's row 3 set to 0, 0, 0, 1.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out);

// True when all sixteen elements differ by at most epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

enum class MatrixScaleClass : int32_t
{
    None = 0,
    Uniform = 1,
    NonUniform = 2,
};
// From the squared column lengths of the 3x3 part.
MatrixScaleClass ClassifyScale(const Matrix4x4f& m, float epsilon);

// out[i] = upper-left 3x3 of m times in[i]. Strides in bytes, so positions inside larger vertex
// records can be transformed in place.
void TransformPoints3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);
// out[i] = m * (in[i], 1) without the projective row.
void TransformPoints3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);
