#include "StandIns/AVFoundation/CVPixelBuffer.h"

#include <utility>

// Moves the byte vector into the buffer, so construction itself copies no pixels.
CVPixelBuffer::CVPixelBuffer(uint32_t width, uint32_t height, uint32_t format, std::vector<uint8_t> bytes)
    : m_Width(width), m_Height(height), m_Format(format), m_Bytes(std::move(bytes))
{
}
