#include "Runtime/Math/MatrixInverse.h"

#include "Runtime/Math/Matrix4x4f.h"

#include <cmath>
#include <utility>

bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f* out)
{
    // Row-major working copy of [M | I].
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            rows[r][c] = in.Get(r, c);
            rows[r][c + 4] = r == c ? 1.0f : 0.0f;
        }

    // Forward elimination. The factor is the entry over the pivot, not the entry of a normalized
    // pivot row: two equal rows then cancel to exact zeros (factor exactly 1), so a singular matrix
    // meets an exactly zero pivot instead of one made of rounding noise.
    for (int column = 0; column < 4; ++column)
    {
        int pivotRow = column;
        for (int r = column + 1; r < 4; ++r)
            if (std::fabs(rows[r][column]) > std::fabs(rows[pivotRow][column]))
                pivotRow = r;
        if (pivotRow != column)
            std::swap(rows[pivotRow], rows[column]);

        const float pivot = rows[column][column];
        if (pivot == 0.0f)
        {
            out->SetZero();
            return false;
        }

        for (int r = column + 1; r < 4; ++r)
        {
            if (rows[r][column] == 0.0f)
                continue;
            const float factor = rows[r][column] / pivot;
            rows[r][column] = 0.0f;
            for (int c = column + 1; c < 8; ++c)
                rows[r][c] -= factor * rows[column][c];
        }
    }

    // Back substitution from the last row up leaves the inverse in the right half.
    for (int column = 3; column >= 0; --column)
    {
        const float invPivot = 1.0f / rows[column][column];
        for (int c = column; c < 8; ++c)
            rows[column][c] *= invPivot;
        for (int r = 0; r < column; ++r)
        {
            const float factor = rows[r][column];
            if (factor == 0.0f)
                continue;
            for (int c = column; c < 8; ++c)
                rows[r][c] -= factor * rows[column][c];
        }
    }

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->Get(r, c) = rows[r][c + 4];
    return true;
}

bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f* out)
{
    const Vector3f c0 = in.GetAxis(0);
    const Vector3f c1 = in.GetAxis(1);
    const Vector3f c2 = in.GetAxis(2);
    const Vector3f translation = in.GetPosition();

    // The rows of the inverse are the cross products of column pairs over the determinant.
    const Vector3f r0 = Cross(c1, c2);
    const Vector3f r1 = Cross(c2, c0);
    const Vector3f r2 = Cross(c0, c1);
    const float det = Dot(c0, r0);
    if (det * det < 1e-25f)
    {
        out->SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    const Vector3f i0 = r0 * invDet;
    const Vector3f i1 = r1 * invDet;
    const Vector3f i2 = r2 * invDet;

    Matrix4x4f result;
    for (int c = 0; c < 3; ++c)
    {
        result.Get(0, c) = i0[c];
        result.Get(1, c) = i1[c];
        result.Get(2, c) = i2[c];
        result.Get(3, c) = 0.0f;
    }
    result.Get(0, 3) = -Dot(i0, translation);
    result.Get(1, 3) = -Dot(i1, translation);
    result.Get(2, 3) = -Dot(i2, translation);
    result.Get(3, 3) = 1.0f;
    *out = result;
    return true;
}
