/*
 * Turns a compressed container into one heap buffer of block-compressed mip chains by driving a
 * replaceable decoder. UnpackCrunchTexture fetches the decoder once, opens a context, queries the
 * container, checks its version word, sizes and allocates the buffer, then unpacks level by level
 * and closes the context. The installed decoder pointer is the only mutable state kept between
 * calls. The caller's size and format change only after the context has closed successfully.
 */
#include "Runtime/Graphics/Image/CrunchUnpack.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace CrunchUnpackCpp
{
constexpr uint32_t kCurrentContainerVersion = 1;
// Highest level index accepted, so levels 0 to 15, enough for a chain whose largest side is 32768.
constexpr uint32_t kMaxLevelIndex = 15;
// The engine release whose containers carry the current version word.
constexpr const char* kOlderCrunchMessage =
    "The texture could not be loaded because it has been encoded with an older version of Crunch. This can "
    "happen when loading AssetBundles containing Crunch-compressed textures built with Quarn version prior to "
    "1.0";

// The decoder without a Crunch library: it opens no container.
class ProductCrunchDecoder final : public CrunchDecoder
{
public:
    void* BeginUnpack(const uint8_t*, uint32_t) override { return nullptr; }
    bool GetTextureInfo(const uint8_t*, uint32_t, CrunchTextureInfo&) override { return false; }
    bool UnpackLevel(void*, uint8_t* const*, uint32_t, uint32_t, uint32_t, uint32_t) override { return false; }
    // BeginUnpack hands out nothing but null here, so null is the one context that closes
    // successfully.
    bool EndUnpack(void* context) override { return context == nullptr; }
};

ProductCrunchDecoder g_ProductDecoder;
// Not owned: an installed decoder must outlive every call that may still be using it.
std::atomic<CrunchDecoder*> g_Decoder{nullptr};
} // namespace CrunchUnpackCpp

void SetCrunchDecoder(CrunchDecoder* decoder)
{
    // The release store pairs with the acquire load in GetCrunchDecoder, so a thread that sees the
    // pointer also sees the decoder's finished construction.
    CrunchUnpackCpp::g_Decoder.store(decoder, std::memory_order_release);
}

CrunchDecoder& GetCrunchDecoder()
{
    CrunchDecoder* decoder = CrunchUnpackCpp::g_Decoder.load(std::memory_order_acquire);
    return decoder != nullptr ? *decoder : CrunchUnpackCpp::g_ProductDecoder;
}

int32_t GetCrunchUnpackedFormat(uint32_t containerFormat, int32_t callerFormat)
{
    switch (containerFormat)
    {
        case 0:
            return kTexFormatDXT1;
        case 1:
            return kTexFormatDXT3;
        case 2:
            return kTexFormatDXT5;
        case 10:
            return kTexFormatETC_RGB4;
        case 12:
            return kTexFormatETC2_RGBA8;
        default:
            // For these codes the chain is sized from the caller's format while the row pitch
            // still follows the container code, so both must describe blocks of the same size.
            return callerFormat;
    }
}

uint32_t GetCrunchBlockBytes(uint32_t containerFormat)
{
    if (containerFormat > 12)
        return 0;
    return containerFormat == 0 || containerFormat == 9 || containerFormat == 10 || containerFormat == 11 ? 8 : 16;
}

uint8_t* UnpackCrunchTexture(const uint8_t* data, uint32_t& size, int32_t& format, int32_t mipCount, int32_t width,
                             int32_t height, int32_t imageCount, MemLabelId label, int32_t firstLevel)
{
    using namespace CrunchUnpackCpp;
    CrunchDecoder& decoder = GetCrunchDecoder();
    void* context = data != nullptr ? decoder.BeginUnpack(data, size) : nullptr;
    CrunchTextureInfo info;
    if (data == nullptr || !decoder.GetTextureInfo(data, size, info))
    {
        if (context != nullptr)
            decoder.EndUnpack(context);
        ErrorString("Failed getting crunch texture info.");
        return nullptr;
    }
    // Tested for equality, so any other version word is refused before anything is allocated.
    if (info.userData0 != kCurrentContainerVersion)
    {
        if (context != nullptr)
            decoder.EndUnpack(context);
        ErrorString(kOlderCrunchMessage);
        return nullptr;
    }
    const int32_t outFormat = GetCrunchUnpackedFormat(info.format, format);
    const int32_t images = std::max(imageCount, 1);
    // The clamped value only sizes the chain. The loop below starts at firstLevel itself, so a
    // negative one becomes a huge unsigned level and fails there.
    const int32_t first = std::clamp(firstLevel, 0, std::max(mipCount - 1, 0));
    // Extents of the first unpacked level: 256x64 with first = 2 gives 64x16, and neither side
    // drops below 1.
    int32_t w = std::max(1, width >> first);
    int32_t h = std::max(1, height >> first);
    const uint64_t chainSize = CalculateImageChainSize(w, h, outFormat);
    const uint64_t total = chainSize * static_cast<uint64_t>(images);
    // The length is returned through a 32-bit size, so a larger total, like an empty one, leaves
    // buffer null.
    uint8_t* buffer = total > 0 && total <= UINT32_MAX ? static_cast<uint8_t*>(QUARN_MALLOC(label, total)) : nullptr;
    // Shared exit for failures after this point. It captures by reference, so it acts on the
    // values buffer and context hold when it is called.
    auto fail = [&](const char* message) {
        if (buffer != nullptr)
            QUARN_FREE(label, buffer);
        if (context != nullptr)
            decoder.EndUnpack(context);
        ErrorString(message);
        return nullptr;
    };
    if (buffer == nullptr)
        return fail("Failed unpacking crunch mip level.");
    std::vector<uint8_t*> destinations(static_cast<size_t>(images));
    uint64_t written = 0;
    for (int32_t level = firstLevel; level < mipCount; ++level)
    {
        // A mip count past the chain would write beyond each image's region.
        if (static_cast<uint32_t>(level) > kMaxLevelIndex || context == nullptr ||
            written + CalculateImageSize(w, h, outFormat) > chainSize)
            return fail("Failed unpacking crunch mip level.");
        // Each image has its own region of chainSize bytes, and the level lies at the same offset
        // in each. With chainSize 1000 and written 640, image 2 receives it at 2640.
        for (int32_t k = 0; k < images; ++k)
            destinations[static_cast<size_t>(k)] = buffer + chainSize * static_cast<uint64_t>(k) + written;
        // Bytes in one row of blocks, partial blocks rounded up: w = 10 at 16 bytes per block is 3
        // blocks, 48 bytes.
        const uint32_t pitch = GetCrunchBlockBytes(info.format) * static_cast<uint32_t>((w + 3) / 4);
        if (!decoder.UnpackLevel(context, destinations.data(), static_cast<uint32_t>(images), UINT32_MAX, pitch,
                                 static_cast<uint32_t>(level)))
            return fail("Failed unpacking crunch mip level.");
        written += CalculateImageSize(w, h, outFormat);
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
    }
    const bool ended = context == nullptr || decoder.EndUnpack(context);
    // Cleared before the result is tested, so fail cannot close the same context a second time.
    context = nullptr;
    if (!ended)
        return fail("Failed crunch end.");
    size = static_cast<uint32_t>(total);
    format = outFormat;
    return buffer;
}
