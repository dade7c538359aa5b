#pragma once
// Decoders of encoded image bytes into engine pixels: PNG through libpng, JPEG through libjpeg-turbo's
// libjpeg interface. A decoder reads the header when it is initialised (its size is then known) and
// decodes once into rows the caller owns, in the target texture format it is given, the file's top
// row landing in the last stored row when flipping. Any failure (a bad header, a short read, a library
// error, a target format it cannot write) marks the decoder failed: it then reports a size of 0 x 0
// and decodes nothing. The library state lives until the decoder is destroyed.
//
// Threads: any thread; one decoder is used by one thread.
#include <cstddef>
#include <cstdint>

// Copies up to count bytes of the source into destination; the bytes copied.
using ImageReadFunction = size_t (*)(void* source, uint8_t* destination, size_t count);

// Encoded bytes in memory: reads copy the smaller of the request and the remainder and advance.
struct ImageMemorySource
{
    const uint8_t* data = nullptr;
    size_t remaining = 0;

    static size_t Read(void* source, uint8_t* destination, size_t count);
};

class ImageDecoder
{
public:
    ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;
    virtual ~ImageDecoder() = default;

    // Keeps the read context and function, then reads the header.
    void Init(void* source, ImageReadFunction read);
    // Writes the image into rowBytes-apart rows of the target format; false, and failed, otherwise.
    virtual bool Decode(uint8_t* pixels, size_t rowBytes, bool flip, int32_t targetFormat) = 0;

    bool HasFailed() const { return m_Failed; }
    uint32_t GetWidth() const { return m_Failed ? 0 : m_Width; }
    uint32_t GetHeight() const { return m_Failed ? 0 : m_Height; }
    // The libraries' read callbacks come through here.
    size_t ReadSource(uint8_t* destination, size_t count) { return m_Read(m_Source, destination, count); }

protected:
    virtual void ReadHeader() = 0;

    bool m_Failed = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;

private:
    void* m_Source = nullptr;
    ImageReadFunction m_Read = nullptr;
};

// Target formats: BGRA32 (14), ARGB32 (5) and RGBA32 (4); images without alpha get an opaque one.
// 16-bit samples are cut to 8 bits, small ones unpacked, palettes and grey expanded to RGB, tRNS
// chunks turned into alpha; a file gAMA is corrected to a screen gamma of 2.0. With checkCRC false
// damaged chunk checksums are ignored quietly.
class PngDecoder final : public ImageDecoder
{
public:
    explicit PngDecoder(bool checkCRC) : m_CheckCRC(checkCRC) {}
    ~PngDecoder() override;
    bool Decode(uint8_t* pixels, size_t rowBytes, bool flip, int32_t targetFormat) override;

private:
    void ReadHeader() override;
    void Release();

    void* m_Png = nullptr;  // png_structp
    void* m_Info = nullptr; // png_infop
    bool m_CheckCRC;
};

// Target formats: RGB24 (3), RGBA32 (4), ARGB32 (5), BGR24 (8), BGRA32 (14). The source is read through
// a 65536-byte buffer; a refill that comes back short gets an end-of-image marker after its bytes, so
// data cut before its marker reads as if the marker followed.
class JpegDecoder final : public ImageDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder() override;
    bool Decode(uint8_t* pixels, size_t rowBytes, bool flip, int32_t targetFormat) override;

private:
    void ReadHeader() override;
    void Release();

    void* m_Decompressor = nullptr; // jpeg_decompress_struct with its source manager
    void* m_Errors = nullptr;       // the error manager and its jump buffer
};
