#pragma once
// The state mip streaming shares with its job: the textures, renderers and their links
// (TextureStreamingData), and the per-batch and per-texture mip results (TextureStreamingResults).
// Both are reference counted with atomic counts: the manager and a running job each hold one. The
// main thread never changes an object whose count is above 1; it takes a private copy first
// (MakeUnique), so the job keeps reading its own. All records are fixed-size, in flat arrays.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

// Size entries of a texture: its bytes with level m (0 to 8) as its largest resident level.
constexpr int32_t kStreamingSizeCount = 9;
constexpr uint8_t kStreamingNoRequestedMip = 255;
// The "unset" mip of the job's reset: a referenced texture starts at the coarsest level allowed.
constexpr uint8_t kStreamingUnsetMip = 127;
constexpr int32_t kStreamingLinkFreeListCount = 32;

struct StreamingTexture
{
    // width x height; a freed record holds -1.0 as a float here and the next free index in sizes[0].
    int32_t texelCount = 0;
    int8_t priority = 0;
    uint8_t requestedMip = kStreamingNoRequestedMip;
    uint8_t targetMip = 0;     // low 7 bits: the level the texture was last asked to load
    uint8_t loadedAndFlags = 0; // low 7 bits: the loaded level; bit 7: some renderer links to it
    int32_t sizes[kStreamingSizeCount] = {};

    static constexpr uint8_t kMipMask = 0x7F;
    static constexpr uint8_t kReferencedBit = 0x80;

    uint8_t GetTargetMip() const { return targetMip & kMipMask; }
    void SetTargetMip(uint8_t mip) { targetMip = static_cast<uint8_t>(mip & kMipMask); }
    uint8_t GetLoadedMip() const { return loadedAndFlags & kMipMask; }
    void SetLoadedMip(uint8_t mip) { loadedAndFlags = static_cast<uint8_t>((loadedAndFlags & kReferencedBit) | (mip & kMipMask)); }
    bool IsReferenced() const { return (loadedAndFlags & kReferencedBit) != 0; }
    void SetReferenced(bool referenced)
    {
        loadedAndFlags = static_cast<uint8_t>(referenced ? loadedAndFlags | kReferencedBit : loadedAndFlags & kMipMask);
    }
    // The bytes at a level; levels past the table count as its last entry.
    int64_t SizeAt(int32_t mip) const { return sizes[mip < kStreamingSizeCount ? (mip < 0 ? 0 : mip) : kStreamingSizeCount - 1]; }
};
static_assert(sizeof(StreamingTexture) == 44, "fixed-size texture records");

struct StreamingRenderer
{
    AABB bounds;
    float scale = 1.0f; // product of the two largest lengths of the world matrix's axes
    int32_t firstLink = -1;
    uint32_t linkCountAndFlags = 0;

    static constexpr uint32_t kCountMask = (1u << 30) - 1;
    static constexpr uint32_t kRebuildBit = 1u << 30;
    static constexpr uint32_t kVisibleBit = 1u << 31;

    int32_t GetLinkCount() const { return static_cast<int32_t>(linkCountAndFlags & kCountMask); }
    void SetLinkCount(int32_t count) { linkCountAndFlags = (linkCountAndFlags & ~kCountMask) | (static_cast<uint32_t>(count) & kCountMask); }
    bool IsVisible() const { return (linkCountAndFlags & kVisibleBit) != 0; }
    bool NeedsRebuild() const { return (linkCountAndFlags & kRebuildBit) != 0; }
    void SetFlag(uint32_t bit, bool on) { linkCountAndFlags = on ? linkCountAndFlags | bit : linkCountAndFlags & ~bit; }
};

struct StreamingTextureLink
{
    int32_t textureIndex = -1; // in a free block's first link: the next free block of that size
    float density = 1.0f;
};

class TextureStreamingData
{
public:
    explicit TextureStreamingData(MemLabelId label);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Any thread; the last release frees the object.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // Makes `data` an object only the caller holds: a copy when another holder shares it. Main thread.
    static void MakeUnique(TextureStreamingData*& data);

    // A free record is reused before the arrays grow.
    int32_t AllocateTexture();
    void FreeTexture(int32_t index);
    bool IsValidTexture(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(m_Textures.size()) && m_Valid[index] != 0; }

    // A block of `count` links: from that size's free list below 32, else appended; -1 for none.
    int32_t AllocateLinks(int32_t count);
    void FreeLinks(int32_t first, int32_t count);
    // A fresh object with the same records and every renderer's links packed, free lists empty.
    TextureStreamingData* Compact() const;
    // More than `fraction` of the links are free.
    bool HasFreeLinksAbove(float fraction) const;

    MemLabelId m_Label;
    dynamic_array<StreamingTexture> m_Textures;
    dynamic_array<uint8_t> m_Valid;
    int32_t m_FreeTextureHead = -1;
    int32_t m_TextureCount = 0;
    int32_t m_FreeTextureCount = 0;
    dynamic_array<StreamingRenderer> m_Renderers;
    dynamic_array<StreamingTextureLink> m_Links;
    int32_t m_FreeLinkHeads[kStreamingLinkFreeListCount];
    int32_t m_UsedLinks = 0;
    int32_t m_FreeLinks = 0;

    // The copy of MakeUnique (count 1); destruction goes through Release.
    TextureStreamingData(const TextureStreamingData& other);
    ~TextureStreamingData() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};

struct StreamingBatchEntry
{
    float distance;
    uint8_t mip;
};

struct StreamingTextureResult
{
    float distance;
    uint8_t wantedMip;
    uint8_t budgetedMip;
    uint32_t sortKey;
};

class TextureStreamingResults
{
public:
    static constexpr int32_t kDefaultRenderersPerBatch = 512;

    explicit TextureStreamingResults(MemLabelId label);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    static void MakeUnique(TextureStreamingResults*& results);

    // Batch count = renderers / renderers per batch rounded up, at least 1; each batch array holds one
    // entry per texture, new entries at the largest float and the maximum reduction.
    void Resize(int32_t textureCount, int32_t rendererCount);
    // Values of 0 or below leave the batching alone.
    void SetRenderersPerBatch(int32_t count);
    // Per-texture capacity beyond `fraction` of it is unused.
    bool HasSpareAbove(float fraction) const;
    void ShrinkToFit();

    MemLabelId m_Label;
    uint8_t m_MaxReduction = 0;
    uint8_t m_MipmapLimit = 0;
    dynamic_array<dynamic_array<StreamingBatchEntry>> m_Batches;
    dynamic_array<int32_t> m_PriorityOrder;
    dynamic_array<StreamingTextureResult> m_Textures;
    dynamic_array<int32_t> m_ChangeList;
    int32_t m_RendererCount = 0;
    int32_t m_RenderersPerBatch = kDefaultRenderersPerBatch;
    int32_t m_BatchCount = 1;
    int32_t m_ChangeCount = 0;

    // Destruction goes through Release.
    ~TextureStreamingResults() = default;

private:
    void ResizeBatches(int32_t textureCount);

    std::atomic<int32_t> m_RefCount{1};
};

// Creation under the streaming label; destruction only through Release.
TextureStreamingData* CreateTextureStreamingData();
TextureStreamingResults* CreateTextureStreamingResults();
