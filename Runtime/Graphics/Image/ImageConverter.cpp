/*
 * Picks a route between two texture formats and runs it one row of pixels at a time. A static
 * table pairs the codecs of the listed formats, and the direct row functions take a pointer into
 * it as their context. Build asks CopyConvertRowFunction for a direct route and, failing that,
 * chains two of them through an intermediate format. Run then drives one or two runners over the
 * job, so it needs a Build that returned true.
 */
#include "Runtime/Graphics/Image/ImageConverter.h"

#include "Runtime/Graphics/Image/PixelCodecs.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace ImageConverterDetail
{
// ConvertRow uses both pointers without a null check, so a format may be listed in GetPairTable
// only if FindPixelCodec knows it.
struct CodecPair
{
    const PixelCodec* src;
    const PixelCodec* dst;
};

// Every direct conversion pair, made once: the row functions' data points into it.
constexpr int kMaxCodecs = 32;
struct PairTable
{
    // A format's position here is its index into both dimensions of pairs; entries from count on
    // stay 0 and are not searched.
    int32_t formats[kMaxCodecs] = {};
    int count = 0;
    // Indexed by source first, then destination.
    CodecPair pairs[kMaxCodecs][kMaxCodecs] = {};
};

const PairTable& GetPairTable()
{
    // A function-local static is initialised once, even when threads race to it, and never moves,
    // so pointers to its cells stay valid for the row functions that hold them.
    static const PairTable s_Table = []
    {
        PairTable table;
        // 22 formats, and the filling loop has no bounds check, so the list must stay within
        // kMaxCodecs. A format left out gets no route at all, not even a plain copy to itself.
        const int32_t formats[] = {1,  2,  3,  4,  5,  7,  8,  9,  13,   14,   15,
                                   16, 17, 18, 19, 20, 22, 62, 63, 1000, 1001, 1002};
        for (int32_t format : formats)
            table.formats[table.count++] = format;
        for (int s = 0; s < table.count; ++s)
        {
            for (int d = 0; d < table.count; ++d)
                table.pairs[s][d] = CodecPair{FindPixelCodec(table.formats[s]), FindPixelCodec(table.formats[d])};
        }
        return table;
    }();
    return s_Table;
}

// One pass looks for both formats; null means at least one of them is not in the table.
const CodecPair* FindPair(int32_t src, int32_t dst)
{
    const PairTable& table = GetPairTable();
    int s = -1, d = -1;
    for (int i = 0; i < table.count; ++i)
    {
        if (table.formats[i] == src)
            s = i;
        if (table.formats[i] == dst)
            d = i;
    }
    return s < 0 || d < 0 ? nullptr : &table.pairs[s][d];
}

// Used only for equal formats, so the source pixel size serves both sides. memcpy requires that
// the two rows do not overlap.
void CopyRow(const ImageRowJob& job, const void* data)
{
    memcpy(job.dst, job.src0, static_cast<size_t>(job.count) * job.srcBytesPerPixel);
}

// Per pixel through 8-bit RGBA when both formats are 8-bit, else through float RGBA.
void ConvertRow(const ImageRowJob& job, const void* data)
{
    const CodecPair& pair = *static_cast<const CodecPair*>(data);
    const uint8_t* src = job.src0;
    uint8_t* dst = job.dst;
    // One high-precision side is enough to send the pixel through float. The steps come from the
    // codecs, not from the job's bytes per pixel.
    if (!pair.src->highPrecision && !pair.dst->highPrecision)
    {
        for (uint32_t i = 0; i < job.count; ++i, src += pair.src->bytesPerPixel, dst += pair.dst->bytesPerPixel)
        {
            uint8_t rgba[4];
            pair.src->unpack8(src, rgba);
            pair.dst->pack8(rgba, dst);
        }
        return;
    }
    for (uint32_t i = 0; i < job.count; ++i, src += pair.src->bytesPerPixel, dst += pair.dst->bytesPerPixel)
    {
        float rgba[4];
        pair.src->unpackFloat(src, rgba);
        pair.dst->packFloat(rgba, dst);
    }
}

// The wide variants of the two commonest 24/32-bit conversions move a whole 32-bit word per
// 3-byte pixel: each touches one byte past the pixel, which RunRowInBlocks keeps inside the row.
void RGB24ToARGB32Wide(const ImageRowJob& job, const void* data)
{
    const uint8_t* src = job.src0;
    uint8_t* dst = job.dst;
    for (uint32_t i = 0; i < job.count; ++i, src += 3, dst += 4)
    {
        uint32_t word;
        memcpy(&word, src, 4); // R G B and the next pixel's first byte
        const uint32_t argb = 0xFFu | ((word & 0x00FFFFFFu) << 8);
        memcpy(dst, &argb, 4);
    }
}

void ARGB32ToRGB24Wide(const ImageRowJob& job, const void* data)
{
    const uint8_t* src = job.src0;
    uint8_t* dst = job.dst;
    for (uint32_t i = 0; i < job.count; ++i, src += 4, dst += 3)
    {
        uint32_t word;
        memcpy(&word, src, 4);
        // The shift drops alpha, the first byte in memory. Pixels have to be written left to
        // right, because each store spills a zero into the first byte of the next pixel.
        const uint32_t rgb = word >> 8; // a fourth byte, overwritten by the next pixel
        memcpy(dst, &rgb, 4);
    }
}

bool IsHub(int32_t format)
{
    return format == kTexFormatARGB32 || format == kTexFormatRGBAFloat;
}
} // namespace ImageConverterDetail

ImageRowFunction CopyConvertRowFunction(int32_t srcFormat, int32_t dstFormat)
{
    using namespace ImageConverterDetail;
    ImageRowFunction function;
    const CodecPair* pair = FindPair(srcFormat, dstFormat);
    if (pair == nullptr)
        return function;
    // Tested before the hub rule, so that a listed format that is no hub can still be copied to
    // itself.
    if (srcFormat == dstFormat)
    {
        function.scalar = &CopyRow;
        return function;
    }
    if (!IsHub(srcFormat) && !IsHub(dstFormat))
        return function;
    function.scalar = &ConvertRow;
    function.data = pair;
    // The scalar function stays set beside the wide one, since the pixels left over after the
    // whole blocks need it.
    if (srcFormat == kTexFormatRGB24 && dstFormat == kTexFormatARGB32)
    {
        function.wide = &RGB24ToARGB32Wide;
        function.blockSize = 4;
        function.overReadMargin = 1;
    }
    else if (srcFormat == kTexFormatARGB32 && dstFormat == kTexFormatRGB24)
    {
        function.wide = &ARGB32ToRGB24Wide;
        function.blockSize = 4;
        // In this direction the margin covers a write: the last 4-byte store ends one byte past
        // its 3-byte pixel.
        function.overReadMargin = 1;
    }
    return function;
}

bool ImageConverter::Build(int32_t srcFormat, int32_t dstFormat)
{
    // Everything Run branches on is set afresh here, so an earlier two-step result does not leak
    // into a new build.
    m_First = CopyConvertRowFunction(srcFormat, dstFormat);
    m_TwoStep = false;
    m_IntermediateFormat = 0;
    if (!m_First.IsValid())
    {
        // A single format that is not high precision is enough to choose the ARGB32 intermediate.
        const int32_t intermediate = IsHighPrecisionFormat(srcFormat) && IsHighPrecisionFormat(dstFormat)
                                         ? kTexFormatRGBAFloat
                                         : kTexFormatARGB32;
        m_First = CopyConvertRowFunction(srcFormat, intermediate);
        m_Second = CopyConvertRowFunction(intermediate, dstFormat);
        QUARN_FAIL_RETURN_IF(
            !m_First.IsValid() || !m_Second.IsValid(), false,
            Format("Remapping between formats %d -> %d is not supported", srcFormat, dstFormat).c_str());
        m_TwoStep = true;
        m_IntermediateFormat = intermediate;
        m_IntermediateBytesPerPixel = static_cast<uint8_t>(GetTextureFormatBytesPerPixel(intermediate));
        // The runner is made from the member, not from a local, because it may keep pointing at
        // the function it was given.
        m_SecondRunner = MakeRowRunner(m_Second);
    }
    // Made last, since the two-step branch may have replaced m_First.
    m_FirstRunner = MakeRowRunner(m_First);
    return true;
}

void ImageConverter::Run(const ImageRowJob& job)
{
    if (!m_TwoStep)
    {
        m_FirstRunner.Run(job);
        return;
    }
    const size_t bytes = static_cast<size_t>(job.count) * m_IntermediateBytesPerPixel;
    // The buffer only grows and is reused from row to row. Its old contents don't matter, as the
    // first step writes all count pixels before the second reads them.
    if (m_Intermediate.size() < bytes)
        m_Intermediate.resize_uninitialized(bytes);
    ImageRowJob first = job;
    // The pointer is taken after the resize, which may have moved the buffer.
    first.dst = m_Intermediate.data();
    first.dstBytesPerPixel = m_IntermediateBytesPerPixel;
    m_FirstRunner.Run(first);
    ImageRowJob second = job;
    second.src0 = m_Intermediate.data();
    second.srcBytesPerPixel = m_IntermediateBytesPerPixel;
    m_SecondRunner.Run(second);
}
