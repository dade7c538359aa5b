#pragma once
// Unpacking of crunched texture data (the variable-rate container of the Crunch compressor) into
// ordinary DXT or ETC blocks laid out as the engine's mip chains, through a decoder of four
// operations. The product decoder opens nothing: every container fails its information query, so a
// crunched texture logs and is not uploaded until a real decoder is installed. Pure over its
// inputs; any thread, with one installed decoder shared by all (install it before threads use it).
#include "Runtime/Allocator/MemLabelId.h"

#include <cstdint>

// What the decoder reports of a container; structSize is set to 40 by the caller.
struct CrunchTextureInfo
{
    uint32_t structSize = 40;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint32_t faces = 0;
    uint32_t format = 0;        // the container's format code (0 DXT1, 1 DXT3, 2 DXT5, 10 ETC1, 12 ETC2A ...)
    uint32_t bytesPerBlock = 0;
    uint32_t userData0 = 0;     // 1 for data of the current container version
    uint32_t userData1 = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(CrunchTextureInfo) == 40, "the decoder checks the record's size");

class CrunchDecoder
{
public:
    virtual ~CrunchDecoder() = default;
    // A context over the data, or null when it cannot be opened.
    virtual void* BeginUnpack(const uint8_t* data, uint32_t size) = 0;
    virtual bool GetTextureInfo(const uint8_t* data, uint32_t size, CrunchTextureInfo& info) = 0;
    // Writes the level of every face as 4x4 blocks, face k at destinations[k], rows rowPitch bytes apart.
    virtual bool UnpackLevel(void* context, uint8_t* const* destinations, uint32_t destinationCount,
                             uint32_t destinationSize, uint32_t rowPitch, uint32_t level) = 0;
    // Frees the context.
    virtual bool EndUnpack(void* context) = 0;
};

// The installed decoder; null restores the product decoder.
void SetCrunchDecoder(CrunchDecoder* decoder);
CrunchDecoder& GetCrunchDecoder();

// The texture format a container code unpacks to (0 to 10, 1 to 11, 2 to 12, 10 to 34, 12 to 47);
// other codes keep the caller's format.
int32_t GetCrunchUnpackedFormat(uint32_t containerFormat, int32_t callerFormat);
// Bytes of one 4x4 block of a container code: 8 or 16, 0 above 12.
uint32_t GetCrunchBlockBytes(uint32_t containerFormat);

// Unpacks levels firstLevel to mipCount - 1 of every image into one new buffer (16-byte aligned,
// under label, free it with QUARN_FREE): each image's region holds the full chain from the first
// unpacked level's extents down to 1x1. Sets size to the buffer's length and format to the unpacked
// format. Null, after an error, when the container cannot be read, is of an older version or a
// level fails; nothing allocated is left behind.
uint8_t* UnpackCrunchTexture(const uint8_t* data, uint32_t& size, int32_t& format, int32_t mipCount, int32_t width,
                             int32_t height, int32_t imageCount, MemLabelId label, int32_t firstLevel);
