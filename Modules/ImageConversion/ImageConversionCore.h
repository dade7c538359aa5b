#pragma once
// The image-file writers: 8-bit RGB or RGBA pixels to PNG (libpng) and TGA (by itself), 8-bit RGB to
// JPEG (libjpeg-turbo's libjpeg interface), float pixels to OpenEXR (tinyexr), and the one encoder
// that converts an uncompressed engine image to what a format's writer takes and calls it. Engine
// images keep their bottom row first; PNG, JPEG and EXR files get the top row first, TGA files keep
// the bottom row first (image descriptor 0 says so). Writers only append to the caller's buffer.
//
// Threads: any thread; calls share nothing.
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The file kinds Texture2D encoding writes (stored by scripts as numbers: never renumber).
enum class TextureEncodeFormat : int32_t
{
    PNG = 0,
    JPG = 1,
    EXR = 2,
    TGA = 3,
};

// "PNG", "JPG", "EXR", "TGA", or "<Unknown 'TextureEncodeFormat' value>".
const char* GetTextureEncodeFormatName(TextureEncodeFormat format);

// EXR option bits of the encoder's flags. With several compression bits ZIP wins over RLE and RLE
// over PIZ; with none the file is uncompressed.
enum EXREncodeFlags : uint32_t
{
    kEXRFlagFloat = 1u << 0, // 32-bit float channels; otherwise 16-bit half floats
    kEXRFlagZIP = 1u << 1,   // zlib, 16 scan lines a block
    kEXRFlagRLE = 1u << 2,
    kEXRFlagPIZ = 1u << 3,   // wavelet and Huffman, 32 scan lines a block
};

// The bytes an encoding appends to.
using ImageOutput = dynamic_array<uint8_t>;
// Appends a byte range to the output; every writer appends only through one of these.
using ImageAppendFunction = void (*)(ImageOutput& output, const void* data, size_t size);
// The writers' append: a range that does not fit grows the capacity to the larger of the size needed
// and one and a half times the old capacity.
void AppendToImageOutput(ImageOutput& output, const void* data, size_t size);
// What the PNG and TGA writers reserve first when the output's capacity is smaller.
constexpr size_t kImageOutputInitialReserve = 4096;

// libpng's row filtering: its own choice per row, or the Sub filter on every row.
enum class PNGRowFilter
{
    LibraryChoice,
    Sub,
};

// zlib level 1 (fastest) and libpng's filter choice unless a caller asks otherwise: the player's
// frames keep level 6 and the Sub filter, so a run's frames stay byte for byte what they were.
struct PNGWriteSettings
{
    int32_t compressionLevel = 1;
    PNGRowFilter filter = PNGRowFilter::LibraryChoice;
};

// 8-bit RGB (3 channels) or RGB with alpha (4), not interlaced, no time or text chunks, rows from the
// last stored row (the image's top) down. False (logged) for other channel counts or libpng errors.
bool WritePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
              ImageOutput& output, ImageAppendFunction append, const PNGWriteSettings& settings = PNGWriteSettings());
// An 18-byte header (uncompressed true colour, depth 24 or 32, descriptor 0), then the stored rows
// bottom first as B, G, R (A), one append a row. False for channel counts other than 3 and 4.
bool WriteTGA(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
              ImageOutput& output, ImageAppendFunction append);
// Baseline forcing off, quality limited by the library to 1..100, written through a 65535-byte buffer
// appended whenever it fills; top row first. False (logged) on a library error.
bool WriteJPG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t quality,
              ImageOutput& output, ImageAppendFunction append);
// Float planes A, B, G, R (with alpha) or B, G, R, half or float by kEXRFlagFloat, compressed by the
// option bits; the image is converted to RGBAFloat or RGBFloat first. False (logged) when tinyexr fails.
bool WriteEXR(const ImageReference& image, ImageOutput& output, uint32_t flags);

// Formats whose pixels carry alpha (they encode with 4 channels, EXR with an A plane).
bool IsImageFormatWithAlpha(int32_t format);
// Formats the EXR writer accepts (the caller refuses the compressed ones first).
bool IsImageFormatHDR(int32_t format);

// Converts an uncompressed image for the format's writer and appends the file to output: PNG and TGA
// take RGBA32 when the format has alpha, else RGB24; JPG takes RGB24 with flags as its quality; EXR
// takes flags as its option bits. False, with "Failed to encode to <name>", when the writer fails,
// the format is none of the four, or nothing was written.
bool EncodeImage(const ImageReference& image, TextureEncodeFormat format, uint32_t flags, ImageOutput& output,
                 const PNGWriteSettings& png = PNGWriteSettings());
