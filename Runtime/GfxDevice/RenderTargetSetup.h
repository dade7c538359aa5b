#pragma once
// What callers hand the device to render into surfaces: a render-target setup (colour surfaces and a
// depth surface with their load and store actions, for SetRenderTargets) and a render-pass setup
// (attachments and the subpasses that use them, for BeginRenderPass), with the pass state a device
// keeps while a pass runs. Plain data; a setup is used by the thread that owns the device it goes to.
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

constexpr int32_t kMaxRenderPassIndices = 8; // colour targets of a setup, input properties of a device

// Bits of RenderTargetSetup::flags.
enum RenderTargetFlags : uint32_t
{
    kRenderTargetFromRenderPass = 0x20, // set by the pass emulation
    kRenderTargetReadOnlyDepth = 0x40,
};

// The surfaces one SetRenderTargets binds. The threaded client copies it whole into its command
// stream, so its layout is fixed (checked below).
struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    uint32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1; // -1: none
    int32_t depthSlice = -1;  // -1: all slices
    uint32_t flags = 0;       // RenderTargetFlags
    uint8_t colorLoadAction[kMaxSupportedRenderTargets] = {};  // RenderSurfaceLoadAction, per colour surface
    uint8_t colorStoreAction[kMaxSupportedRenderTargets] = {}; // RenderSurfaceStoreAction
    uint8_t depthLoadAction = kLoadActionLoad;
    uint8_t depthStoreAction = kStoreActionStore;
    uint8_t padding[2] = {};
};
static_assert(sizeof(RenderTargetSetup) == 112, "the threaded client copies render-target setups as 112 bytes");
static_assert(offsetof(RenderTargetSetup, depth) == 64 && offsetof(RenderTargetSetup, colorCount) == 72 &&
                  offsetof(RenderTargetSetup, mipLevel) == 76 && offsetof(RenderTargetSetup, cubemapFace) == 80 &&
                  offsetof(RenderTargetSetup, depthSlice) == 84 && offsetof(RenderTargetSetup, flags) == 88 &&
                  offsetof(RenderTargetSetup, colorLoadAction) == 92 &&
                  offsetof(RenderTargetSetup, colorStoreAction) == 100 &&
                  offsetof(RenderTargetSetup, depthLoadAction) == 108 &&
                  offsetof(RenderTargetSetup, depthStoreAction) == 109,
              "render-target setup fields at the offsets the command stream uses");

// An attachment's mip level, cube face and depth slice in one word: bits 28 to 31 the face (signed
// 4-bit), bits 20 to 27 the mip level, bits 0 to 19 the slice (signed 20-bit).
constexpr uint32_t PackRenderPassTarget(int32_t mipLevel, int32_t cubemapFace, int32_t depthSlice)
{
    return (static_cast<uint32_t>(cubemapFace) & 0xFu) << 28 | (static_cast<uint32_t>(mipLevel) & 0xFFu) << 20 |
           (static_cast<uint32_t>(depthSlice) & 0xFFFFFu);
}
constexpr int32_t UnpackRenderPassMipLevel(uint32_t packed)
{
    return static_cast<int32_t>((packed >> 20) & 0xFFu);
}
constexpr int32_t UnpackRenderPassCubemapFace(uint32_t packed)
{
    return static_cast<int32_t>(packed) >> 28; // arithmetic: the face's sign comes with it
}
constexpr int32_t UnpackRenderPassDepthSlice(uint32_t packed)
{
    return static_cast<int32_t>(packed << 12) >> 12;
}

// What an attachment is cleared to: a colour, or for the depth attachment the depth followed by the
// 32-bit stencil value (16 bytes either way).
struct RenderPassClearValue
{
    uint32_t bits[4] = {};

    static RenderPassClearValue FromColor(const ColorRGBAf& color)
    {
        return {{std::bit_cast<uint32_t>(color.r), std::bit_cast<uint32_t>(color.g), std::bit_cast<uint32_t>(color.b),
                 std::bit_cast<uint32_t>(color.a)}};
    }
    static RenderPassClearValue FromDepthStencil(float depth, uint32_t stencil)
    {
        return {{std::bit_cast<uint32_t>(depth), stencil, 0, 0}};
    }
    ColorRGBAf GetColor() const
    {
        return ColorRGBAf(std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1]), std::bit_cast<float>(bits[2]),
                          std::bit_cast<float>(bits[3]));
    }
    float GetDepth() const { return std::bit_cast<float>(bits[0]); }
    uint32_t GetStencil() const { return bits[1]; }
};
static_assert(sizeof(RenderPassClearValue) == 16, "a clear value is 16 bytes");

// One surface a pass renders into or reads from.
struct RenderPassAttachment
{
    RenderSurfaceBase* surface = nullptr;
    int32_t loadAction = kLoadActionLoad;    // 0 load, 1 clear, 2 planned as 1
    int32_t storeAction = kStoreActionStore; // 0 store, 1 and 2 resolve at the pass's end, 3 not kept
    RenderPassClearValue clearValue;
    uint32_t packedTarget = PackRenderPassTarget(0, -1, -1);
};

// Up to kMaxRenderPassIndices indices into a pass's attachments, in order.
class RenderPassAttachmentIndices
{
public:
    RenderPassAttachmentIndices() = default;
    // Indices past the capacity are dropped (PushBack's rule).
    RenderPassAttachmentIndices(std::initializer_list<int32_t> indices)
    {
        for (int32_t index : indices)
            PushBack(index);
    }
    // False, and nothing added, when the list is full.
    bool PushBack(int32_t index)
    {
        if (m_Count >= static_cast<uint32_t>(kMaxRenderPassIndices))
            return false;
        m_Indices[m_Count++] = index;
        return true;
    }
    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    int32_t operator[](uint32_t i) const { return m_Indices[i]; }
    const int32_t* begin() const { return m_Indices; }
    const int32_t* end() const { return m_Indices + m_Count; }

private:
    int32_t m_Indices[kMaxRenderPassIndices] = {};
    uint32_t m_Count = 0;
};

// One subpass: the attachments it reads as shader inputs and those it renders into.
struct RenderPassSubPass
{
    RenderPassAttachmentIndices inputs;
    RenderPassAttachmentIndices colors;
    uint8_t readOnlyDepth = 0;
};

// A pass: its subpasses in order, its attachments and which attachment is the depth (-1 none).
// The arrays are the caller's; BeginRenderPass copies them into the device.
struct RenderPassSetup
{
    const RenderPassSubPass* subPasses = nullptr;
    uint32_t subPassCount = 0;
    const RenderPassAttachment* attachments = nullptr;
    uint32_t attachmentCount = 0;
    int32_t depthAttachment = -1;
};

// The load and store actions a subpass applies, after the plan: per colour attachment of the
// subpass (in its order) and for the depth attachment.
struct RenderPassPlan
{
    uint8_t colorLoadAction[kMaxRenderPassIndices] = {};
    uint8_t colorStoreAction[kMaxRenderPassIndices] = {};
    uint8_t depthLoadAction = kLoadActionLoad;
    uint8_t depthStoreAction = kStoreActionStore;
};

// The pass a device is in: copies of the pass's subpasses and attachments, the depth attachment and
// one plan per subpass. The arrays keep their capacity from pass to pass.
struct RenderPassState
{
    // The arrays allocate under the device's label.
    void SetMemoryLabel(MemLabelId label)
    {
        subPasses.set_memory_label(label);
        attachments.set_memory_label(label);
        plans.set_memory_label(label);
    }

    dynamic_array<RenderPassSubPass> subPasses{kMemGfxDevice};
    dynamic_array<RenderPassAttachment> attachments{kMemGfxDevice};
    int32_t depthAttachment = -1;
    dynamic_array<RenderPassPlan> plans{kMemGfxDevice};
};
