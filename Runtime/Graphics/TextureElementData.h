#pragma once
// What the 2D-array, cubemap-array and 3D texture kinds share: one contiguous pixel buffer holding
// every element with its full mip chain, the size rules of graphics-format mip chains, and the end
// of an upload (ID map, settings, name, pixels dropped unless readable).
//
// Threads: main thread, as its textures.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class Texture;
struct ImageReference;

// The mip count a creation asks for: the full chain with mipmaps, 1 without; a request inside
// (0, full) is kept.
int32_t ChooseElementMipCount(int32_t requested, bool mipmaps, int32_t width, int32_t height, int32_t depth);

class TextureElementData
{
public:
    TextureElementData() = default;
    ~TextureElementData() { Free(); }
    TextureElementData(const TextureElementData&) = delete;
    TextureElementData& operator=(const TextureElementData&) = delete;

    // size bytes (plus extra past the end), 32-byte aligned, every byte fill; false when the
    // allocation fails (the old buffer is kept then).
    bool Allocate(uint64_t size, uint64_t extra, uint8_t fill);
    // Takes bytes read from a stored form.
    bool Assign(const uint8_t* bytes, uint64_t size);
    void Free();
    uint8_t* Get() const { return m_Data; }
    uint64_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};

// Element 0, mip 0 (width x height of the graphics format) blitted into destination; false
// without pixels.
bool ExtractElementImage(const TextureElementData& pixels, int32_t width, int32_t height, int32_t graphicsFormat,
                         const ImageReference& destination, int32_t blitMode);
// Whether the pixels can be uploaded again: they are held, or the asset file can give them back.
bool CanReuploadElementData(const Texture& texture, const TextureElementData& pixels);
// The upload of a texture whose pixels were dropped (not readable, none held): the object is read
// again from its asset file when it is stored in one (the read uploads it), its sampler settings
// kept across. False, doing nothing, while pixels are held or the texture is readable.
bool ReloadDroppedElementData(Texture& texture, const TextureElementData& pixels, bool readable);

// The stored fields of the three kinds, in their order; height, depth and cubemapCount are stored
// only by the kinds that have them.
struct StoredElementFields
{
    enum Shape : uint8_t
    {
        kSlices,   // Texture2DArray: width, height, depth
        kCubes,    // CubemapArray: width, cubemap count
        kVolume,   // Texture3D: width, height, depth
    };
    int32_t colorSpace = 0;
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0; // slices, cubemaps or volume depth
    int32_t mipCount = 1;
    uint32_t dataSize = 0;
    GLTextureSettings settings;
    bool isReadable = true;
    bool oldMipMapFlag = false;
    bool oldFormat = false; // the stored format is a texture format (older versions)
};

template <class TransferFunction>
void TransferStoredElementFields(TransferFunction& transfer, StoredElementFields::Shape shape, StoredElementFields& f)
{
    transfer.Transfer(f.colorSpace, "m_ColorSpace", kMetaNotEditable);
    transfer.Transfer(f.format, "m_Format", kMetaNotEditable);
    transfer.Transfer(f.width, "m_Width", kMetaNotEditable);
    if (shape != StoredElementFields::kCubes)
    {
        transfer.Transfer(f.height, "m_Height", kMetaNotEditable);
        transfer.Transfer(f.depth, "m_Depth", kMetaNotEditable);
    }
    else
        transfer.Transfer(f.depth, "m_CubemapCount", kMetaNotEditable);
    bool oldMips = false;
    if constexpr (TransferFunction::IsSafeReading())
    {
        f.oldFormat = transfer.IsVersionAtMost(shape == StoredElementFields::kVolume ? 2 : 1);
        oldMips = shape == StoredElementFields::kVolume && transfer.IsVersionAtMost(1);
    }
    if (oldMips)
    {
        transfer.Transfer(f.oldMipMapFlag, "m_MipMap");
        transfer.Align();
    }
    else
        transfer.Transfer(f.mipCount, "m_MipCount", kMetaNotEditable);
    if (shape == StoredElementFields::kVolume)
        transfer.Align();
    transfer.Transfer(f.dataSize, "m_DataSize", kMetaNotEditable);
    transfer.Transfer(f.settings, "m_TextureSettings");
    transfer.Transfer(f.isReadable, "m_IsReadable");
    transfer.Align();
}

// The shape checks of a stored form: an empty message when it describes a texture of the kind
// (a usable graphics format, sides and element count in range, a mip count inside the chain);
// expected receives the bytes its pixels take.
struct StoredElementCheck
{
    const char* kindName;
    StoredElementFields::Shape shape;
};
core::string CheckStoredElementFields(const StoredElementCheck& kind, const StoredElementFields& f,
                                      uint64_t& expected);

struct StreamingInfo;
template <class T> class dynamic_array;
// A stored form read: older formats converted, the shape checked, the pixels taken from the stored
// bytes or the resource file. False (logged with the instance ID, pixels unchanged) when the form
// describes no texture of the kind or its pixels fall short.
bool LoadStoredElements(const StoredElementCheck& kind, StoredElementFields& f, const dynamic_array<uint8_t>& bytes,
                        const StreamingInfo& stream, int32_t instanceID, TextureElementData& pixels);
