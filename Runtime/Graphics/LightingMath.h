#pragma once
// Two numerical services of the lighting code: one cube-map face projected into order-2
// spherical harmonics (the ambient probe is the sum of the six faces), and the barycentric
// coordinates of a point in a 3D triangle (light-probe interpolation on the hull's faces).
// Pure functions; any thread.
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3f.h"

// Adds the face's contribution, normalised to one sixth of the sphere, to sh. The face is square
// (N x N) in format 5 (bytes A, R, G, B) or 6 (floats A, R, G, B); other formats, and faces that are
// not square, add nothing. The three vectors place the face: texel (column j, row i) looks along
// faceDirection + x uAxis + y vAxis with x, y the texel centre in -1..1. faceIndex is the caller's
// and not used. With convertFromSRGB, colours are gamma-encoded and turned linear first.
void ProjectCubemapFaceToSH(SphericalHarmonicsL2& sh, const ImageReference& face, int faceIndex,
                            const Vector3f& uAxis, const Vector3f& vAxis, const Vector3f& faceDirection,
                            bool convertFromSRGB);

// The solid-angle weight of the texel centred at (x, y) of a face spanning -1..1 on both axes:
// 4 / ((1 + x^2 + y^2) sqrt(1 + x^2 + y^2)).
float CubemapFaceTexelWeight(float x, float y);

// (wA, wB, wC) with wA + wB + wC = 1 and p = wA a + wB b + wC c for p in the triangle's plane,
// solved on the two axes the triangle is least flat along. A degenerate triangle (zero normal)
// gives (1, 0, 0).
Vector3f TriangleBarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);
