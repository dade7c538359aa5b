/*
 * Chooses and runs the routine for one row. An entry with a vector variant is wrapped in
 * BlitterVectorRow, which splits the row into whole blocks and a scalar tail; other entries call
 * their scalar routine directly.
 */
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <algorithm>

namespace ImageRowJobDetail
{
uint32_t PixelsCovering(uint32_t bytes, uint32_t bytesPerPixel)
{
    // Rounds up: 1 byte at 3 bytes per pixel is 1 pixel. A pixel size of zero counts as one byte,
    // avoiding a division by zero.
    return bytesPerPixel == 0 ? bytes : (bytes + bytesPerPixel - 1) / bytesPerPixel;
}
} // namespace ImageRowJobDetail

BlitterRowConverter MakeBlitterRowConverter(const BlitterConverterEntry& rowFunction)
{
    BlitterRowConverter runner;
    if (rowFunction.vector != nullptr && rowFunction.block > 0)
    {
        runner.function = &BlitterVectorRow;
        runner.data = &rowFunction;
    }
    else
    {
        runner.function = rowFunction.scalar;
        runner.data = rowFunction.data;
    }
    return runner;
}

void BlitterVectorRow(const BlitterRowJob& job, const void* data)
{
    using namespace ImageRowJobDetail;
    const BlitterConverterEntry& function = *static_cast<const BlitterConverterEntry*>(data);
    const uint32_t block = function.block;
    uint32_t n = job.count;
    if (n / block > 1 && function.slack != 0)
    {
        // With block 4 and slack 1, 9 pixels become 8 vector and 1 scalar; 8 pixels leave 7, under
        // two blocks, so all go scalar.
        const uint32_t keptBack = std::max(PixelsCovering(function.slack, job.srcBytesPerPixel),
                                           PixelsCovering(function.slack, job.dstBytesPerPixel));
        n = n > keptBack ? n - keptBack : 0;
    }
    if (n / block <= 1)
    {
        function.scalar(job, function.data);
        return;
    }
    const uint32_t wideCount = block * (n / block);
    BlitterRowJob wide = job;
    wide.count = wideCount;
    function.vector(wide, function.data);
    // The tail runs second, so it overwrites slack bytes the vector routine wrote.
    BlitterRowJob rest = job;
    rest.src0 = job.src0 + static_cast<size_t>(wideCount) * job.srcBytesPerPixel;
    rest.dst = job.dst + static_cast<size_t>(wideCount) * job.dstBytesPerPixel;
    rest.count = job.count - wideCount;
    if (rest.count > 0)
        function.scalar(rest, function.data);
}
