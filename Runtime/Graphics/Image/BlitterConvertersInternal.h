#pragma once
// What the blitter's converter files share: the byte-to-unit constant, the tables the first blit fills
// (read by the scalar routines), the pixel loads both routine families use (inline: they run once a
// pixel), the lanes type, and the rows of the converter tables the matrix is filled from.
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/PixelWords.h"

#include <cstddef>
#include <cstdint>

namespace BlitterConvertersDetail
{
constexpr float kByteToUnit = 0.003921569f;

// Four 32-bit lanes as one value: the compilers' vector extension, element-wise operators.
typedef uint32_t WordLanes __attribute__((vector_size(16)));

// Filled by BlitterInitTables before any routine runs.
extern uint8_t s_Luminance[256 * 3];
extern uint16_t s_ByteToHalf[256]; // FloatToHalf(v x kByteToUnit)

inline float LoadF(const uint8_t* p, int i)
{
    return PixelWords::LoadFloat(p, i);
}
inline uint32_t ByteSwap(uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

// A pair's routine for any row.
struct ScalarRegistration
{
    int32_t src;
    int32_t dst;
    BlitterRowRoutine scalar;
};
// A pair's routine for whole blocks of `block` pixels, touching up to `slack` bytes past the last.
struct VectorRegistration
{
    int32_t src;
    int32_t dst;
    BlitterRowRoutine vector;
    uint8_t block;
    uint8_t slack;
};
template <class T> struct RegistrationRows
{
    const T* rows;
    size_t count;
    const T* begin() const { return rows; }
    const T* end() const { return rows + count; }
};
// Every pair the matrix converts directly, one row each.
RegistrationRows<ScalarRegistration> GetScalarRegistrations();
// The pairs among them that also have a vector routine, one row each.
RegistrationRows<VectorRegistration> GetVectorRegistrations();
} // namespace BlitterConvertersDetail
