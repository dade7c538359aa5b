// Texture2D's pixel access: single pixels, rectangles, whole levels as 32-bit colours, bilinear
// samples, copies of the active render target and resizing. Every failure logs with the texture's
// instance ID and leaves the pixels as they were.
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Texture2DPixelsCpp
{
// Bits collected in m_ReadableReports, one for each way CheckReadable can fail. Separate bits let
// a texture that has already logged one kind of failure still log another.
enum ReadableReport : uint8_t
{
    kReportDegenerate = 1 << 0,
    kReportNoData = 1 << 1,
    kReportNotReadable = 1 << 2,
};

// The graphics formats SetPixels32 writes: 8-bit channels.
constexpr int32_t kSetPixels32Formats[] = {1, 3, 4, 5, 7, 8, 54, 56, 57, 58, 59, 87, 88};

// Maps any texel coordinate into 0 to size - 1 by the wrap mode. The size must be at least 1,
// since the repeat and mirror cases divide by it.
int32_t Wrap(int32_t value, int32_t size, int32_t mode)
{
    switch (mode)
    {
    case kTexWrapClamp:
        return std::clamp(value, 0, size - 1);
    case kTexWrapMirror:
    {
        // One period is the image followed by its mirror image. With size 4 the period is 8: 5
        // maps to 8 - 1 - 5 = 2, and -1 becomes 7 and then 0, so the edge texel appears twice in a
        // row.
        const int32_t period = size * 2;
        int32_t m = value % period;
        if (m < 0)
            m += period;
        return m < size ? m : period - 1 - m;
    }
    case kTexWrapMirrorOnce:
    {
        // Reflects once about the left edge and then clamps. With size 4, -1 gives 0, -3 gives 2,
        // and both 9 and -9 give 3.
        const int32_t m = value < 0 ? -value - 1 : value;
        return std::min(m, size - 1);
    }
    default:
    {
        // The C++ remainder takes the sign of the dividend, so negative results are shifted up:
        // with size 4, -1 gives -1 and then 3.
        const int32_t m = value % size;
        return m < 0 ? m + size : m;
    }
    }
}

// Dividing by 255 rather than 256 makes a full channel exactly 1.0.
ColorRGBAf FromRGBA32(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

ColorRGBA32 ToRGBA32(const ColorRGBAf& c)
{
    return ColorRGBA32(FloatToUNorm8(c.r), FloatToUNorm8(c.g), FloatToUNorm8(c.b), FloatToUNorm8(c.a));
}

// A view of one level of one image for reading, without unsharing the data.
bool LevelView(const SharedTextureData* data, int32_t image, int32_t mip, ImageReference& out)
{
    // False can mean no data, a compressed format or no pixels for the level, so a caller that
    // treats these differently has to ask again. The image and mip ranges are not checked here;
    // callers check them first.
    if (data == nullptr || IsCompressedTextureFormat(data->GetFormat()))
        return false;
    const uint8_t* pixels = const_cast<SharedTextureData*>(data)->GetImageData(image, mip);
    if (pixels == nullptr)
        return false;
    // Sides halve with each level but never fall below 1: a 10 x 2 texture is 2 x 1 at mip 2.
    const int32_t width = std::max(1, data->GetWidth() >> mip);
    // The const_cast only satisfies ImageReference's pointer type. The data may be shared with
    // others, so nothing may be written through this view; writers take GetImageReference instead.
    out = ImageReference{data->GetFormat(), width, std::max(1, data->GetHeight() >> mip),
                         GetTextureFormatRowBytes(width, data->GetFormat()), const_cast<uint8_t*>(pixels)};
    return true;
}

bool RectangleInside(const ImageReference& level, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The size is subtracted from the level's side instead of being added to x, because x + width
    // could overflow for large arguments. The earlier terms guarantee that width and height are
    // not negative by then.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= level.width - width && y <= level.height - height;
}

// Reverses the order of the rows inside the rectangle and leaves pixels left and right of it
// alone. It works in bytes per pixel, so the format must be uncompressed.
void FlipRectangle(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const size_t bytes = static_cast<size_t>(GetTextureFormatBytesPerPixel(image.format)) * width;
    dynamic_array<uint8_t> row(kMemTempAlloc);
    row.resize_uninitialized(bytes);
    const size_t left = static_cast<size_t>(GetTextureFormatBytesPerPixel(image.format)) * x;
    // Swaps rows from the outside in. With height 5, rows 0 and 4 and then 1 and 3 change places,
    // and the middle row stays; heights 0 and 1 do nothing.
    for (int32_t top = y, bottom = y + height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = image.data + static_cast<size_t>(image.rowPitch) * top + left;
        uint8_t* b = image.data + static_cast<size_t>(image.rowPitch) * bottom + left;
        memcpy(row.data(), a, bytes);
        memcpy(a, b, bytes);
        memcpy(b, row.data(), bytes);
    }
}
} // namespace Texture2DPixelsCpp

// Gate for the pixel calls. What counts is whether pixel data with a real size exists:
// m_IsReadable does not decide the result, it only selects the message when there is no data.
bool Texture2D::CheckReadable()
{
    using namespace Texture2DPixelsCpp;
    if (m_TexData != nullptr && m_TexData->GetWidth() > 0 && m_TexData->GetHeight() > 0)
        return true;
    uint8_t report = kReportNotReadable;
    core::string message(kMemTempAlloc);
    if (m_TexData != nullptr)
    {
        report = kReportDegenerate;
        message = Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                         m_TexData->GetHeight());
    }
    else if (m_IsReadable)
    {
        report = kReportNoData;
        message = Format("Texture '%s' has no data", GetName());
    }
    else
        message = Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                         "make the texture readable in the Texture Import Settings.",
                         GetName());
    // Logs each kind of failure once while its bit stays set, so a script that reads pixels in a
    // loop does not flood the log. A texture that first failed as not readable (4) and later as
    // degenerate (1) logs twice and holds 5.
    if ((m_ReadableReports & report) == 0)
        ErrorStringObject(message.c_str(), GetInstanceID());
    m_ReadableReports |= report;
    return false;
}

// Writes one pixel of level 0; smaller mip levels are not touched. Unlike SetPixels, coordinates
// outside the image are not an error but follow the wrap modes.
void Texture2D::SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color)
{
    if (!CheckReadable())
        return;
    QUARN_FAIL_RETURN_VOID_IF(
        image < 0 || image >= m_ImageCount,
        Format("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1).c_str(),
        GetInstanceID());
    ImageReference level;
    // A compressed format has no single pixels to address, so it gets its own message, apart from
    // the general failure.
    if (!GetImageReference(image, 0, level))
    {
        ++m_UpdateCount;
        const int32_t format = GetTextureFormat();
        if (IsCompressedTextureFormat(format))
            ErrorStringObject(Format("Unsupported TextureFormat(%d) for SetPixel operations.", format).c_str(),
                              GetInstanceID());
        else
            ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    using Texture2DPixelsCpp::Wrap;
    // With width 256, x = 256 writes column 0 under repeat and column 255 under clamp.
    SetPixelRGBAf(level, Wrap(x, level.width, GetWrapModeU()), Wrap(y, level.height, GetWrapModeV()), color);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, const ColorRGBAf* colors,
                          int32_t colorCount, int32_t mip, int32_t image)
{
    // An empty rectangle is a silent no-op, even on a texture that is not readable, because this
    // test comes before CheckReadable.
    if (width == 0 || height == 0)
        return;
    if (!CheckReadable())
        return;
    // Both ranges have to hold before LevelView, which passes them on unchecked.
    QUARN_FAIL_RETURN_VOID_IF(mip < 0 || mip >= m_MipCount, "Invalid mip level", GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(
        image < 0 || image >= m_ImageCount,
        Format("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1).c_str(),
        GetInstanceID());
    // The checks use a read-only view, and the writable reference is taken only once all of them
    // have passed, so a refused call does not unshare the data.
    ImageReference view;
    QUARN_FAIL_RETURN_VOID_IF(
        !Texture2DPixelsCpp::LevelView(m_TexData, image, mip, view) || !IsPixelAccessFormat(view.format),
        Format("Unsupported TextureFormat(%d) for SetPixel operations.", GetTextureFormat()).c_str(), GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(!Texture2DPixelsCpp::RectangleInside(view, x, y, width, height),
                              Format("SetPixels: the rectangle (%d, %d) %d x %d lies outside the %d x %d mip level", x,
                                     y, width, height, view.width, view.height)
                                  .c_str(),
                              GetInstanceID());
    // The product is formed in 64 bits: 65536 x 65536 would overflow 32 bits and could let a short
    // array pass. Extra colours are allowed and ignored.
    QUARN_FAIL_RETURN_VOID_IF(colors == nullptr || colorCount < 0 ||
                                  static_cast<int64_t>(colorCount) < static_cast<int64_t>(width) * height,
                              Format("SetPixels called with %d colours; the %d x %d rectangle needs %lld", colorCount,
                                     width, height, static_cast<long long>(width) * height)
                                  .c_str(),
                              GetInstanceID());
    ImageReference level;
    if (!GetImageReference(image, mip, level))
        return;
    // The colours are packed by the rectangle's own width, not the level's: in a rectangle 3 wide,
    // row 2, column 1 comes from index 7.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            SetPixelRGBAf(level, x + column, y + row, colors[static_cast<size_t>(row) * width + column]);
}

// Samples level 0 at normalised coordinates, blending the four nearest texels. Every failed check
// returns opaque white.
ColorRGBAf Texture2D::GetPixelBilinear(int32_t image, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckReadable())
        return white;
    QUARN_FAIL_RETURN_IF(
        image < 0 || image >= m_ImageCount, white,
        Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1).c_str(),
        GetInstanceID());
    ImageReference level;
    // Uncompressed formats outside the pixel access set also take this branch, not only compressed
    // ones.
    if (!Texture2DPixelsCpp::LevelView(m_TexData, image, 0, level) || !IsPixelAccessFormat(level.format))
    {
        // Compressed levels: the image code decodes the pixel's block.
        const uint8_t* data = m_TexData->GetImageData(image, 0);
        // This path picks one texel without blending: u = 0.5 on a width of 256 gives x = 128.
        // Floor keeps slightly negative coordinates at -1, where a plain cast would turn them into
        // 0.
        const int32_t x = static_cast<int32_t>(std::floor(u * m_TexData->GetWidth()));
        const int32_t y = static_cast<int32_t>(std::floor(v * m_TexData->GetHeight()));
        return GetImagePixel(data, m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(), x, y);
    }
    using Texture2DPixelsCpp::Wrap;
    // Texel centres lie at half-integers: u = (x + 0.5) / width.
    const float fx = u * level.width - 0.5f;
    const float fy = v * level.height - 0.5f;
    // Floor, not truncation, keeps the weights between 0 and 1 for negative positions. With width
    // 4, u = 0.5 gives fx = 1.5, an even mix of texels 1 and 2; u = 0 gives fx = -0.5, so x0 = -1
    // with weight 0.5.
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int32_t x0 = static_cast<int32_t>(x0f), y0 = static_cast<int32_t>(y0f);
    // Each neighbour is wrapped on its own, so a sample can blend across the border. For x0 = -1
    // and width 4, repeat mixes texels 3 and 0, while clamp uses texel 0 twice.
    const int32_t xa = Wrap(x0, level.width, GetWrapModeU()), xb = Wrap(x0 + 1, level.width, GetWrapModeU());
    const int32_t ya = Wrap(y0, level.height, GetWrapModeV()), yb = Wrap(y0 + 1, level.height, GetWrapModeV());
    const ColorRGBAf c00 = GetPixelRGBAf(level, xa, ya), c10 = GetPixelRGBAf(level, xb, ya);
    const ColorRGBAf c01 = GetPixelRGBAf(level, xa, yb), c11 = GetPixelRGBAf(level, xb, yb);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    // Blends along x in both rows first, then between the rows along y.
    auto mix = [&](float a, float b, float c, float d) { return lerp(lerp(a, b, tx), lerp(c, d, tx), ty); };
    return ColorRGBAf(mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                      mix(c00.a, c10.a, c01.a, c11.a));
}

namespace Texture2DPixelsCpp
{
// Both GetPixels forms: the checks, then every pixel of the rectangle through the writer.
template <class Writer>
bool ReadRectangle(Texture2D& texture, const SharedTextureData* data, int32_t mipCount, int32_t imageCount, int32_t x,
                   int32_t y, int32_t width, int32_t height, int32_t mip, int32_t image, Writer write)
{
    // An empty rectangle counts as success without a call to the writer, whatever the mip, image
    // or texture state.
    if (width == 0 || height == 0)
        return true;
    // Has to pass before the checks below, whose error text reads data's format and so needs data
    // to be non-null.
    if (!texture.CheckReadable())
        return false;
    QUARN_FAIL_RETURN_IF(mip < 0 || mip >= mipCount, false, "Invalid mip level", texture.GetInstanceID());
    QUARN_FAIL_RETURN_IF(
        image < 0 || image >= imageCount, false,
        Format("GetPixels called on an undefined image (valid values are 0 - %d", imageCount - 1).c_str(),
        texture.GetInstanceID());
    ImageReference level;
    QUARN_FAIL_RETURN_IF(!LevelView(data, image, mip, level) || !IsPixelAccessFormat(level.format), false,
                         Format("Unsupported TextureFormat(%d) for GetPixel operations.", data->GetFormat()).c_str(),
                         texture.GetInstanceID());
    // Negative sizes get past the empty test above and are refused here.
    QUARN_FAIL_RETURN_IF(!RectangleInside(level, x, y, width, height), false,
                         Format("GetPixels: the rectangle (%d, %d) %d x %d lies outside the %d x %d mip level", x, y,
                                width, height, level.width, level.height)
                             .c_str(),
                         texture.GetInstanceID());
    // The writer receives the index within the rectangle, row by row without gaps, so the output
    // array has no padding.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            write(static_cast<size_t>(row) * width + column, GetPixelRGBAf(level, x + column, y + row));
    return true;
}
} // namespace Texture2DPixelsCpp

// There is no count parameter, so the caller must provide room for width * height colours. On
// false none of them has been written.
bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* colors,
                          int32_t image)
{
    return Texture2DPixelsCpp::ReadRectangle(*this, m_TexData, m_MipCount, m_ImageCount, x, y, width, height, mip,
                                             image, [&](size_t i, const ColorRGBAf& c) { colors[i] = c; });
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA32* colors,
                          int32_t image)
{
    // Each pixel is read as float and then converted to 8 bits, whatever the source format.
    return Texture2DPixelsCpp::ReadRectangle(
        *this, m_TexData, m_MipCount, m_ImageCount, x, y, width, height, mip, image,
        [&](size_t i, const ColorRGBAf& c) { colors[i] = Texture2DPixelsCpp::ToRGBA32(c); });
}

// Reads a whole level of image 0 in one of three ways: a row copy for RGBA32, a conversion per
// pixel for other accessible formats, and decompression for the rest. Without texture data it
// returns false silently, as it does not use CheckReadable.
bool Texture2D::GetPixels32(int32_t mip, ColorRGBA32* colors, int32_t colorCount)
{
    using namespace Texture2DPixelsCpp;
    if (m_TexData == nullptr)
        return false;
    const int32_t width = m_TexData->GetWidth(), height = m_TexData->GetHeight();
    QUARN_FAIL_RETURN_IF(width == 0 || height == 0, false,
                         Format("GetPixels32 called on a degenerate image (dimensions %dx%d)", width, height).c_str(),
                         GetInstanceID());
    // A mip count of 0 is treated as 1, so level 0 remains valid.
    QUARN_FAIL_RETURN_IF(mip < 0 || mip >= std::max(m_TexData->GetMipCount(), 1), false,
                         Format("GetPixels32 failed: invalid miplevel, must be between 0 and %d",
                                std::max(m_TexData->GetMipCount(), 1) - 1)
                             .c_str(),
                         GetInstanceID());
    // Returns true when the buffer must be refused. The macro returns from the lambda only, so
    // each caller has to act on the result.
    auto tooSmall = [&](int32_t w, int32_t h)
    {
        QUARN_FAIL_RETURN_IF(colors == nullptr || static_cast<int64_t>(colorCount) < static_cast<int64_t>(w) * h, true,
                             Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                    colorCount, w, h)
                                 .c_str(),
                             GetInstanceID());
        return false;
    };
    ImageReference level;
    if (LevelView(m_TexData, 0, mip, level))
    {
        if (tooSmall(level.width, level.height))
            return false;
        if (level.format == kTexFormatRGBA32)
        {
            // Copies row by row because the source advances by its row pitch and the output by its
            // width.
            for (int32_t y = 0; y < level.height; ++y)
                memcpy(colors + static_cast<size_t>(y) * level.width,
                       level.data + static_cast<size_t>(y) * level.rowPitch, static_cast<size_t>(level.width) * 4);
            return true;
        }
        if (!IsPixelAccessFormat(level.format))
            return false;
        for (int32_t y = 0; y < level.height; ++y)
            for (int32_t x = 0; x < level.width; ++x)
                colors[static_cast<size_t>(y) * level.width + x] = ToRGBA32(GetPixelRGBAf(level, x, y));
        return true;
    }
    // LevelView also fails when an uncompressed level has no pixels; such a format stops at the
    // next test.
    int32_t format = m_TexData->GetFormat();
    if (!IsCompressedTextureFormat(format))
        return false;
    const uint8_t* blocks = m_TexData->GetImageData(0, mip);
    uint8_t* unpacked = nullptr;
    if (IsCrunchedTextureFormat(format))
    {
        // The data size is a size_t while the unpacker is given 32 bits, so the value is capped
        // instead of wrapping around.
        uint32_t size = static_cast<uint32_t>(std::min<size_t>(m_TexData->GetDataSize(), UINT32_MAX));
        // The unpacker gets the whole crunched data and the wanted mip. The result is a temporary
        // buffer that this method owns and frees at its end.
        unpacked = UnpackCrunchTexture(m_TexData->GetData(), size, format, std::max(m_TexData->GetMipCount(), 1), width,
                                       height, 1, kMemTempAlloc, mip);
        if (unpacked == nullptr)
            return false;
        blocks = unpacked;
    }
    // Small levels of compressed formats are still stored at the format's minimum extent, and the
    // output has that size too. A 16 x 16 texture at mip 3 is nominally 2 x 2, but with a minimum
    // of 4 the caller must supply 16 colours, not 4.
    const int32_t minimum = GetTextureFormatMinimumExtent(format);
    const int32_t w = std::max(width >> mip, minimum);
    const int32_t h = std::max(height >> mip, minimum);
    bool result = false;
    // A refused buffer leaves result false instead of returning, so that the unpacked blocks are
    // still freed below.
    if (blocks != nullptr && !tooSmall(w, h))
    {
        uint8_t* into = reinterpret_cast<uint8_t*>(colors);
        // Sides that are whole multiples of the minimum can be decoded straight into the caller's
        // array.
        if (w % minimum == 0 && h % minimum == 0)
            result = DecompressNativeTextureFormat(format, kTexFormatRGBA32, w, h, blocks, w, h, into);
        else
        {
            // Otherwise the sides are rounded up and the surplus is cut off. With w = 6 and a
            // minimum of 4, rw = (6 + 3) / 4 * 4 = 8: eight pixels are decoded per row and the
            // first six are kept. Decoding directly would need more room than tooSmall has
            // checked.
            const int32_t rw = (w + minimum - 1) / minimum * minimum, rh = (h + minimum - 1) / minimum * minimum;
            dynamic_array<uint8_t> whole(kMemTempAlloc);
            whole.resize_uninitialized(static_cast<size_t>(rw) * rh * 4);
            result = DecompressNativeTextureFormat(format, kTexFormatRGBA32, rw, rh, blocks, rw, rh, whole.data());
            // Rows are copied only after a successful decode, since the temporary buffer starts
            // uninitialised.
            for (int32_t y = 0; result && y < h; ++y)
                memcpy(into + static_cast<size_t>(y) * w * 4, whole.data() + static_cast<size_t>(y) * rw * 4,
                       static_cast<size_t>(w) * 4);
        }
    }
    if (unpacked != nullptr)
        QUARN_FREE(kMemTempAlloc, unpacked);
    return result;
}

// Replaces a whole level of image 0. Unlike GetPixels32 it takes no compressed formats, and the
// array must match the level exactly.
void Texture2D::SetPixels32(int32_t mip, const ColorRGBA32* colors, int32_t colorCount)
{
    using namespace Texture2DPixelsCpp;
    // The graphics format depends on the colour space as well as on the texture format, so both go
    // into the lookup.
    const int32_t graphicsFormat =
        GetGraphicsFormatOfTextureFormat(GetTextureFormat(), GetActiveTextureColorSpace() == 1);
    QUARN_FAIL_RETURN_VOID_IF(
        std::find(std::begin(kSetPixels32Formats), std::end(kSetPixels32Formats), graphicsFormat) ==
            std::end(kSetPixels32Formats),
        Format("SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on "
               "GraphicsFormat %s (%d)",
               GetFormatString(graphicsFormat), graphicsFormat)
            .c_str(),
        GetInstanceID());
    // The mip range is only tested when there is data; without it, LevelView fails below and
    // reports the error.
    QUARN_FAIL_RETURN_VOID_IF(m_TexData != nullptr && (mip < 0 || mip >= std::max(m_TexData->GetMipCount(), 1)),
                              Format("SetPixels32 failed: invalid miplevel, must be between 0 and %d",
                                     std::max(m_TexData->GetMipCount(), 1) - 1)
                                  .c_str(),
                              GetInstanceID());
    ImageReference view;
    QUARN_FAIL_RETURN_VOID_IF(
        !LevelView(m_TexData, 0, mip, view),
        Format("Invalid texture format (%d) for Texture2D::SetPixels32", GetTextureFormat()).c_str(), GetInstanceID());
    // Too many colours are refused as well as too few: a 4 x 2 level takes exactly 8.
    QUARN_FAIL_RETURN_VOID_IF(colors == nullptr ||
                                  static_cast<int64_t>(colorCount) != static_cast<int64_t>(view.width) * view.height,
                              "SetPixels32 called with invalid number of pixels in the array", GetInstanceID());
    ImageReference level;
    if (!GetImageReference(0, mip, level))
        return;
    for (int32_t y = 0; y < level.height; ++y)
    {
        // RGBA32 has the same layout as the input, so whole rows are copied. The other accepted
        // formats go through float pixel by pixel, which puts the channels in the order they need.
        if (level.format == kTexFormatRGBA32)
        {
            memcpy(level.data + static_cast<size_t>(y) * level.rowPitch, colors + static_cast<size_t>(y) * level.width,
                   static_cast<size_t>(level.width) * 4);
            continue;
        }
        for (int32_t x = 0; x < level.width; ++x)
            SetPixelRGBAf(level, x, y, FromRGBA32(colors[static_cast<size_t>(y) * level.width + x]));
    }
}

// Copies a rectangle of the active render target to (dx, dy) in level 0 of one image, then
// optionally flips it and rebuilds the mips.
void Texture2D::ReadPixels(int32_t image, int32_t sx, int32_t sy, int32_t width, int32_t height, int32_t dx, int32_t dy,
                           uint32_t flags)
{
    using namespace Texture2DPixelsCpp;
    // Only the destination's start has to lie inside; a rectangle that runs past the right or top
    // end is trimmed further down.
    QUARN_FAIL_RETURN_VOID_IF(dx < 0 || dy < 0 || dx >= m_Width || dy >= m_Height,
                              "Trying to read pixels out of bounds", GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(
        width < 0 || height < 0,
        width < 0 ? "Negative read pixels rectangle width" : "Negative read pixels rectangle height", GetInstanceID());
    GfxDevice& device = GetGfxDevice();
    // This only logs: the read still goes ahead.
    if (!device.IsInsideFrame() && RenderTexture::GetActive() == nullptr)
        ErrorStringObject(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
            GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(
        image < 0 || image >= m_ImageCount,
        Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1).c_str(),
        GetInstanceID());
    const int32_t graphicsFormat =
        GetGraphicsFormatOfTextureFormat(GetTextureFormat(), GetActiveTextureColorSpace() == 1);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The record's usage bit, and the device's own answer for a target it reads from.
    QUARN_FAIL_RETURN_VOID_IF(
        !caps.IsFormatSupported(graphicsFormat, kFormatUsageReadPixels, kFormatNoFallback) ||
            !caps.IsFormatUsable(graphicsFormat, kFormatUsageReadPixels),
        Format("Texture2D: Unsupported texture format for ReadPixels (%s, %d). Use "
               "SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported formats",
               GetFormatString(graphicsFormat), GetTextureFormat())
            .c_str(),
        GetInstanceID());
    ImageReference level;
    QUARN_FAIL_RETURN_VOID_IF(!GetImageReference(image, 0, level), "Unable to retrieve image reference",
                              GetInstanceID());
    // A negative source start is cut off the size while dx stays the same: sx = -10 with width 100
    // reads 90 columns from 0 and writes them from dx on. The sum cannot overflow, as width was
    // checked to be non-negative.
    if (sx < 0)
    {
        width += sx;
        sx = 0;
    }
    if (sy < 0)
    {
        height += sy;
        sy = 0;
    }
    // Trims to the space right of dx: with m_Width 256 and dx 200, a width of 90 becomes 56.
    width = std::min(width, m_Width - dx);
    height = std::min(height, m_Height - dy);
    // Cutting may leave nothing, for example sx = -100 with width 50; that is not an error.
    if (width <= 0 || height <= 0)
        return;
    device.ReadPixels(level, sx, sy, width, height, dx, dy);
    // Flips only the trimmed rectangle that was just written, so the surrounding pixels keep their
    // rows.
    if ((flags & kReadPixelsFlipMask) != 0)
        FlipRectangle(level, dx, dy, width, height);
    // Has to follow the flip, because the smaller levels are built from the final level 0.
    if ((flags & kReadPixelsRebuildMipsMask) != 0 && HasMipMapFlag())
        RebuildMipMap();
}

// Hands the new size and format to InitTexture and returns its result; no old pixels are scaled or
// copied here.
bool Texture2D::Resize(int32_t width, int32_t height, int32_t format, bool mipmaps)
{
    // Tests the flag itself, not CheckReadable, so a readable texture that has no pixel data yet
    // can still be resized.
    QUARN_FAIL_RETURN_IF(!m_IsReadable, false, "Texture is not readable.", GetInstanceID());
    QUARN_FAIL_RETURN_IF(IsCompressedTextureFormat(format), false, "Can't resize to a compressed texture format",
                         GetInstanceID());
    return InitTexture(width, height, format, mipmaps ? kTextureCreateMipmaps : 0, 1, -1);
}
