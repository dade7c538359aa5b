#pragma once
// PNG files read back by libpng's own reader in tests, as any viewer reads them: size, colour type, bit
// depth, interlacing, whether time or text chunks are present, and the rows top first in the file's own
// channels.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PNGTestDecoding
{
struct Decoded
{
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    png_byte colorType = 0;
    png_byte bitDepth = 0;
    png_byte interlace = 0;
    bool hasTime = false;
    bool hasText = false;
    std::vector<uint8_t> rgb;
};

struct ReadCursor
{
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

inline void ReadBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->offset + size > cursor->bytes->size())
        png_error(png, "read past the end");
    std::copy_n(cursor->bytes->data() + cursor->offset, size, data);
    cursor->offset += size;
}

// libpng's own reader, as any viewer would read the file.
inline Decoded Decode(const std::vector<uint8_t>& bytes)
{
    Decoded decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{&bytes, 0};
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return Decoded();
    }
    png_set_read_fn(png, &cursor, ReadBytes);
    png_read_info(png, info);
    decoded.width = static_cast<int32_t>(png_get_image_width(png, info));
    decoded.height = static_cast<int32_t>(png_get_image_height(png, info));
    decoded.colorType = png_get_color_type(png, info);
    decoded.bitDepth = png_get_bit_depth(png, info);
    decoded.interlace = png_get_interlace_type(png, info);
    const size_t row = png_get_rowbytes(png, info);
    decoded.rgb.resize(row * static_cast<size_t>(decoded.height));
    for (int32_t y = 0; y < decoded.height; ++y)
        png_read_row(png, decoded.rgb.data() + row * static_cast<size_t>(y), nullptr);
    png_read_end(png, info);
    png_timep time = nullptr;
    decoded.hasTime = png_get_tIME(png, info, &time) != 0;
    png_textp text = nullptr;
    int textCount = 0;
    decoded.hasText = png_get_text(png, info, &text, &textCount) > 0;
    png_destroy_read_struct(&png, &info, nullptr);
    decoded.ok = true;
    return decoded;
}
} // namespace PNGTestDecoding
