/*
 * Scales an image row by row in one working format, converting only where a side's format differs
 * from it. ScaleImage checks both images, lets ChooseScalingWorkingFormat pick the format and gets
 * fixed-point positions from Steps. For each destination row it then finds the source rows,
 * converts them into scratch buffers if needed, runs the filter's row function and, if needed,
 * converts the result out. The scratch is a single temporary allocation, made after the last check
 * that can return early.
 */
#include "Runtime/Graphics/Image/ScaleImage.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/BlitterConverters.h"
#include "Runtime/Graphics/Image/ImageScalingRows.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ScaleImageDetail
{
// Formats the integer kernels work in best, most preferred first.
const int32_t kPreferredWorkingFormats[] = {5, 1000, 14, 4, 3, 8, 7, 2, 13, 1, 62, 1001};
// Sizes stay below this so that a size times 65536 fits 32 unsigned bits in Steps: 65535 x 65536 =
// 4294901760.
constexpr int32_t kMaxSize = 65536;

// Copies the row whole and ignores the job's stepping fields, which suits only images of equal
// size in one working format.
void CopyRow(const BlitterRowJob& job, const void*)
{
    memcpy(job.dst, job.src0, static_cast<size_t>(job.count) * job.srcBytesPerPixel);
}

BlitterConverterEntry RowFunctionFor(int32_t format, ImageFilter filter)
{
    switch (filter)
    {
    case kImageFilterNone:
    {
        BlitterConverterEntry copy;
        if (GetTextureFormatBytesPerPixel(format) != 0)
            copy.scalar = &CopyRow;
        return copy;
    }
    case kImageFilterNearest:
        return NearestRowFunction(format);
    case kImageFilterBilinear:
        return BilinearRowFunction(format);
    }
    return BlitterConverterEntry();
}

// Reports the first problem found; the pixel size comes first because the pitch test needs it.
// Empty images may have null data, a pitch may be negative for bottom-up rows, and a single row's
// pitch is not tested, as no second row is reached through it.
bool CheckImage(const ImageReference& image, const char* which)
{
    const int bytesPerPixel = GetTextureFormatBytesPerPixel(image.format);
    const char* problem = nullptr;
    if (bytesPerPixel == 0)
        problem = "has a format the image scaler cannot read or write";
    else if (image.width < 0 || image.height < 0 || image.width >= kMaxSize || image.height >= kMaxSize)
        problem = "is not between 0 and 65535 pixels in each direction";
    else if (image.width > 0 && image.height > 0 && image.data == nullptr)
        problem = "has no pixels";
    else if (image.height > 1 && std::abs(static_cast<int64_t>(image.rowPitch)) < static_cast<int64_t>(image.width) * bytesPerPixel)
        problem = "has rows shorter than their pixels";
    QUARN_FAIL_RETURN_IF(problem != nullptr, false,
                         Format("ScaleImage: the %s image (format %d, %d x %d, pitch %d) %s", which, image.format,
                                image.width, image.height, image.rowPitch, problem)
                             .c_str());
    return true;
}

// Positions along one axis, in unsigned 16.16.
void Steps(uint32_t srcSize, uint32_t dstSize, ImageFilter filter, uint32_t& step, uint32_t& start)
{
    if (dstSize == 0)
    {
        step = start = 0;
        return;
    }
    if (filter == kImageFilterBilinear)
    {
        // BlitterBilinearSteps takes start before step, the reverse of this function.
        BlitterBilinearSteps(srcSize, dstSize, start, step);
        return;
    }
    // Samples sit at the middle of each destination pixel's span: 4 to 2 gives step 131072 and
    // start 65536, so source pixels 1 and 3; 2 to 4 gives 0, 0, 1, 1. The division rounds down, so
    // the last position stays inside the source.
    step = srcSize * 65536u / dstSize;
    start = step / 2;
}
} // namespace ScaleImageDetail

int32_t ChooseScalingWorkingFormat(int32_t srcFormat, int32_t dstFormat, int32_t srcWidth, int32_t dstWidth,
                                   ImageFilter filter)
{
    using namespace ScaleImageDetail;
    int32_t working = srcFormat;
    if (srcFormat != dstFormat)
    {
        // Nearest keeps the conversion on the shorter rows: going from 1024 to 256 pixels wide, it
        // works in the source format and converts 256 pixels per row instead of 1024.
        if (filter == kImageFilterNearest)
            working = srcWidth > dstWidth ? srcFormat : dstFormat;
        else
        {
            // 0 marks no choice yet. The earliest list entry equal to either format wins, so
            // formats 4 and 3, in either direction, work in 4 and need one conversion instead of
            // two.
            working = 0;
            for (int32_t preferred : kPreferredWorkingFormats)
            {
                if (preferred == srcFormat || preferred == dstFormat)
                {
                    working = preferred;
                    break;
                }
            }
        }
    }
    // Both a pair outside the list and a format without a row function for this filter end here,
    // where both sides may need converting.
    if (working == 0 || !RowFunctionFor(working, filter).IsValid())
        working = kTexFormatARGB32;
    return working;
}

bool ScaleImage(const ImageReference& src, const ImageReference& dst, ImageFilter filter)
{
    using namespace ScaleImageDetail;
    if (!CheckImage(src, "source") || !CheckImage(dst, "destination"))
        return false;
    QUARN_FAIL_RETURN_IF(filter != kImageFilterNone && filter != kImageFilterNearest && filter != kImageFilterBilinear,
                         false, Format("ScaleImage: unknown filter %d", filter).c_str());
    QUARN_FAIL_RETURN_IF(filter == kImageFilterNone && (src.width != dst.width || src.height != dst.height), false,
                         Format("ScaleImage: without a filter the images must have the same size (%d x %d -> %d x %d)",
                                src.width, src.height, dst.width, dst.height)
                             .c_str());
    // Comes before the empty source test, so an empty destination succeeds even from an empty
    // source.
    if (dst.width == 0 || dst.height == 0)
        return true;
    QUARN_FAIL_RETURN_IF(src.width == 0 || src.height == 0, false,
                         Format("ScaleImage: an empty %d x %d source cannot fill a %d x %d image", src.width,
                                src.height, dst.width, dst.height)
                             .c_str());

    const int32_t working = ChooseScalingWorkingFormat(src.format, dst.format, src.width, dst.width, filter);
    const BlitterConverterEntry rowFunction = RowFunctionFor(working, filter);
    const BlitterRowConverter rowRunner = MakeBlitterRowConverter(rowFunction);
    const bool convertSource = working != src.format;
    const bool convertDestination = working != dst.format;
    BlitterConversion srcConverter, dstConverter;
    if (convertSource)
        srcConverter = BlitterGetConversion(src.format, working);
    if (convertDestination)
        dstConverter = BlitterGetConversion(working, dst.format);
    QUARN_FAIL_RETURN_IF(
        (convertSource && !srcConverter.IsValid()) || (convertDestination && !dstConverter.IsValid()), false,
        Format("Remapping between formats %d -> %d is not supported", src.format, dst.format).c_str());

    const uint32_t workingBytes = static_cast<uint32_t>(GetTextureFormatBytesPerPixel(working));
    const uint32_t srcBytes = static_cast<uint32_t>(GetTextureFormatBytesPerPixel(src.format));
    const uint32_t dstBytes = static_cast<uint32_t>(GetTextureFormatBytesPerPixel(dst.format));
    uint32_t xStep, x0, yStep, y;
    Steps(static_cast<uint32_t>(src.width), static_cast<uint32_t>(dst.width), filter, xStep, x0);
    Steps(static_cast<uint32_t>(src.height), static_cast<uint32_t>(dst.height), filter, yStep, y);

    // One allocation: two converted source rows (one for nearest) and an output row.
    const size_t rowBytes = static_cast<size_t>(std::max(src.width, dst.width)) * workingBytes;
    // Rows are sized for the wider image, so one rowBytes serves both widths. With 100 source and
    // 40 destination pixels at 4 working bytes, rows are 400 bytes; bilinear with both conversions
    // takes 1200, the output row starting at 800.
    const size_t sourceRows = convertSource ? (filter == kImageFilterBilinear ? 2 : 1) : 0;
    const size_t total = rowBytes * (sourceRows + (convertDestination ? 1 : 0));
    uint8_t* buffers = total != 0 ? static_cast<uint8_t*>(QUARN_MALLOC(kMemTempAlloc, total)) : nullptr;
    uint8_t* rowA = buffers;
    uint8_t* rowB = sourceRows == 2 ? buffers + rowBytes : buffers;
    uint8_t* output = convertDestination ? buffers + rowBytes * sourceRows : nullptr;
    // -1 matches no source row, so the first destination row converts what it needs.
    int64_t rowOfA = -1, rowOfB = -1;

    BlitterRowJob convertJob;
    convertJob.count = static_cast<uint32_t>(src.width);
    convertJob.srcBytesPerPixel = static_cast<uint8_t>(srcBytes);
    convertJob.dstBytesPerPixel = static_cast<uint8_t>(workingBytes);
    auto convertRow = [&](int64_t row, uint8_t* into)
    {
        convertJob.src0 = src.data + row * src.rowPitch;
        convertJob.dst = into;
        BlitterConvertRow(srcConverter, convertJob);
    };

    uint8_t* dstRow = dst.data;
    for (int32_t r = 0; r < dst.height; ++r, dstRow += dst.rowPitch, y += yStep)
    {
        const int64_t sy = y >> 16;
        // The last source row is its own neighbour, which keeps src1 inside the image.
        const int64_t sy1 = sy + 1 < src.height ? sy + 1 : sy;
        BlitterRowJob job;
        job.src0 = src.data + sy * src.rowPitch;
        job.src1 = src.data + sy1 * src.rowPitch;
        if (convertSource)
        {
            // Each source row is converted once while the destination rows advance.
            if (rowOfA != sy)
            {
                // Moving down one source row makes the old lower row the new upper one: after rows
                // 0 and 1, row 1 is swapped into place and only row 2 is converted.
                if (rowOfB == sy && sourceRows == 2)
                {
                    std::swap(rowA, rowB);
                    std::swap(rowOfA, rowOfB);
                }
                else
                {
                    convertRow(sy, rowA);
                    rowOfA = sy;
                }
            }
            if (sourceRows == 2 && rowOfB != sy1)
            {
                convertRow(sy1, rowB);
                rowOfB = sy1;
            }
            job.src0 = rowA;
            job.src1 = sourceRows == 2 ? rowB : rowA;
        }
        // Filtering reads and writes the working format; without a destination conversion it
        // writes straight into the image.
        job.dst = convertDestination ? output : dstRow;
        job.srcBytesPerPixel = static_cast<uint8_t>(workingBytes);
        job.dstBytesPerPixel = static_cast<uint8_t>(workingBytes);
        job.count = static_cast<uint32_t>(dst.width);
        job.srcWidth = static_cast<uint32_t>(src.width);
        job.x = x0;
        job.xStep = xStep;
        // The low 16 bits are how far the position lies from src0 towards src1: y = 81920 is row 1
        // with weight 16384, or 0.25 as a float.
        job.yWeight = y & 0xFFFFu;
        job.yWeightFloat = static_cast<float>(job.yWeight) * (1.0f / 65536.0f);
        rowRunner.Run(job);
        if (convertDestination)
        {
            BlitterRowJob out;
            out.src0 = output;
            out.dst = dstRow;
            out.count = static_cast<uint32_t>(dst.width);
            out.srcBytesPerPixel = static_cast<uint8_t>(workingBytes);
            out.dstBytesPerPixel = static_cast<uint8_t>(dstBytes);
            BlitterConvertRow(dstConverter, out);
        }
    }
    QUARN_FREE(kMemTempAlloc, buffers);
    return true;
}
