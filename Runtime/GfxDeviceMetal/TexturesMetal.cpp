/*
 * Creates, fills, replaces and deletes Metal textures that the engine addresses by ID. A creation
 * request passes through create, upload, finish and register in that order; a private texture is
 * filled through a shared staging texture and a blit. The ID map holds one record per texture, and
 * the record, the request, the copy queue and the table of handed-out native pointers each own a
 * reference of their own. When a handed-out texture is created again in the same shape, its old
 * object stays in use by the outside holder and receives the new contents at the end of a pass.
 */
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalCommandContext.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/MetalHeapAllocator.h"
#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/Image/GraphicsFormatImage.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TexturesMetalCpp
{
constexpr uint32_t kIOS10 = 100000;
// Resource options: the CPU cache mode below the storage mode.
constexpr uint32_t kCPUCacheModeMask = 0xF;
constexpr uint32_t kStorageShift = 4;
// The two formats CreateTexture can fall back to when a compressed format cannot be sampled; they
// must match the RGBA32 output of the decompression in ConvertLevel.
constexpr int32_t kRGBA8SRGB = 4;
constexpr int32_t kRGBA8UNorm = 8;
// The 4-bit-per-pixel PVRTC formats, whose cube faces keep no level below 16 x 16.
constexpr int32_t kPVRTC4Formats[] = {112, 113, 116, 117};

bool HasHeapOS()
{
    // Gates both sides of the heap allocator: NewMetalTexture does not allocate from it and
    // ReleaseTexture does not report to it on an older system.
    return MTLSystemOSVersion() >= kIOS10;
}

bool IsPVRTCFormat(int32_t format)
{
    return format >= 110 && format <= 117;
}

GfxResourceIDMap& TextureMap()
{
    return GetGfxResourceIDMap(0);
}

// Forgets a heap texture (textures from the device are ignored) and drops the reference.
void ReleaseTexture(MTLTexture*& texture)
{
    if (texture == nullptr)
        return;
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    // The allocator must hear of the texture before the reference is dropped, while the pointer is
    // still valid.
    if (device != nullptr && HasHeapOS())
        device->GetHeapAllocator().ReleaseTexture(texture);
    MTLRelease(texture);
}

// Levels of the request once the levels smaller than the stored format's block are dropped.
uint32_t ClampedMipCount(const TextureCreationRequestMetal& request)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(request.storedFormat);
    const bool cube = request.dimension == kTexDimCube || request.dimension == kTexDimCubeArray;
    int32_t block = std::max({int32_t{desc.blockWidth}, int32_t{desc.blockHeight}, int32_t{desc.blockDepth}, 1});
    // These cube faces are treated as if their block were 16 wide, which removes four levels
    // instead of two.
    if (cube && std::find(std::begin(kPVRTC4Formats), std::end(kPVRTC4Formats), request.storedFormat) !=
                    std::end(kPVRTC4Formats))
        block = 16;
    // Counts the powers of two up to the block size. A block of 4 gives blockLevels = 3, so two
    // levels are dropped: 9 levels of a 256 x 256 texture become 7, ending at 4 x 4. A block of 1
    // drops none.
    int32_t blockLevels = 1;
    while ((1 << blockLevels) <= block)
        ++blockLevels;
    const int32_t requested = static_cast<int32_t>(request.mipCount);
    // At least one level is kept, even for a texture smaller than its block.
    const int32_t count = requested - (blockLevels - 1) > 0 ? requested - (blockLevels - 1) : 1;
    const int32_t depth = request.dimension == kTexDim3D ? static_cast<int32_t>(request.depth) : 1;
    const int32_t chain = CalculateMipMapCount3D(static_cast<int32_t>(request.width),
                                                 static_cast<int32_t>(request.height), depth);
    // A request for more levels than the size allows is cut to the full chain.
    return static_cast<uint32_t>(std::min(count, chain));
}

// Bytes of one row of blocks of the format.
size_t RowBytes(int32_t width, int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const int32_t blockWidth = std::max<int32_t>(desc.blockWidth, 1);
    // Rounds up to whole blocks: a width of 10 with blocks 4 wide and 8 bytes large gives (10 + 3)
    // / 4 = 3 blocks, or 24 bytes.
    return static_cast<size_t>((width + blockWidth - 1) / blockWidth) * desc.blockBytes;
}

// The requested level image in the stored format: decompressed for compressed sources, else
// converted row by row. False when the pair has no conversion.
bool ConvertLevel(int32_t requested, int32_t stored, const uint8_t* source, uint8_t* destination, int32_t width,
                  int32_t height)
{
    // Decompression writes RGBA32, whatever the stored format is, so a compressed source relies on
    // CreateTexture having picked one of the 8-bit RGBA formats.
    if (IsCompressedFormat(requested))
        return DecompressNativeTextureFormat(GetLegacyTextureFormat(requested), kTexFormatRGBA32, width, height,
                                             source, width, height, destination);
    return ConvertGraphicsFormatImage(requested, source, stored, destination, width, height, 1);
}

bool SameShape(const MTLTexture& a, const MTLTexture& b)
{
    // FlushNativeTextureCopies walks the slices and levels of the old texture and reads the same
    // ones from the new, so counts and sizes have to agree.
    return a.textureType() == b.textureType() && a.mipmapLevelCount() == b.mipmapLevelCount() &&
           GetMetalTextureSliceCount(a) == GetMetalTextureSliceCount(b) && a.width() == b.width() &&
           a.height() == b.height() && a.depth() == b.depth();
}

void FlushNativeCopiesAtPassEnd(void* textures)
{
    // The context stores a plain function and an untyped pointer; Attach passes the TexturesMetal
    // object as that pointer, which makes this cast valid.
    static_cast<TexturesMetal*>(textures)->FlushNativeTextureCopies();
}
} // namespace TexturesMetalCpp

void FillMetalTextureDescriptor(MTLTextureDescriptor& descriptor, const MetalTextureDescription& description)
{
    // Must come before the switch, which picks the multisample type by the clamped count and not
    // by the requested one.
    descriptor.sampleCount = ClampSampleCount(description.sampleCount);
    switch (description.dimension)
    {
    case kTexDim2D:
        descriptor.textureType =
            descriptor.sampleCount >= 2 ? MTLTextureType::Type2DMultisample : MTLTextureType::Type2D;
        break;
    case kTexDim3D:
        descriptor.textureType = MTLTextureType::Type3D;
        break;
    case kTexDimCube:
        descriptor.textureType = MTLTextureType::TypeCube;
        break;
    case kTexDim2DArray:
        descriptor.textureType = MTLTextureType::Type2DArray;
        break;
    default:
        descriptor.textureType = MTLTextureType::Type2D;
        break;
    }
    const bool arrayed = description.dimension == kTexDim2DArray || description.dimension == kTexDimCubeArray;
    // The description uses one depth field for two things. A depth of 6 becomes arrayLength 6 and
    // depth 1 for an array, but depth 6 and arrayLength 1 for a 3D texture. Zero counts as 1.
    descriptor.depth = arrayed ? 1 : std::max(description.depth, 1u);
    descriptor.arrayLength = arrayed ? std::max(description.depth, 1u) : 1;
    descriptor.width = description.width;
    descriptor.height = description.height;
    descriptor.pixelFormat = static_cast<MTLPixelFormat>(description.pixelFormat);
    descriptor.mipmapLevelCount = description.mipCount;
    descriptor.usage = description.usage;
    descriptor.cpuCacheMode = description.resourceOptions & TexturesMetalCpp::kCPUCacheModeMask;
    // Options of 0x20 give cache mode 0 and storage mode 2. The shift keeps all higher bits, so
    // the options may hold nothing beyond these two modes.
    descriptor.storageMode =
        static_cast<MTLStorageMode>(description.resourceOptions >> TexturesMetalCpp::kStorageShift);
}

MTLTextureDescriptor* MakeMetalTextureDescriptor(TextureDimension dimension, uint32_t pixelFormat, uint32_t width,
                                                 uint32_t height, uint32_t depth, uint32_t mipCount)
{
    // The descriptor class is looked up at run time, with a plain allocation as the fallback. The
    // caller owns the returned descriptor and must release it.
    const MTLClass* textureClass = GetMetalClass(MetalClass::TextureDescriptor);
    auto* descriptor = textureClass != nullptr ? static_cast<MTLTextureDescriptor*>(textureClass->alloc_init())
                                               : new MTLTextureDescriptor();
    MetalTextureDescription description;
    description.dimension = dimension;
    description.pixelFormat = pixelFormat;
    description.width = width;
    description.height = height;
    description.depth = depth;
    description.mipCount = mipCount;
    FillMetalTextureDescriptor(*descriptor, description);
    return descriptor;
}

// Creates a texture of the same shape without copying its contents; the caller owns the result,
// which may be null. It comes from the heap allocator if the source lives in a heap, with the
// fallback of NewMetalTexture.
MTLTexture* CloneMetalTexture(const MTLTexture& texture, uint32_t extraUsage, int64_t options)
{
    using namespace TexturesMetalCpp;
    const MTLTextureDescriptorFields& source = texture.descriptor();
    MTLTextureDescriptor descriptor;
    descriptor.textureType = source.textureType;
    descriptor.pixelFormat = source.pixelFormat;
    descriptor.width = source.width;
    descriptor.height = source.height;
    descriptor.depth = source.depth;
    descriptor.mipmapLevelCount = source.mipmapLevelCount;
    descriptor.sampleCount = source.sampleCount;
    descriptor.arrayLength = source.arrayLength;
    descriptor.usage = source.usage | extraUsage;
    // The sentinel keeps the source's modes by packing them as the options are laid out; both
    // cases are then unpacked by the same two lines.
    const uint32_t resourceOptions = options == kCloneSourceOptions
                                         ? source.cpuCacheMode | static_cast<uint32_t>(source.storageMode)
                                                                     << kStorageShift
                                         : static_cast<uint32_t>(options);
    descriptor.cpuCacheMode = resourceOptions & kCPUCacheModeMask;
    descriptor.storageMode = static_cast<MTLStorageMode>(resourceOptions >> kStorageShift);
    return NewMetalTexture(descriptor, texture.heap() != nullptr);
}

MTLTexture* NewMetalTexture(const MTLTextureDescriptor& descriptor, bool fromHeap)
{
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    // A heap that cannot provide the texture is no failure: the device is asked next. Null is
    // returned when that fails too or there is no device.
    if (fromHeap && device != nullptr && TexturesMetalCpp::HasHeapOS())
        if (MTLTexture* texture = device->GetHeapAllocator().AllocateTexture(descriptor, 0))
            return texture;
    MTLDevice* metal = GetMetalGlobals().device;
    return metal != nullptr ? metal->newTextureWithDescriptor(descriptor) : nullptr;
}

uint32_t GetMetalTextureSliceCount(const MTLTexture& texture)
{
    switch (texture.textureType())
    {
    case MTLTextureType::Type1DArray:
    case MTLTextureType::Type2DArray:
        return texture.arrayLength();
    case MTLTextureType::TypeCube:
        // A cube's faces are addressed as slices 0 to 5, though its array length does not say so.
        return 6;
    default:
        return 1;
    }
}

void CopyMetalTextureContents(MTLBlitCommandEncoder& blit, MTLTexture& source, MTLTexture& destination)
{
    // Levels smaller than the format's minimum copy extent are copied at that extent. With a
    // minimum of 4, level 2 of an 8 x 8 texture is copied as 4 x 4 and not as 2 x 2.
    const uint32_t minimum = static_cast<uint32_t>(std::max(GetMetalMinCopyExtent(source.pixelFormat()), 1));
    for (uint32_t slice = 0; slice < GetMetalTextureSliceCount(source); ++slice)
        for (uint32_t level = 0; level < source.mipmapLevelCount(); ++level)
        {
            const MTLSize size{std::max(minimum, source.width() >> level), std::max(minimum, source.height() >> level),
                               std::max(1u, source.depth() >> level)};
            // The same slice and level index both textures, so the destination must have at least
            // those of the source. The caller ends the encoder.
            blit.copyFromTexture(&source, slice, level, MTLOrigin{}, size, &destination, slice, level, MTLOrigin{});
        }
}

TexturesMetal::~TexturesMetal()
{
    // Cleared first, so that the context cannot call back into an object that is being destroyed.
    if (m_Context != nullptr)
        m_Context->SetEndOfPassCallback(nullptr, nullptr);
    for (PendingCopy& copy : m_PendingCopies)
        MTLRelease(copy.texture);
    m_PendingCopies.clear();
    // DeleteTexture erases from m_LiveIDs, which would invalidate an iterator over the set; the
    // loop therefore runs over a copy.
    const std::vector<uint32_t> live(m_LiveIDs.begin(), m_LiveIDs.end());
    for (uint32_t id : live)
        DeleteTexture(TextureID(id));
}

void TexturesMetal::Attach(MetalCommandContext* context)
{
    m_Context = context;
    // The context keeps a pointer to this object from here on, and the destructor takes it back.
    // The context must therefore outlive this object or be detached by attaching null first.
    if (context != nullptr)
        context->SetEndOfPassCallback(&TexturesMetalCpp::FlushNativeCopiesAtPassEnd, this);
}

MetalTextureRecord* TexturesMetal::GetRecord(TextureID id)
{
    return static_cast<MetalTextureRecord*>(TexturesMetalCpp::TextureMap().GetResource(id.m_ID));
}

// On success request.texture is a texture the upload can write, and for a private texture
// request.privateTexture is the final one. The request owns a reference to each, and
// ReleaseRequestTextures has to run afterwards on success and failure alike.
bool TexturesMetal::CreateTexture(TextureCreationRequestMetal& request)
{
    using namespace TexturesMetalCpp;
    int32_t format = request.requestedFormat;
    if (IsCompressedFormat(format) && !GetGraphicsCaps().IsFormatSupported(format, kFormatUsageSample, kFormatNoFallback))
    {
        LogFormatDecompressionWarning(format, 0);
        // Decompression yields 8-bit RGBA: the compatible format only when it is that layout.
        const int32_t compatible = GetGraphicsCaps().GetCompatibleFormat(format, kFormatUsageSample);
        // A compatible format other than 4 or 8 is ignored, because the decompressed bytes would
        // not fit its layout. The source's sRGB property then decides between the two.
        format = compatible == kRGBA8SRGB || compatible == kRGBA8UNorm ? compatible
                 : IsSRGBFormat(format)                                  ? kRGBA8SRGB
                                                                         : kRGBA8UNorm;
    }
    int32_t stored = format;
    const uint32_t pixelFormat = GetMetalPixelFormat(format, stored);
    // Has to be set before the next line: ClampedMipCount takes the block size from the stored
    // format, not from the requested one.
    request.storedFormat = stored;
    request.mipCount = ClampedMipCount(request);
    MTLTextureDescriptor* descriptor = MakeMetalTextureDescriptor(request.dimension, pixelFormat, request.width,
                                                                  request.height, request.depth, request.mipCount);
    MTLTexture* texture = NewMetalTexture(*descriptor, false);
    if (texture == nullptr)
    {
        MTLRelease(descriptor);
        // A failed re-creation also removes the texture the ID had before, so the ID ends up empty
        // and not with outdated contents.
        DeleteTexture(TextureID(request.textureID));
        return false;
    }
    auto* record = static_cast<MetalTextureRecord*>(TextureMap().GetResource(request.textureID));
    // Tells RegisterCreatedTexture whether it has to make a record. An existing record is updated
    // right here and keeps its ID.
    request.registerRecord = record == nullptr ? 1 : 0;
    if (record != nullptr)
    {
        if ((record->flags & MetalTextureRecord::kHandedOut) != 0 && record->texture != nullptr)
        {
            if (SameShape(*texture, *record->texture))
            {
                // The queue's own reference keeps the new texture alive until the flush, even if
                // the ID is deleted or created again before then.
                texture->retain();
                m_PendingCopies.push_back({texture, request.textureID});
            }
            else
            {
                ErrorString("You are reformatting texture, after you got pointer to it (through "
                            "GetNativeTexturePtr).\nThe texture will be updated by creating new Native Texture, and "
                            "texture returned to you before will never be updated.\n");
                // A texture of another shape cannot be copied into the old object. Forgetting it
                // and clearing the flag lets the next GetNativeTexturePtr hand out the new
                // texture.
                ForgetNativeObject(request.textureID);
                record->flags &= static_cast<uint8_t>(~MetalTextureRecord::kHandedOut);
            }
        }
        // Drops the record's reference to the old texture. If it was handed out in the same shape,
        // m_NativeObjects still holds it.
        ReleaseTexture(record->texture);
        record->texture = texture;
        // The record needs a reference of its own, because the request's is released at the end of
        // CreateAndUploadTexture.
        texture->retain();
    }
    request.texture = texture;
    request.privateTexture = nullptr;
    // The CPU cannot write private memory, so a shared texture from the same descriptor takes the
    // upload. FinishTexture copies it over and puts the private texture back into request.texture.
    if (texture->storageMode() == MTLStorageMode::Private)
    {
        descriptor->storageMode = MTLStorageMode::Shared;
        request.privateTexture = texture;
        request.texture = NewMetalTexture(*descriptor, false);
    }
    MTLRelease(descriptor);
    // If the staging texture could not be made, privateTexture is still set and
    // ReleaseRequestTextures drops it.
    return request.texture != nullptr;
}

void TexturesMetal::UploadTextureData(TextureCreationRequestMetal& request)
{
    using namespace TexturesMetalCpp;
    request.bytesUploaded = 0;
    if (request.texture == nullptr || request.data == nullptr)
        return;
    MTLTexture& texture = *request.texture;
    const bool arrayed = request.dimension == kTexDim2DArray || request.dimension == kTexDimCubeArray;
    const uint32_t depth = arrayed ? 1 : std::max(request.depth, 1u);
    const int32_t requested = request.requestedFormat, stored = request.storedFormat;
    // Compares the legacy formats, so two formats that share one are uploaded without conversion.
    const bool converting = GetLegacyTextureFormat(requested) != GetLegacyTextureFormat(stored);
    const bool pvrtc = IsPVRTCFormat(stored);
    std::vector<uint8_t> converted;
    for (uint32_t slice = 0; slice < GetMetalTextureSliceCount(texture); ++slice)
    {
        // Each slice starts at its own offset. Within a slice the levels follow each other without
        // gaps, and levels cut by ClampedMipCount are passed over by this jump to the next slice.
        const uint8_t* source = static_cast<const uint8_t*>(request.data) + slice * request.sliceSize;
        if (converting)
            converted.assign(ComputeImageSize(static_cast<int32_t>(request.width), static_cast<int32_t>(request.height),
                                              stored),
                             0);
        for (uint32_t level = 0; level < request.mipCount; ++level)
        {
            const int32_t width = static_cast<int32_t>(std::max(1u, request.width >> level));
            const int32_t height = static_cast<int32_t>(std::max(1u, request.height >> level));
            const uint32_t levelDepth = std::max(1u, depth >> level);
            const size_t imageBytes = ComputeImageSize(width, height, stored);
            // Source and destination sizes differ while converting: the source advances by the
            // requested format's size, the upload uses the stored format's.
            const size_t sourceBytes = converting ? ComputeImageSize(width, height, requested) : imageBytes;
            // Metal expects a pitch of 0 for PVRTC data, which is not laid out in rows of blocks.
            const size_t rowPitch = pvrtc ? 0 : RowBytes(width, stored);
            const size_t imagePitch = pvrtc ? 0 : imageBytes;
            // A 3D level is uploaded one depth layer at a time, and the number of layers halves
            // with each level: a depth of 8 gives 8, 4, 2, 1.
            for (uint32_t z = 0; z < levelDepth; ++z)
            {
                const uint8_t* bytes = source;
                if (converting)
                {
                    converted.resize(std::max(converted.size(), imageBytes));
                    if (ConvertLevel(requested, stored, source, converted.data(), width, height))
                        bytes = converted.data();
                    else
                        bytes = nullptr;
                }
                if (bytes != nullptr)
                    texture.replaceRegion({{0, 0, z}, {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1}},
                                          level, slice, bytes, rowPitch, imagePitch);
                request.bytesUploaded += imageBytes;
                // Advances even if the conversion failed, so that one bad image does not shift the
                // ones after it.
                source += sourceBytes;
            }
        }
    }
}

MTLBlitCommandEncoder* TexturesMetal::BeginBlit()
{
    if (m_Context == nullptr)
        return nullptr;
    // A command buffer has one open encoder at a time, so the render pass is ended through its
    // owner before a blit encoder is asked for. On a non-null result the caller must call
    // EndBlitEncoder.
    if (m_Context->GetRenderEncoder() != nullptr && m_Context->GetOwner() != nullptr)
        m_Context->GetOwner()->EndCurrentRenderPass(true);
    return m_Context->GetBlitEncoder();
}

void TexturesMetal::FinishTexture(TextureCreationRequestMetal& request)
{
    using namespace TexturesMetalCpp;
    // PVRTC and ASTC textures are left in the layout they were uploaded in.
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    if (device != nullptr && !IsPVRTCFormat(request.storedFormat) && !IsASTCFormat(request.storedFormat))
        device->OptimizeTextureForGPUAccess(request.texture);
    // Without a staging texture the upload went straight into the final texture and nothing is
    // left to copy.
    if (request.privateTexture == nullptr || request.texture == nullptr)
        return;
    if (MTLBlitCommandEncoder* blit = BeginBlit())
    {
        CopyMetalTextureContents(*blit, *request.texture, *request.privateTexture);
        m_Context->EndBlitEncoder();
    }
    TexturesMetalCpp::ReleaseTexture(request.texture);
    // The final texture takes the place of the staging one, so RegisterCreatedTexture records the
    // private texture and the release at the end finds a single reference.
    request.texture = request.privateTexture;
    request.privateTexture = nullptr;
}

void TexturesMetal::RegisterCreatedTexture(TextureCreationRequestMetal& request)
{
    // A re-created texture skips this, since CreateTexture has already put it into the existing
    // record.
    if (request.registerRecord == 0 || request.texture == nullptr)
        return;
    GfxResourceIDMap& map = TexturesMetalCpp::TextureMap();
    // An ID beyond the map's range gets no record. The texture then goes away with the request's
    // reference.
    if (request.textureID > GfxResourceIDMap::kMaxResourceID)
    {
        map.SetResource(request.textureID, nullptr);
        return;
    }
    auto* record = QUARN_NEW(MetalTextureRecord, kMemGfxDevice);
    record->texture = request.texture;
    record->texture->retain();
    map.SetResource(request.textureID, record);
    // The destructor deletes by this set, so an ID must be in it exactly while it has a record.
    m_LiveIDs.insert(request.textureID);
    request.registerRecord = 0;
}

void TexturesMetal::ReleaseRequestTextures(TextureCreationRequestMetal& request)
{
    TexturesMetalCpp::ReleaseTexture(request.privateTexture);
    MTLRelease(request.texture);
}

void TexturesMetal::CreateAndUploadTexture(TextureCreationRequestMetal& request)
{
    // The order is fixed: the upload writes the staging texture, FinishTexture swaps in the
    // private one, and registration stores what request.texture is by then. The release below also
    // runs after a failure, since a partly created request may hold a reference.
    if (CreateTexture(request))
    {
        UploadTextureData(request);
        FinishTexture(request);
        RegisterCreatedTexture(request);
    }
    ReleaseRequestTextures(request);
}

void TexturesMetal::UploadSubData2D(TextureID id, const void* data, int32_t level, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t format)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr || record->texture == nullptr || data == nullptr || width <= 0 || height <= 0)
        return;
    // The data must be tightly packed in the given format, with no padding between rows.
    const size_t rowBytes = TexturesMetalCpp::RowBytes(width, format);
    const MTLRegion region{{static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0},
                           {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1}};
    // A shared texture is written in place. Any other storage mode takes the path through a
    // staging texture of just the rectangle's size.
    if (record->texture->storageMode() == MTLStorageMode::Shared)
    {
        record->texture->replaceRegion(region, static_cast<uint32_t>(level), 0, data, rowBytes);
        return;
    }
    MTLTextureDescriptor* descriptor =
        MakeMetalTextureDescriptor(kTexDim2D, GetMetalPixelFormat(format), static_cast<uint32_t>(width),
                                   static_cast<uint32_t>(height), 1, 1);
    MTLTexture* staging = NewMetalTexture(*descriptor, false);
    MTLRelease(descriptor);
    if (staging == nullptr)
        return;
    // The staging texture is filled from its corner and the blit applies the offset: a 16 x 16
    // update at (32, 8) goes from (0, 0) in staging to (32, 8) in the level.
    staging->replaceRegion({{}, region.size}, 0, 0, data, rowBytes);
    if (MTLBlitCommandEncoder* blit = BeginBlit())
    {
        blit->copyFromTexture(staging, 0, 0, MTLOrigin{}, region.size, record->texture, 0,
                              static_cast<uint32_t>(level), region.origin);
        m_Context->EndBlitEncoder();
    }
    MTLRelease(staging);
}

void TexturesMetal::DeleteTexture(TextureID id)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
        return;
    // The table of handed-out objects has a reference of its own, which would otherwise outlive
    // the record that leads to it.
    if ((record->flags & MetalTextureRecord::kHandedOut) != 0)
        ForgetNativeObject(id.m_ID);
    TexturesMetalCpp::ReleaseTexture(record->texture);
    TexturesMetalCpp::ReleaseTexture(record->resolvedTexture);
    QUARN_DELETE(record, kMemGfxDevice);
    // From here on GetRecord returns null for the ID, so a copy still queued for it is dropped by
    // the next flush without being carried out.
    TexturesMetalCpp::TextureMap().SetResource(id.m_ID, nullptr);
    m_LiveIDs.erase(id.m_ID);
}

// Gives the target the source's texture by swapping the two entries and then deleting the source.
// If 5 holds A and 9 holds B, the swap leaves B in 5 and A in 9, and deleting 9 removes A.
bool TexturesMetal::MoveTexture(TextureID target, TextureID source)
{
    GfxResourceIDMap& map = TexturesMetalCpp::TextureMap();
    if (target.m_ID > GfxResourceIDMap::kMaxResourceID || source.m_ID > GfxResourceIDMap::kMaxResourceID)
    {
        // Reports the IDs out of range. The source keeps its texture: deleting it would lose it.
        map.SwapResources(target.m_ID, source.m_ID);
        return false;
    }
    map.SwapResources(target.m_ID, source.m_ID);
    // After the swap either ID may be empty, for example when the target had no texture, so
    // membership is set anew from the map.
    for (uint32_t id : {target.m_ID, source.m_ID})
    {
        if (map.GetResource(id) != nullptr)
            m_LiveIDs.insert(id);
        else
            m_LiveIDs.erase(id);
    }
    {
        // The handed-out objects are keyed by ID: they follow their records.
        std::lock_guard<std::mutex> lock(m_NativeMutex);
        // Both entries are taken out before either is put back, so the new keys cannot collide.
        // The table must follow the swap, or the delete below would forget the wrong object.
        auto fromTarget = m_NativeObjects.extract(target.m_ID);
        auto fromSource = m_NativeObjects.extract(source.m_ID);
        if (!fromSource.empty())
        {
            fromSource.key() = target.m_ID;
            m_NativeObjects.insert(std::move(fromSource));
        }
        if (!fromTarget.empty())
        {
            fromTarget.key() = source.m_ID;
            m_NativeObjects.insert(std::move(fromTarget));
        }
    }
    // Swaps the IDs of queued copies as well; otherwise the flush would compare them with the
    // wrong record and skip them.
    for (PendingCopy& copy : m_PendingCopies)
        copy.id = copy.id == target.m_ID ? source.m_ID : copy.id == source.m_ID ? target.m_ID : copy.id;
    // Must stay outside the block above: it may lock m_NativeMutex again through
    // ForgetNativeObject, and a std::mutex cannot be locked twice by one thread.
    DeleteTexture(source);
    return true;
}

void TexturesMetal::RegisterTexture(TextureID id, MTLTexture* texture)
{
    if (MetalTextureRecord* record = GetRecord(id))
    {
        MTLAssign(record->texture, texture);
        // The resolved texture belonged to the replaced one; SetResolvedTexture has to supply a
        // new one if it is needed.
        MTLRelease(record->resolvedTexture);
        return;
    }
    GfxResourceIDMap& map = TexturesMetalCpp::TextureMap();
    if (id.m_ID > GfxResourceIDMap::kMaxResourceID)
    {
        map.SetResource(id.m_ID, nullptr);
        return;
    }
    auto* record = QUARN_NEW(MetalTextureRecord, kMemGfxDevice);
    MTLAssign(record->texture, texture);
    map.SetResource(id.m_ID, record);
    m_LiveIDs.insert(id.m_ID);
}

void TexturesMetal::SetResolvedTexture(TextureID id, MTLTexture* texture)
{
    // An ID without a record is ignored, so the texture has to be registered before its resolved
    // texture is set.
    if (MetalTextureRecord* record = GetRecord(id))
        MTLAssign(record->resolvedTexture, texture);
}

void TexturesMetal::ReplaceRegisteredTexture(TextureID id, MTLTexture* oldTexture, MTLTexture* newTexture)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
        return;
    // The old pointer tells which of the two places to update. If neither holds it, the record has
    // moved on and stays as it is.
    if (record->texture == oldTexture)
        MTLAssign(record->texture, newTexture);
    else if (record->resolvedTexture == oldTexture)
        MTLAssign(record->resolvedTexture, newTexture);
}

// Returns one stable object per ID: later calls give the same pointer even after the texture was
// re-created in the same shape. The table owns the reference, and null means the ID has no record.
MTLTexture* TexturesMetal::GetNativeTexturePtr(TextureID id)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
        return nullptr;
    // May differ from record->texture, which can be a newer texture whose contents reach this
    // object in FlushNativeTextureCopies.
    if ((record->flags & MetalTextureRecord::kHandedOut) != 0)
        return FindNativeObject(id.m_ID);
    // The flag makes CreateTexture preserve the object on re-creation and DeleteTexture forget it,
    // so it must be set together with the table entry.
    record->flags |= MetalTextureRecord::kHandedOut;
    std::lock_guard<std::mutex> lock(m_NativeMutex);
    MTLTexture*& slot = m_NativeObjects[id.m_ID];
    MTLAssign(slot, record->texture);
    return slot;
}

MTLTexture* TexturesMetal::FindNativeObject(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_NativeMutex);
    auto found = m_NativeObjects.find(id);
    // The pointer comes back without a reference for the caller; it is valid while the table entry
    // exists.
    return found != m_NativeObjects.end() ? found->second : nullptr;
}

void TexturesMetal::ForgetNativeObject(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_NativeMutex);
    auto found = m_NativeObjects.find(id);
    if (found == m_NativeObjects.end())
        return;
    MTLRelease(found->second);
    m_NativeObjects.erase(found);
}

void TexturesMetal::FlushNativeTextureCopies()
{
    // Without a context the queue is kept, and its references are released by a later flush or the
    // destructor.
    if (m_PendingCopies.empty() || m_Context == nullptr)
        return;
    std::vector<PendingCopy> pending;
    // Emptying the member first means that a nested call returns at once and that no copy is
    // handled twice.
    pending.swap(m_PendingCopies);
    MTLBlitCommandEncoder* blit = m_Context->GetBlitEncoder();
    for (PendingCopy& copy : pending)
    {
        const MetalTextureRecord* record = GetRecord(TextureID(copy.id));
        MTLTexture* handedOut = FindNativeObject(copy.id);
        // A texture created twice before the flush has two entries, and the record matches the
        // later one alone, so the outdated copy is skipped. Entries whose ID was deleted or whose
        // object was forgotten are skipped too.
        if (blit != nullptr && record != nullptr && record->texture == copy.texture && handedOut != nullptr)
            for (uint32_t slice = 0; slice < GetMetalTextureSliceCount(*handedOut); ++slice)
                for (uint32_t level = 0; level < handedOut->mipmapLevelCount(); ++level)
                {
                    const MTLSize size{std::max(1u, handedOut->width() >> level),
                                       std::max(1u, handedOut->height() >> level),
                                       std::max(1u, handedOut->depth() >> level)};
                    blit->copyFromTexture(copy.texture, slice, level, MTLOrigin{}, size, handedOut, slice, level,
                                          MTLOrigin{});
                }
        // Drops the queue's reference whether or not the copy was made, to balance the retain in
        // CreateTexture.
        MTLRelease(copy.texture);
    }
    m_Context->EndBlitEncoder();
}
