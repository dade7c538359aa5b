/*
 * Decodes PNG data in two steps: Init creates the libpng structures and reads everything up to the
 * pixel data, then one Decode call sets up the conversions and reads all rows. libpng fetches its
 * bytes through the decoder's read function. Any libpng error jumps to the setjmp of the step in
 * progress, so each step that reads arms its own before calling the library. The structures are
 * released after a failed header, after the rows are read, or at destruction.
 */
#include "Modules/ImageConversion/ImageDecoder.h"

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace PngDecoderCpp
{
// The screen gamma a file's gAMA is corrected to.
constexpr double kScreenGamma = 2.0;

// libpng has no way to accept a short read here, so missing bytes must become an error, which does
// not return.
void ReadBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    if (decoder->ReadSource(data, size) < size)
        png_error(png, "Read Error");
}

// Decoding failures are reported by the caller's result (LoadImage falls back to its placeholder), not
// by libpng's printing.
[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Kept apart from the caller's locals: after a longjmp only what lives outside this frame may be read.
bool ReadInfo(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_infop info, int32_t targetFormat, size_t rowBytes, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // These describe the file as stored. They are taken before png_read_update_info, which changes
    // the info to describe the converted output.
    const png_byte colorType = png_get_color_type(png, info);
    const png_byte bitDepth = png_get_bit_depth(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    // Sets the channel order and fills in a missing alpha. For ARGB32 an added alpha goes in front
    // directly, while an existing one, last in the file, is swapped to the front. libpng applies
    // transforms in its own fixed order, not in the order of these calls.
    switch (targetFormat)
    {
        case kTexFormatBGRA32:
            png_set_bgr(png);
            if (!hasAlpha)
                png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            break;
        case kTexFormatARGB32:
            if (!hasAlpha)
                png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
            else
                png_set_swap_alpha(png);
            break;
        case kTexFormatRGBA32:
            if (!hasAlpha)
                png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            break;
        default:
            return false;
    }
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    // A file gamma of 0.5 times the screen's 2.0 is 1, which changes nothing. Without a gamma from
    // libpng the samples are left uncorrected.
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, kScreenGamma, fileGamma);
    png_set_interlace_handling(png);
    // Must follow the last transform and precede the checks below, which need the converted
    // layout. A 1-bit grey file without tRNS, for instance, now counts three colour channels plus
    // the added alpha.
    png_read_update_info(png, info);
    // Every transform above ends in four 8-bit channels; anything else would not fit the rows.
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 || png_get_rowbytes(png, info) > rowBytes)
        return false;
    // Interlaced files visit rows in several passes, which is why the pointers to all rows are
    // handed over together.
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut after its last pixel row still fails.
    png_read_end(png, nullptr);
    return true;
}
} // namespace PngDecoderCpp

PngDecoder::~PngDecoder()
{
    Release();
}

void PngDecoder::Release()
{
    if (m_Png == nullptr)
        return;
    auto png = static_cast<png_structp>(m_Png);
    auto info = static_cast<png_infop>(m_Info);
    png_destroy_read_struct(&png, &info, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadHeader()
{
    using namespace PngDecoderCpp;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Stored before the check so that Release can free a read structure whose info structure could
    // not be created.
    m_Png = png;
    m_Info = info;
    if (info == nullptr)
    {
        m_Failed = true;
        Release();
        return;
    }
    png_set_read_fn(png, this, ReadBytes);
    // Must be set before ReadInfo, which already checks the checksums of the header chunks.
    if (!m_CheckCRC)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (!ReadInfo(png, info))
    {
        m_Failed = true;
        Release();
        return;
    }
    m_Width = png_get_image_width(png, info);
    m_Height = png_get_image_height(png, info);
}

// Works once: after a decode m_Png is null, so another call fails and the size then reads 0 x 0.
bool PngDecoder::Decode(uint8_t* pixels, size_t rowBytes, bool flip, int32_t targetFormat)
{
    if (m_Failed || m_Png == nullptr || pixels == nullptr)
    {
        m_Failed = true;
        return false;
    }
    // The pointers live in this frame rather than in ReadRows, so a longjmp there cannot skip the
    // vector's destructor. With height 3 and flip, file row 0 goes to stored row 2.
    std::vector<png_bytep> rows(m_Height);
    for (uint32_t i = 0; i < m_Height; ++i)
        rows[i] = pixels + rowBytes * (flip ? m_Height - 1 - i : i);
    const bool decoded = PngDecoderCpp::ReadRows(static_cast<png_structp>(m_Png), static_cast<png_infop>(m_Info),
                                                 targetFormat, rowBytes, rows.data());
    Release();
    m_Failed = !decoded;
    return decoded;
}
