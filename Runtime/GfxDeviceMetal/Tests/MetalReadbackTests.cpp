// The Metal device's readbacks on the stand-in, where a texture holds only the bytes given to it
// and what clears and copies wrote: CPU reads of render targets and the back buffer (bounds, the
// bottom-up rows, cube faces, formats, framebuffer-only textures), grabs, the asynchronous
// readback's copies and status, and the frame timing records.
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/Graphics/FramebufferDepthPolicy.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace MetalReadbackTests
{
using Bytes = std::vector<uint8_t>;
// Graphics format passed to the uploads and requests below; with it a 4 x 4 image takes 64 bytes,
// 16 to a row.
constexpr int32_t kGraphicsRGBA8 = 8;
constexpr const char* kWriteOnly = "Metal: Cannot read pixels from write-only backbuffer.";

// Texture row r, column c of a 16 x 16 RGBA8 pattern: {r, c, 7, 255}.
Bytes RowPattern(uint32_t width, uint32_t height)
{
    Bytes bytes;
    // Both indices are narrowed to a byte, so from 256 on rows or columns would repeat earlier
    // values; a 16 x 16 pattern gives every texel its own pair.
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(c), 7, 255});
    return bytes;
}

// Sums over all the buffers given and needs the whole name to match: "copyFromTexture" does not
// count "copyFromTextureToBuffer" calls.
size_t CountCalls(const std::vector<MTLCommandBuffer*>& buffers, const std::string& name)
{
    size_t count = 0;
    for (MTLCommandBuffer* buffer : buffers)
        for (const MTLRecordedCall& call : buffer->record())
            count += call.name == name ? 1 : 0;
    return count;
}

// The pointers lead to the recorded calls themselves, not to copies, so use them before the
// buffers record more or go away. They come in buffer order, then in recording order.
std::vector<const MTLRecordedCall*> Calls(const std::vector<MTLCommandBuffer*>& buffers, const std::string& name)
{
    std::vector<const MTLRecordedCall*> calls;
    for (MTLCommandBuffer* buffer : buffers)
        for (const MTLRecordedCall& call : buffer->record())
            if (call.name == name)
                calls.push_back(&call);
    return calls;
}

class MetalReadbackTest : public MetalFrameTest
{
protected:
    void TearDown() override
    {
        // The deletes go through the device, so they must come before the base class's teardown.
        for (uint32_t id : m_IDs)
            device->DeleteTexture(TextureID(id));
        MetalFrameTest::TearDown();
    }
    // A 16 x 16 RGBA8 target holding the row pattern, made the active target.
    RenderSurfaceMetal* PatternTarget()
    {
        RenderSurfaceMetal* target = MakeSurface("target", true, 16, 16);
        const Bytes pattern = RowPattern(16, 16);
        // 64 is the bytes per row: 16 texels of 4 bytes.
        target->texture->replaceRegion({{0, 0, 0}, {16, 16, 1}}, 0, 0, pattern.data(), 64);
        // ReadPixels and the grabs take no colour source from these tests; they read whatever
        // target is active, so this call is what selects the pattern.
        device->SetRenderTargets(Set(target, nullptr));
        return target;
    }
    // Lists the ID for deletion in TearDown, so wrap it once, where the texture is uploaded.
    // Requests name the same texture with a plain TextureID and add no second entry.
    TextureID ID(uint32_t id)
    {
        m_IDs.push_back(id);
        return TextureID(id);
    }

private:
    std::vector<uint32_t> m_IDs;
};

TEST_F(MetalReadbackTest, ReadPixelsRefusesARectangleOnePastTheTargetsWidthAndReadsNothing)
{
    PatternTarget();
    // 0xEE occurs nowhere in the pattern (0 to 15, 7 and 255), so any byte written would show.
    Bytes image(16 * 4, 0xEE);
    ImageReference destination{kTexFormatRGBA32, 16, 1, 64, image.data()};
    LogCapture capture;
    // Columns 1 to 16 are asked for and the last one is 15: 1 + 16 = 17 is over the width. The
    // view fits the image, so only the source can be the reason for the refusal.
    EXPECT_FALSE(device->ReadPixels(destination, 1, 0, 16, 1, 0, 0));
    EXPECT_TRUE(capture.HasEntryContaining("Reading pixels out of bounds of the current active render texture"));
    EXPECT_EQ(image, Bytes(16 * 4, 0xEE));
    EXPECT_EQ(CommittedCount(), 0u) << "nothing was submitted";
    EXPECT_TRUE(device->ReadPixels(destination, 0, 0, 16, 1, 0, 0)) << "exactly the width is inside";
}

// The caller's image bounds the write as the target bounds the read: a view leaving the image is
// refused rather than written past its end.
TEST_F(MetalReadbackTest, ReadPixelsRefusesADestinationOffsetThatLeavesTheImage)
{
    PatternTarget();
    struct Case
    {
        int32_t destinationX, destinationY;
    };
    // A 4 x 1 view in a 16 x 2 image: 13 + 4 = 17 passes the right edge, row 2 is below the last
    // row, 1, and -1 starts left of the image. The source rectangle is valid each time.
    for (const Case& c : {Case{13, 0}, Case{0, 2}, Case{-1, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.destinationX << "," << c.destinationY);
        // The eight extra bytes lie past the image's 128, so a write that begins at row 2 is
        // caught inside the vector.
        Bytes image(16 * 2 * 4 + 8, 0xEE);
        ImageReference destination{kTexFormatRGBA32, 16, 2, 64, image.data()};
        EXPECT_FALSE(device->ReadPixels(destination, 0, 0, 4, 1, c.destinationX, c.destinationY));
        EXPECT_EQ(image, Bytes(image.size(), 0xEE));
    }
}

// Engine rows count from the bottom: unless the projection is inverted, (0, 0, 4, 2) is the
// texture's last two rows, and the image's first row is the texture's last.
TEST_F(MetalReadbackTest, ReadPixelsTakesTheBottomRowsFlippedUnlessTheProjectionIsInverted)
{
    struct Case
    {
        bool inverted;
        uint8_t firstRow, secondRow;
    };
    // The rows come out reversed in both cases; the projection only decides which two are read.
    // Without inversion the read starts at texture row 16 - 0 - 2 = 14 and gives 15, then 14;
    // inverted it starts at 0 and gives 1, then 0.
    for (const Case& c : {Case{false, 15, 14}, Case{true, 1, 0}})
    {
        SCOPED_TRACE(c.inverted);
        PatternTarget();
        device->SetInvertProjectionMatrix(c.inverted);
        // The image is larger than the 4 x 2 read placed at (1, 1), which leaves row 0 and columns
        // 0 and 5 as a border that must keep its fill.
        Bytes image(6 * 3 * 4, 0xEE);
        ImageReference destination{kTexFormatRGBA32, 6, 3, 24, image.data()};
        ASSERT_TRUE(device->ReadPixels(destination, 0, 0, 4, 2, 1, 1));
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 6; ++column)
            {
                const uint8_t* pixel = image.data() + row * 24 + column * 4;
                // No lower limit on the rows is needed: the view covers rows 1 and 2, and 2 is the
                // image's last.
                const bool inside = row >= 1 && column >= 1 && column <= 4;
                if (!inside)
                {
                    EXPECT_EQ(pixel[0], 0xEE) << row << "," << column;
                    continue;
                }
                EXPECT_EQ(pixel[0], row == 1 ? c.firstRow : c.secondRow) << row << "," << column;
                // The read starts at source column 0 but lands at image column 1, hence the
                // difference of one.
                EXPECT_EQ(pixel[1], column - 1);
                EXPECT_EQ(pixel[3], 255);
            }
        // The setting belongs to the device and would otherwise carry over into the next pass.
        device->SetInvertProjectionMatrix(false);
    }
}

TEST_F(MetalReadbackTest, ACubeTargetWithACurrentFaceReadsThatFace)
{
    RenderSurfaceMetal* cube = MakeSurface("cube", true, 4, 4);
    cube->dim = kTexDimCube;
    // The texture that came with the surface is released before the pointer is replaced, or its
    // reference would be lost. The surface then owns the cube texture.
    MTLRelease(cube->texture);
    cube->texture = NewTexture(4, 4, 1, MTLPixelFormatRGBA8Unorm, MTLTextureType::TypeCube);
    for (uint32_t face = 0; face < 6; ++face)
    {
        // Every byte of a face has the same value, 10 + face, so the result names the face that
        // was read, whatever the order of its rows.
        const Bytes bytes(64, static_cast<uint8_t>(10 + face));
        cube->texture->replaceRegion({{0, 0, 0}, {4, 4, 1}}, 0, face, bytes.data(), 16);
    }
    RenderTargetSetup setup = Set(cube, nullptr);
    // Face 3 was filled with 10 + 3 = 13, the value expected in all 16 bytes of the 2 x 2 image.
    setup.cubemapFace = 3;
    device->SetRenderTargets(setup);
    Bytes image(16, 0);
    ImageReference destination{kTexFormatRGBA32, 2, 2, 8, image.data()};
    ASSERT_TRUE(device->ReadPixels(destination, 0, 0, 2, 2, 0, 0));
    EXPECT_EQ(image, Bytes(16, 13));
}

// The back buffer is a private BGRA drawable: read as format 14 through a shared copy, it holds
// the frame's clear colour and nothing else.
TEST_F(MetalReadbackTest, TheBackBufferReadsAsBGRAAndHoldsTheClearColour)
{
    device->BeginFrame();
    // 0.5 becomes 128 in eight bits (127.5 rounded up), so a pixel is 0, 128, 255, 255 in BGRA
    // order and 255, 128, 0, 255 once converted to RGBA.
    device->Clear(1, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    auto* back = static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface().object);
    GfxDeviceMetal::ReadPixelsResult read = device->ReadSurfacePixels(*back, 0, 0, 2, 1);
    EXPECT_EQ(read.image.format, kTexFormatBGRA32);
    EXPECT_EQ(read.image.format, 14);
    EXPECT_EQ(read.bytes, (Bytes{0, 128, 255, 255, 0, 128, 255, 255}));
    ASSERT_NE(back->texture, nullptr);
    // The surface still has its private texture after the read; the shared copy did not take its
    // place.
    EXPECT_EQ(back->texture->storageMode(), MTLStorageMode::Private);

    const int32_t width = back->width, height = back->height;
    Bytes frame(static_cast<size_t>(width) * height * 4, 0xEE);
    ImageReference image{kTexFormatRGBA32, width, height, width * 4, frame.data()};
    // Here the caller's image is RGBA32, so the readback must also swap red and blue on the way.
    EXPECT_TRUE(device->ReadbackImage(0, 0, width, height, image));
    for (size_t i = 0; i < frame.size(); i += 4)
        ASSERT_EQ(Bytes(frame.begin() + i, frame.begin() + i + 4), (Bytes{255, 128, 0, 255})) << i / 4;
    device->PresentFrame();
    device->EndFrame();
}

TEST_F(MetalReadbackTest, AFramebufferOnlyBackBufferIsNeitherReadNorGrabbed)
{
    device->BeginFrame();
    device->Clear(1, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    device->EndCurrentRenderPass(true);
    auto* back = static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface().object);
    ASSERT_NE(back->texture, nullptr);
    // Switched on only after the clear's pass has ended, and off again before the present, so the
    // flag covers just the read and the grab.
    back->texture->setFramebufferOnly(true);
    {
        LogCapture capture;
        Bytes pixels(4 * 4, 0);
        ImageReference image{kTexFormatRGBA32, 2, 2, 8, pixels.data()};
        // The call still returns true; the logged message is what tells of the refusal. The frame
        // was cleared to white, so zeros prove that none of its pixels came through.
        EXPECT_TRUE(device->ReadbackImage(0, 0, 2, 2, image));
        EXPECT_TRUE(capture.HasEntryContaining(kWriteOnly));
        EXPECT_EQ(pixels, Bytes(16, 0)) << "the unfilled buffer";
    }
    // The destination has the back buffer's own format, so a difference in format cannot be what
    // prevents the copy.
    RenderSurfaceMetal* destination = MakeSurface("grab", true, 4, 4, 1, MTLPixelFormatBGRA8Unorm);
    // Taken as a baseline because the test asks whether the grab adds a copy, not whether the
    // frame had any before.
    const size_t blitsBefore = CountCalls(Committed(), "copyFromTexture");
    {
        LogCapture capture;
        device->GrabIntoRenderTexture(RenderSurfaceHandle(destination), RenderSurfaceHandle(), 0, 0, 4, 4);
        EXPECT_TRUE(capture.HasEntryContaining(kWriteOnly));
    }
    device->FlushAndWait(MetalCommitWait::Completed);
    EXPECT_EQ(CountCalls(Committed(), "copyFromTexture"), blitsBefore);
    // Nothing was uploaded to the destination either, so its level stays empty unless a copy
    // reaches it.
    EXPECT_TRUE(destination->texture->levelBytes(0, 0).empty());
    back->texture->setFramebufferOnly(false);
    device->PresentFrame();
    device->EndFrame();
}

TEST_F(MetalReadbackTest, AGrabOfTheSameFormatIsOneGPUCopyFromTheBottomOfTheSource)
{
    PatternTarget();
    RenderSurfaceMetal* destination = MakeSurface("grab", true, 4, 2);
    // The origin (2, 0) counts from the bottom: for a height of 2 in a 16-row source, the copy
    // starts at texture row 16 - 0 - 2 = 14.
    device->GrabIntoRenderTexture(RenderSurfaceHandle(destination), RenderSurfaceHandle(), 2, 0, 4, 2);
    // The copy has to be committed and completed first: the checks look only at committed buffers
    // and at the bytes the copy wrote.
    device->FlushAndWait(MetalCommitWait::Completed);
    const std::vector<const MTLRecordedCall*> copies = Calls(Committed(), "copyFromTexture");
    ASSERT_EQ(copies.size(), 1u);
    // slices and levels, then the source origin (2, 14, 0) and size (4, 2, 1).
    EXPECT_EQ(std::vector<double>(copies[0]->numbers.begin() + 4, copies[0]->numbers.begin() + 10),
              (std::vector<double>{2, 14, 0, 4, 2, 1}));
    const Bytes grabbed = destination->texture->levelBytes(0, 0);
    ASSERT_EQ(grabbed.size(), 32u);
    // The first texel is texture row 14, column 2, and byte 16 begins the second row of four
    // texels, texture row 15. Unlike ReadPixels, a GPU copy keeps the texture's row order.
    EXPECT_EQ(grabbed[0], 14);
    EXPECT_EQ(grabbed[1], 2);
    EXPECT_EQ(grabbed[16], 15);
}

TEST_F(MetalReadbackTest, AGrabIntoAHalfFloatTextureConvertsThroughTheCPU)
{
    PatternTarget();
    RenderSurfaceMetal* destination = MakeSurface("grab", true, 2, 1, 1, MTLPixelFormatRGBA16Float);
    device->GrabIntoRenderTexture(RenderSurfaceHandle(destination), RenderSurfaceHandle(), 0, 0, 2, 1);
    device->FlushAndWait(MetalCommitWait::Completed);
    const Bytes grabbed = destination->texture->levelBytes(0, 0);
    // Four channels of two bytes make 8 bytes a texel, 16 for two; the first texel's alpha is
    // bytes 6 and 7, low byte first.
    ASSERT_EQ(grabbed.size(), 16u);
    // Alpha 255 is 1.0: half 0x3C00, the last two bytes of the first texel.
    EXPECT_EQ(grabbed[6], 0x00);
    EXPECT_EQ(grabbed[7], 0x3C);
    // The private source's shared copy, and the converted shared clone into the private destination.
    EXPECT_EQ(CountCalls(Committed(), "copyFromTexture"), 2u);
}

// A grab would need the memoryless depth stored: nothing is copied, and later back buffers store
// their depth (the automatic choice is turned off).
TEST_F(MetalReadbackTest, AGrabFromATargetWithMemorylessDepthCopiesNothingAndTurnsAutomaticMemorylessOff)
{
    RenderSurfaceMetal* target = MakeSurface("target", true, 16, 16);
    RenderSurfaceMetal* depth = MakeSurface("depth", false, 16, 16);
    // The flag must be on the depth surface before the grab, which looks at the active targets and
    // not only at the colour it copies.
    depth->flags |= kSurfaceMemoryless;
    device->SetRenderTargets(Set(target, depth));
    RenderSurfaceMetal* destination = MakeSurface("grab", true, 4, 4);
    // Set to true so that the grab's change to false can be seen, and set again afterwards because
    // the setting is not tied to this test's device.
    SetAutoMemorylessDepthAllowed(true);
    device->GrabIntoRenderTexture(RenderSurfaceHandle(destination), RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_FALSE(GetAutoMemorylessDepthAllowed());
    SetAutoMemorylessDepthAllowed(true);
    device->FlushAndWait(MetalCommitWait::Completed);
    EXPECT_EQ(CountCalls(Committed(), "copyFromTexture"), 0u);
}

// --- asynchronous readback ---

class MetalAsyncReadbackTest : public MetalReadbackTest
{
protected:
    void TearDown() override
    {
        // Completions are let go first, so a test that stopped while holding them does not leave a
        // readback pending when its record and the device are torn down.
        MTLSetCompletionHeld(false);
        device->DeleteAsyncReadbackData(m_Record);
        MetalReadbackTest::TearDown();
    }
    // Makes the record on first use and then points it at the destination. The record keeps a raw
    // pointer and a size, so the vector must outlive the readback and must not be resized
    // meanwhile.
    GfxAsyncReadbackData& Record(Bytes& destination)
    {
        if (m_Record == nullptr)
            m_Record = device->CreateAsyncReadbackData();
        m_Record->m_Destination = destination.data();
        m_Record->m_DestinationSize = static_cast<uint32_t>(destination.size());
        return *m_Record;
    }
    // Asks for whole 4 x 4 images: z is the first face or layer, depth the number of them, and
    // each takes 64 bytes, so three need 192.
    AsyncReadbackRequest TextureRequest(uint32_t id, int32_t z, int32_t depth)
    {
        AsyncReadbackRequest request;
        request.kind = AsyncReadbackSourceKind::Texture;
        request.texture = TextureID(id);
        request.graphicsFormat = kGraphicsRGBA8;
        request.width = 4;
        request.height = 4;
        request.z = z;
        request.depth = depth;
        request.size = static_cast<uint32_t>(64 * depth);
        return request;
    }
    GfxAsyncReadbackData* m_Record = nullptr;
};

TEST_F(MetalAsyncReadbackTest, ACubeRequestCopiesItsFacesOneBlitEachToConsecutiveImages)
{
    Bytes faces;
    for (uint8_t face = 0; face < 6; ++face)
        faces.insert(faces.end(), 64, static_cast<uint8_t>(40 + face));
    // Face n is filled with 40 + n, so a request from z = 2 for three faces must give 42, 43 and
    // 44.
    device->UploadTextureCube(ID(301), faces.data(), static_cast<uint32_t>(faces.size()), 64, 4, kGraphicsRGBA8, 1, 0);
    Bytes destination(3 * 64, 0);
    GfxAsyncReadbackData& record = Record(destination);
    device->RequestAsyncReadback(&record, TextureRequest(301, 2, 3));
    // With true the call waits for the copy, so the status and the destination can be checked
    // straight after it.
    device->UpdateAsyncReadback(&record, true);
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusDone);
    const std::vector<const MTLRecordedCall*> copies = Calls(Committed(), "copyFromTextureToBuffer");
    ASSERT_EQ(copies.size(), 3u);
    // Faces are slices of the texture, so each needs its own blit: slices 2, 3 and 4 go to offsets
    // 0, 64 and 128, with no gaps.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copies[i]->numbers[0], 2.0 + i) << "slice";
        EXPECT_EQ(copies[i]->numbers[8], 64.0 * i) << "destination offset";
        EXPECT_EQ(copies[i]->numbers[7], 1.0) << "one layer";
        EXPECT_EQ(Bytes(destination.begin() + 64 * i, destination.begin() + 64 * (i + 1)), Bytes(64, 42 + i));
    }
}

TEST_F(MetalAsyncReadbackTest, AVolumeRequestCopiesAllItsLayersInOneBlit)
{
    Bytes volume;
    for (uint8_t layer = 0; layer < 3; ++layer)
        volume.insert(volume.end(), 64, static_cast<uint8_t>(70 + layer));
    device->UploadTexture3D(ID(302), volume.data(), static_cast<uint32_t>(volume.size()), 4, 4, 3, kGraphicsRGBA8, 1);
    Bytes destination(3 * 64, 0);
    GfxAsyncReadbackData& record = Record(destination);
    device->RequestAsyncReadback(&record, TextureRequest(302, 0, 3));
    device->UpdateAsyncReadback(&record, true);
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusDone);
    const std::vector<const MTLRecordedCall*> copies = Calls(Committed(), "copyFromTextureToBuffer");
    // A volume's layers are depth within one slice, so a single blit of depth 3 takes them all.
    // The pitches are 4 x 4 = 16 bytes a row and 16 x 4 = 64 an image.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->numbers[7], 3.0) << "depth";
    EXPECT_EQ(copies[0]->numbers[9], 16.0) << "row pitch";
    EXPECT_EQ(copies[0]->numbers[10], 64.0) << "image pitch";
    EXPECT_EQ(destination, volume);
}

TEST_F(MetalAsyncReadbackTest, AnUnknownKindSetsTheRecordIdle)
{
    Bytes destination(64, 0);
    GfxAsyncReadbackData& record = Record(destination);
    // Starting from done makes the change visible: an unknown kind overwrites the status, while
    // the refused texture requests in the in-flight test leave it alone.
    record.m_Status = GfxAsyncReadbackData::kStatusDone;
    AsyncReadbackRequest request = TextureRequest(303, 0, 1);
    request.kind = static_cast<AsyncReadbackSourceKind>(6);
    device->RequestAsyncReadback(&record, request);
    EXPECT_EQ(record.m_Status, 0x7FFFFFFF);
    device->RequestAsyncReadback(nullptr, request); // nothing for no record
}

TEST_F(MetalAsyncReadbackTest, BufferRequestsCopyTheirRangeAndRefuseOnesPastTheEndOrAtAMip)
{
    GfxBufferDesc desc;
    desc.size = 16;
    desc.mode = kGfxBufferModeImmutable;
    desc.target = 0x10;
    // The request finds its buffer through this ID, not through the pointer, so it must match the
    // 31 given to MakeComputeBufferID.
    desc.bufferID = 31;
    GfxBuffer* buffer = device->CreateBuffer(desc);
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    device->SetBufferData(buffer, data, 16);
    struct Case
    {
        const char* what;
        uint32_t offset, size;
        int32_t mip;
        int32_t status;
    };
    // The buffer has 16 bytes: 10 + 7 = 17 is one too many, while 10 + 6 = 16 ends exactly at the
    // end and is allowed. The mip case has a valid range, so the mip alone refuses it.
    const Case cases[] = {
        {"past the end", 10, 7, 0, GfxAsyncReadbackData::kStatusIdle},
        {"at mip 1", 0, 4, 1, GfxAsyncReadbackData::kStatusIdle},
        {"the last six bytes", 10, 6, 0, GfxAsyncReadbackData::kStatusDone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        device->DeleteAsyncReadbackData(m_Record);
        // Two bytes longer than the largest accepted copy, so the trailing zeros show that it
        // stops after six.
        Bytes destination(8, 0);
        GfxAsyncReadbackData& record = Record(destination);
        AsyncReadbackRequest request;
        request.kind = AsyncReadbackSourceKind::Buffer;
        request.buffer = MakeComputeBufferID(31);
        request.offset = c.offset;
        request.size = c.size;
        request.mipIndex = c.mip;
        device->RequestAsyncReadback(&record, request);
        // Also called after a refusal, where there is no copy to wait for: the record must stay
        // idle and the destination untouched.
        device->UpdateAsyncReadback(&record, true);
        EXPECT_EQ(record.m_Status, c.status);
        if (c.status == GfxAsyncReadbackData::kStatusDone)
            EXPECT_EQ(destination, (Bytes{11, 12, 13, 14, 15, 16, 0, 0}));
        else
            EXPECT_EQ(destination, Bytes(8, 0));
    }
    device->ReleaseBuffer(buffer);
}

TEST_F(MetalAsyncReadbackTest, TheStatusIsInFlightUntilTheCommandBufferCompletes)
{
    // The temporary vector lives only until this statement ends, so the upload has to take its
    // bytes before it returns.
    device->UploadTexture2D(ID(304), kTexDim2D, Bytes(64, 9).data(), 64, 4, 4, kGraphicsRGBA8, 1, 0, 0);
    Bytes destination(64, 0);
    GfxAsyncReadbackData& record = Record(destination);
    // Held before the request is made; otherwise the command buffer could complete before the
    // first look at the status.
    MTLSetCompletionHeld(true);
    device->RequestAsyncReadback(&record, TextureRequest(304, 0, 1));
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusPending);
    device->UpdateAsyncReadback(&record, false); // no wait: returns at once
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusPending);
    // Must come before the waiting update, which would otherwise wait for a completion that is
    // being held back.
    MTLSetCompletionHeld(false);
    device->UpdateAsyncReadback(&record, true);
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusDone);
    EXPECT_EQ(destination, Bytes(64, 9));
    // A region outside the texture, a texture ID out of range and a destination too small are
    // refused and leave the status as it was.
    AsyncReadbackRequest outside = TextureRequest(304, 0, 1);
    // Columns 1 to 4 of a texture whose last column is 3. The requests from here on start from a
    // done record, so an unchanged status means done.
    outside.x = 1;
    device->RequestAsyncReadback(&record, outside);
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusDone);
    {
        LogCapture capture;
        // 0x100000 is 1048576, one above the highest ID the message names.
        device->RequestAsyncReadback(&record, TextureRequest(0x100000, 0, 1));
        EXPECT_TRUE(capture.HasEntryContaining("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    }
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusDone);
    // One byte short of the 64 the request needs.
    record.m_DestinationSize = 63;
    device->RequestAsyncReadback(&record, TextureRequest(304, 0, 1));
    EXPECT_EQ(record.m_Status, GfxAsyncReadbackData::kStatusDone);
    // The one blit is the first request's; the three refused ones added none.
    EXPECT_EQ(CountCalls(Committed(), "copyFromTextureToBuffer"), 1u);
}

// --- frame timing ---

class MetalFrameTimingTest : public MetalFrameTest
{
protected:
    // Leaves out the base class's setup so that the hooks and the device profile can be in place
    // before Start makes the device.
    void SetUp() override {}
    // Each test must call this first: it creates the device, and it fills m_Saved, which TearDown
    // writes back over the hooks.
    void Start(bool stats, uint32_t osVersion)
    {
        m_Saved = GetGfxDeviceServiceHooks();
        // The unary plus turns each captureless lambda into a function pointer, so both arms of
        // the conditional have the same type.
        GetGfxDeviceServiceHooks().getEnableFrameTimingStats =
            stats ? +[]() { return true; } : +[]() { return false; };
        MTLDeviceProfile profile;
        profile.osVersion = osVersion;
        // The profile has to be set before the device starts, since the device is made from it.
        MTLSetSystemDeviceProfile(&profile);
        StartDevice();
    }
    void TearDown() override
    {
        MTLSetCommandBufferGPUDuration(0.0);
        MetalFrameTest::TearDown();
        // Put back after the base class's teardown, so the hooks the device ran with stay in place
        // until then.
        GetGfxDeviceServiceHooks() = m_Saved;
    }
    void Frame()
    {
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
        // Waits for the completion handlers, so the next frame's record can carry the GPU time
        // this one measured.
        MTLWaitForCompletionIdle();
    }

private:
    GfxDeviceServiceHooks m_Saved;
};

TEST_F(MetalFrameTimingTest, WithoutTheSettingThePlainManagerStaysAndNothingIsMeasured)
{
    Start(false, 110400);
    // A duration other than zero, so that the 0.0 at the end means no time was taken rather than a
    // time of zero.
    MTLSetCommandBufferGPUDuration(0.002);
    Frame();
    EXPECT_NE(device->GetFrameTimingManager(), &device->GetFrameTimingMetal());
    device->GetFrameTimingManager()->CaptureFrameTimings();
    EXPECT_EQ(device->GetFrameTimingManager()->GetSnapshotCount(), 0u);
    device->GetFrameTimingMetal().CaptureFrameTimings();
    EXPECT_EQ(device->GetFrameTimingMetal().GetSnapshotCount(), 0u);
    EXPECT_EQ(device->GetFrameTimingMetal().GetMainGPUTime(), 0.0) << "no handler ran";
}

TEST_F(MetalFrameTimingTest, TheFirstFrameMeasuresFromItsOwnPresentAndLaterOnesFromTheLastCompletion)
{
    Start(true, 110400);
    FrameTimingManagerMetal& timing = device->GetFrameTimingMetal();
    EXPECT_EQ(device->GetFrameTimingManager(), &timing);
    EXPECT_EQ(timing.GetRefreshRate(), 60.0f);
    // The arguments are the present and the completion, in ticks. The first frame has no
    // completion before it and takes 1005000 - 1000000 = 5000 ticks, 0.5 ms. The second counts
    // from 1005000, not from its own present: 1025000 - 1005000 = 20000 ticks, 2 ms, where its
    // present would give 1.5.
    timing.CaptureFrame(1000000, 1005000);
    timing.CaptureFrame(1010000, 1025000);
    timing.CaptureFrameTimings();
    ASSERT_EQ(timing.GetSnapshotCount(), 2u);
    // Snapshots are numbered from the newest, so index 1 is the frame captured first.
    const FrameTimingRecord& newest = timing.GetSnapshot(0);
    const FrameTimingRecord& first = timing.GetSnapshot(1);
    EXPECT_EQ(first.firstTimestamp, 1000000u);
    EXPECT_EQ(first.secondTimestamp, 1005000u);
    EXPECT_DOUBLE_EQ(FrameTimingManagerMetal::CpuFrameMilliseconds(first), 0.5);
    EXPECT_DOUBLE_EQ(FrameTimingManagerMetal::CpuFrameMilliseconds(newest), 2.0);
    // Kept as the starting point for the next frame.
    EXPECT_EQ(timing.GetPreviousCompletionTicks(), 1025000u);
}

// Display 0's record answers the refresh rate; without one (or without the display table) it is 60.
TEST_F(MetalFrameTimingTest, TheRefreshRateIsTheMainDisplaysRecordsElseSixty)
{
    struct Case
    {
        const char* what;
        // Returns false when there is no record; otherwise it writes the rate through the
        // reference.
        bool (*hook)(float&);
        float rate;
    };
    // Only a missing hook or record falls back to 60: a record that holds a rate of 0 is answered
    // as 0.
    const Case cases[] = {
        {"no display table", nullptr, 60.0f},
        {"no record for display 0", [](float&) { return false; }, 60.0f},
        {"a 120 Hz screen",
         [](float& rate)
         {
             rate = 120.0f;
             return true;
         },
         120.0f},
        {"a 30 Hz screen",
         [](float& rate)
         {
             rate = 30.0f;
             return true;
         },
         30.0f},
        {"a record without a rate",
         [](float& rate)
         {
             rate = 0.0f;
             return true;
         },
         0.0f},
    };
    Start(true, 110400);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The hook changes while the device is running, so the rate has to be asked for at each
        // call and not kept from the start.
        GetGfxDeviceServiceHooks().getMainDisplayRefreshRate = c.hook;
        EXPECT_EQ(device->GetFrameTimingMetal().GetRefreshRate(), c.rate);
    }
}

// Capture runs once the frame's command buffer is committed: a record carries the GPU time of the
// last main command buffer completed by then (equal durations until the held frame).
TEST_F(MetalFrameTimingTest, TheGPUTimeIsTheMainBufferPlusTheLastComputeTimeAndZeroBeforeTenThree)
{
    struct Case
    {
        uint32_t osVersion;
        double mainMilliseconds, withComputeMilliseconds;
    };
    // The versions lie on either side of 10.3: below it both times stay 0; from it on, the main
    // buffer gives 4 ms and the 1 ms of compute makes it 5.
    for (const Case& c : {Case{100200, 0.0, 0.0}, Case{100300, 4.0, 5.0}})
    {
        SCOPED_TRACE(c.osVersion);
        Start(true, c.osVersion);
        MTLSetCommandBufferGPUDuration(0.004);
        // Two frames, because a record can only carry a buffer that has already completed: the
        // first frame's is done by the time the second's record is taken.
        Frame();
        Frame();
        FrameTimingManagerMetal& timing = device->GetFrameTimingMetal();
        timing.CaptureFrameTimings();
        ASSERT_EQ(timing.GetSnapshotCount(), 2u);
        EXPECT_NEAR(FrameTimingManagerMetal::GpuFrameMilliseconds(timing.GetSnapshot(0)), c.mainMilliseconds, 1e-6);
        EXPECT_GE(timing.GetSnapshot(0).secondTimestamp, timing.GetSnapshot(0).firstTimestamp);
        // A compute buffer's time stays in later frames that have no compute work of their own.
        MTLCommandBuffer* compute = Context().GetCommandQueue()->commandBuffer();
        // Metal takes completion handlers only before the commit, so this has to come first.
        timing.AddComputeGPUTimeHandler(*compute, c.osVersion);
        // The new duration would apply to the next frame's own buffer as well and make its main
        // time 1 ms. Holding that buffer back keeps the earlier 4 ms, and the sum is 4 + 1 = 5.
        MTLSetCommandBufferGPUDuration(0.001);
        compute->commit();
        compute->waitUntilCompleted();
        compute->release();
        // Held back, the frame's own command buffer cannot complete before its record is taken.
        MTLSetCompletionHeld(true);
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
        // Let go only after the frame has ended, when its record is taken, and before the wait,
        // which could not finish while completions are held.
        MTLSetCompletionHeld(false);
        MTLWaitForCompletionIdle();
        timing.CaptureFrameTimings();
        EXPECT_EQ(timing.GetSnapshotCount(), 3u);
        EXPECT_NEAR(FrameTimingManagerMetal::GpuFrameMilliseconds(timing.GetSnapshot(0)), c.withComputeMilliseconds,
                    1e-6);
        // Each pass needs a new device for its own OS version. The pointer is cleared so that
        // nothing later uses the deleted device, and the caps are reset so that the next one does
        // not start from this one's.
        QUARN_DELETE(device, kMemGfxDevice);
        device = nullptr;
        GetGraphicsCaps().Reset();
    }
}
} // namespace MetalReadbackTests
