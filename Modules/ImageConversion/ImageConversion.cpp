#include "Modules/ImageConversion/ImageConversion.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "StandIns/Foundation/AtomicFileWrite.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace ImageConversionCpp
{
// zlib's default level: the frames are large flat areas, which every level packs well.
constexpr int kCompressionLevel = 6;

struct WriteState
{
    std::vector<uint8_t>* out;
    char message[256];
};

void AppendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + size);
}

void NoFlush(png_structp) {}

// libpng reports a fatal error by calling this, which must not return: it jumps back to the
// encoder's setjmp, after keeping the message for the error entry.
[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof(state->message), "%s", message != nullptr ? message : "unknown error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

bool IsValid(const PNGSourceImage& image)
{
    const size_t channels = image.format == PNGSourceFormat::RGB8 ? 3u : 4u;
    return image.pixels != nullptr && image.width > 0 && image.height > 0 && image.width <= kMaximumPNGSide &&
           image.height <= kMaximumPNGSide && image.rowPitch >= static_cast<size_t>(image.width) * channels;
}

// Kept apart from the caller's locals: after a longjmp only what lives outside this frame, or was
// declared volatile, may be read.
bool Encode(const PNGSourceImage& image, WriteState& state, std::vector<uint8_t>& row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, AppendBytes, NoFlush);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const bool rgba = image.format == PNGSourceFormat::RGBA8;
    for (int32_t y = 0; y < image.height; ++y)
    {
        const int32_t stored = image.rows == PNGRowOrder::TopFirst ? y : image.height - 1 - y;
        const uint8_t* source = image.pixels + image.rowPitch * static_cast<size_t>(stored);
        if (rgba)
        {
            for (int32_t x = 0; x < image.width; ++x)
                std::memcpy(&row[static_cast<size_t>(x) * 3u], source + static_cast<size_t>(x) * 4u, 3);
            source = row.data();
        }
        png_write_row(png, const_cast<png_bytep>(source));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace ImageConversionCpp

bool EncodeToPNG(const PNGSourceImage& image, std::vector<uint8_t>& png)
{
    using namespace ImageConversionCpp;
    png.clear();
    QUARN_FAIL_RETURN_IF(!IsValid(image), false,
                         Format("EncodeToPNG: a %d x %d image with row pitch %zu cannot be encoded", image.width,
                                image.height, image.rowPitch)
                             .c_str());
    WriteState state{&png, {}};
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3u);
    const bool encoded = Encode(image, state, row);
    if (!encoded)
        png.clear();
    QUARN_FAIL_RETURN_IF(!encoded, false, Format("EncodeToPNG: libpng failed: %s", state.message).c_str());
    return true;
}

bool WritePNGFile(const char* path, const PNGSourceImage& image)
{
    std::vector<uint8_t> png;
    if (!EncodeToPNG(image, png))
        return false;
    // The atomic write logs its own error naming the file and the failed step.
    return WriteFileAtomically(path, png.data(), png.size());
}
