/*
 * Multiplies, compares and classifies 4x4 matrices, and runs strided arrays of points through
 * them. The products build their result in a local matrix and copy it out last, since writing
 * straight into an aliased output would change elements still to be read. The batch transforms
 * walk raw bytes and go through the memcpy helpers for each load and store.
 */
#include "Runtime/Math/MatrixOperations.h"

#include "Runtime/Math/Matrix4x4f.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out)
{
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        // Column c of the product is a's columns weighted by column c of b.
        const float* bc = &b.m_Data[c * 4];
        for (int r = 0; r < 4; ++r)
            result.Get(r, c) = a.Get(r, 0) * bc[0] + a.Get(r, 1) * bc[1] + a.Get(r, 2) * bc[2] + a.Get(r, 3) * bc[3];
    }
    *out = result;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out)
{
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            // Row 3 of either input is never read; b's implied 0, 0, 0, 1 is why a's translation
            // joins column 3 alone.
            float sum = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3)
                sum += a.Get(r, 3);
            result.Get(r, c) = sum;
        }
        result.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    *out = result;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The negated <= also rejects NaN: a NaN difference fails the comparison, so the matrices
    // count as different.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

MatrixScaleClass ClassifyScale(const Matrix4x4f& m, float epsilon)
{
    // These are squared lengths, so the None test bounds the squares: with epsilon 0.01 a column
    // may be about 0.995 to 1.005 long.
    const float lengths[3] = {SqrMagnitude(m.GetAxis(0)), SqrMagnitude(m.GetAxis(1)), SqrMagnitude(m.GetAxis(2))};
    const float smallest = std::min({lengths[0], lengths[1], lengths[2]});
    const float largest = std::max({lengths[0], lengths[1], lengths[2]});
    if (smallest >= 1.0f - epsilon && largest <= 1.0f + epsilon)
        return MatrixScaleClass::None;
    // Compares true lengths as a ratio. Columns of length 2, 2, 2 give 1 and are Uniform; 1, 2, 1
    // give 2 and are NonUniform for a small epsilon. A zero column skips the division and ends as
    // NonUniform, even if all three are zero.
    if (smallest != 0.0f && epsilon + 1.0f > std::sqrt(largest) / std::sqrt(smallest))
        return MatrixScaleClass::Uniform;
    return MatrixScaleClass::NonUniform;
}

namespace MatrixOperations
{
// Vertex records are not necessarily aligned for float access: copy through memcpy.
Vector3f LoadVector3(const void* p)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

void StoreVector3(void* p, const Vector3f& value)
{
    const float v[3] = {value.x, value.y, value.z};
    std::memcpy(p, v, sizeof(v));
}
} // namespace MatrixOperations

void TransformPoints3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    // Each vector is loaded whole before its result is stored, so equal pointers with equal
    // strides work in place.
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        MatrixOperations::StoreVector3(dst, m.MultiplyVector3(MatrixOperations::LoadVector3(src)));
}

void TransformPoints3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        MatrixOperations::StoreVector3(dst, m.MultiplyPoint3(MatrixOperations::LoadVector3(src)));
}
