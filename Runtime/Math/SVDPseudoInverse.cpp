#include "Runtime/Math/SVDPseudoInverse.h"

#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Math/Quaternionf.h"

#include <cmath>
#include <utility>

namespace SVDPseudoInverseDetail
{
constexpr int kJacobiSweeps = 5;
// 3 + 2 sqrt(2): beyond tan(pi/8) the approximate half angle is no longer a good rotation, so a
// fixed pi/8 half angle is used instead.
constexpr float kGamma = 5.8284273f;
constexpr float kCosPiOver8 = 0.9238795f;
constexpr float kSinPiOver8 = 0.38268343f;
constexpr float kGivensTolerance = 1e-15f;
constexpr float kSingularValueEpsilon = 0.000001f;

using Matrix = float[3][3];  // [row][column]

// One approximate Jacobi rotation in the (p, q) plane, annihilating (approximately) S[p][q].
// The rotation acts about axis k = the third index; V accumulates it as a quaternion.
void JacobiConjugate(Matrix& s, Quaternionf& v, int p, int q)
{
    float ch = 2.0f * (s[p][p] - s[q][q]);
    float sh = s[p][q];
    if (kGamma * sh * sh < ch * ch)
    {
        const float w = ReciprocalSqrtNewton(ch * ch + sh * sh);
        ch *= w;
        sh *= w;
    }
    else
    {
        ch = kCosPiOver8;
        sh = kSinPiOver8;
    }

    // Rotation by the full angle: c = cos, sn = sin, from the half-angle pair.
    const float c = ch * ch - sh * sh;
    const float sn = 2.0f * ch * sh;

    // S = G^T S G with G(p,p) = c, G(q,p) = sn, G(p,q) = -sn, G(q,q) = c.
    Matrix g = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    g[p][p] = c;
    g[q][p] = sn;
    g[p][q] = -sn;
    g[q][q] = c;
    Matrix sg;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sg[i][j] = s[i][0] * g[0][j] + s[i][1] * g[1][j] + s[i][2] * g[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s[i][j] = g[0][i] * sg[0][j] + g[1][i] * sg[1][j] + g[2][i] * sg[2][j];

    // G rotates axis p towards axis q, i.e. about the remaining axis k in the positive sense.
    const int k = 3 - p - q;
    Quaternionf rotation(0.0f, 0.0f, 0.0f, ch);
    rotation[k] = sh;
    v = v * rotation;
}

float ColumnLengthSquared(const Matrix& m, int column)
{
    return m[0][column] * m[0][column] + m[1][column] * m[1][column] + m[2][column] * m[2][column];
}

// Swaps two columns of B and V and negates one of them, so V stays a rotation and B = A V holds.
void SwapColumns(Matrix& b, Matrix& v, int i, int j)
{
    for (int r = 0; r < 3; ++r)
    {
        std::swap(b[r][i], b[r][j]);
        std::swap(v[r][i], v[r][j]);
        b[r][j] = -b[r][j];
        v[r][j] = -v[r][j];
    }
}

// Givens rotation zeroing R[j][i] against R[i][i]; U accumulates the transposed rotations so that
// B = U R holds throughout.
void GivensZero(Matrix& rMatrix, Matrix& u, int i, int j)
{
    const float a = rMatrix[i][i];
    const float b = rMatrix[j][i];
    const float length = std::sqrt(a * a + b * b);
    if (length < kGivensTolerance)
        return;
    const float c = a / length;
    const float s = b / length;
    for (int column = 0; column < 3; ++column)
    {
        const float ri = rMatrix[i][column], rj = rMatrix[j][column];
        rMatrix[i][column] = c * ri + s * rj;
        rMatrix[j][column] = -s * ri + c * rj;
    }
    for (int row = 0; row < 3; ++row)
    {
        const float ui = u[row][i], uj = u[row][j];
        u[row][i] = c * ui + s * uj;
        u[row][j] = -s * ui + c * uj;
    }
}
} // namespace SVDPseudoInverseDetail

float3x3 SVDPseudoInverse(const float3x3& input)
{
    using namespace SVDPseudoInverseDetail;

    Matrix a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = input.Get(r, c);

    // S = A^T A, symmetric; its eigenvectors are the right singular vectors.
    Matrix s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s[r][c] = a[0][r] * a[0][c] + a[1][r] * a[1][c] + a[2][r] * a[2][c];

    Quaternionf vq = Quaternionf::Identity();
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep)
    {
        JacobiConjugate(s, vq, 0, 1);
        JacobiConjugate(s, vq, 1, 2);
        JacobiConjugate(s, vq, 2, 0);
    }

    const Matrix3x3f v3 = QuaternionToMatrix3x3(Normalize(vq));
    Matrix v;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            v[r][c] = v3.Get(r, c);

    // B = A V: its columns are the left singular vectors scaled by the singular values.
    Matrix b;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b[r][c] = a[r][0] * v[0][c] + a[r][1] * v[1][c] + a[r][2] * v[2][c];

    // Order the singular values by decreasing size so the QR step below pivots on the largest.
    float rho0 = ColumnLengthSquared(b, 0), rho1 = ColumnLengthSquared(b, 1), rho2 = ColumnLengthSquared(b, 2);
    if (rho0 < rho1)
    {
        SwapColumns(b, v, 0, 1);
        std::swap(rho0, rho1);
    }
    if (rho0 < rho2)
    {
        SwapColumns(b, v, 0, 2);
        std::swap(rho0, rho2);
    }
    if (rho1 < rho2)
    {
        SwapColumns(b, v, 1, 2);
        std::swap(rho1, rho2);
    }

    // QR of B: R's diagonal holds the singular values (with sign), U the left singular vectors.
    Matrix u = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    GivensZero(b, u, 0, 1);
    GivensZero(b, u, 0, 2);
    GivensZero(b, u, 1, 2);

    float inverseSigma[3];
    for (int i = 0; i < 3; ++i)
        inverseSigma[i] = std::fabs(b[i][i]) >= kSingularValueEpsilon ? ReciprocalNewton(b[i][i]) : 0.0f;

    // V Sigma^+ U^T.
    float3x3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = v[r][0] * inverseSigma[0] * u[c][0] + v[r][1] * inverseSigma[1] * u[c][1] +
                               v[r][2] * inverseSigma[2] * u[c][2];
    return result;
}
