// The Metal stand-in's reads: a render pass's clears fill the attachments with their clear values
// (colour encodings, sRGB, half floats, depth), the CPU's reads refuse what the CPU cannot reach,
// a blit copies a texture region into a buffer at its pitches, and command buffers report the GPU
// time the layer is given.
#include "StandIns/Metal/Metal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace MetalLayerReadbackTests
{
using Bytes = std::vector<uint8_t>;

// The caller owns the one reference this returns and must release it. Storage defaults to Shared,
// the mode whose bytes getBytes can reach; pass Private to get a texture the CPU is refused.
MTLTexture* NewTexture(MTLDevice& device, MTLPixelFormat format, uint32_t width, uint32_t height,
                       MTLStorageMode storage = MTLStorageMode::Shared)
{
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.storageMode = storage;
    return device.newTextureWithDescriptor(descriptor);
}

TEST(MetalLayerReadback, APassClearFillsEachClearedAttachmentWithItsEncodedClearValue)
{
    // value is in red, green, blue, alpha order whatever the format, while texel holds one pixel's
    // bytes as they lie in memory, so its length also states the pixel size.
    struct Case
    {
        const char* what;
        MTLPixelFormat format;
        double value[4];
        Bytes texel;
    };
    // Unorm channels are scaled by 255 and rounded: 0.5 gives 127.5, stored as 128, and 0.25 gives
    // 63.75, stored as 64. The sRGB curve lifts 0.5 to about 0.735, which is 188, while alpha
    // stays linear at 128. Half floats are little-endian: 1.0 is 0x3C00, so its bytes are 00 3C.
    const Case cases[] = {
        {"RGBA8", MTLPixelFormatRGBA8Unorm, {1.0, 0.5, 0.0, 1.0}, {255, 128, 0, 255}},
        {"BGRA8 swaps red and blue", MTLPixelFormatBGRA8Unorm, {1.0, 0.5, 0.0, 0.25}, {0, 128, 255, 64}},
        {"sRGB encodes colour, not alpha", MTLPixelFormatRGBA8Unorm_sRGB, {0.5, 0.0, 1.0, 0.5}, {188, 0, 255, 128}},
        {"half floats", MTLPixelFormatRGBA16Float, {1.0, -2.0, 0.5, 0.0}, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0, 0}},
        {"clamped to the unit range", MTLPixelFormatR8Unorm, {3.0, 0, 0, 0}, {255}},
    };
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    MTLCommandQueue* queue = device->newCommandQueue();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MTLTexture* cleared = NewTexture(*device, c.format, 3, 2, MTLStorageMode::Private);
        MTLTexture* loaded = NewTexture(*device, c.format, 3, 2);
        MTLTexture* depth = NewTexture(*device, MTLPixelFormatDepth32Float, 3, 2);
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = cleared;
        pass.colorAttachments[0].loadAction = MTLLoadAction::Clear;
        std::memcpy(pass.colorAttachments[0].clearValue, c.value, sizeof(c.value));
        // This attachment carries a clear value too, so the check below shows that the load
        // action, not the value, decides whether a clear happens.
        pass.colorAttachments[1].texture = loaded;
        pass.colorAttachments[1].loadAction = MTLLoadAction::Load;
        pass.colorAttachments[1].clearValue[0] = 1.0;
        pass.depthAttachment.texture = depth;
        pass.depthAttachment.loadAction = MTLLoadAction::Clear;
        pass.depthAttachment.clearValue[0] = 0.75;
        MTLCommandBuffer* commands = queue->commandBuffer();
        // The clears take effect while encoding: the command buffer is never committed, yet the
        // textures are checked straight after endEncoding.
        commands->renderCommandEncoderWithDescriptor(pass)->endEncoding();
        Bytes expected;
        // A 3 x 2 level is six texels with no padding between rows.
        for (int i = 0; i < 6; ++i)
            expected.insert(expected.end(), c.texel.begin(), c.texel.end());
        // levelBytes is the layer's own view of a level, so it works on this Private texture where
        // a CPU read through getBytes would be refused.
        EXPECT_EQ(cleared->levelBytes(0, 0), expected);
        EXPECT_TRUE(loaded->levelBytes(0, 0).empty()) << "a loaded attachment keeps what it held";
        // Depth is compared as the bit pattern of a 32-bit float. Six texels of 4 bytes make 24,
        // and the size is asserted first because the iterator range after it needs at least 4
        // bytes.
        const float depthValue = 0.75f;
        Bytes depthTexel(4);
        std::memcpy(depthTexel.data(), &depthValue, 4);
        const Bytes depthBytes = depth->levelBytes(0, 0);
        ASSERT_EQ(depthBytes.size(), 24u);
        EXPECT_EQ(Bytes(depthBytes.begin(), depthBytes.begin() + 4), depthTexel);
        commands->release();
        for (MTLTexture* texture : {cleared, loaded, depth})
            texture->release();
    }
    queue->release();
    device->release();
}

TEST(MetalLayerReadback, TheCPUReadsSharedTexturesOnlyAndUnwrittenBytesReadAsZero)
{
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    // Two rows of two RGBA8 pixels, 8 bytes a row.
    const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        const char* what;
        MTLStorageMode storage;
        bool framebufferOnly;
        bool read;
    };
    const Case cases[] = {{"shared", MTLStorageMode::Shared, false, true},
                          {"private", MTLStorageMode::Private, false, false},
                          {"framebuffer-only", MTLStorageMode::Shared, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MTLTexture* texture = NewTexture(*device, MTLPixelFormatRGBA8Unorm, 2, 3, c.storage);
        texture->setFramebufferOnly(c.framebufferOnly);
        // Only rows 0 and 1 of the three are written, which leaves row 2 as the never-written part
        // the read below runs into.
        texture->replaceRegion({{0, 0, 0}, {2, 2, 1}}, 0, 0, rows.data(), 8);
        // The 0xEE filler marks bytes that getBytes did not touch, so a zero in the result must
        // have been written by the read.
        Bytes out(3 * 8, 0xEE);
        // The read starts at row 1. The first 8 bytes become 9 to 16 from that row, the next 8
        // become zero from unwritten row 2, and the last 8 stay 0xEE because only two rows were
        // asked for.
        texture->getBytes(out.data(), 8, {{0, 1, 0}, {2, 2, 1}}, 0);
        if (c.read)
            EXPECT_EQ(out, (Bytes{9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                  0xEE, 0xEE, 0xEE}));
        else
            EXPECT_EQ(out, Bytes(24, 0xEE));
        Bytes outside(8, 0xEE);
        // Starting at x = 1 with width 2 ends at 3, past the level's width of 2. The whole read is
        // dropped, not clipped to the one pixel that exists.
        texture->getBytes(outside.data(), 8, {{1, 0, 0}, {2, 1, 1}}, 0);
        EXPECT_EQ(outside, Bytes(8, 0xEE)) << "a region leaving the level reads nothing";
        texture->release();
    }
    device->release();
}

TEST(MetalLayerReadback, ABlitCopiesATextureRegionIntoABufferAtItsPitchesAndNothingThatDoesNotFit)
{
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    MTLCommandQueue* queue = device->newCommandQueue();
    MTLTexture* texture = NewTexture(*device, MTLPixelFormatR8Unorm, 4, 4, MTLStorageMode::Private);
    const Bytes image = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
    texture->replaceRegion({{0, 0, 0}, {4, 4, 1}}, 0, 0, image.data(), 4);
    MTLBuffer* buffer = device->newBufferWithLength(12, 0);
    // The filler shows which bytes the blits leave alone, including the gaps between rows.
    std::memset(buffer->contents(), 0xEE, 12);
    MTLCommandBuffer* commands = queue->commandBuffer();
    MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
    // Two pixels from each of rows 2 and 3 go to buffer offset 2 with a row pitch of 4: 21 and 22
    // land at bytes 2 and 3, 31 and 32 at bytes 6 and 7.
    blit->copyFromTexture(texture, 0, 0, {1, 2, 0}, {2, 2, 1}, buffer, 2, 4, 8);
    // A copy that does not fit is refused whole: byte 0 is still 0xEE afterwards, although the
    // first rows would have had room.
    blit->copyFromTexture(texture, 0, 0, {0, 0, 0}, {4, 4, 1}, buffer, 0, 4, 16); // 16 bytes into 12
    blit->endEncoding();
    const auto* bytes = static_cast<const uint8_t*>(buffer->contents());
    EXPECT_EQ(Bytes(bytes, bytes + 12), (Bytes{0xEE, 0xEE, 21, 22, 0xEE, 0xEE, 31, 32, 0xEE, 0xEE, 0xEE, 0xEE}));
    // Both copies and endEncoding are recorded, so the record lists a call even when its copy was
    // refused.
    ASSERT_EQ(commands->record().size(), 3u);
    EXPECT_EQ(commands->record()[0].name, "copyFromTextureToBuffer");
    commands->release();
    buffer->release();
    texture->release();
    queue->release();
    device->release();
}

TEST(MetalLayerReadback, CommandBuffersReportTheGPUDurationTheLayerIsGiven)
{
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    MTLCommandQueue* queue = device->newCommandQueue();
    // The duration is a setting of the whole layer, not of one buffer, so it is put back to 0.0 at
    // the end for the tests that follow.
    MTLSetCommandBufferGPUDuration(0.25);
    MTLCommandBuffer* commands = queue->commandBuffer();
    EXPECT_EQ(commands->GPUEndTime(), 0.0) << "not run yet";
    double inHandler = -1.0;
    // The handler writes to a local through a reference, so the test must wait for completion
    // before it reads the value or leaves the scope.
    commands->addCompletedHandler([&inHandler](MTLCommandBuffer& done) { inHandler = done.GPUEndTime() - done.GPUStartTime(); });
    commands->commit();
    commands->waitUntilCompleted();
    EXPECT_DOUBLE_EQ(commands->GPUEndTime() - commands->GPUStartTime(), 0.25);
    EXPECT_DOUBLE_EQ(inHandler, 0.25);
    // A start time above zero keeps a finished buffer distinct from one that has not run, whose
    // end time reads 0.0.
    EXPECT_GT(commands->GPUStartTime(), 0.0);
    MTLSetCommandBufferGPUDuration(0.0);
    commands->release();
    queue->release();
    device->release();
}
} // namespace MetalLayerReadbackTests
