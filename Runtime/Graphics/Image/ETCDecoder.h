#pragma once
// CPU decoding of the ETC family: ETC_RGB4 and ETC2_RGB (individual, differential, T, H and planar
// colour blocks), ETC2_RGBA1 (punch-through alpha), ETC2_RGBA8 (an 8-bit alpha block before the
// colour block) and the unsigned EAC_R and EAC_RG, decoded to 8 bits per channel. The signed EAC
// formats have no decoder here. Pure functions, any thread.
#include <cstdint>

// True when DecodeETCImage decodes srcFormat into dstFormat: ETC_RGB4 and ETC2_RGB into RGB565 or
// RGBA32, ETC2_RGBA1 and ETC2_RGBA8 into RGBA4444 or RGBA32, EAC_R into R8 or RGBA32 (R, 0, 0, 255),
// EAC_RG into RG16 or RGBA32 (R, G, 0, 255).
bool CanDecodeETC(int32_t srcFormat, int32_t dstFormat);

// Decodes the ceil(width / 4) x ceil(height / 4) blocks of src (rows of blocks, each 8-byte half a
// big-endian word) into dst, an image of dstFormat with rows of dstWidth pixels. Pixels of the edge
// blocks outside dstWidth x dstHeight are not written. False, writing nothing, when CanDecodeETC
// refuses the pair or an argument is out of range.
bool DecodeETCImage(int32_t srcFormat, int32_t dstFormat, int32_t width, int32_t height, const uint8_t* src,
                    int32_t dstWidth, int32_t dstHeight, uint8_t* dst);
