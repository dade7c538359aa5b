// The Metal device's textures over the stand-in, read back from the textures' level images: level
// counts, conversions, strides, handed-out native objects, deletion, region updates into private
// storage, the asynchronous steps.
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceMetal/MetalHeapAllocator.h"
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace TexturesMetalTests
{
using Bytes = std::vector<uint8_t>;

// These are the engine's format numbers, given to the uploads and to ComputeImageSize. They are
// not the MTLPixelFormat values the textures end up with: kRGB8, for one, is stored as RGBA8Unorm.
constexpr int32_t kRGB8 = 7;
constexpr int32_t kRGBA8 = 8;
constexpr int32_t kPVRTC4 = 113;
constexpr int32_t kASTC4x4 = 130;

// Multiplying by 7 alone would repeat every 256 bytes. The (i >> 8) term shifts each further block
// by one: with seed 3 byte 0 is 3 and byte 256 is 4, so data taken from a wrong offset does not
// match.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// The bytes of a whole chain of one slice, level by level.
size_t ChainBytes(int32_t format, int32_t width, int32_t height, int32_t levels)
{
    // A 16 x 8 RGBA8 chain of 5 levels adds up to 512 + 128 + 32 + 8 + 4 = 684 bytes. Each side is
    // clamped to 1 on its own, as the shorter one reaches zero first.
    size_t total = 0;
    for (int32_t level = 0; level < levels; ++level)
        total += ComputeImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return total;
}

class MetalTextureTest : public MetalFrameTest
{
protected:
    void TearDown() override
    {
        // An ID may be listed twice or already be deleted by its test, so this relies on deleting
        // an ID without a record doing nothing. The count after it is a leak check: a texture
        // uploaded under an ID that did not pass through ID() has to be deleted by the test
        // itself.
        for (uint32_t id : m_IDs)
            device->DeleteTexture(TextureID(id));
        EXPECT_EQ(device->GetTextures().GetLiveTextureCount(), 0u);
        MetalFrameTest::TearDown();
    }
    TextureID ID(uint32_t id)
    {
        // Recording happens when the ID is made, so a test wraps the first use in ID() and can
        // name the texture with a plain TextureID afterwards.
        m_IDs.push_back(id);
        return TextureID(id);
    }
    static MTLTexture* TextureOf(TextureID id)
    {
        // Null means either no record or a record without a texture. Tests that must tell the two
        // apart ask GetRecord directly.
        MetalTextureRecord* record = TexturesMetal::GetRecord(id);
        return record != nullptr ? record->texture : nullptr;
    }
    void Restart(const MTLDeviceProfile& profile)
    {
        // The old device goes first, then the capabilities are reset and the profile is set, so
        // that StartDevice works from the new profile. Capabilities a test overrides by hand are
        // lost here and must be set after this call.
        QUARN_DELETE(device, kMemGfxDevice);
        device = nullptr;
        GetGraphicsCaps().Reset();
        MTLSetSystemDeviceProfile(&profile);
        StartDevice();
    }
    // Opens and ends a render encoder on the back buffer.
    void EndARenderEncoder()
    {
        // The draw preparation is what opens the encoder. Ending it gives the device the point at
        // which it carries out pending copies into handed-out objects.
        device->BeforeDrawCall();
        device->EndCurrentRenderPass(true);
    }

private:
    std::vector<uint32_t> m_IDs;
};

TEST_F(MetalTextureTest, CreationByKindAndFormatAsATable)
{
    struct Case
    {
        // The mips field is the count asked for and levels the count the texture must end up with.
        // The last three fields are expectations too.
        const char* what;
        TextureDimension dim;
        int32_t format, size, mips;
        uint32_t levels;
        MTLPixelFormat pixelFormat;
        MTLTextureType type;
    };
    // A 256-texel side has 9 levels. ASTC loses 2 x 2 and 1 x 1, which are smaller than its block,
    // and keeps 7; the PVRTC cube counts 256 down to 16, which is 5; PVRTC 2D goes on to 8, which
    // is 6. A 16-texel side has only 5 levels to give, whatever is asked.
    const Case cases[] = {
        {"ASTC 4x4 drops its two smallest levels", kTexDim2D, kASTC4x4, 256, 9, 7, MTLPixelFormatASTC_4x4_LDR,
         MTLTextureType::Type2D},
        {"uncompressed keeps the whole chain", kTexDim2D, kRGBA8, 256, 9, 9, MTLPixelFormatRGBA8Unorm,
         MTLTextureType::Type2D},
        {"4-bit PVRTC cube stops at 16 x 16", kTexDimCube, kPVRTC4, 256, 9, 5, MTLPixelFormatPVRTC_RGB_4BPP,
         MTLTextureType::TypeCube},
        {"4-bit PVRTC 2D stops at its 8 x 8 block", kTexDim2D, kPVRTC4, 256, 9, 6, MTLPixelFormatPVRTC_RGB_4BPP,
         MTLTextureType::Type2D},
        {"more levels than the chain: clamped", kTexDim2D, kRGBA8, 16, 12, 5, MTLPixelFormatRGBA8Unorm,
         MTLTextureType::Type2D},
        {"RGB 8-bit stored as RGBA", kTexDim2D, kRGB8, 8, 1, 1, MTLPixelFormatRGBA8Unorm, MTLTextureType::Type2D},
    };
    uint32_t next = 100;
    for (const Case& c : cases)
    {
        const TextureID id = ID(next++);
        // The data covers the levels asked for, not those kept, because that is the layout the
        // caller hands over. For a cube this is also the distance from one face to the next, so
        // dropped levels still count in it.
        const size_t chain = ChainBytes(c.format, c.size, c.size, c.mips);
        const size_t faces = c.dim == kTexDimCube ? 6 : 1;
        const Bytes data = Pattern(chain * faces, 3);
        if (c.dim == kTexDimCube)
            device->UploadTextureCube(id, data.data(), static_cast<uint32_t>(data.size()),
                                      static_cast<uint32_t>(chain), c.size, c.format, c.mips, 0);
        else
            device->UploadTexture2D(id, kTexDim2D, data.data(), static_cast<uint32_t>(data.size()), c.size, c.size,
                                    c.format, c.mips, 0, 0);
        MTLTexture* texture = TextureOf(id);
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(texture->mipmapLevelCount(), c.levels) << c.what;
        EXPECT_EQ(texture->pixelFormat(), c.pixelFormat) << c.what;
        EXPECT_EQ(texture->textureType(), c.type) << c.what;
        EXPECT_EQ(texture->storageMode(), MTLStorageMode::Shared) << c.what;
    }
}

TEST_F(MetalTextureTest, AnEmptySizeCreatesNothing)
{
    // The data is valid for a 4 x 4 texture, so the zero side is the only reason left for creating
    // nothing.
    const Bytes data = Pattern(64, 1);
    for (auto [width, height] : {std::pair{0, 4}, std::pair{4, 0}})
        device->UploadTexture2D(ID(120), kTexDim2D, data.data(), 64, width, height, kRGBA8, 1, 0, 0);
    EXPECT_EQ(TexturesMetal::GetRecord(TextureID(120)), nullptr);
    EXPECT_EQ(device->GetTextures().GetLiveTextureCount(), 0u);
}

TEST_F(MetalTextureTest, EveryLevelAndSliceHoldsTheBytesUploadedForIt)
{
    // 2D with mips, a cube, a 3D texture and a 2D array: each level image equals its part of the data.
    const Bytes mips = Pattern(ChainBytes(kRGBA8, 16, 8, 5), 11);
    device->UploadTexture2D(ID(130), kTexDim2D, mips.data(), static_cast<uint32_t>(mips.size()), 16, 8, kRGBA8, 5, 0,
                            0);
    // The offset runs through the chain as 0, 512, 640, 672 and 680, with each level directly
    // after the one before.
    size_t at = 0;
    for (uint32_t level = 0; level < 5; ++level)
    {
        // At level 4 the height 8 >> 4 would be 0; the clamp makes the last level 1 x 1 and 4
        // bytes long.
        const size_t size = ComputeImageSize(std::max(1, 16 >> level), std::max(1, 8 >> level), kRGBA8);
        EXPECT_EQ(TextureOf(TextureID(130))->levelBytes(level, 0), Bytes(mips.begin() + at, mips.begin() + at + size))
            << level;
        at += size;
    }

    // One 4 x 4 face is 64 bytes, and face n of the upload must land in slice n of the texture.
    const size_t face = ChainBytes(kRGBA8, 4, 4, 1);
    const Bytes cube = Pattern(face * 6, 5);
    device->UploadTextureCube(ID(131), cube.data(), static_cast<uint32_t>(cube.size()), static_cast<uint32_t>(face), 4,
                              kRGBA8, 1, 0);
    for (uint32_t slice = 0; slice < 6; ++slice)
        EXPECT_EQ(TextureOf(TextureID(131))->levelBytes(0, slice),
                  Bytes(cube.begin() + slice * face, cube.begin() + (slice + 1) * face))
            << slice;

    const Bytes volume = Pattern(4 * 4 * 3 * 4 + 2 * 2 * 1 * 4, 9); // level 0 of depth 3, level 1 of depth 1
    device->UploadTexture3D(ID(132), volume.data(), static_cast<uint32_t>(volume.size()), 4, 4, 3, kRGBA8, 2);
    MTLTexture* texture3D = TextureOf(TextureID(132));
    ASSERT_NE(texture3D, nullptr);
    EXPECT_EQ(texture3D->textureType(), MTLTextureType::Type3D);
    EXPECT_EQ(texture3D->depth(), 3u);
    // A 3D level is read as a single slice 0 holding all its depth layers: 4 x 4 x 3 texels make
    // 192 bytes, and the 2 x 2 x 1 level takes the last 16.
    EXPECT_EQ(texture3D->levelBytes(0, 0), Bytes(volume.begin(), volume.begin() + 192));
    EXPECT_EQ(texture3D->levelBytes(1, 0), Bytes(volume.begin() + 192, volume.end()));

    // Level 0 is 256 bytes and level 1 is 64, so with the padding a slice starts every 332 bytes.
    // Taking the stride from the level sizes instead would read slice 1 from byte 320, inside the
    // padding.
    const size_t slice = ChainBytes(kRGBA8, 8, 8, 2) + 12; // slices padded apart
    const Bytes array = Pattern(slice * 3, 13);
    device->UploadTexture2DArray(ID(133), array.data(), slice, 8, 8, 3, kRGBA8, 2, 0);
    MTLTexture* arrayTexture = TextureOf(TextureID(133));
    ASSERT_NE(arrayTexture, nullptr);
    EXPECT_EQ(arrayTexture->textureType(), MTLTextureType::Type2DArray);
    EXPECT_EQ(arrayTexture->arrayLength(), 3u);
    for (uint32_t s = 0; s < 3; ++s)
    {
        EXPECT_EQ(arrayTexture->levelBytes(0, s), Bytes(array.begin() + s * slice, array.begin() + s * slice + 256));
        EXPECT_EQ(arrayTexture->levelBytes(1, s),
                  Bytes(array.begin() + s * slice + 256, array.begin() + s * slice + 320));
    }
}

TEST_F(MetalTextureTest, RGBIsWidenedToRGBARowByRowAndPVRTCPassesZeroStrides)
{
    // Two rows of two texels, 6 bytes each, become rows of 8 with an alpha of 255 put after each
    // texel. The row stride given to the texture must be the widened one.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    device->UploadTexture2D(ID(140), kTexDim2D, rgb, sizeof(rgb), 2, 2, kRGB8, 1, 0, 0);
    EXPECT_EQ(TextureOf(TextureID(140))->levelBytes(0, 0),
              (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
    EXPECT_EQ(TextureOf(TextureID(140))->lastBytesPerRow(), 8u);

    // Metal wants zero for both strides when PVRTC data is written, since its blocks are not laid
    // out in rows. The bytes themselves must pass through unchanged.
    const Bytes pvrtc = Pattern(ChainBytes(kPVRTC4, 16, 16, 1), 2);
    device->UploadTexture2D(ID(141), kTexDim2D, pvrtc.data(), static_cast<uint32_t>(pvrtc.size()), 16, 16, kPVRTC4,
                            1, 0, 0);
    MTLTexture* texture = TextureOf(TextureID(141));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->lastBytesPerRow(), 0u);
    EXPECT_EQ(texture->lastBytesPerImage(), 0u);
    EXPECT_EQ(texture->levelBytes(0, 0), pvrtc);
}

TEST_F(MetalTextureTest, ACompressedFormatTheDeviceCannotSampleIsDecompressedWithTheWarning)
{
    MTLDeviceProfile withoutASTC;
    withoutASTC.name = "Apple A7 GPU";
    withoutASTC.featureSets = {0, 2, 5};
    // The capture starts after the restart, so messages logged while the device starts cannot
    // satisfy the check for the warning.
    Restart(withoutASTC);
    LogCapture capture;
    const Bytes blocks = Pattern(ChainBytes(kASTC4x4, 8, 8, 1), 4);
    device->UploadTexture2D(ID(150), kTexDim2D, blocks.data(), static_cast<uint32_t>(blocks.size()), 8, 8, kASTC4x4,
                            1, 0, 0);
    MTLTexture* texture = TextureOf(TextureID(150));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    // Four ASTC blocks of 16 bytes grow to 256 bytes of RGBA8. Only the size is checked, because
    // the blocks are pattern bytes and not an encoded picture.
    EXPECT_EQ(texture->levelBytes(0, 0).size(), 8u * 8u * 4u);
    EXPECT_TRUE(capture.HasEntryContaining("format is not supported, decompressing texture"));
}

// A plug-in keeps the pointer it was given, while a new upload gives the record a new texture. The
// device therefore goes on returning the old object and copies the new contents into it later, as
// long as both have the same shape.
TEST_F(MetalTextureTest, AHandedOutObjectIsUpdatedAtTheNextEncoderEndOrLeftStaleWhenReshaped)
{
    const TextureID id = ID(160);
    const Bytes first = Pattern(64, 1), second = Pattern(64, 90), bigger = Pattern(256, 50);
    device->UploadTexture2D(id, kTexDim2D, first.data(), 64, 4, 4, kRGBA8, 1, 0, 0);
    auto* handedOut = static_cast<MTLTexture*>(device->GetNativeTexturePointer(id));
    ASSERT_EQ(handedOut, TextureOf(id));
    // Without this reference the object could be destroyed when the device lets go of it after the
    // reshaping upload, and the later reads through handedOut would touch freed memory.
    handedOut->retain(); // the plug-in's own reference

    // An upload of the same shape still makes a new texture. Until an encoder ends, the record's
    // texture holds the second contents and the handed-out object the first.
    device->UploadTexture2D(id, kTexDim2D, second.data(), 64, 4, 4, kRGBA8, 1, 0, 0);
    EXPECT_NE(TextureOf(id), handedOut);
    EXPECT_EQ(device->GetNativeTexturePointer(id), handedOut);
    EXPECT_EQ(handedOut->levelBytes(0, 0), first); // not before the encoder ends
    EndARenderEncoder();
    EXPECT_EQ(handedOut->levelBytes(0, 0), second);
    EXPECT_EQ(device->GetTextures().GetPendingNativeCopyCount(), 0u);

    LogCapture capture;
    // An 8 x 8 image cannot be copied into the 4 x 4 object the plug-in holds, so the device logs
    // the warning and gives up the link. The next request for the pointer returns the record's
    // current texture.
    device->UploadTexture2D(id, kTexDim2D, bigger.data(), 256, 8, 8, kRGBA8, 1, 0, 0);
    EXPECT_TRUE(capture.HasEntryContaining("You are reformatting texture, after you got pointer to it"));
    EndARenderEncoder();
    EXPECT_EQ(handedOut->levelBytes(0, 0), second); // stale
    EXPECT_EQ(device->GetNativeTexturePointer(id), TextureOf(id)); // a fresh hand-out
    // Balances the retain above.
    MTLRelease(handedOut);
}

TEST_F(MetalTextureTest, DeletionOfUnknownAndOutOfRangeIDs)
{
    LogCapture capture;
    // An ID within range but never used is passed over in silence, while one past the last valid
    // ID, 1048575, is logged.
    device->DeleteTexture(TextureID(170)); // no record: nothing
    EXPECT_FALSE(capture.HasEntryContaining("Resource ID out of range"));
    device->DeleteTexture(TextureID(1048576));
    EXPECT_TRUE(capture.HasEntryContaining("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));

    MTLWaitForCompletionIdle(); // buffers earlier tests committed are let go of after their tests
    // The upload's layout blit would open a command buffer and an encoder that outlive the texture.
    GetGraphicsCapsMetal().canOptimizeContentsForGPUAccess = false;
    // The count is taken after the idle wait and the capability change, so a difference at the end
    // can only come from the upload, the hand-out and the deletion below.
    const size_t before = MTLLiveObjectCount();
    const Bytes data = Pattern(64, 1);
    // The ID is not recorded for TearDown, as its deletion is the very thing measured.
    device->UploadTexture2D(TextureID(171), kTexDim2D, data.data(), 64, 4, 4, kRGBA8, 1, 0, 0);
    device->GetNativeTexturePointer(TextureID(171));
    device->DeleteTexture(TextureID(171));
    EXPECT_EQ(TexturesMetal::GetRecord(TextureID(171)), nullptr);
    EXPECT_EQ(MTLLiveObjectCount(), before); // the texture and the handed-out entry went
}

TEST_F(MetalTextureTest, ARegionIntoPrivateStorageChangesOnlyThatRectangleOfItsLevel)
{
    MTLTexture* target = NewTexture(16, 16, 1, MTLPixelFormatRGBA8Unorm, MTLTextureType::Type2D, 5);
    ASSERT_EQ(target->storageMode(), MTLStorageMode::Private);
    std::vector<Bytes> levels;
    // Each level gets its own seed, from 0 to 160 in steps of 40, so a write into the wrong level
    // shows. These five writes are also the whole of the write count expected further down.
    for (uint32_t level = 0; level < 5; ++level)
    {
        const uint32_t side = 16u >> level;
        levels.push_back(Pattern(side * side * 4, static_cast<uint8_t>(level * 40)));
        target->replaceRegion({{0, 0, 0}, {side, side, 1}}, level, 0, levels.back().data(), side * 4);
    }
    device->RegisterNativeTexture(ID(180), target);
    // The rectangle is two texels wide and three high, and each texel repeats a value of its own,
    // so swapped rows or columns would be noticed.
    const uint8_t rect[2 * 3 * 4] = {0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB, 0xCC, 0xCC, 0xCC, 0xCC,
                                     0xDD, 0xDD, 0xDD, 0xDD, 0xEE, 0xEE, 0xEE, 0xEE, 0xFF, 0xFF, 0xFF, 0xFF};
    // The numbers after the size are level 2, position (1, 0) and extent 2 x 3.
    device->UploadTextureSubData2D(TextureID(180), rect, sizeof(rect), 2, 1, 0, 2, 3, kRGBA8, 0);

    Bytes expected = levels[2]; // level 2 is 4 x 4: columns 1 and 2 of rows 0 to 2
    // A level row is 16 bytes and the rectangle starts one texel in, so its rows land at bytes 4,
    // 20 and 36. They come from bytes 0, 8 and 16 of the tightly packed source.
    for (uint32_t row = 0; row < 3; ++row)
        memcpy(expected.data() + (row * 4 + 1) * 4, rect + row * 8, 8);
    EXPECT_EQ(target->levelBytes(2, 0), expected);
    for (uint32_t level : {0u, 1u, 3u, 4u})
        EXPECT_EQ(target->levelBytes(level, 0), levels[level]) << level;
    // Through a staging texture and a blit, not written in place.
    EXPECT_EQ(target->writeCount(), 5u);
    // The frame is finished so that the command buffer holding the blit is committed and its
    // record can be searched below.
    device->FinishFrameWithoutPresent();
    bool blitted = false;
    for (MTLCommandBuffer* buffer : Committed())
        for (const MTLRecordedCall& call : buffer->record())
            blitted |= call.name == "copyFromTexture" && call.objects.size() == 2 && call.objects[1] == target;
    EXPECT_TRUE(blitted);
    // Gives up the test's own reference only. The registration holds another until TearDown
    // deletes the ID.
    MTLRelease(target);
}

TEST_F(MetalTextureTest, RegistrationReplacesTheTextureAndKeepsTheRecord)
{
    MTLTexture* first = NewTexture(4, 4, 1, MTLPixelFormatRGBA8Unorm);
    MTLTexture* second = NewTexture(4, 4, 1, MTLPixelFormatRGBA8Unorm);
    device->RegisterNativeTexture(ID(185), first);
    // The record's address is kept to show that registering again changes the record in place, so
    // pointers to it stay good.
    MetalTextureRecord* record = TexturesMetal::GetRecord(TextureID(185));
    ASSERT_NE(record, nullptr);
    // A resolved texture is set only so that the next registration has one to clear; it belonged
    // with the former texture.
    device->GetTextures().SetResolvedTexture(TextureID(185), second);
    device->RegisterNativeTexture(TextureID(185), second);
    EXPECT_EQ(TexturesMetal::GetRecord(TextureID(185)), record);
    EXPECT_EQ(record->texture, second);
    EXPECT_EQ(record->resolvedTexture, nullptr);
    // The last two arguments are the texture expected in the record and the one to put in its
    // place.
    device->GetTextures().ReplaceRegisteredTexture(TextureID(185), second, first);
    EXPECT_EQ(record->texture, first);
    device->UnregisterNativeTexture(TextureID(185));
    EXPECT_EQ(TexturesMetal::GetRecord(TextureID(185)), nullptr);
    // A count of 1 for both is the test's own reference, so every registration and replacement
    // gave back what it took.
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(second->retainCount(), 1);
    MTLRelease(first);
    MTLRelease(second);

    LogCapture capture;
    MTLTexture* outside = NewTexture(4, 4, 1, MTLPixelFormatRGBA8Unorm);
    device->RegisterNativeTexture(TextureID(1048576), outside);
    EXPECT_TRUE(capture.HasEntryContaining("Resource ID out of range in SetResource: 1048576 (max is 1048575)"));
    // The refused registration must not keep a reference, as there is no record that could release
    // it later.
    EXPECT_EQ(outside->retainCount(), 1);
    MTLRelease(outside);
}

TEST_F(MetalTextureTest, AsynchronousCreationRegistersOnlyWhenIntegrated)
{
    // Both flags start with the opposite of the answers expected for the 2D request, so the checks
    // prove that the call wrote them. The cube is asked first and refused by the return value.
    bool inUse = true, supported = false;
    EXPECT_FALSE(device->SupportsThreadedTextureCreation(TextureID(190), kTexDimCube, 4, 4, kRGBA8, &inUse,
                                                         &supported));
    ASSERT_TRUE(device->SupportsThreadedTextureCreation(TextureID(190), kTexDim2D, 4, 4, kRGBA8, &inUse, &supported));
    EXPECT_FALSE(inUse);
    EXPECT_TRUE(supported);

    const Bytes data = Pattern(64, 21);
    // Creation goes in steps: describe, create from the description, integrate, destroy the
    // prepared object. The texture can be found under its ID only after the third.
    TextureCreationDesc* desc = device->CreateTextureCreationDesc(ID(190), kTexDim2D, data.data(), 4, 4, kRGBA8);
    PreparedTexture* prepared = nullptr;
    ASSERT_TRUE(device->CreateTextureFromDesc(desc, &prepared));
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(TexturesMetal::GetRecord(TextureID(190)), nullptr); // the map is the render thread's
    device->IntegratePreparedTexture(prepared);
    device->DestroyPreparedTexture(prepared);
    // Destroying also clears the caller's pointer, which the failing request below uses again.
    EXPECT_EQ(prepared, nullptr);
    ASSERT_NE(TextureOf(TextureID(190)), nullptr);
    EXPECT_EQ(TextureOf(TextureID(190))->levelBytes(0, 0), data);
    // The same question now reports the ID as in use, because integration gave it a record.
    ASSERT_TRUE(device->SupportsThreadedTextureCreation(TextureID(190), kTexDim2D, 4, 4, kRGBA8, &inUse, &supported));
    EXPECT_TRUE(inUse);

    // A request that fails to create frees its token and reports it.
    TextureCreationDesc* empty = device->CreateTextureCreationDesc(TextureID(191), kTexDim2D, data.data(), 0, 0, kRGBA8);
    // The source data is valid but the size is 0 x 0, so creation fails and the output pointer is
    // null. The test then destroys the description itself.
    EXPECT_FALSE(device->CreateTextureFromDesc(empty, &prepared));
    EXPECT_EQ(prepared, nullptr);
    device->DestroyTextureCreationDesc(empty);
}
// The standard profile offers 1, 2 and 4 samples.
TEST_F(MetalTextureTest, DescriptorsTakeTheTypeOfTheirDimensionAndASampleCountTheDeviceOffers)
{
    struct Case
    {
        // The first four values after the label go into the description; the type, counts, storage
        // and cache mode are what the descriptor must hold.
        const char* what;
        TextureDimension dimension;
        uint32_t depth, samples, options;
        MTLTextureType type;
        uint32_t sampleCount, textureDepth, arrayLength;
        MTLStorageMode storage;
        uint32_t cpuCacheMode;
    };
    // An unsupported sample count moves up to the next one offered, or down to the largest: 3 and
    // 8 both give 4, and 0 counts as 1. Only a plain 2D texture takes the multisample type, and
    // for arrays the depth asked moves to the array length while the descriptor's depth stays 1.
    const Case cases[] = {
        {"no samples asked: one", kTexDim2D, 1, 0, 0, MTLTextureType::Type2D, 1, 1, 1, MTLStorageMode::Shared, 0},
        {"one sample", kTexDim2D, 1, 1, 0, MTLTextureType::Type2D, 1, 1, 1, MTLStorageMode::Shared, 0},
        {"two samples: multisampled", kTexDim2D, 1, 2, 0, MTLTextureType::Type2DMultisample, 2, 1, 1,
         MTLStorageMode::Shared, 0},
        {"three, not offered: four", kTexDim2D, 1, 3, 0, MTLTextureType::Type2DMultisample, 4, 1, 1,
         MTLStorageMode::Shared, 0},
        {"eight: clamped to four", kTexDim2D, 1, 8, 0, MTLTextureType::Type2DMultisample, 4, 1, 1,
         MTLStorageMode::Shared, 0},
        {"3D keeps its depth, samples or not", kTexDim3D, 4, 2, 0, MTLTextureType::Type3D, 2, 4, 1,
         MTLStorageMode::Shared, 0},
        {"cube", kTexDimCube, 1, 1, 0, MTLTextureType::TypeCube, 1, 1, 1, MTLStorageMode::Shared, 0},
        {"2D array: depth is the slices", kTexDim2DArray, 3, 1, 0, MTLTextureType::Type2DArray, 1, 1, 3,
         MTLStorageMode::Shared, 0},
        {"cube array: a 2D of that length", kTexDimCubeArray, 2, 1, 0, MTLTextureType::Type2D, 1, 1, 2,
         MTLStorageMode::Shared, 0},
        {"private, write-combined options", kTexDim2D, 1, 1, 0x21, MTLTextureType::Type2D, 1, 1, 1,
         MTLStorageMode::Private, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MetalTextureDescription description;
        description.dimension = c.dimension;
        description.pixelFormat = MTLPixelFormatRGBA8Unorm;
        // Width and height differ so that an exchange of the two would show.
        description.width = 32;
        description.height = 16;
        description.depth = c.depth;
        description.mipCount = 3;
        description.sampleCount = c.samples;
        description.usage = 5;
        // Metal packs the CPU cache mode into the low four bits and the storage mode into the four
        // above. So 0x21 means cache mode 1, write-combined, and storage mode 2, private.
        description.resourceOptions = c.options;
        MTLTextureDescriptor descriptor;
        FillMetalTextureDescriptor(descriptor, description);
        EXPECT_EQ(descriptor.textureType, c.type);
        EXPECT_EQ(descriptor.sampleCount, c.sampleCount);
        EXPECT_EQ(descriptor.depth, c.textureDepth);
        EXPECT_EQ(descriptor.arrayLength, c.arrayLength);
        EXPECT_EQ(descriptor.storageMode, c.storage);
        EXPECT_EQ(descriptor.cpuCacheMode, c.cpuCacheMode);
        EXPECT_EQ(descriptor.width, 32u);
        EXPECT_EQ(descriptor.height, 16u);
        EXPECT_EQ(descriptor.mipmapLevelCount, 3u);
        EXPECT_EQ(descriptor.usage, 5u);
        EXPECT_EQ(descriptor.pixelFormat, MTLPixelFormatRGBA8Unorm);
    }
}

TEST_F(MetalTextureTest, AClonesShapeIsItsSourcesWithTheUsageWidenedAndTheOptionsAsked)
{
    struct Case
    {
        // An options value of kCloneSourceOptions keeps the source's storage and cache mode. Any
        // other value is taken literally, so 0 asks for shared storage with the default cache
        // mode.
        const char* what;
        MTLStorageMode storage;
        bool fromHeap;
        int64_t options;
        MTLStorageMode cloneStorage;
    };
    const Case cases[] = {
        {"shared keeps its storage", MTLStorageMode::Shared, false, kCloneSourceOptions, MTLStorageMode::Shared},
        {"private keeps its storage", MTLStorageMode::Private, false, kCloneSourceOptions, MTLStorageMode::Private},
        {"private made shared by the options", MTLStorageMode::Private, false, 0, MTLStorageMode::Shared},
        {"a heap's comes from a heap", MTLStorageMode::Private, true, kCloneSourceOptions, MTLStorageMode::Private},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MTLTextureDescriptor descriptor;
        descriptor.textureType = MTLTextureType::Type2DArray;
        descriptor.pixelFormat = MTLPixelFormatRGBA16Float;
        descriptor.width = 16;
        descriptor.height = 8;
        descriptor.mipmapLevelCount = 4;
        descriptor.arrayLength = 3;
        descriptor.storageMode = c.storage;
        // A cache mode other than the default makes an inherited one visible: the clone has 1 when
        // it follows its source and 0 when the options replace it.
        descriptor.cpuCacheMode = 1;
        MTLTexture* source = c.fromHeap ? device->GetHeapAllocator().AllocateTexture(descriptor, 0)
                                        : GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
        ASSERT_NE(source, nullptr);
        // Makes sure the source really came from where the case says, as the clone's own origin is
        // compared with the same flag.
        ASSERT_EQ(source->heap() != nullptr, c.fromHeap);
        MTLTexture* clone = CloneMetalTexture(*source, 4, c.options);
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, source);
        EXPECT_EQ(clone->textureType(), MTLTextureType::Type2DArray);
        EXPECT_EQ(clone->pixelFormat(), MTLPixelFormatRGBA16Float);
        EXPECT_EQ(clone->width(), 16u);
        EXPECT_EQ(clone->height(), 8u);
        EXPECT_EQ(clone->mipmapLevelCount(), 4u);
        EXPECT_EQ(clone->arrayLength(), 3u);
        // The source's usage was left at its default of 1, and the clone call asked for 4 more,
        // which gives 5.
        EXPECT_EQ(clone->descriptor().usage, 1u | 4u);
        EXPECT_EQ(clone->storageMode(), c.cloneStorage);
        EXPECT_EQ(clone->descriptor().cpuCacheMode, c.options == kCloneSourceOptions ? 1u : 0u);
        EXPECT_EQ(clone->heap() != nullptr, c.fromHeap);
        for (MTLTexture* texture : {clone, source})
        {
            // The allocator is told first, since the release after it may destroy the texture.
            // Both calls are made for heap textures and for those created directly from the
            // device.
            device->GetHeapAllocator().ReleaseTexture(texture);
            MTLRelease(texture);
        }
    }
}
// Uploads other than PVRTC and ASTC ask for the GPU layout: a blit after the open pass ended, from
// OS 12 on and only where the device can; otherwise the pass stays open.
TEST_F(MetalTextureTest, UploadsAskForTheGPULayoutButPVRTCAndASTCWhereTheDeviceAndOSCan)
{
    struct Case
    {
        const char* what;
        int32_t format;
        uint32_t osVersion;
        bool canOptimize;
        // Encoders and optimize calls are counted apart, so a blit encoder opened without the call
        // in it would be noticed.
        size_t blits, optimized;
    };
    const Case cases[] = {
        {"RGBA8 on OS 12", kRGBA8, 120000, true, 1, 1},
        {"RGBA8 on OS 13", kRGBA8, 130100, true, 1, 1},
        {"RGBA8 on OS 11: no blit", kRGBA8, 110400, true, 0, 0},
        {"ASTC 4x4 keeps its layout", kASTC4x4, 120000, true, 0, 0},
        {"PVRTC keeps its layout", kPVRTC4, 120000, true, 0, 0},
        {"a device that cannot", kRGBA8, 120000, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MTLDeviceProfile profile;
        profile.osVersion = c.osVersion;
        // The restart resets the capabilities, so the override on the next line has to come after
        // it.
        Restart(profile);
        GetGraphicsCapsMetal().canOptimizeContentsForGPUAccess = c.canOptimize;
        device->BeginFrame();
        // An open pass is needed to see the difference: an upload that blits must end it, and one
        // that does not must leave it alone.
        device->BeforeDrawCall(); // a pass is open
        ASSERT_NE(Context().GetRenderEncoder(), nullptr);
        // Command buffers committed before the upload are left out of the counts below by starting
        // at this index.
        const size_t committed = CommittedCount();
        const Bytes data = Pattern(ChainBytes(c.format, 16, 16, 1), 5);
        const TextureID id = ID(200);
        device->UploadTexture2D(id, kTexDim2D, data.data(), static_cast<uint32_t>(data.size()), 16, 16, c.format, 1, 0,
                                0);
        EXPECT_EQ(Context().GetRenderEncoder() == nullptr, c.blits != 0) << "the pass ends for the blit";
        MTLTexture* texture = TextureOf(id);
        ASSERT_NE(texture, nullptr);
        // Finishing the frame commits the command buffer, without which the blit would not appear
        // among the committed ones.
        device->FinishFrameWithoutPresent();
        device->EndFrame();
        size_t blits = 0, optimized = 0;
        const std::vector<MTLCommandBuffer*> buffers = Committed();
        for (size_t b = committed; b < buffers.size(); ++b)
        {
            for (size_t e = 0; e < buffers[b]->encoderCount(); ++e)
                blits += dynamic_cast<const MTLBlitCommandEncoder*>(buffers[b]->encoder(e)) != nullptr ? 1 : 0;
            for (const MTLRecordedCall& call : buffers[b]->record())
                if (call.name == "optimizeContentsForGPUAccess")
                {
                    ++optimized;
                    // The blit must name the texture this upload created and not some earlier one.
                    EXPECT_EQ(call.objects.at(0), texture);
                }
        }
        EXPECT_EQ(blits, c.blits);
        EXPECT_EQ(optimized, c.optimized);
        // The next case uses the same ID again and has to find it empty.
        device->DeleteTexture(id);
    }
}

// The engine's texture replacement (the asynchronous upload's last step) is the move: the target
// ID takes the source's record, with the object handed out for it, and the source ID is emptied.
TEST_F(MetalTextureTest, AMovedTextureKeepsItsRecordAndHandedOutObjectUnderTheTargetID)
{
    struct Case
    {
        const char* what;
        bool targetHasTexture, sourceHandedOut;
    };
    const Case cases[] = {
        {"into an empty ID", false, false},
        {"over a texture", true, false},
        {"over a texture, handed out before", true, true},
        {"into an empty ID, handed out before", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The IDs come from the device's allocator and not from fixed numbers, because the
        // replacement frees the source ID and the live count is compared around it.
        const TextureID target = ID(device->AllocTextureID().m_ID), source = ID(device->AllocTextureID().m_ID);
        const Bytes data = Pattern(64, 9);
        MTLTexture* old = nullptr;
        if (c.targetHasTexture)
        {
            device->UploadTexture2D(target, kTexDim2D, data.data(), 64, 4, 4, kRGBA8, 1, 0, 0);
            old = TextureOf(target);
            // This reference keeps the former texture alive past the replacement, so that its
            // count can be read. A count of 1 afterwards means the device dropped its own.
            old->retain();
        }
        device->UploadTexture2D(source, kTexDim2D, data.data(), 64, 4, 4, kRGBA8, 1, 0, 0);
        // The record, texture and handed-out object are noted under the source ID and must be the
        // very same ones under the target afterwards.
        MetalTextureRecord* record = TexturesMetal::GetRecord(source);
        MTLTexture* moved = TextureOf(source);
        void* handedOut = c.sourceHandedOut ? device->GetNativeTexturePointer(source) : nullptr;
        // Targets of earlier cases stay alive until TearDown, so the checks use differences. Over
        // an existing texture the count drops by one; into an empty ID it stays the same.
        const size_t live = device->GetTextures().GetLiveTextureCount();
        const uint32_t allocated = TextureIdMap::GetLiveCount();

        device->ReplaceTexture(target, source);
        EXPECT_EQ(TextureIdMap::GetLiveCount(), allocated - 1) << "the source ID is freed";
        EXPECT_EQ(TexturesMetal::GetRecord(target), record);
        EXPECT_EQ(TextureOf(target), moved);
        EXPECT_EQ(TexturesMetal::GetRecord(source), nullptr);
        EXPECT_EQ(device->GetTextures().GetLiveTextureCount(), live - (c.targetHasTexture ? 1 : 0));
        if (c.sourceHandedOut)
            EXPECT_EQ(device->GetNativeTexturePointer(target), handedOut);
        if (old != nullptr)
        {
            EXPECT_EQ(old->retainCount(), 1) << "the target's former texture went";
            MTLRelease(old);
        }
    }

    LogCapture capture;
    const TextureID kept = ID(device->AllocTextureID().m_ID);
    const Bytes data = Pattern(64, 9);
    device->UploadTexture2D(kept, kTexDim2D, data.data(), 64, 4, 4, kRGBA8, 1, 0, 0);
    MTLTexture* texture = TextureOf(kept);
    const uint32_t allocated = TextureIdMap::GetLiveCount();
    // The target is one past the last valid ID. A refused move must leave the source with its
    // texture and its ID, or the upload would be lost.
    device->MoveTextureID(kTexDim2D, TextureID(1048576), kept);
    EXPECT_TRUE(capture.HasEntryContaining("Resource ID out of range in SetResource: 1048576 (max is 1048575)"));
    EXPECT_EQ(TextureOf(kept), texture) << "nothing moved";
    EXPECT_EQ(TextureIdMap::GetLiveCount(), allocated) << "nothing freed";
    // The failed move did not free the ID, so the test does. The ID is also recorded for TearDown,
    // which deletes the texture.
    device->FreeTextureID(kept);
}
} // namespace TexturesMetalTests
