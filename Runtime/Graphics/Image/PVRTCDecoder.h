#pragma once
// CPU decoding of PVRTC version 1, 2 and 4 bits per pixel, into RGBA32. Each 8-byte block holds a
// little-endian 32-bit modulation word and a colour word: bit 0 the modulation mode, bits 1-15
// colour A and bits 16-31 colour B, each opaque (RGB 554 for A, 555 for B) or translucent (ARGB
// 3443 for A, 3444 for B) as its top bit says. The A and B colours of the four blocks around a
// pixel (centred on their blocks, wrapping at the image's edges) are bilinearly upscaled and mixed
// by the pixel's modulation weight in eighths. Blocks lie in twiddled order. Pure; any thread.
#include <cstdint>

// max(2, width / 8) x max(2, height / 4) blocks at 2 bits per pixel, max(2, width / 4) x
// max(2, height / 4) at 4, a part block counting whole: the layout CalculateImageSize gives.
void GetPVRTCBlockCounts(bool twoBitsPerPixel, int32_t width, int32_t height, int32_t& blocksX, int32_t& blocksY);
// The block's place in the data: for power-of-two counts, the bits of y and x interleaved (y in the
// even bits) up to the smaller count's bits, the larger coordinate's remaining bits above. Other
// counts keep the order of those indices with their gaps closed, so each block has a place of its
// own below blocksX x blocksY (a damaged or odd-sized texture never sends a read past its data).
uint32_t GetPVRTCTwiddledIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY);

// Decodes width x height pixels of src (the whole block layout) into dst, rows dstWidth x 4 bytes
// apart. False for empty sizes, null pointers or a destination narrower than the image.
bool DecodePVRTCImage(bool twoBitsPerPixel, int32_t width, int32_t height, const uint8_t* src, int32_t dstWidth,
                      uint8_t* dst);
