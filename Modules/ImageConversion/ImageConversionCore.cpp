/*
 * Encodes pixels in memory as PNG, JPEG, TGA or EXR and appends the file's bytes to an output
 * array. EncodeImage picks the writer by format; 8-bit writers get an RGB24 or RGBA32 image, while
 * WriteEXR converts to float itself. Images are stored bottom row first, so the PNG, JPEG and EXR
 * paths read rows from last to first, and TGA keeps the stored order. libpng and libjpeg report
 * fatal errors by a longjmp back into EncodePNG or EncodeJPG, so the state needed afterwards lives
 * in their callers, WritePNG and WriteJPG. Those callers then cut the output back to its earlier
 * size.
 */
#include "Modules/ImageConversion/ImageConversionCore.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tinyexr.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ImageConversionCoreCpp
{
// The JPEG destination's buffer: appended to the output whenever it fills.
constexpr size_t kJPGChunkBytes = 65535;
constexpr size_t kTGAHeaderBytes = 18;
constexpr uint8_t kTGATrueColor = 2;
// A TGA stores its sides as 16-bit values.
constexpr int32_t kTGAMaximumSide = 65535;

// A row may be padded but not short: 5 RGB pixels need 15 bytes, so a pitch of 16 passes and 14 is
// refused.
bool IsValidImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels)
{
    return pixels != nullptr && width > 0 && height > 0 && rowBytes >= width * channels;
}

const uint8_t* StoredRow(const uint8_t* pixels, int32_t rowBytes, int32_t row)
{
    // The cast comes before the multiplication, so with a 64-bit ptrdiff_t a pitch of 65536 at row
    // 40000 gives 2621440000, which an int32_t could not hold.
    return pixels + static_cast<ptrdiff_t>(rowBytes) * row;
}

// Raises the capacity and leaves the size alone, so bytes already in the output stay and the many
// small appends that follow reallocate less often.
void ReserveFirst(ImageOutput& output)
{
    if (output.capacity() < kImageOutputInitialReserve)
        output.reserve(kImageOutputInitialReserve, true);
}

// --- PNG ---
struct PNGWriteState
{
    // Handed to libpng twice, as the error pointer and as the write pointer. It belongs to
    // WritePNG, so the message is still readable after the jump.
    ImageOutput* output;
    ImageAppendFunction append;
    char message[256];
};

void AppendPNGBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* state = static_cast<PNGWriteState*>(png_get_io_ptr(png));
    state->append(*state->output, data, size);
}

// Appended bytes need no flushing, but a function must still be given: with a null one libpng may
// fall back to its default, which treats the write pointer as a FILE.
void NoFlush(png_structp) {}

// libpng reports a fatal error by calling this, which must not return: it jumps back to the
// writer's setjmp, after keeping the message for the error entry.
[[noreturn]] void OnPNGError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PNGWriteState*>(png_get_error_ptr(png));
    // The text is copied, cut to 255 characters if longer, because it may sit in a libpng stack
    // frame that the jump discards.
    std::snprintf(state->message, sizeof(state->message), "%s", message != nullptr ? message : "unknown error");
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print to stderr.
void OnPNGWarning(png_structp, png_const_charp) {}

// Kept apart from the caller's locals: after a longjmp only what lives outside this frame may be read.
bool EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
               const PNGWriteSettings& settings, PNGWriteState& state)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPNGError, OnPNGWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // The null test runs first because png_jmpbuf is set up for the calls that follow. Both
    // failures share one cleanup, which accepts a null info. After a jump png and info still hold
    // defined values, since neither is assigned after setjmp; keep it so, or the cleanup would
    // read indeterminate pointers.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, AppendPNGBytes, NoFlush);
    png_set_compression_level(png, settings.compressionLevel);
    // For another filter setting, libpng's own default choice stays in force.
    if (settings.filter == PNGRowFilter::Sub)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // The caller has already limited channels to 3 or 4, so whatever is not 4 here is RGB. The
    // depth is 8 bits per channel.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // PNG wants the top row first, so a height of 3 writes stored rows 2, 1, 0. The row is only
    // read, and the const_cast just fits the parameter type.
    for (int32_t y = height - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(StoredRow(pixels, rowBytes, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// --- JPEG ---
struct JPGErrorManager
{
    // Must stay the first member: libjpeg hands back a pointer to it, and OnJPGError casts that
    // pointer to the whole struct.
    jpeg_error_mgr library;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this does not return, and its default would end the process. The message
// is formatted before the jump, while the library's state still describes the error.
[[noreturn]] void OnJPGError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JPGErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// The library's warnings (corrupt data it recovers from) are not errors of the encoding.
void OnJPGMessage(j_common_ptr) {}

struct JPGDestination
{
    // First for the same reason as in JPGErrorManager: the callbacks cast info->dest back to
    // JPGDestination.
    jpeg_destination_mgr library;
    ImageOutput* output;
    ImageAppendFunction append;
    std::vector<JOCTET> buffer;
};

// Marks the whole buffer as free. libjpeg calls it when compression starts, and EmptyJPGBuffer
// calls it again after each full chunk.
void StartJPGDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JPGDestination*>(info->dest);
    destination->library.next_output_byte = destination->buffer.data();
    destination->library.free_in_buffer = destination->buffer.size();
}

// Called when the buffer is full, so its full size is appended and free_in_buffer is not
// consulted. Returning TRUE lets compression go on; FALSE would suspend it, and the scanline loop
// has no handling for that.
boolean EmptyJPGBuffer(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JPGDestination*>(info->dest);
    destination->append(*destination->output, destination->buffer.data(), destination->buffer.size());
    StartJPGDestination(info);
    return TRUE;
}

void FinishJPGDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JPGDestination*>(info->dest);
    // What remains after the full chunks: a 150000-byte file leaves 150000 - 2 * 65535 = 18930
    // bytes here, with 46605 still free.
    const size_t filled = destination->buffer.size() - destination->library.free_in_buffer;
    if (filled > 0)
        destination->append(*destination->output, destination->buffer.data(), filled);
}

bool EncodeJPG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t quality,
               jpeg_compress_struct& info, JPGErrorManager& errors, JPGDestination& destination)
{
    // The error manager goes in before jpeg_create_compress, since that call can already fail and
    // report through it.
    info.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = OnJPGError;
    errors.library.output_message = OnJPGMessage;
    // Set before the struct is created, so a failure there lands here too. The destroy call copes
    // with that because WriteJPG passes a zeroed info.
    if (setjmp(errors.jump))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.library.init_destination = StartJPGDestination;
    destination.library.empty_output_buffer = EmptyJPGBuffer;
    destination.library.term_destination = FinishJPGDestination;
    // Has to follow jpeg_create_compress, which clears the struct apart from a few fields such as
    // err.
    info.dest = &destination.library;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    // Must be set before jpeg_set_defaults, which derives the file's colour space from it.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // libjpeg clamps the quality to 1..100, so 0 acts as 1 and 250 as 100. FALSE allows
    // quantisation values above 255 at low qualities instead of forcing a baseline file.
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // jpeg_write_scanlines advances next_scanline, which counts from the top; with a height of
        // 4, scanline 0 takes stored row 3 and scanline 3 takes row 0.
        JSAMPROW row = const_cast<JSAMPROW>(StoredRow(pixels, rowBytes, height - 1 - static_cast<int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last partial chunk through FinishJPGDestination, so it must come before the
    // destroy call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The image in the format, converted through the blitter unless it already has it.
class ConvertedImage
{
public:
    ConvertedImage(const ImageReference& source, int32_t format) : m_Image(kMemImage)
    {
        if (source.format == format)
        {
            // The source's pixels are borrowed, not copied, so they must outlive this object.
            m_Reference = source;
            return;
        }
        // On failure m_Reference stays as constructed, and IsValid relies on its data then being
        // null.
        if (!m_Image.SetImage(source.width, source.height, format))
            return;
        BlitterBlit(source, m_Image.GetReference(), kBlitModeCopy);
        m_Reference = m_Image.GetReference();
    }
    const ImageReference& Get() const { return m_Reference; }
    bool IsValid() const { return m_Reference.data != nullptr; }

private:
    // Holds the converted pixels that m_Reference points into, so a reference from Get must not be
    // used after this object is gone.
    Image m_Image;
    ImageReference m_Reference;
};

// The first match wins when several flags are set: ZIP together with PIZ gives ZIP. With none of
// them the file is uncompressed.
int32_t EXRCompression(uint32_t flags)
{
    if ((flags & kEXRFlagZIP) != 0)
        return TINYEXR_COMPRESSIONTYPE_ZIP;
    if ((flags & kEXRFlagRLE) != 0)
        return TINYEXR_COMPRESSIONTYPE_RLE;
    if ((flags & kEXRFlagPIZ) != 0)
        return TINYEXR_COMPRESSIONTYPE_PIZ;
    return TINYEXR_COMPRESSIONTYPE_NONE;
}

// Each format's writer, over the image converted to what it takes.
bool EncodeConverted(const ImageReference& image, TextureEncodeFormat format, uint32_t flags, ImageOutput& output,
                     const PNGWriteSettings& png)
{
    switch (format)
    {
        case TextureEncodeFormat::PNG:
        case TextureEncodeFormat::TGA:
        {
            // Decided by the source's format, not by its pixels: an opaque DXT5 image still
            // becomes RGBA32 with 4 channels.
            const bool alpha = IsImageFormatWithAlpha(image.format);
            const ConvertedImage converted(image, alpha ? kTexFormatRGBA32 : kTexFormatRGB24);
            if (!converted.IsValid())
                return false;
            const ImageReference& pixels = converted.Get();
            const int32_t channels = alpha ? 4 : 3;
            return format == TextureEncodeFormat::PNG
                       ? WritePNG(pixels.data, pixels.width, pixels.height, pixels.rowPitch, channels, output,
                                  AppendToImageOutput, png)
                       : WriteTGA(pixels.data, pixels.width, pixels.height, pixels.rowPitch, channels, output,
                                  AppendToImageOutput);
        }
        case TextureEncodeFormat::JPG:
        {
            const ConvertedImage converted(image, kTexFormatRGB24);
            if (!converted.IsValid())
                return false;
            const ImageReference& pixels = converted.Get();
            // For JPG the flags argument is the quality itself, so 75 means quality 75; for EXR it
            // is a set of bits.
            return WriteJPG(pixels.data, pixels.width, pixels.height, pixels.rowPitch, static_cast<int32_t>(flags),
                            output, AppendToImageOutput);
        }
        case TextureEncodeFormat::EXR:
            return WriteEXR(image, output, flags);
    }
    // Reached for a value outside the enumeration, which EncodeImage then reports under the
    // fallback name.
    return false;
}
} // namespace ImageConversionCoreCpp

const char* GetTextureEncodeFormatName(TextureEncodeFormat format)
{
    switch (format)
    {
        case TextureEncodeFormat::PNG:
            return "PNG";
        case TextureEncodeFormat::JPG:
            return "JPG";
        case TextureEncodeFormat::EXR:
            return "EXR";
        case TextureEncodeFormat::TGA:
            return "TGA";
    }
    return "<Unknown 'TextureEncodeFormat' value>";
}

// The data must not point into the output itself, because growing it can move the bytes before
// they are copied.
void AppendToImageOutput(ImageOutput& output, const void* data, size_t size)
{
    const size_t needed = output.size() + size;
    // Grows by at least half to keep repeated appends cheap: at capacity 1000 and size 900, adding
    // 200 reserves 1500, while adding 900 reserves the 1800 needed.
    if (needed > output.capacity())
        output.reserve(std::max(needed, output.capacity() + output.capacity() / 2), true);
    if (size > 0)
        std::memcpy(output.push_back_uninitialized(size), data, size);
}

bool IsImageFormatWithAlpha(int32_t format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatARGB4444:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatARGBFloat:
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatRGBA4444:
        case kTexFormatBGRA32:
        case kTexFormatRGBAHalf:
        case kTexFormatRGBAFloat:
        case kTexFormatBC7:
        case kTexFormatDXT5Crunched:
        case kTexFormatPVRTC_RGBA2:
        case kTexFormatPVRTC_RGBA4:
            return true;
        default:
            // Both ranges include their ends and depend on the numeric order of the formats: a
            // format numbered inside one counts as having alpha unless it is handled above.
            return (format >= kTexFormatETC2_RGBA1 && format <= kTexFormatASTC_12x12) ||
                   (format >= kTexFormatETC2_RGBA8Crunched && format <= kTexFormatASTC_HDR_12x12);
    }
}

bool IsImageFormatHDR(int32_t format)
{
    // The range test depends on the enumeration's order in the same way.
    return format == kTexFormatARGBFloat || (format >= kTexFormatRHalf && format <= kTexFormatRGBAFloat) ||
           format == kTexFormatRGB9e5Float || format == kTexFormatRGBFloat || format == kTexFormatBC6H ||
           IsHDRASTCTextureFormat(format);
}

bool WritePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
              ImageOutput& output, ImageAppendFunction append, const PNGWriteSettings& settings)
{
    using namespace ImageConversionCoreCpp;
    if ((channels != 3 && channels != 4) || !IsValidImage(pixels, width, height, rowBytes, channels))
        return false;
    ReserveFirst(output);
    const size_t start = output.size();
    // The message starts out empty, so the error entry below reads a terminated string even if
    // libpng fails without calling OnPNGError.
    PNGWriteState state{&output, append, {}};
    const bool written = EncodePNG(pixels, width, height, rowBytes, channels, settings, state);
    // Drops the partial file but keeps what the output held before the call. This has to happen
    // before the next statement returns.
    if (!written)
        output.resize_uninitialized(start);
    QUARN_FAIL_RETURN_IF(!written, false, Format("WritePNG: libpng failed: %s", state.message).c_str());
    return true;
}

bool WriteTGA(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
              ImageOutput& output, ImageAppendFunction append)
{
    using namespace ImageConversionCoreCpp;
    if ((channels != 3 && channels != 4) || !IsValidImage(pixels, width, height, rowBytes, channels) ||
        width > kTGAMaximumSide || height > kTGAMaximumSide)
        return false;
    ReserveFirst(output);
    // Fields left at zero matter too: no ID text, no colour map, and an origin at the bottom left,
    // which is why the rows below are written in stored order.
    uint8_t header[kTGAHeaderBytes] = {};
    header[2] = kTGATrueColor;
    // Sides are little-endian: a width of 300 (0x012C) is written as 0x2C, then 0x01.
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = static_cast<uint8_t>(channels * 8);
    append(output, header, sizeof(header));
    std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(channels));
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* source = StoredRow(pixels, rowBytes, y);
        for (size_t i = 0; i < row.size(); i += static_cast<size_t>(channels))
        {
            // TGA stores blue first, so the pixel 10, 20, 30, 40 becomes 30, 20, 10, 40.
            row[i] = source[i + 2];
            row[i + 1] = source[i + 1];
            row[i + 2] = source[i];
            if (channels == 4)
                row[i + 3] = source[i + 3];
        }
        // The row buffer holds just the pixels, so padding in the source's pitch does not reach
        // the file.
        append(output, row.data(), row.size());
    }
    return true;
}

bool WriteJPG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t quality,
              ImageOutput& output, ImageAppendFunction append)
{
    using namespace ImageConversionCoreCpp;
    if (!IsValidImage(pixels, width, height, rowBytes, 3))
        return false;
    const size_t start = output.size();
    // Zeroed so that EncodeJPG can destroy it even when its creation failed.
    jpeg_compress_struct info{};
    JPGErrorManager errors{};
    // The vector lives here, not in EncodeJPG, because a longjmp must not skip over a local that
    // has a destructor.
    JPGDestination destination{{}, &output, append, std::vector<JOCTET>(kJPGChunkBytes)};
    const bool written = EncodeJPG(pixels, width, height, rowBytes, quality, info, errors, destination);
    if (!written)
        output.resize_uninitialized(start);
    QUARN_FAIL_RETURN_IF(!written, false, Format("WriteJPG: libjpeg failed: %s", errors.message).c_str());
    return true;
}

bool WriteEXR(const ImageReference& image, ImageOutput& output, uint32_t flags)
{
    using namespace ImageConversionCoreCpp;
    if (image.data == nullptr || image.width <= 0 || image.height <= 0)
        return false;
    const bool alpha = IsImageFormatWithAlpha(image.format);
    const ConvertedImage converted(image, alpha ? kTexFormatRGBAFloat : kTexFormatRGBFloat);
    if (!converted.IsValid())
        return false;
    const ImageReference& source = converted.Get();
    const int32_t channels = alpha ? 4 : 3;
    const size_t pixelCount = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
    // Plane c holds the source's channel kPlaneSource[c]: A, B, G, R (R, G, B, A in memory), or B, G, R.
    static constexpr int32_t kWithAlpha[] = {3, 2, 1, 0};
    static constexpr int32_t kWithoutAlpha[] = {2, 1, 0};
    const int32_t* planeSource = alpha ? kWithAlpha : kWithoutAlpha;
    // Names and plane sources are matched by index, so change them together. The order is
    // alphabetical, which is how EXR readers expect the channels.
    static constexpr const char* kWithAlphaNames[] = {"A", "B", "G", "R"};
    static constexpr const char* kWithoutAlphaNames[] = {"B", "G", "R"};
    const char* const* names = alpha ? kWithAlphaNames : kWithoutAlphaNames;

    // tinyexr takes one separate array per channel, so the interleaved pixels are split into
    // planes.
    std::vector<std::vector<float>> planes(static_cast<size_t>(channels), std::vector<float>(pixelCount));
    for (int32_t y = 0; y < source.height; ++y)
    {
        const float* row = reinterpret_cast<const float*>(StoredRow(source.data, source.rowPitch, source.height - 1 - y));
        // With alpha and a width of 4, x = 1, y = 2, c = 0 copies row[1 * 4 + 3], the pixel's
        // alpha, to planes[0][2 * 4 + 1].
        for (int32_t x = 0; x < source.width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                planes[static_cast<size_t>(c)][static_cast<size_t>(y) * static_cast<size_t>(source.width) + static_cast<size_t>(x)] =
                    row[x * channels + planeSource[c]];
    }
    std::vector<unsigned char*> planePointers(static_cast<size_t>(channels));
    std::vector<EXRChannelInfo> channelInfo(static_cast<size_t>(channels));
    std::vector<int> inputTypes(static_cast<size_t>(channels), TINYEXR_PIXELTYPE_FLOAT);
    // The planes are handed over as 32-bit floats either way; without the float flag tinyexr
    // stores 16-bit halves, whose largest finite value is 65504.
    std::vector<int> storedTypes(static_cast<size_t>(channels),
                                 (flags & kEXRFlagFloat) != 0 ? TINYEXR_PIXELTYPE_FLOAT : TINYEXR_PIXELTYPE_HALF);
    for (size_t c = 0; c < planes.size(); ++c)
    {
        planePointers[c] = reinterpret_cast<unsigned char*>(planes[c].data());
        std::snprintf(channelInfo[c].name, sizeof(channelInfo[c].name), "%s", names[c]);
    }
    EXRHeader header;
    InitEXRHeader(&header);
    header.num_channels = channels;
    // The header borrows the vectors' memory here and below. It must not go to FreeEXRHeader,
    // which would free what the vectors own.
    header.channels = channelInfo.data();
    header.pixel_types = inputTypes.data();
    header.requested_pixel_types = storedTypes.data();
    header.compression_type = EXRCompression(flags);
    EXRImage exr;
    InitEXRImage(&exr);
    exr.images = planePointers.data();
    exr.width = source.width;
    exr.height = source.height;
    exr.num_channels = channels;
    unsigned char* file = nullptr;
    const char* error = nullptr;
    const size_t size = SaveEXRImageToMemory(&exr, &header, &file, &error);
    if (size == 0 || file == nullptr)
    {
        // The text is formatted into the log entry before the library's message is freed.
        ErrorString(Format("WriteEXR: tinyexr failed: %s", error != nullptr ? error : "no bytes written").c_str());
        if (error != nullptr)
            FreeEXRErrorMessage(error);
        std::free(file);
        return false;
    }
    // Bytes are appended only once the whole file exists, so a failure leaves the output unchanged
    // with nothing to roll back.
    AppendToImageOutput(output, file, size);
    std::free(file);
    return true;
}

bool EncodeImage(const ImageReference& image, TextureEncodeFormat format, uint32_t flags, ImageOutput& output,
                 const PNGWriteSettings& png)
{
    const size_t start = output.size();
    // A writer that reports success but adds no bytes counts as a failure. The comparison is with
    // the earlier size because the output may already hold data.
    const bool encoded = ImageConversionCoreCpp::EncodeConverted(image, format, flags, output, png) &&
                         output.size() > start;
    QUARN_FAIL_RETURN_IF(!encoded, false,
                         Format("Failed to encode to %s", GetTextureEncodeFormatName(format)).c_str());
    return true;
}
