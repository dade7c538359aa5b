// Texture copies on the Metal device over the stand-in: copy pairs and their limits, the blit
// copies of the three copy forms with the levels both textures have, the clone a format-changing
// copy makes once, PVRTC regions, mip generation, labels and the plug-in texture update events.
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/MetalTextureCopies.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace MetalTextureCopiesTests
{
// The fixture keeps a reference to each texture it makes and the IDs it registers, so a test body
// can leave at a failed ASSERT without cleaning up.
class MetalTextureCopyTest : public MetalProgramFixture
{
protected:
    void TearDown() override
    {
        for (MTLTexture*& texture : m_Textures)
            MTLRelease(texture);
        for (uint32_t id : m_IDs)
            device->UnregisterNativeTexture(TextureID(id));
        // The base teardown comes last because unregistering the IDs above still needs the device.
        MetalProgramFixture::TearDown();
    }
    // Makes a square texture whose reference stays with the fixture until TearDown, so tests use
    // the pointer but don't release it.
    MTLTexture* Texture(MTLPixelFormat format, uint32_t size, uint32_t mips = 1,
                        MTLTextureType type = MTLTextureType::Type2D, uint32_t slices = 1, uint32_t samples = 1)
    {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = type;
        descriptor.pixelFormat = format;
        descriptor.width = descriptor.height = size;
        descriptor.mipmapLevelCount = mips;
        descriptor.arrayLength = slices;
        descriptor.sampleCount = samples;
        MTLTexture* texture = GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
        m_Textures.push_back(texture);
        return texture;
    }
    // Every level of slice 0 filled with bytes starting at seed + level * 16.
    static void Fill(MTLTexture& texture, uint8_t seed)
    {
        for (uint32_t level = 0; level < texture.mipmapLevelCount(); ++level)
        {
            // The size halves with each level and stops at one texel: a 32-wide texture has 4
            // texels a side at level 3.
            const uint32_t size = std::max(1u, texture.width() >> level);
            // The byte count comes from the pixel format, so block-compressed levels are filled as
            // correctly as plain ones.
            std::vector<uint8_t> bytes(MTLPixelFormatImageBytes(texture.pixelFormat(), size, size));
            // Values wrap at 256. With seed 1, level 3 starts at 49, so neighbouring levels differ
            // and a copy from the wrong level is noticed.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(seed + level * 16 + i);
            // Metal takes a row length of 0 for PVRTC data, which isn't laid out in rows. Other
            // formats pass the bytes of one row.
            texture.replaceRegion(MTLRegion{{0, 0, 0}, {size, size, 1}}, level, 0, bytes.data(),
                                  MTLGetPixelFormatLayout(texture.pixelFormat()).pvrtc
                                      ? 0
                                      : MTLPixelFormatRowBytes(texture.pixelFormat(), size));
        }
    }
    // Registers the texture under the ID and notes the ID for TearDown. Textures the device
    // creates by upload don't pass through here, and their tests delete them by hand.
    TextureID Register(uint32_t id, MTLTexture* texture)
    {
        device->RegisterNativeTexture(TextureID(id), texture);
        m_IDs.push_back(id);
        return TextureID(id);
    }
    // The blit encoders' calls on the open main command buffer, as "name n1,n2,...".
    std::vector<std::string> BlitCalls()
    {
        std::vector<std::string> calls;
        MTLCommandBuffer* buffer = Context().GetCommandBuffer(false);
        // Without an open command buffer there are no calls to report, and the list is empty.
        if (buffer == nullptr)
            return calls;
        for (const MTLRecordedCall& call : buffer->record())
        {
            // A call with a negative encoder index has no encoder. The null pointer then fails the
            // cast below, and the call is skipped like those of other encoder kinds.
            const MTLCommandEncoder* encoder =
                call.encoder >= 0 ? buffer->encoder(static_cast<size_t>(call.encoder)) : nullptr;
            if (dynamic_cast<const MTLBlitCommandEncoder*>(encoder) == nullptr || call.name == "endEncoding")
                continue;
            std::string text = call.name;
            // The numbers are cast to integers so that the text compares exactly, with no
            // decimals. Calls gather in the open buffer, so tests that copy more than once look at
            // the last entry or the count.
            for (size_t i = 0; i < call.numbers.size(); ++i)
                text += (i == 0 ? " " : ",") + std::to_string(static_cast<int64_t>(call.numbers[i]));
            calls.push_back(text);
        }
        return calls;
    }

private:
    std::vector<MTLTexture*> m_Textures;
    std::vector<uint32_t> m_IDs;
};

TEST_F(MetalTextureCopyTest, CopyPairsAsATable)
{
    struct Case
    {
        const char* label;
        MTLTexture* source;
        MTLTexture* destination;
        uint32_t flags;
        int32_t slices, mips, extent;
        bool plain;
    };
    // The cube's six faces count as slices: against the array's 4 slices the pair gets min(6, 4) =
    // 4, and min(3, 5) = 3 levels.
    MTLTexture* cube = Texture(MTLPixelFormatRGBA8Unorm, 16, 3, MTLTextureType::TypeCube);
    MTLTexture* array = Texture(MTLPixelFormatRGBA8Unorm, 16, 5, MTLTextureType::Type2DArray, 4);
    // These two differ only in sRGB encoding. A blit would move the bytes unconverted, which the
    // pair allows only when bit 0 of the flags asks for it.
    MTLTexture* linear = Texture(MTLPixelFormatRGBA8Unorm, 16);
    MTLTexture* srgb = Texture(MTLPixelFormatRGBA8Unorm_sRGB, 16);
    MTLTexture* etc = Texture(MTLPixelFormatETC2_RGB8, 16);
    MTLTexture* pvrtc = Texture(MTLPixelFormatPVRTC_RGBA_4BPP, 16);
    const Case cases[] = {
        {"a cube into a 4-slice array", cube, array, 0, 4, 3, 1, true},
        {"RGBA8 into sRGB RGBA8 without flags bit 0: drawn", linear, srgb, 0, 1, 1, 1, false},
        {"RGBA8 into sRGB RGBA8 with flags bit 0: blit", linear, srgb, 1, 1, 1, 1, true},
        {"into a compressed destination of another format: blit", linear, etc, 0, 1, 1, 1, true},
        {"a PVRTC source: its minimum copy extent", pvrtc, etc, 0, 1, 1, 8, true},
        {"a missing source", nullptr, linear, 0, 0, 0, 0, false},
        {"a missing destination", linear, nullptr, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A pair with either side missing has zero slices, levels and extent and isn't a plain
        // copy, so loops over its counts do nothing.
        const TextureCopyPair pair(c.source, c.destination, c.flags);
        EXPECT_EQ(pair.sliceCount, c.slices);
        EXPECT_EQ(pair.mipCount, c.mips);
        EXPECT_EQ(pair.minCopyExtent, c.extent);
        EXPECT_EQ(pair.plainCopy, c.plain);
    }
}

TEST_F(MetalTextureCopyTest, PairsFromIDsTakeTheSourcesResolvedTextureAndLeaveAMissingSideEmpty)
{
    MTLTexture* multisampled = Texture(MTLPixelFormatRGBA8Unorm, 16, 1, MTLTextureType::Type2DMultisample, 1, 4);
    MTLTexture* resolved = Texture(MTLPixelFormatRGBA8Unorm, 16);
    MTLTexture* destination = Texture(MTLPixelFormatRGBA8Unorm, 16);
    Register(40, multisampled);
    // Multisampled contents can't be sampled or copied like a plain texture, so ID 40 also gets a
    // resolved texture, and the pair must pick that one as its source.
    device->GetTextures().SetResolvedTexture(TextureID(40), resolved);
    Register(41, destination);

    const TextureCopyPair pair = TextureCopyPair::FromIDs(TextureID(40), TextureID(41), 0);
    EXPECT_EQ(pair.source, resolved);
    EXPECT_EQ(pair.destination, destination);
    EXPECT_EQ(pair.destinationID, 41u);

    // ID 42 was never registered. The pair's destination ID is 0 and not 42, so it doesn't name a
    // record that isn't there.
    const TextureCopyPair missing = TextureCopyPair::FromIDs(TextureID(40), TextureID(42), 0);
    EXPECT_EQ(missing.destination, nullptr);
    EXPECT_EQ(missing.destinationID, 0u);
    EXPECT_EQ(missing.sliceCount, 0);
    EXPECT_EQ(missing.mipCount, 0);
    // Out of the map's range: reported, and that side stays empty.
    const TextureCopyPair outside = TextureCopyPair::FromIDs(TextureID(0x100000), TextureID(41), 0);
    EXPECT_EQ(outside.source, nullptr);
    EXPECT_EQ(outside.mipCount, 0);
}

TEST_F(MetalTextureCopyTest, PlainCopiesCopyTheLevelsBothTexturesHave)
{
    MTLTexture* source = Texture(MTLPixelFormatRGBA8Unorm, 32, 6);
    MTLTexture* destination = Texture(MTLPixelFormatRGBA8Unorm, 4, 4);
    Fill(*source, 1);
    TextureCopyPair pair(source, destination, 0);
    TextureCopyRequest request;
    // Level 3 of the 32-texel source is 4 x 4, the size of the destination's level 0. Five levels
    // are asked for, but the source has only levels 3, 4 and 5 left, so three are copied.
    request.sourceMip = 3;
    request.sliceCount = 1;
    request.mipCount = 5;
    request.width = request.height = 4;
    device->CopyTextureRegions(pair, request);

    // In each call the second and fourth numbers are the source and destination level, and the
    // eighth to tenth the size, which halves from 4 to 1.
    const std::vector<std::string> expected = {
        "copyFromTexture 0,3,0,0,0,0,0,4,4,1,0,0,0",
        "copyFromTexture 0,4,0,1,0,0,0,2,2,1,0,0,0",
        "copyFromTexture 0,5,0,2,0,0,0,1,1,1,0,0,0",
    };
    EXPECT_EQ(BlitCalls(), expected);
    for (uint32_t level = 0; level < 3; ++level)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(destination->levelBytes(level, 0), source->levelBytes(level + 3, 0));
    }
    // The destination declares a fourth level, but no source level is left for it, so it must stay
    // unwritten.
    EXPECT_TRUE(destination->levelBytes(3, 0).empty());
    // The copy ends its blit encoder itself. An encoder left open would stand in the way of the
    // next pass, as a command buffer has one open encoder at a time.
    EXPECT_EQ(Context().GetCurrentEncoder(), nullptr);
}

TEST_F(MetalTextureCopyTest, ElementCopiesUseTheLevelSizeOrTheMinimumCopyExtent)
{
    struct Case
    {
        int32_t mip;
        const char* call;
    };
    // ETC2 is stored in 4 x 4 blocks, so a copy can't be smaller than one block. Level 2 is 256 >>
    // 2 = 64 texels wide and needs no rounding.
    MTLTexture* source = Texture(MTLPixelFormatETC2_RGB8, 256, 9);
    MTLTexture* destination = Texture(MTLPixelFormatETC2_RGB8, 256, 9);
    const TextureID from = Register(50, source);
    const TextureID to = Register(51, destination);
    const Case cases[] = {
        {2, "copyFromTexture 0,2,0,2,0,0,0,64,64,1,0,0,0"},
        {7, "copyFromTexture 0,7,0,7,0,0,0,4,4,1,0,0,0"}, // 2 x 2 grows to the 4 x 4 extent
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mip);
        device->CopyTextureElement(from, 0, c.mip, to, 0, c.mip);
        ASSERT_FALSE(BlitCalls().empty());
        // The calls of the earlier case are still in the open command buffer, so only the last one
        // is compared.
        EXPECT_EQ(BlitCalls().back(), c.call);
    }
}

TEST_F(MetalTextureCopyTest, PVRTCCopiesGoWholeAndRefuseASubRegion)
{
    MTLTexture* source = Texture(MTLPixelFormatPVRTC_RGBA_4BPP, 16);
    MTLTexture* destination = Texture(MTLPixelFormatPVRTC_RGBA_4BPP, 16);
    Fill(*source, 9);
    const TextureID from = Register(60, source);
    const TextureID to = Register(61, destination);

    // A whole-texture copy is allowed for PVRTC and becomes a single blit without a message.
    device->CopyTexture(from, to);
    EXPECT_EQ(BlitCalls().size(), 1u);
    EXPECT_EQ(destination->levelBytes(0, 0), source->levelBytes(0, 0));
    EXPECT_TRUE(Printed().empty());

    // An 8 x 8 region at x = 4 is only part of the 16 x 16 texture. It is refused with one message
    // before anything is encoded, so the blit count stays at 1.
    device->CopyTextureRegion(from, 0, 0, 4, 0, 8, 8, to, 0, 0, 4, 0);
    EXPECT_EQ(BlitCalls().size(), 1u); // nothing more copied
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0],
              "Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n");
}

TEST_F(MetalTextureCopyTest, AFormatChangingRegionCopyClonesTheDestinationOnceForItsID)
{
    MTLTexture* source = Texture(MTLPixelFormatRGBA8Unorm, 8);
    MTLTexture* destination = Texture(MTLPixelFormatRGBA8Unorm_sRGB, 8);
    Fill(*source, 3);
    const TextureID from = Register(70, source);
    const TextureID to = Register(71, destination);

    // The region covers the whole texture, but the formats differ in sRGB encoding, so the device
    // puts a clone of the destination with another usage in the record and copies the bytes into
    // that.
    device->CopyTextureRegion(from, 0, 0, 0, 0, 8, 8, to, 0, 0, 0, 0);
    // From here on the ID leads to the clone. The test's own destination pointer is no longer what
    // the device writes to, so the checks go through the record.
    MTLTexture* clone = TexturesMetal::GetRecord(to)->texture;
    ASSERT_NE(clone, destination);
    EXPECT_EQ(clone->pixelFormat(), MTLPixelFormatRGBA8Unorm_sRGB);
    EXPECT_NE(clone->descriptor().usage & 0x10u, 0u);
    EXPECT_EQ(clone->levelBytes(0, 0), source->levelBytes(0, 0));

    // The texels at (2, 2) go to (0, 0), which makes the destination differ from the source. The
    // check after the whole-texture copy depends on that difference.
    device->CopyTextureRegion(from, 0, 0, 2, 2, 4, 4, to, 0, 0, 0, 0);
    EXPECT_EQ(TexturesMetal::GetRecord(to)->texture, clone); // the clone serves every later copy
    // The whole-texture copy of the same pair is drawn (the layer draws no pixels): no blit copy
    // brings the source's bytes over the region the last copy wrote.
    const std::vector<uint8_t> before = TexturesMetal::GetRecord(to)->texture->levelBytes(0, 0);
    // If both were equal here, unchanged bytes after the next copy would not show that no blit
    // took place.
    ASSERT_NE(before, source->levelBytes(0, 0));
    device->CopyTexture(from, to);
    EXPECT_EQ(TexturesMetal::GetRecord(to)->texture->levelBytes(0, 0), before);
    size_t draws = 0;
    // Counts the draws over the whole command buffer. Exactly one means that the whole-texture
    // copy drew once and the two region copies not at all.
    for (const MTLRecordedCall& call : Context().GetCommandBuffer(true)->record())
        draws += call.name == "drawIndexedPrimitives" ? 1 : 0;
    EXPECT_EQ(draws, 1u);
}

TEST_F(MetalTextureCopyTest, AFormatChangingCopyReachesDestinationLevelsBelowTheSourceLevels)
{
    MTLTexture* source = Texture(MTLPixelFormatRGBA8Unorm, 2);
    MTLTexture* destination = Texture(MTLPixelFormatRGBA8Unorm_sRGB, 8, 4);
    Fill(*source, 5);
    const TextureID from = Register(72, source);
    const TextureID to = Register(73, destination);
    // The source has one level, so the pair's level count is min(1, 4) = 1. Destination level 2,
    // which is 8 >> 2 = 2 texels wide, must still be reached: the count must not limit which level
    // is written.
    device->CopyTextureRegion(from, 0, 0, 0, 0, 2, 2, to, 0, 2, 0, 0);
    EXPECT_EQ(TexturesMetal::GetRecord(to)->texture->levelBytes(2, 0), source->levelBytes(0, 0));
}

TEST_F(MetalTextureCopyTest, LabelsOfTexturesAndSurfaces)
{
    MTLTexture* multisampled = Texture(MTLPixelFormatRGBA8Unorm, 16, 1, MTLTextureType::Type2DMultisample, 1, 4);
    MTLTexture* resolved = Texture(MTLPixelFormatRGBA8Unorm, 16);
    MTLTexture* plain = Texture(MTLPixelFormatRGBA8Unorm, 16);
    Register(80, multisampled);
    // Once a resolved texture is attached, one name labels two Metal textures, and the suffixes
    // tell them apart. A texture without one gets the bare name.
    device->GetTextures().SetResolvedTexture(TextureID(80), resolved);
    Register(81, plain);
    device->SetTextureName(TextureID(80), "Foo");
    device->SetTextureName(TextureID(81), "Bar");
    device->SetTextureName(TextureID(82), "Nothing"); // no record: nothing happens
    EXPECT_EQ(multisampled->label, "Foo MSAA");
    EXPECT_EQ(resolved->label, "Foo MSAA resolved");
    EXPECT_EQ(plain->label, "Bar");

    // Four samples give the surface a multisampled and a resolved texture, labelled by the same
    // rule as textures with an ID.
    RenderSurfaceMetal* surface = MakeSurface("S", true, 32, 32, 4);
    device->SetRenderSurfaceName(surface, "Target");
    EXPECT_EQ(surface->texture->label, "Target MSAA");
    EXPECT_EQ(surface->resolvedTexture->label, "Target MSAA resolved");
}

TEST_F(MetalTextureCopyTest, MipGenerationNeedsTheMipMapFlag)
{
    RenderSurfaceMetal* surface = MakeSurface("M", true);
    // Without the flag the call has to encode nothing, since the surface isn't marked as having
    // levels to fill.
    device->GenerateMips(surface);
    EXPECT_TRUE(BlitCalls().empty());
    surface->flags |= kSurfaceMipMapped;
    device->GenerateMips(surface);
    EXPECT_EQ(BlitCalls(), std::vector<std::string>{"generateMipmapsForTexture"});
    // A null surface is accepted, and the call simply has to return.
    device->GenerateMips(nullptr);
}

// What the plug-in callback saw and what it should answer. The callback is a plain function
// without a context argument, so this state has to be reachable from outside the test body.
struct PluginLog
{
    std::vector<int32_t> events;
    std::vector<uint32_t> fields; // format, width, height, bytes per pixel at the begin event
    const void* data = nullptr;   // handed back at the begin event
    int32_t layout = 0;
};
PluginLog& Log()
{
    static PluginLog log;
    return log;
}

// Stands in for a plug-in. It records each event, and at a begin event, 7 for layout 0 or 9 for
// layout 1, it also reads the request's fields and supplies the pixels. The end events 8 and 10
// are only recorded.
void Plugin(int32_t event, void* structure)
{
    PluginLog& log = Log();
    log.events.push_back(event);
    auto* bytes = static_cast<uint8_t*>(structure);
    if (event != 7 && event != 9)
        return;
    const PluginTextureUpdateLayout& layout = kPluginTextureUpdateLayouts[log.layout];
    for (uint32_t at : {layout.format, layout.width, layout.height, layout.bytesPerPixel})
    {
        uint32_t value;
        // The layout's offsets count from the start of the record, but the callback is handed a
        // pointer to the data field, so that field's own offset is taken off. Copying with memcpy
        // avoids relying on alignment.
        std::memcpy(&value, bytes + at - kPluginTextureUpdateDataOffset, sizeof(value));
        log.fields.push_back(value);
    }
    // The data field is the first thing at the given pointer. The device reads the pixel address
    // from it once the begin event returns, so the pixels must stay alive until the whole call
    // ends.
    std::memcpy(bytes, &log.data, sizeof(log.data));
}

TEST_F(MetalTextureCopyTest, PluginTextureUpdatesAsATable)
{
    MTLTexture* texture = Texture(MTLPixelFormatRGBA8Unorm, 2);
    Register(90, texture);
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        const char* label;
        int32_t layout;
        uint32_t id;
        std::vector<int32_t> events;
    };
    // ID 91 is never registered. Without a texture to update the plug-in must not be called at
    // all, not even for the begin event.
    const Case cases[] = {
        {"layout 0", 0, 90, {7, 8}},
        {"layout 1", 1, 90, {9, 10}},
        {"layout 0 without a texture", 0, 91, {}},
        {"layout 1 without a texture", 1, 91, {}},
    };
    const int32_t rgba8 = GetGraphicsFormatFromMetal(MTLPixelFormatRGBA8Unorm);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The log outlives a case, so it is reset to keep events and fields of the previous case
        // out of this one's comparison.
        Log() = PluginLog();
        Log().layout = c.layout;
        Log().data = pixels;
        uint8_t record[48] = {};
        record[0] = static_cast<uint8_t>(c.layout);
        std::memset(record + 8, 0xFF, 8); // a stale data pointer is cleared before the first call
        // The place of the texture ID in the record depends on the layout, so its offset comes
        // from the same table the device's fields are described by.
        const uint32_t idAt = kPluginTextureUpdateLayouts[c.layout].textureID;
        std::memcpy(record + idAt, &c.id, sizeof(c.id));
        // Zeroes the texture before each case, so pixels from the previous case can't pass for
        // this update. A row is 2 texels of 4 bytes, 8 in all.
        texture->replaceRegion(MTLRegion{{0, 0, 0}, {2, 2, 1}}, 0, 0, std::vector<uint8_t>(16, 0).data(), 8);
        device->IssuePluginCustomTextureUpdate(&Plugin, record);
        EXPECT_EQ(Log().events, c.events);
        if (c.events.empty())
            continue;
        // The fields are the graphics format, width 2, height 2 and 4 bytes a pixel. Only four
        // entries also means that the begin event came once.
        EXPECT_EQ(Log().fields, (std::vector<uint32_t>{static_cast<uint32_t>(rgba8), 2, 2, 4}));
        EXPECT_EQ(texture->levelBytes(0, 0), std::vector<uint8_t>(pixels, pixels + 16));
    }
}

TEST_F(MetalTextureCopyTest, TheNativePointerStaysAcrossSameShapeUploads)
{
    const uint8_t pixels[64] = {};
    device->UploadTexture2D(TextureID(95), kTexDim2D, pixels, sizeof(pixels), 4, 4,
                            GetGraphicsFormatFromMetal(MTLPixelFormatRGBA8Unorm), 1, 0, 0);
    void* first = device->GetNativeTexturePointer(TextureID(95));
    ASSERT_NE(first, nullptr);
    // An upload of the same size, format and level count must reuse the Metal texture, because
    // code that was given the native pointer may go on using it.
    device->UploadTexture2D(TextureID(95), kTexDim2D, pixels, sizeof(pixels), 4, 4,
                            GetGraphicsFormatFromMetal(MTLPixelFormatRGBA8Unorm), 1, 0, 0);
    EXPECT_EQ(device->GetNativeTexturePointer(TextureID(95)), first);
    // The upload created this texture under its ID without the fixture's Register, so TearDown
    // doesn't know of it.
    device->DeleteTexture(TextureID(95));
}

TEST_F(MetalTextureCopyTest, NativeObjectsAreTheMetalDeviceAndABuffersMetalBuffer)
{
    EXPECT_EQ(device->GetNativeGfxDevice(), GetMetalGlobals().device);
    EXPECT_EQ(device->GetNativeBufferPointer(nullptr), nullptr);
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* buffer = device->CreateBuffer(desc);
    // The size is given without any data, and the buffer must still have a Metal buffer behind it
    // for the checks below.
    device->SetBufferData(buffer, nullptr, 64);
    // The native pointer is the buffer of the current allocation, so it is compared with the
    // allocation read at the same moment.
    EXPECT_EQ(device->GetNativeBufferPointer(buffer), static_cast<BufferMetal*>(buffer)->GetAllocation().buffer);
    EXPECT_NE(device->GetNativeBufferPointer(buffer), nullptr);
    device->ReleaseBuffer(buffer);
}
} // namespace MetalTextureCopiesTests
