#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <algorithm>

namespace ImageRowJobDetail
{
uint32_t PixelsCovering(uint32_t bytes, uint32_t bytesPerPixel)
{
    return bytesPerPixel == 0 ? bytes : (bytes + bytesPerPixel - 1) / bytesPerPixel;
}
} // namespace ImageRowJobDetail

ImageRowRunner MakeRowRunner(const ImageRowFunction& rowFunction)
{
    ImageRowRunner runner;
    if (rowFunction.wide != nullptr && rowFunction.blockSize > 0)
    {
        runner.function = &RunRowInBlocks;
        runner.data = &rowFunction;
    }
    else
    {
        runner.function = rowFunction.scalar;
        runner.data = rowFunction.data;
    }
    return runner;
}

void RunRowInBlocks(const ImageRowJob& job, const void* data)
{
    using namespace ImageRowJobDetail;
    const ImageRowFunction& function = *static_cast<const ImageRowFunction*>(data);
    const uint32_t block = function.blockSize;
    uint32_t n = job.count;
    if (n / block > 1 && function.overReadMargin != 0)
    {
        const uint32_t keptBack = std::max(PixelsCovering(function.overReadMargin, job.srcBytesPerPixel),
                                           PixelsCovering(function.overReadMargin, job.dstBytesPerPixel));
        n = n > keptBack ? n - keptBack : 0;
    }
    if (n / block <= 1)
    {
        function.scalar(job, function.data);
        return;
    }
    const uint32_t wideCount = block * (n / block);
    ImageRowJob wide = job;
    wide.count = wideCount;
    function.wide(wide, function.data);
    ImageRowJob rest = job;
    rest.src0 = job.src0 + static_cast<size_t>(wideCount) * job.srcBytesPerPixel;
    rest.dst = job.dst + static_cast<size_t>(wideCount) * job.dstBytesPerPixel;
    rest.count = job.count - wideCount;
    if (rest.count > 0)
        function.scalar(rest, function.data);
}
