#pragma once
// The quantized fingerprints of Runtime/Utilities/SpookyHash.h for the math types: a matrix by its
// sixteen elements in storage order, a vector by x, y and z. Free functions; any thread.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/SpookyHash.h"

inline Hash128 HashMatrixQuantized(const Matrix4x4f& matrix)
{
    return HashMatrixQuantized(matrix.m_Data);
}

inline Hash128 HashVector3Quantized(const Vector3f& vector)
{
    const float values[3] = {vector.x, vector.y, vector.z};
    return HashVector3Quantized(values);
}
