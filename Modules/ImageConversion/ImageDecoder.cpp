/*
 * Binds a decoder to its byte source and provides an in-memory source whose reads shrink to what
 * is left, down to 0 at the end.
 */
#include "Modules/ImageConversion/ImageDecoder.h"

#include <algorithm>
#include <cstring>

size_t ImageMemorySource::Read(void* source, uint8_t* destination, size_t count)
{
    auto* memory = static_cast<ImageMemorySource*>(source);
    const size_t copied = std::min(count, memory->remaining);
    // An exhausted source may hold a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (copied > 0)
        std::memcpy(destination, memory->data, copied);
    memory->data += copied;
    memory->remaining -= copied;
    return copied;
}

void ImageDecoder::Init(void* source, ImageReadFunction read)
{
    // The header is read through m_Source and m_Read, so both must be set first.
    m_Source = source;
    m_Read = read;
    ReadHeader();
}
