#pragma once
// PNG encoding over libpng. The file holds 8-bit RGB, not interlaced, written with one fixed
// compression level and one fixed filter and without time or text chunks, so equal pixels always
// give equal bytes (runs can be compared byte for byte).
//
// Threads: any thread; calls share nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels an encoding reads: rows rowPitch bytes apart, in the order rows says, 8-bit channels
// in R, G, B (and A) order.
enum class PNGSourceFormat
{
    RGB8,
    RGBA8, // alpha is dropped
};

// The order of the rows in memory: textures keep their bottom row first.
enum class PNGRowOrder
{
    TopFirst,
    BottomFirst,
};

struct PNGSourceImage
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    size_t rowPitch = 0;
    PNGSourceFormat format = PNGSourceFormat::RGBA8;
    PNGRowOrder rows = PNGRowOrder::TopFirst;
};

// The largest side an encoding accepts (libpng's own limit is far above any frame here).
constexpr int32_t kMaximumPNGSide = 16384;

// Encodes the image into png (replacing its contents). False, with an error entry, when the image
// has no pixels, a side above kMaximumPNGSide, a row pitch shorter than a row, or libpng fails.
bool EncodeToPNG(const PNGSourceImage& image, std::vector<uint8_t>& png);

// Encodes the image and replaces the file at path with it through the atomic write. False, with one
// error entry (the encoder's, or the write's naming the file), when either step fails; an earlier
// file at path is then untouched.
bool WritePNGFile(const char* path, const PNGSourceImage& image);
