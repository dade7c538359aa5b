#pragma once
// The Metal device's texture copies start from a copy pair: the two textures of one copy, the
// limits they share, and whether a blit copy between them is valid or the copy must be drawn.
// The copy request is one region copy between the pair's textures over slices and levels.
//
// Threads: the thread that drives the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class MTLTexture;

struct TextureCopyPair
{
    // Bit 0: a format change between render-target colour formats still blits.
    static constexpr uint32_t kAllowFormatChange = 1;

    TextureCopyPair() = default;
    // Keeps a reference to each; the limits stay 0 unless both exist.
    TextureCopyPair(MTLTexture* source, MTLTexture* destination, uint32_t flags);
    ~TextureCopyPair();
    TextureCopyPair(const TextureCopyPair&) = delete;
    TextureCopyPair& operator=(const TextureCopyPair&) = delete;
    TextureCopyPair(TextureCopyPair&& other) noexcept;
    TextureCopyPair& operator=(TextureCopyPair&& other) noexcept;

    // The source record's resolved texture when it has one, else its main texture; the
    // destination record's main texture. A side without a record stays null.
    static TextureCopyPair FromIDs(TextureID source, TextureID destination, uint32_t flags);

    // The destination replaced by a texture of the same role (the pair takes a reference).
    void SetDestination(MTLTexture* texture);
    void SetSource(MTLTexture* texture);

    MTLTexture* source = nullptr;      // one reference
    MTLTexture* destination = nullptr; // one reference
    uint32_t destinationID = 0;        // only when made from IDs
    int32_t sliceCount = 0;
    int32_t mipCount = 0;
    int32_t minCopyExtent = 0;
    bool plainCopy = false;
};

// One region copy: slices and levels from the source's slice, level and origin into the
// destination's.
struct TextureCopyRequest
{
    int32_t sourceSlice = 0, sourceMip = 0, sourceX = 0, sourceY = 0, sourceZ = 0;
    int32_t destinationSlice = 0, destinationMip = 0, destinationX = 0, destinationY = 0, destinationZ = 0;
    int32_t sliceCount = 0, mipCount = 0;
    int32_t width = 0, height = 0, depth = 1;
};

// What the plug-in texture update record holds from byte 8 on, in its two layouts.
struct PluginTextureUpdateLayout
{
    uint32_t textureID, format, width, height, bytesPerPixel; // byte offsets
    int32_t beginEvent, endEvent;
};
constexpr size_t kPluginTextureUpdateDataOffset = 8;
constexpr PluginTextureUpdateLayout kPluginTextureUpdateLayouts[2] = {
    {20, 24, 28, 32, 36, 7, 8},
    {16, 28, 32, 36, 40, 9, 10},
};
