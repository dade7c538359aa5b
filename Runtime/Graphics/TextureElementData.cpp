/*
 * Owns the pixel buffer shared by the layered and volume texture kinds and turns a stored form of
 * such a texture into that buffer. LoadStoredElements brings older fields up to date,
 * CheckStoredElementFields tests them and computes the byte count, and Assign copies that many
 * bytes in. A failed step leaves a message that makes the later steps fall through, so the held
 * pixels are replaced last. The other functions read the buffer or bring dropped pixels back from
 * the asset file.
 */
#include "Runtime/Graphics/TextureElementData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/Format.h"

#include "Runtime/BaseClasses/Serialize/StreamingInfo.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace TextureElementDataCpp
{
constexpr int32_t kLinearColorSpace = 1;
} // namespace TextureElementDataCpp

// With a full chain of 9 levels, a request of 4 gives 4, while 0, -1 and 12 give 9. Without
// mipmaps full is 1, so no request can lie below it and the result is 1.
int32_t ChooseElementMipCount(int32_t requested, bool mipmaps, int32_t width, int32_t height, int32_t depth)
{
    const int32_t full = mipmaps ? CalculateMipMapCount3D(width, height, depth) : 1;
    return requested > 0 && requested < full ? requested : full;
}

bool TextureElementData::Allocate(uint64_t size, uint64_t extra, uint8_t fill)
{
    auto* data = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemTexture, static_cast<size_t>(size + extra), 32));
    if (data == nullptr)
        return false;
    memset(data, fill, static_cast<size_t>(size + extra));
    // The old block is released after the new one exists and is filled, so a failed allocation
    // leaves m_Data and m_Size as they were. Both blocks are held for a moment.
    Free();
    m_Data = data;
    // extra stays out of the recorded size, so GetSize counts the pixel bytes and not the tail
    // behind them.
    m_Size = size;
    return true;
}

// bytes must not point into the buffer this object already holds, because Allocate has released it
// by the time of the copy.
bool TextureElementData::Assign(const uint8_t* bytes, uint64_t size)
{
    if (!Allocate(size, 0, 0))
        return false;
    if (size != 0)
        memcpy(m_Data, bytes, static_cast<size_t>(size));
    return true;
}

void TextureElementData::Free()
{
    if (m_Data != nullptr)
        QUARN_FREE(kMemTexture, m_Data);
    // Cleared so that a second Free, or the destructor after an explicit one, does not release the
    // same block twice.
    m_Data = nullptr;
    m_Size = 0;
}

core::string CheckStoredElementFields(const StoredElementCheck& kind, const StoredElementFields& f, uint64_t& expected)
{
    expected = 0;
    constexpr int32_t kMaxSide = 16384;
    const bool cubes = kind.shape == StoredElementFields::kCubes;
    // Cubemap arrays store no height. Their faces are square, so the width stands in for it here
    // and in the size sums below.
    const int32_t height = cubes ? f.width : f.height;
    if (!IsValidGraphicsFormat(f.format) || f.format == kGraphicsFormatNone)
        return Format("Invalid texture format (%d) for %s", f.format, kind.kindName);
    if (f.width < 1 || f.width > kMaxSide || height < 1 || height > kMaxSide)
        return Format("%s has out of range width / height (%d x %d)", kind.kindName, f.width, height);
    if (f.depth < 1 || f.depth > kMaxSide)
        return Format("%s has out of range depth (%d)", kind.kindName, f.depth);
    // Only a volume's depth shrinks along the mip chain. Slices and cubemaps keep their count at
    // each level, so they enter as a factor of the total instead.
    const int32_t volumeDepth = kind.shape == StoredElementFields::kVolume ? f.depth : 1;
    if (f.mipCount < 1 || f.mipCount > CalculateMipMapCount3D(f.width, height, volumeDepth))
        return Format("%s has an invalid mip count (%d)", kind.kindName, f.mipCount);
    // The size of one element's whole chain, or of the entire volume. An array of 10 slices takes
    // 10 times this, and 2 cubemaps take 6 * 2 = 12 times. The fields must have passed the range
    // tests above first.
    const uint64_t element = ComputeMipChainSize(f.width, height, volumeDepth, f.format, f.mipCount);
    switch (kind.shape)
    {
        case StoredElementFields::kSlices: expected = element * static_cast<uint64_t>(f.depth); break;
        case StoredElementFields::kCubes: expected = element * 6 * static_cast<uint64_t>(f.depth); break;
        case StoredElementFields::kVolume: expected = element; break;
    }
    // The limit itself is refused: 2147483648 bytes fail and 2147483647 pass.
    if (expected >= (uint64_t(1) << 31))
        return Format("%s is too large; only support up to 2GB sizes", kind.kindName);
    return core::string(kMemTempAlloc);
}

bool LoadStoredElements(const StoredElementCheck& kind, StoredElementFields& f, const dynamic_array<uint8_t>& bytes,
                        const StreamingInfo& stream, int32_t instanceID, TextureElementData& pixels)
{
    // Reduced to 0 or 1 first, since the format conversion below compares it with exactly 1.
    f.colorSpace = f.colorSpace > 0 ? 1 : 0;
    // Older forms hold a texture format, which has no sRGB variant of its own. The sRGB one is
    // requested when the texture is marked for it and the project renders in linear space.
    if (f.oldFormat)
        f.format = GetGraphicsFormatOfTextureFormat(ConvertLegacyTextureFormat(f.format),
                                                    f.colorSpace == 1 && GetActiveColorSpace() == TextureElementDataCpp::kLinearColorSpace);
    // Older forms store a flag in place of a count. When it is set the full chain is assumed;
    // otherwise mipCount keeps the value it came in with.
    if (f.oldMipMapFlag)
        f.mipCount = CalculateMipMapCount3D(f.width, kind.shape == StoredElementFields::kCubes ? f.width : f.height,
                                            kind.shape == StoredElementFields::kVolume ? f.depth : 1);
    uint64_t expected = 0;
    core::string problem = CheckStoredElementFields(kind, f, expected);
    dynamic_array<uint8_t> streamed(kMemTempAlloc);
    const uint8_t* source = bytes.data();
    uint64_t available = bytes.size();
    // A stream path takes precedence over the inline bytes. The resource is not read for a form
    // that has already failed the checks.
    if (problem.empty() && !stream.path.empty())
    {
        if (!ReadStreamingInfoData(stream, streamed))
            problem = Format("%s could not read its pixel data from '%s'", kind.kindName, stream.path.c_str());
        source = streamed.data();
        available = streamed.size();
    }
    // Surplus bytes are accepted and left behind, as Assign takes exactly the expected count.
    if (problem.empty() && available < expected)
        problem = Format("%s holds %llu bytes of pixel data; its size needs %llu", kind.kindName,
                         static_cast<unsigned long long>(available), static_cast<unsigned long long>(expected));
    if (problem.empty() && !pixels.Assign(source, expected))
        problem = Format("%s of %llu bytes is too large to hold", kind.kindName, static_cast<unsigned long long>(expected));
    QUARN_FAIL_RETURN_IF(!problem.empty(), false, problem.c_str(), instanceID);
    return true;
}

bool ExtractElementImage(const TextureElementData& pixels, int32_t width, int32_t height, int32_t graphicsFormat,
                         const ImageReference& destination, int32_t blitMode)
{
    if (pixels.Get() == nullptr)
        return false;
    const int32_t format = GetLegacyTextureFormat(graphicsFormat);
    // The buffer begins with element 0, mip 0, so its start serves as the source image without an
    // offset.
    const ImageReference source{format, width, height, GetTextureFormatRowBytes(width, format), pixels.Get()};
    BlitterBlit(source, destination, blitMode);
    return true;
}

bool CanReuploadElementData(const Texture& texture, const TextureElementData& pixels)
{
    return pixels.Get() != nullptr || texture.IsPersistent();
}

bool ReloadDroppedElementData(Texture& texture, const TextureElementData& pixels, bool readable)
{
    if (pixels.Get() != nullptr || readable)
        return false;
    // Copied before the reload because reading the object again overwrites its settings with the
    // stored ones, which would lose changes made at run time.
    const GLTextureSettings kept = texture.GetSettings();
    if (texture.IsPersistent())
        GetPersistentManager().ReloadFromDisk(texture);
    texture.GetSettingsForEdit() = kept;
    texture.ApplySettings();
    // True also for a texture that is not stored in a file; for that one just the settings are
    // applied again.
    return true;
}
