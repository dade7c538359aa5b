#pragma once
// CoreVideo's pixel buffer as the media-framework stand-in hands it out: one plane of pixel memory,
// rows top to bottom without padding, with its width, height and four-character pixel format (four
// bytes a pixel; two for half-float depth).
// The texture caches that turn a buffer into a texture are StandIns/CoreVideo's. Immutable once made
// (its bytes and attributes are set before it is shared); any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;        // 'BGRA'
constexpr uint32_t kCVPixelFormatType_32ARGB = 0x00000020;
constexpr uint32_t kCVPixelFormatType_DepthFloat16 = 0x68646570;  // 'hdep'

// What a buffer was made with (all clear for one the media framework decoded).
struct CVPixelBufferAttributes
{
    uint32_t pixelFormatType = 0;
    bool openGLESCompatibility = false;
    bool metalCompatibility = false;
    bool ioSurfaceBacked = false; // an (empty) IOSurface properties dictionary was given
};

class CVPixelBuffer
{
public:
    CVPixelBuffer(uint32_t width, uint32_t height, uint32_t format, std::vector<uint8_t> bytes);
    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    uint32_t PixelFormatType() const { return m_Format; }
    size_t BytesPerRow() const
    {
        return static_cast<size_t>(m_Width) * (m_Format == kCVPixelFormatType_DepthFloat16 ? 2 : 4);
    }
    const uint8_t* BaseAddress() const { return m_Bytes.data(); }
    uint8_t* MutableBaseAddress() { return m_Bytes.data(); }
    size_t DataSize() const { return m_Bytes.size(); }
    const CVPixelBufferAttributes& Attributes() const { return m_Attributes; }
    void SetAttributes(const CVPixelBufferAttributes& attributes) { m_Attributes = attributes; }

private:
    uint32_t m_Width, m_Height, m_Format;
    std::vector<uint8_t> m_Bytes;
    CVPixelBufferAttributes m_Attributes;
};
typedef std::shared_ptr<CVPixelBuffer> CVPixelBufferRef;
