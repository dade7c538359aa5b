// Texture copies, mip generation, moves between IDs, the GPU-access layout, labels and plug-in
// texture updates on the Metal device. Copies run on the blit encoder after the open render pass
// ends (its targets kept), or are drawn by the copy blitter between render-target colour formats;
// a texture that needs another usage bit for a copy is cloned once with it and the clone takes its ID.
#include "Runtime/GfxDeviceMetal/MetalTextureCopies.h"

#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace MetalTextureCopiesCpp
{
// Copies texel data between textures and maintains what is registered under their IDs. The copy
// entry points build a TextureCopyPair, which holds a reference to both textures and decides
// whether a blit will do, and a TextureCopyRequest, and pass both to CopyTextureRegions. That ends
// the render pass, then draws or blits; a destination without the needed usage bit is replaced by
// a clone in the pair and, for a pair made from IDs, under the ID. Each operation ends the blit
// encoder it opened. The other methods move IDs, set labels, return native handles and let a
// plug-in fill a texture between two callbacks.
constexpr uint32_t kUsagePixelFormatView = 0x10;
constexpr uint32_t kUsageRenderTarget = 0x4;
constexpr uint32_t kOptimizeOSVersion = 120000; // optimizeContentsForGPUAccess: is answered from iOS 12 on
constexpr const char* kPVRTCSubRegionMessage =
    "Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n";

// A texture of the same shape and contents with the usage bit added (one reference), or null.
MTLTexture* CloneWithUsage(MetalCommandContext& context, MTLTexture& texture, uint32_t usage)
{
    MTLTexture* clone = CloneMetalTexture(texture, usage, kCloneSourceOptions);
    if (clone == nullptr)
        return nullptr;
    clone->label = texture.label;
    if (MTLBlitCommandEncoder* blit = context.GetBlitEncoder())
        CopyMetalTextureContents(*blit, texture, *clone);
    // Only one encoder can be open on a command buffer, so the blit has to end before the caller
    // draws with the clone or opens another encoder.
    context.EndBlitEncoder();
    return clone;
}

// Whether a region leaves part of the level out.
bool IsPartial(int32_t x, int32_t y, int32_t width, int32_t height, const MTLTexture& texture, int32_t mip)
{
    // The region is measured in texels of the given level, not of the top one: for a 256-wide
    // texture at mip 2 the level is 64 wide, so a width of 32 is partial and 64 is not. A size
    // beyond the level also counts as whole.
    return x > 0 || y > 0 || width < static_cast<int32_t>(texture.width() >> mip) ||
           height < static_cast<int32_t>(texture.height() >> mip);
}

// Scales a top-level coordinate or size down to a later level, rounding down: 10 at level 2 gives
// 2. Negative values become 0 before the shift, so the unsigned result cannot wrap.
uint32_t Shifted(int32_t value, int32_t level)
{
    return static_cast<uint32_t>(std::max(value, 0) >> level);
}

// With the name "Shadow" a multisampled texture becomes "Shadow MSAA" and its resolved texture
// "Shadow MSAA resolved". A null name counts as empty, and without a main texture nothing is
// labelled.
void Label(MTLTexture* main, MTLTexture* resolved, const char* name, bool multisampled)
{
    if (main == nullptr)
        return;
    main->label = std::string(name != nullptr ? name : "") + (multisampled ? " MSAA" : "");
    if (resolved != nullptr)
        resolved->label = main->label + " resolved";
}

// The bytes come from a plug-in structure at arbitrary offsets; memcpy avoids the alignment and
// aliasing rules that a cast pointer would have to meet.
uint32_t ReadU32(const uint8_t* bytes, uint32_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes + at, sizeof(value));
    return value;
}

void WriteU32(uint8_t* bytes, uint32_t at, uint32_t value)
{
    std::memcpy(bytes + at, &value, sizeof(value));
}
} // namespace MetalTextureCopiesCpp

TextureCopyPair::TextureCopyPair(MTLTexture* sourceTexture, MTLTexture* destinationTexture, uint32_t flags)
{
    MTLAssign(source, sourceTexture);
    MTLAssign(destination, destinationTexture);
    // With either texture missing, the counts and the copy choice are not worked out. Such a pair
    // can still be passed on, since CopyTextureRegions tests both pointers before it reads
    // anything else.
    if (source == nullptr || destination == nullptr)
        return;
    // The counts are limited to what both textures have: a source with 10 mips and a destination
    // with 1 give 1.
    sliceCount = static_cast<int32_t>(
        std::min(GetMetalTextureSliceCount(*source), GetMetalTextureSliceCount(*destination)));
    mipCount = static_cast<int32_t>(std::min(source->mipmapLevelCount(), destination->mipmapLevelCount()));
    minCopyExtent = GetMetalMinCopyExtent(source->pixelFormat());
    // A blit does for equal formats, for a destination that cannot be drawn to as a colour target,
    // or when the caller accepts the bits being reinterpreted. Otherwise the copy is drawn, which
    // converts the values.
    plainCopy = source->pixelFormat() == destination->pixelFormat() ||
                !IsMetalRenderTargetColorFormat(destination->pixelFormat()) || (flags & kAllowFormatChange) != 0;
}

TextureCopyPair::~TextureCopyPair()
{
    MTLRelease(source);
    MTLRelease(destination);
}

// The assignment releases whatever this object holds, so both pointers must already be null when
// the body runs.
TextureCopyPair::TextureCopyPair(TextureCopyPair&& other) noexcept
{
    *this = std::move(other);
}

TextureCopyPair& TextureCopyPair::operator=(TextureCopyPair&& other) noexcept
{
    // A self-move would otherwise release both textures and lose them.
    if (this == &other)
        return *this;
    MTLRelease(source);
    MTLRelease(destination);
    // Taking the pointers out of other transfers its references, so its destructor has nothing
    // left to release.
    source = std::exchange(other.source, nullptr);
    destination = std::exchange(other.destination, nullptr);
    destinationID = other.destinationID;
    sliceCount = other.sliceCount;
    mipCount = other.mipCount;
    minCopyExtent = other.minCopyExtent;
    plainCopy = other.plainCopy;
    return *this;
}

TextureCopyPair TextureCopyPair::FromIDs(TextureID sourceID, TextureID destinationID, uint32_t flags)
{
    const MetalTextureRecord* from = TexturesMetal::GetRecord(sourceID);
    const MetalTextureRecord* to = TexturesMetal::GetRecord(destinationID);
    // At least one texture is null on this path, so the pair will copy nothing and the destination
    // ID is not recorded.
    if (from == nullptr || to == nullptr)
        return TextureCopyPair(from != nullptr ? from->texture : nullptr, to != nullptr ? to->texture : nullptr, flags);
    // The source is read from its resolved texture when there is one, as that has one sample per
    // texel; the destination is always the main texture.
    TextureCopyPair pair(from->resolvedTexture != nullptr ? from->resolvedTexture : from->texture, to->texture, flags);
    // The ID lets ReplaceDestinationWithClone register a clone in the texture's place; pairs made
    // straight from textures have no registration to update.
    pair.destinationID = destinationID.m_ID;
    return pair;
}

void TextureCopyPair::SetDestination(MTLTexture* texture)
{
    MTLAssign(destination, texture);
}

void TextureCopyPair::SetSource(MTLTexture* texture)
{
    MTLAssign(source, texture);
}

void GfxDeviceMetal::CopyTextureRegions(TextureCopyPair& pair, const TextureCopyRequest& request)
{
    using namespace MetalTextureCopiesCpp;
    // This comes before the null tests, so the open pass ends even when nothing can be copied.
    EndCurrentRenderPass(true);
    if (pair.source == nullptr || pair.destination == nullptr)
        return;
    if (!pair.plainCopy)
    {
        DrawTextureRegions(pair, request);
        return;
    }
    // A blit needs the same pixel format on both sides, so the destination is written through a
    // view in the source's format: the bits are carried over without conversion.
    if (pair.source->pixelFormat() != pair.destination->pixelFormat())
    {
        // The usage bit must be there before the view is made, hence the clone first. The clone
        // goes under the destination's ID, so later copies to that ID find the bit set.
        if ((pair.destination->descriptor().usage & kUsagePixelFormatView) == 0)
            ReplaceDestinationWithClone(pair, kUsagePixelFormatView);
        // Every level of the destination: a copy may land below the levels the source has.
        MTLTexture* view = pair.destination->newTextureViewWithPixelFormat(
            pair.source->pixelFormat(), pair.destination->textureType(), pair.destination->mipmapLevelCount(),
            GetMetalTextureSliceCount(*pair.destination));
        if (view == nullptr)
            return;
        // Only the pair switches to the view; the ID keeps the texture behind it. The pair takes
        // its own reference, so the one from creation is dropped.
        pair.SetDestination(view);
        view->release();
    }
    MTLTexture& source = *pair.source;
    MTLTexture& destination = *pair.destination;
    // Each side is tested against its own level, since the same region can fill the source level
    // but only part of the destination's. The message replaces the whole copy; nothing is written.
    if ((IsMetalPVRTCFormat(source.pixelFormat()) &&
         IsPartial(request.sourceX, request.sourceY, request.width, request.height, source, request.sourceMip)) ||
        (IsMetalPVRTCFormat(destination.pixelFormat()) &&
         IsPartial(request.destinationX, request.destinationY, request.width, request.height, destination,
                   request.destinationMip)))
    {
        PrintConsoleMessage("%s", kPVRTCSubRegionMessage);
        return;
    }
    // Levels are limited by what remains below each starting mip: 5 asked for, a source of 8
    // starting at 2 (6 left) and a destination of 4 starting at 1 (3 left) give 3. Slices are not
    // limited here, so the request's range must exist in both textures.
    const int32_t levels =
        std::min({request.mipCount, static_cast<int32_t>(source.mipmapLevelCount()) - request.sourceMip,
                  static_cast<int32_t>(destination.mipmapLevelCount()) - request.destinationMip});
    if (levels <= 0 || request.sliceCount <= 0)
        return;
    MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder();
    if (blit == nullptr)
        return;
    const uint32_t extent = static_cast<uint32_t>(std::max(pair.minCopyExtent, 0));
    for (int32_t slice = 0; slice < request.sliceCount; ++slice)
        for (int32_t level = 0; level < levels; ++level)
        {
            const MTLOrigin from{Shifted(request.sourceX, level), Shifted(request.sourceY, level),
                                 Shifted(request.sourceZ, level)};
            // Compressed formats copy whole blocks, so a size never falls below the minimum
            // extent: with an extent of 4, a 16-wide region at level 3 shrinks to 2 and is raised
            // to 4. Depth stays at least 1 for the same levels.
            const MTLSize size{std::max(Shifted(request.width, level), extent),
                               std::max(Shifted(request.height, level), extent),
                               std::max(Shifted(request.depth, level), 1u)};
            const MTLOrigin to{Shifted(request.destinationX, level), Shifted(request.destinationY, level),
                               Shifted(request.destinationZ, level)};
            blit->copyFromTexture(&source, static_cast<uint32_t>(request.sourceSlice + slice),
                                  static_cast<uint32_t>(request.sourceMip + level), from, size, &destination,
                                  static_cast<uint32_t>(request.destinationSlice + slice),
                                  static_cast<uint32_t>(request.destinationMip + level), to);
        }
    m_Context.EndBlitEncoder();
}

// The clone takes the destination's place in the pair and, when the pair came from IDs, under
// the destination's ID.
void GfxDeviceMetal::ReplaceDestinationWithClone(TextureCopyPair& pair, uint32_t usage)
{
    MTLTexture* clone = MetalTextureCopiesCpp::CloneWithUsage(m_Context, *pair.destination, usage);
    if (clone == nullptr)
        return;
    // The registration changes while the pair still holds its reference to the old texture, so the
    // pointer passed here stays valid for the call. SetDestination drops that reference
    // afterwards.
    if (pair.destinationID != 0)
        m_Textures.ReplaceRegisteredTexture(TextureID(pair.destinationID), pair.destination, clone);
    pair.SetDestination(clone);
    clone->release();
}

// A format change between render-target colour formats: each slice and level drawn whole by the
// copy blitter (origins and sizes do not apply). The source is read through a 2D view, so it needs
// the view usage (a clone serves this copy only); the destination must be a render target.
void GfxDeviceMetal::DrawTextureRegions(TextureCopyPair& pair, const TextureCopyRequest& request)
{
    using namespace MetalTextureCopiesCpp;
    // The clone stays in a local and does not enter the pair or the source's ID, so it can be
    // released at the end. If cloning fails, the original texture is used.
    MTLTexture* source = pair.source;
    MTLTexture* sourceClone = nullptr;
    if ((source->descriptor().usage & kUsagePixelFormatView) == 0)
    {
        sourceClone = CloneWithUsage(m_Context, *source, kUsagePixelFormatView);
        if (sourceClone != nullptr)
            source = sourceClone;
    }
    if ((pair.destination->descriptor().usage & kUsageRenderTarget) == 0)
        ReplaceDestinationWithClone(pair, kUsageRenderTarget);
    const int32_t levels =
        std::min({request.mipCount, static_cast<int32_t>(source->mipmapLevelCount()) - request.sourceMip,
                  static_cast<int32_t>(pair.destination->mipmapLevelCount()) - request.destinationMip});
    metal::Blitter& blitter = GetCopyBlitter();
    // Prepare gets the pair's destination only now because the step above may have swapped it for
    // the clone. If it fails nothing is drawn, but the source clone is still released.
    if (levels > 0 && blitter.Prepare(*this, pair.destination))
        for (int32_t slice = 0; slice < request.sliceCount; ++slice)
            for (int32_t level = 0; level < levels; ++level)
                blitter.Blit(*this, source, static_cast<uint32_t>(request.sourceSlice + slice),
                             static_cast<uint32_t>(request.sourceMip + level),
                             static_cast<uint32_t>(request.destinationSlice + slice),
                             static_cast<uint32_t>(request.destinationMip + level), false);
    MTLRelease(sourceClone);
}

void GfxDeviceMetal::CopyWholeTexture(TextureCopyPair& pair)
{
    // A pair with a missing texture still ends the pass, just as CopyTextureRegions would, so the
    // effect on the pass does not depend on whether the IDs were valid.
    if (pair.source == nullptr || pair.destination == nullptr)
    {
        EndCurrentRenderPass(true);
        return;
    }
    TextureCopyRequest request;
    request.sliceCount = pair.sliceCount;
    request.mipCount = pair.mipCount;
    // The region is the size of the source's top level and is halved for each level below it. It
    // is not limited to the destination, which has to be large enough.
    request.width = static_cast<int32_t>(pair.source->width());
    request.height = static_cast<int32_t>(pair.source->height());
    request.depth = static_cast<int32_t>(pair.source->depth());
    CopyTextureRegions(pair, request);
}

void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    TextureCopyPair pair = TextureCopyPair::FromIDs(source, destination, 0);
    CopyWholeTexture(pair);
}

void GfxDeviceMetal::CopyMetalTexture(MTLTexture* source, MTLTexture* destination)
{
    TextureCopyPair pair(source, destination, 0);
    CopyWholeTexture(pair);
}

void GfxDeviceMetal::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                        TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    TextureCopyPair pair = TextureCopyPair::FromIDs(source, destination, 0);
    TextureCopyRequest request;
    if (pair.source != nullptr)
    {
        const int32_t extent = pair.minCopyExtent;
        // The size is that of the whole source level: a 256-wide texture at mip 3 gives 32. Small
        // levels are raised to the format's minimum extent, so an 8-wide texture at mip 3 gives 4
        // rather than 1 when the extent is 4.
        request.width = std::max(static_cast<int32_t>(pair.source->width() >> sourceMip), extent);
        request.height = std::max(static_cast<int32_t>(pair.source->height() >> sourceMip), extent);
        request.depth = static_cast<int32_t>(pair.source->depth());
    }
    request.sourceSlice = sourceElement;
    request.sourceMip = sourceMip;
    request.destinationSlice = destinationElement;
    request.destinationMip = destinationMip;
    request.sliceCount = request.mipCount = 1;
    CopyTextureRegions(pair, request);
}

void GfxDeviceMetal::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                       int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                       int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                       int32_t destinationY)
{
    // Allowing a format change always selects the blit path. The drawn path covers whole levels
    // and ignores origins and sizes, so it could not copy a region; differing formats are
    // reinterpreted here, while CopyTexture may convert them.
    TextureCopyPair pair = TextureCopyPair::FromIDs(source, destination, TextureCopyPair::kAllowFormatChange);
    TextureCopyRequest request;
    request.sourceSlice = sourceElement;
    request.sourceMip = sourceMip;
    request.sourceX = sourceX;
    request.sourceY = sourceY;
    request.width = width;
    request.height = height;
    request.destinationSlice = destinationElement;
    request.destinationMip = destinationMip;
    request.destinationX = destinationX;
    request.destinationY = destinationY;
    request.sliceCount = request.mipCount = 1;
    CopyTextureRegions(pair, request);
}

void GfxDeviceMetal::GenerateMips(RenderSurfaceBase* surface)
{
    auto* metal = static_cast<RenderSurfaceMetal*>(surface);
    // The tests come before the pass is ended, so a surface without a mip chain does not split it.
    if (metal == nullptr || (metal->flags & kSurfaceMipMapped) == 0 || metal->texture == nullptr)
        return;
    EndCurrentRenderPass(true);
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        blit->generateMipmapsForTexture(metal->texture);
    m_Context.EndBlitEncoder();
}

void GfxDeviceMetal::MoveTextureID(TextureDimension, TextureID target, TextureID source)
{
    // The source ID is given up only once its texture has moved; after a failed move it stays
    // allocated.
    if (m_Textures.MoveTexture(target, source))
        FreeTextureID(source);
}

void GfxDeviceMetal::ReplaceTexture(TextureID oldTexture, TextureID newTexture)
{
    // The old ID lives on with the new texture, and the new ID is freed. MoveTextureID does not
    // read the dimension, so none is given.
    MoveTextureID(kTexDimNone, oldTexture, newTexture);
}

void GfxDeviceMetal::OptimizeTextureForGPUAccess(MTLTexture* texture)
{
    // Before OS 12 the blit would carry nothing: the open pass is not split for an empty encoder.
    const GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    if (texture == nullptr || !caps.canOptimizeContentsForGPUAccess ||
        caps.osVersion < MetalTextureCopiesCpp::kOptimizeOSVersion)
        return;
    EndCurrentRenderPass(true);
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        blit->optimizeContentsForGPUAccess(texture);
    m_Context.EndBlitEncoder();
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    using namespace MetalTextureCopiesCpp;
    MetalTextureRecord* record = TexturesMetal::GetRecord(texture);
    if (record == nullptr || record->texture == nullptr)
        return;
    Label(record->texture, record->resolvedTexture, name, record->texture->descriptor().sampleCount > 1);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    using namespace MetalTextureCopiesCpp;
    auto* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal == nullptr || (metal->flags & kSurfaceCreationFailed) != 0)
        return;
    const bool multisampled = metal->samples > 1;
    Label(metal->texture, metal->resolvedTexture, name, multisampled);
    // Only a surface that is not a colour surface has its stencil textures labelled, with the same
    // name as its main ones.
    if (metal->colorSurface == 0)
        Label(metal->stencilTexture, metal->stencilResolvedTexture, name, multisampled);
}

void GfxDeviceMetal::IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription)
{
    using namespace MetalTextureCopiesCpp;
    if (callback == nullptr || updateDescription == nullptr)
        return;
    auto* bytes = static_cast<uint8_t*>(updateDescription);
    // The first byte of the description picks the layout: 1 selects the second, anything else the
    // first. The layout gives both the field offsets and the two event numbers.
    const PluginTextureUpdateLayout& layout = kPluginTextureUpdateLayouts[bytes[0] == 1 ? 1 : 0];
    const TextureID id(ReadU32(bytes, layout.textureID));
    const MetalTextureRecord* record = TexturesMetal::GetRecord(id);
    MTLTexture* texture = record != nullptr ? record->texture : nullptr;
    // Leaving here means neither callback runs, so a plug-in sees the begin and end events as a
    // pair or not at all.
    if (texture == nullptr)
        return;
    const int32_t format = GetGraphicsFormatFromMetal(texture->pixelFormat());
    // The texture's properties are filled in before the begin event, so the plug-in can size its
    // data from them.
    WriteU32(bytes, layout.format, static_cast<uint32_t>(format));
    WriteU32(bytes, layout.width, texture->width());
    WriteU32(bytes, layout.height, texture->height());
    WriteU32(bytes, layout.bytesPerPixel, static_cast<uint32_t>(GetMetalBytesPerPixel(texture->pixelFormat())));
    void* const empty = nullptr;
    // Clearing the data pointer first makes null mean that the plug-in supplied nothing; a pointer
    // left from an earlier update would otherwise be uploaded again.
    std::memcpy(bytes + kPluginTextureUpdateDataOffset, &empty, sizeof(empty));
    // The callbacks get a pointer to the data field, while the layout's offsets count from the
    // start of the description.
    void* structure = bytes + kPluginTextureUpdateDataOffset;
    callback(layout.beginEvent, structure);
    void* data = nullptr;
    std::memcpy(&data, bytes + kPluginTextureUpdateDataOffset, sizeof(data));
    // The upload covers the full width and height in the format reported above, so the data must
    // be that large and stay valid until the end event. That event follows even when there was no
    // data.
    if (data != nullptr)
        m_Textures.UploadSubData2D(id, data, 0, 0, 0, static_cast<int32_t>(texture->width()),
                                   static_cast<int32_t>(texture->height()), format);
    callback(layout.endEvent, structure);
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return GetMetalGlobals().device;
}

void* GfxDeviceMetal::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    auto* metal = static_cast<BufferMetal*>(buffer);
    metal->StampUse();
    // The caller gets the raw pointer without a reference of its own. Each request also stamps the
    // buffer as used.
    return metal->GetAllocation().buffer;
}
