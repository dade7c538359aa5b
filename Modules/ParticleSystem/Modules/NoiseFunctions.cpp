/*
 * Holds the constant tables that the gradient noise kernels index. A kernel hashes each lattice
 * corner through the doubled permutation, then uses the hash's low bits to pick a gradient: one
 * bit in one dimension, three bits in two, four bits in three. The table sizes and those masks
 * therefore have to change together. Nothing here is written at run time, so concurrent jobs can
 * read it without locks.
 */
#include "Modules/ParticleSystem/Modules/NoiseFunctions.h"

#include <cstddef>

namespace NoiseFunctionsCpp
{
// The permutation of the improved-noise reference.
constexpr int32_t kPermutation[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

// Entry i equals entry i - 256 in the upper half, so a kernel can add a lattice index to a
// permuted value without masking again. The largest index formed is 255 + 255 + 1 = 511, the last
// entry.
constexpr std::array<int32_t, 512> Doubled()
{
    std::array<int32_t, 512> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = kPermutation[i & 255];
    return table;
}
} // namespace NoiseFunctionsCpp

// Constant-initialised, so the tables are filled before any kernel can run.
constinit const std::array<int32_t, 512> NoisePermutation = NoiseFunctionsCpp::Doubled();

constinit const float NoiseGradients1D[2] = {1.0f, -1.0f};

namespace NoiseFunctionsCpp
{
// One over the square root of two: it gives the diagonal gradients length 1 like the axis ones,
// since 0.5 + 0.5 = 1.
constexpr float kDiagonal = 0.70710677f;
} // namespace NoiseFunctionsCpp

constinit const float NoiseGradients2D[8][2] = {
    {1.0f, 0.0f},
    {-1.0f, 0.0f},
    {0.0f, 1.0f},
    {0.0f, -1.0f},
    {NoiseFunctionsCpp::kDiagonal, NoiseFunctionsCpp::kDiagonal},
    {-NoiseFunctionsCpp::kDiagonal, NoiseFunctionsCpp::kDiagonal},
    {NoiseFunctionsCpp::kDiagonal, -NoiseFunctionsCpp::kDiagonal},
    {-NoiseFunctionsCpp::kDiagonal, -NoiseFunctionsCpp::kDiagonal},
};

// The twelve edge directions of improved noise, four of them repeated to fill sixteen entries.
constinit const float NoiseGradients3D[16][3] = {
    {1.0f, 1.0f, 0.0f},  {-1.0f, 1.0f, 0.0f},  {1.0f, -1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f},
    {1.0f, 0.0f, 1.0f},  {-1.0f, 0.0f, 1.0f},  {1.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, -1.0f},
    {0.0f, 1.0f, 1.0f},  {0.0f, -1.0f, 1.0f},  {0.0f, 1.0f, -1.0f}, {0.0f, -1.0f, -1.0f},
    {1.0f, 1.0f, 0.0f},  {-1.0f, 1.0f, 0.0f},  {0.0f, -1.0f, 1.0f}, {0.0f, -1.0f, -1.0f},
};

// Has to match NoiseGradients3D row for row. The 3D kernel copies a whole 16-byte row into a
// vector, so the fourth float must exist; the transpose then drops it.
alignas(16) constinit const float NoiseGradients3DPadded[16][4] = {
    {1.0f, 1.0f, 0.0f, 0.0f},  {-1.0f, 1.0f, 0.0f, 0.0f},  {1.0f, -1.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 1.0f, 0.0f},  {-1.0f, 0.0f, 1.0f, 0.0f},  {1.0f, 0.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, -1.0f, 0.0f},
    {0.0f, 1.0f, 1.0f, 0.0f},  {0.0f, -1.0f, 1.0f, 0.0f},  {0.0f, 1.0f, -1.0f, 0.0f}, {0.0f, -1.0f, -1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 0.0f},  {-1.0f, 1.0f, 0.0f, 0.0f},  {0.0f, -1.0f, 1.0f, 0.0f}, {0.0f, -1.0f, -1.0f, 0.0f},
};
