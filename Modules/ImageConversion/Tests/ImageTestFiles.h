#pragma once
// Image files written and read by the libraries themselves in tests and fuzz seeds (never by the module
// under test): PNG files of any colour type and depth through libpng, JPEG files through libjpeg. Rows
// are top first, as the files hold them.
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ImageTestFiles
{
struct PngOptions
{
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<png_color> palette;  // PNG_COLOR_TYPE_PALETTE
    std::vector<png_byte> alphas;    // a tRNS chunk of palette alphas
    double gamma = 0.0;              // a gAMA chunk when above 0
    bool interlaced = false;
};

inline void AppendPng(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

inline void NoFlush(png_structp) {}

// rows: height rows of the file's own packed samples (16-bit samples big-endian).
inline std::vector<uint8_t> WritePng(int32_t width, int32_t height, const std::vector<std::vector<uint8_t>>& rows,
                                     const PngOptions& options = PngOptions())
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), options.bitDepth,
                 options.colorType, options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!options.palette.empty())
        png_set_PLTE(png, info, options.palette.data(), static_cast<int>(options.palette.size()));
    if (!options.alphas.empty())
        png_set_tRNS(png, info, options.alphas.data(), static_cast<int>(options.alphas.size()), nullptr);
    if (options.gamma > 0.0)
        png_set_gAMA(png, info, options.gamma);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const std::vector<uint8_t>& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 8-bit RGB or RGBA pixels, tight rows top first.
inline std::vector<uint8_t> WritePng8(int32_t width, int32_t height, int32_t channels, const std::vector<uint8_t>& pixels)
{
    std::vector<std::vector<uint8_t>> rows;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int32_t y = 0; y < height; ++y)
        rows.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(row * y),
                          pixels.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)));
    PngOptions options;
    options.colorType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    return WritePng(width, height, rows, options);
}

struct JpegErrors
{
    jpeg_error_mgr library;
    jmp_buf jump;
};

[[noreturn]] inline void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// 8-bit RGB rows through libjpeg's memory destination: the file's first row at top, each next one
// rowStep bytes on (negative for images stored bottom row first), at the quality without forcing
// baseline tables.
inline std::vector<uint8_t> WriteJpeg(int32_t width, int32_t height, const uint8_t* top, std::ptrdiff_t rowStep,
                                      int quality)
{
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = OnJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(top + rowStep * static_cast<std::ptrdiff_t>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Tight rows top first.
inline std::vector<uint8_t> WriteJpeg(int32_t width, int32_t height, const std::vector<uint8_t>& rgb, int quality)
{
    return WriteJpeg(width, height, rgb.data(), static_cast<std::ptrdiff_t>(width) * 3, quality);
}

struct DecodedJpeg
{
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb; // top row first
};

inline DecodedJpeg ReadJpeg(const std::vector<uint8_t>& bytes)
{
    DecodedJpeg decoded;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = OnJpegError;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&info);
        return DecodedJpeg();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    decoded.width = static_cast<int32_t>(info.output_width);
    decoded.height = static_cast<int32_t>(info.output_height);
    decoded.rgb.resize(static_cast<size_t>(decoded.width) * decoded.height * 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = &decoded.rgb[static_cast<size_t>(info.output_scanline) * decoded.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    decoded.ok = true;
    return decoded;
}
} // namespace ImageTestFiles
