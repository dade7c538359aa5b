#pragma once
// The frame statistics' count of buffer uploads, as every device keeps it.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>

// One upload of bytes into the buffer: a vertex upload, an index upload, or both, by its target.
inline void CountGfxBufferUpload(GfxDeviceStats& stats, const GfxBuffer& buffer, size_t bytes)
{
    if ((buffer.GetDesc().target & kGfxBufferTargetVertex) != 0)
    {
        ++stats.vertexUploads;
        stats.vertexUploadBytes += bytes;
    }
    if ((buffer.GetDesc().target & kGfxBufferTargetIndex) != 0)
    {
        ++stats.indexUploads;
        stats.indexUploadBytes += bytes;
    }
}
