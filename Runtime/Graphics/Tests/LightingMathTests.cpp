/*
 * Checks the projection of a cubemap face onto second-order spherical harmonics and the
 * barycentric weights of a point in a triangle. The projection tests build uniform or one-texel
 * faces for which the integral can be written down by hand, project them along +z, and compare
 * single coefficients. Coefficients are addressed as Get(channel, index), and a projection adds to
 * what the object already holds, so each check starts from a fresh or deliberately preset one.
 */
#include "Runtime/Graphics/LightingMath.h"

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace LightingMathTestsDetail
{
// One face covers a sixth of the sphere's solid angle of 4 pi, about 2.0944.
constexpr float kFaceShare = 4.0f * 3.14159265f / 6.0f;
const Vector3f kU(1, 0, 0), kV(0, 1, 0), kForward(0, 0, 1);

// Builds n x n tightly packed ARGB32 texels: the alpha byte comes first, then red, green and blue.
std::vector<uint8_t> ConstantFace(int n, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * n * 4);
    for (size_t i = 0; i < bytes.size(); i += 4)
    {
        bytes[i] = 255;
        bytes[i + 1] = r;
        bytes[i + 2] = g;
        bytes[i + 3] = b;
    }
    return bytes;
}
} // namespace LightingMathTestsDetail

using namespace LightingMathTestsDetail;

TEST(ProjectCubemapFaceToSH, AddsTheConstantTermIndependentlyOfTheSizeWhenTheFaceIsUniform)
{
    // The result must not depend on the resolution, so the sizes include a single texel and an odd
    // count.
    for (int n : {1, 2, 5, 16})
    {
        SCOPED_TRACE(n);
        std::vector<uint8_t> face = ConstantFace(n, 255, 51, 0);
        SphericalHarmonicsL2 sh;
        sh.Get(1, 0) = 1.0f; // the face adds to what is there
        ProjectCubemapFaceToSH(sh, ImageReference{kTexFormatARGB32, n, n, n * 4, face.data()}, 0, kU, kV, kForward,
                               false);
        // Basis constant squared times the face's share, which is 1 / 6. Red 255 therefore adds
        // 0.1667, and green 51, which is 0.2, adds 0.0333 to the preset 1.
        const float c0 = 0.2820948f * 0.2820948f * kFaceShare;
        EXPECT_NEAR(sh.Get(0, 0), 1.0f * c0, 1e-5f);
        EXPECT_NEAR(sh.Get(1, 0), 1.0f + 0.2f * c0, 1e-5f);
        EXPECT_NEAR(sh.Get(2, 0), 0.0f, 1e-7f);
        // A face centred on +z gives no x or y terms.
        EXPECT_NEAR(sh.Get(0, 1), 0.0f, 1e-5f);
        EXPECT_NEAR(sh.Get(0, 3), 0.0f, 1e-5f);
        EXPECT_GT(sh.Get(0, 2), 0.0f);
    }
}

TEST(ProjectCubemapFaceToSH, SamplesTheFaceCentreWithWeightFourWhenTheFaceIsOneTexel)
{
    // The weight falls from the centre to the corner as 4 / (1 + u * u + v * v) ^ 1.5, which gives
    // 4 at (0, 0) and about 0.77 at (1, 1).
    EXPECT_FLOAT_EQ(CubemapFaceTexelWeight(0.0f, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(CubemapFaceTexelWeight(1.0f, 1.0f), 4.0f / (3.0f * std::sqrt(3.0f)));
    // One float texel of red 2.0 looking along +z: the z term is 2 x basis x post-scale x share.
    const float pixel[4] = {1.0f, 2.0f, 0.0f, 0.0f};
    SphericalHarmonicsL2 sh;
    ProjectCubemapFaceToSH(sh, ImageReference{kTexFormatARGBFloat, 1, 1, 16,
                                              reinterpret_cast<uint8_t*>(const_cast<float*>(pixel))},
                           3, kU, kV, kForward, false);
    // About 0.6667. The texel weight of 4 does not appear in the product, since the sum is divided
    // by the total weight.
    EXPECT_NEAR(sh.Get(0, 2), 2.0f * 0.4886025f * 0.325735f * kFaceShare, 1e-5f);
    // This basis is proportional to z * z - 1 / 3, which is 2 / 3 when looking straight along +z.
    EXPECT_NEAR(sh.Get(0, 6), 2.0f * (2.0f / 3.0f) * 0.9461747f * 0.0788479f * kFaceShare, 1e-5f);
    EXPECT_NEAR(sh.Get(0, 8), 0.0f, 1e-6f);
}

TEST(ProjectCubemapFaceToSH, LinearisesGammaColoursWhenAskedTo)
{
    std::vector<uint8_t> face = ConstantFace(1, 128, 255, 0);
    SphericalHarmonicsL2 linear, gamma;
    const ImageReference image{kTexFormatARGB32, 1, 1, 4, face.data()};
    ProjectCubemapFaceToSH(linear, image, 0, kU, kV, kForward, false);
    ProjectCubemapFaceToSH(gamma, image, 0, kU, kV, kForward, true);
    const float c0 = 0.2820948f * 0.2820948f * kFaceShare;
    EXPECT_NEAR(linear.Get(0, 0) / c0, 128.0f / 255.0f, 1e-5f);
    // Dividing by c0 recovers the channel value. 128 / 255 = 0.502 becomes 0.2158 on the sRGB
    // curve; a plain 2.2 power would give about 0.2195 and miss the tolerance.
    EXPECT_NEAR(gamma.Get(0, 0) / c0, 0.2158f, 1e-4f);
    EXPECT_NEAR(gamma.Get(1, 0) / c0, 1.0f, 1e-5f); // 1 stays 1
}

TEST(ProjectCubemapFaceToSH, AddsNothingWhenTheFaceIsNotASquareOfFormatFiveOrSix)
{
    std::vector<uint8_t> face = ConstantFace(2, 255, 255, 255);
    // One reason for refusal per entry: another format, a height that differs from the width, and
    // no pixel data. The texels are white, so any contribution would show in the coefficients.
    const ImageReference faces[] = {{kTexFormatRGBA32, 2, 2, 8, face.data()},
                                    {kTexFormatARGB32, 2, 1, 8, face.data()},
                                    {kTexFormatARGB32, 2, 2, 8, nullptr}};
    for (const ImageReference& image : faces)
    {
        SphericalHarmonicsL2 sh;
        ProjectCubemapFaceToSH(sh, image, 0, kU, kV, kForward, false);
        EXPECT_EQ(sh, SphericalHarmonicsL2());
    }
}

TEST(TriangleBarycentricCoordinates, GivesTheWeightsOfThePointWhenItLiesInThePlane)
{
    struct Case
    {
        Vector3f a, b, c, p, expected;
    };
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // The same triangle standing in the x = 2 plane, solved on y and z.
    const Vector3f a2(2, 0, 0), b2(2, 4, 0), c2(2, 0, 4);
    // A triangle without area has no unique weights, so both degenerate cases expect all weight on
    // the first corner, even where the point lies midway between a and b.
    const Case cases[] = {
        {a, b, c, a, {1, 0, 0}},
        {a, b, c, b, {0, 1, 0}},
        {a, b, c, c, {0, 0, 1}},
        {a, b, c, {0.25f, 0.25f, 0}, {0.5f, 0.25f, 0.25f}},
        {a, b, c, {2, 0, 0}, {-1, 2, 0}}, // outside: a negative weight
        {a2, b2, c2, {2, 1, 1}, {0.5f, 0.25f, 0.25f}},
        {a, a, a, {1, 1, 1}, {1, 0, 0}},           // degenerate: all corners equal
        {a, b, {2, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}}, // degenerate: collinear
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(testing::Message() << t.p.x << ", " << t.p.y << ", " << t.p.z);
        const Vector3f w = TriangleBarycentricCoordinates(t.a, t.b, t.c, t.p);
        EXPECT_NEAR(w.x, t.expected.x, 1e-6f);
        EXPECT_NEAR(w.y, t.expected.y, 1e-6f);
        EXPECT_NEAR(w.z, t.expected.z, 1e-6f);
    }
}
