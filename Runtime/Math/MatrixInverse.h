#pragma once
// Matrix inverses. A singular input gives an all-zero output and false, never NaN; nothing logs.
// Pure functions, any thread.
class Matrix4x4f;

// Gauss-Jordan elimination with partial pivoting. in and out may be the same matrix.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f* out);

// For affine matrices (row 3 is 0, 0, 0, 1): the 3x3 part through its cofactors, the translation
// through the inverted 3x3. False (and zeros) when the 3x3 determinant squared is below 1e-25.
// in and out may be the same matrix.
bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f* out);
