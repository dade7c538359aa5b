#pragma once
// Pseudo-inverse of a 3x3 matrix through a singular value decomposition: stays finite for singular
// and near-singular matrices, where the ordinary inverse blows up. Particle geometry and the line
// and trail renderers use it when a determinant is at most 0.000001 in magnitude.
// Pure function, any thread.
#include "Runtime/Math/Float3x3.h"

// V * pinv(Sigma) * U^T; singular values below 0.000001 in magnitude count as zero.
float3x3 SVDPseudoInverse(const float3x3& a);
