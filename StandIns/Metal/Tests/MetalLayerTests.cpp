// The Metal stand-in alone: what encoders record, how command buffers complete, and that every
// reference handed out comes back.
#include "StandIns/Metal/Metal.h"
#include "StandIns/Metal/MetalDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The objects alive once the completion thread has let go of the buffers earlier tests committed: it
// drops its reference after a test has ended, and a count taken before that would fall during the test.
size_t SettledLiveObjectCount()
{
    // The wait must come before the count. Tests take this number as their baseline and compare
    // against it after releasing everything, so they need no assumption that the layer starts out
    // empty.
    MTLWaitForCompletionIdle();
    return MTLLiveObjectCount();
}
} // namespace

TEST(MetalLayer, RecordListsEncoderCallsInOrderWithArguments)
{
    const size_t before = SettledLiveObjectCount();
    {
        // The inner scope ends the pass descriptor's life before the final count; descriptors on
        // the stack count as live objects too.
        MTLDevice* device = MTLCreateSystemDefaultDevice();
        ASSERT_NE(device, nullptr);
        MTLCommandQueue* queue = device->newCommandQueue();
        MTLCommandBuffer* commands = queue->commandBuffer();
        MTLBuffer* vertices = device->newBufferWithLength(64, 0);
        MTLRenderPassDescriptor pass;
        MTLRenderCommandEncoder* render = commands->renderCommandEncoderWithDescriptor(pass);
        render->setVertexBuffer(vertices, 16, 2);
        render->setViewport(0, 0, 320, 240, 0, 1);
        render->drawPrimitives(3, 0, 6, 1);
        render->endEncoding();
        MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
        blit->fillBuffer(vertices, 0, 4, 0xAB);
        blit->endEncoding();
        // The test gives up its own reference while the record still names the buffer. Reading the
        // buffer's length through record[4] further down works only because the record holds a
        // reference of its own.
        vertices->release(); // the record keeps it

        const std::vector<MTLRecordedCall>& record = commands->record();
        // Three calls on the render encoder plus its endEncoding, then two on the blit encoder.
        // Creating an encoder adds no entry.
        ASSERT_EQ(record.size(), 6u);
        const char* names[] = {"setVertexBuffer", "setViewport", "drawPrimitives",
                               "endEncoding",     "fillBuffer",  "endEncoding"};
        // Encoders are numbered from 0 in the order the command buffer created them, so a call can
        // be traced to its encoder even where names repeat, as endEncoding does.
        const int32_t encoders[] = {0, 0, 0, 0, 1, 1};
        for (size_t i = 0; i < record.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(record[i].name, names[i]);
            EXPECT_EQ(record[i].encoder, encoders[i]);
        }
        // Scalars and objects are recorded apart: offset 16 and index 2 go into numbers in
        // argument order, and the buffer goes into objects.
        EXPECT_EQ(record[0].numbers, (std::vector<double>{16, 2}));
        EXPECT_EQ(record[0].objects, (std::vector<const MTLObject*>{vertices}));
        EXPECT_EQ(record[1].numbers, (std::vector<double>{0, 0, 320, 240, 0, 1}));
        EXPECT_EQ(record[2].numbers, (std::vector<double>{3, 0, 6, 1}));
        EXPECT_EQ(static_cast<const MTLBuffer*>(record[4].objects[0])->length(), 64u);
        // The record belongs to the command buffer, so this also lets go of the vertex buffer, and
        // the record reference above must not be used after it.
        commands->release();
        queue->release();
        device->release();
    }
    EXPECT_EQ(MTLLiveObjectCount(), before);
}

TEST(MetalLayer, CompletionHandlersRunOnceOnTheLayerThreadInCommitOrder)
{
    const size_t before = SettledLiveObjectCount();
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    MTLCommandQueue* queue = device->newCommandQueue();
    std::mutex mutex;
    std::vector<int> order;
    bool allOnLayerThread = true;
    // Holding completion lets all three buffers be committed before any of them can finish.
    // Without it the Committed check below would race with the completion thread.
    MTLSetCompletionHeld(true);
    std::vector<MTLCommandBuffer*> buffers;
    for (int i = 0; i < 3; ++i)
    {
        MTLCommandBuffer* commands = queue->commandBuffer();
        // The loop index is captured by value so each handler keeps its own number, the rest by
        // reference. Those locals must outlive the handlers, which the waits below ensure.
        commands->addCompletedHandler(
            [&, i](MTLCommandBuffer&)
            {
                // Handlers run on the layer's thread while the vector belongs to the test's
                // thread.
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
                allOnLayerThread = allOnLayerThread && MTLIsCompletionThread();
            });
        buffers.push_back(commands);
    }
    for (MTLCommandBuffer* commands : buffers)
    {
        commands->commit();
        commands->commit(); // a second commit adds nothing
    }
    // Held: committed, none completed.
    for (MTLCommandBuffer* commands : buffers)
        EXPECT_EQ(commands->status(), MTLCommandBufferStatus::Committed);
    EXPECT_TRUE(order.empty());
    MTLSetCompletionHeld(false);
    // The last buffer completes last, so waiting for it covers the other two. The idle wait after
    // it is for the thread's own references, which could otherwise still be counted at the end of
    // the test.
    buffers.back()->waitUntilCompleted();
    MTLWaitForCompletionIdle();
    // Six commit calls give three entries, which shows both the order and that a repeated commit
    // does not run a handler again.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(allOnLayerThread);
    // The same query on the test's own thread must say no, or the flag gathered in the handlers
    // would prove nothing.
    EXPECT_FALSE(MTLIsCompletionThread());
    for (MTLCommandBuffer* commands : buffers)
    {
        EXPECT_EQ(commands->status(), MTLCommandBufferStatus::Completed);
        commands->release();
    }
    queue->release();
    device->release();
    EXPECT_EQ(MTLLiveObjectCount(), before);
}

namespace MetalLayerTests
{
// This is a function apart from the test so that its stack descriptors are destroyed before the
// caller counts live objects. It returns void because gtest's ASSERT macros leave the function
// with a plain return.
void RunObjectKinds()
{
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    MTLTextureDescriptor textureDesc;
    textureDesc.width = 4;
    textureDesc.height = 2;
    MTLTexture* texture = device->newTextureWithDescriptor(textureDesc);
    const uint8_t pixels[32] = {1, 2, 3};
    // Four pixels a row at 4 bytes each give the pitch of 16, and two rows give the 32 bytes
    // checked next. The initialiser sets three bytes and the language zeroes the rest.
    texture->replaceRegion({{0, 0, 0}, {4, 2, 1}}, 0, 0, pixels, 16);
    EXPECT_EQ(texture->writtenBytes(0, 0).size(), 32u);
    EXPECT_TRUE(texture->writtenBytes(1, 0).empty()); // never given: no bytes made up
    MTLLibrary* library = device->newLibraryWithSource(
        "vertex float4 vs_main(uint id [[vertex_id]]) { return 0; }\nkernel void cs_main(uint i) {}");
    // Functions are looked up by the names declared in the source, and an unknown name gives null.
    // The library also tells a vertex function from a kernel: a compute pipeline is refused for
    // vs_main below.
    MTLFunction* vertex = library->newFunctionWithName("vs_main");
    MTLFunction* kernel = library->newFunctionWithName("cs_main");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(library->newFunctionWithName("missing"), nullptr);
    EXPECT_EQ(device->newComputePipelineStateWithFunction(*vertex), nullptr);
    MTLComputePipelineState* compute = device->newComputePipelineStateWithFunction(*kernel);
    MTLRenderPipelineDescriptor pipelineDesc;
    pipelineDesc.vertexFunction = vertex;
    pipelineDesc.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
    MTLRenderPipelineState* pipeline = device->newRenderPipelineStateWithDescriptor(pipelineDesc);
    EXPECT_EQ(pipeline->descriptor().colorAttachments[0].pixelFormat, MTLPixelFormatBGRA8Unorm);
    // The class is found by its name at run time, so alloc_init hands back only the base
    // descriptor type. The downcast below is valid because the name asked for is the type cast to.
    const MTLClass* depthClass = MTLFrameworkBundle().classNamed("MTLDepthStencilDescriptor");
    ASSERT_NE(depthClass, nullptr);
    EXPECT_EQ(MTLFrameworkBundle().classNamed("MTLNoSuchDescriptor"), nullptr);
    // The caller owns this descriptor, so unlike the ones on the stack it has to be in the release
    // list at the end.
    MTLDescriptor* depthDesc = depthClass->alloc_init();
    MTLDepthStencilState* depth =
        device->newDepthStencilStateWithDescriptor(*static_cast<MTLDepthStencilDescriptor*>(depthDesc));
    // A layer object made with plain new starts with one reference and is released like those the
    // device hands out.
    MTLDisplayLayer* layer = new MTLDisplayLayer(*device, 8, 8, MTLPixelFormatBGRA8Unorm);
    MTLDrawable* first = layer->nextDrawable();
    EXPECT_EQ(layer->nextDrawable(), first); // one drawable a frame
    EXPECT_EQ(first->texture()->descriptor().width, 8u);
    // The drawable stays the same until the frame advances. Frames count from 0, so the next
    // drawable reports frame 1.
    layer->NextFrame();
    EXPECT_EQ(layer->nextDrawable()->frame(), 1u);

    // The count goes from 1 to 2 and back to 1, so the texture still needs exactly one release in
    // the loop below.
    texture->retain();
    EXPECT_EQ(texture->retainCount(), 2);
    texture->release();
    // One release for each object this function owns. Drawables are absent because nextDrawable
    // only lends them.
    for (MTLObject* object :
         std::vector<MTLObject*>{texture, library, vertex, kernel, compute, pipeline, depthDesc, depth, layer, device})
        object->release();
}
} // namespace MetalLayerTests

TEST(MetalLayer, RetainAndReleaseBalanceAcrossObjectKinds)
{
    const size_t before = SettledLiveObjectCount();
    MetalLayerTests::RunObjectKinds(); // its descriptors on the stack are layer objects too
    EXPECT_EQ(MTLLiveObjectCount(), before);
}

TEST(MetalDisplay, GivesOneDrawableAFrameOverTwoQueues)
{
    const size_t before = SettledLiveObjectCount();
    {
        MTLDevice* device = MTLCreateSystemDefaultDevice();
        // The display is a local of the inner scope, so its destructor gives back the surface,
        // queues and layer before the final count.
        MetalDisplay display(64, 32);
        EXPECT_EQ(display.GetSurfaceMTL(), nullptr);
        EXPECT_EQ(display.AcquireDrawableTexture(), nullptr); // before InitRendering there is no surface
        display.InitRendering(*device);
        QuarnDisplaySurfaceMTL* surface = display.GetSurfaceMTL();
        ASSERT_NE(surface, nullptr);
        EXPECT_NE(surface->commandQueue, nullptr);
        // The drawable has a queue of its own, so work on it can be committed apart from the main
        // queue's.
        EXPECT_NE(surface->drawableCommandQueue, surface->commandQueue);
        MTLTexture* first = display.AcquireDrawableTexture();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(display.AcquireDrawableTexture(), first); // the same drawable within the frame
        EXPECT_EQ(first->descriptor().width, 64u);
        EXPECT_EQ(first->descriptor().height, 32u);
        // Ending the frame drops the current drawable and raises the layer's frame count from 0 to
        // 1. The next acquire then has to fetch a new drawable, which reports frame 1.
        display.EndFrame();
        EXPECT_EQ(surface->drawable, nullptr);
        EXPECT_EQ(surface->layer->frameCount(), 1u);
        display.AcquireDrawableTexture();
        EXPECT_EQ(surface->drawable->frame(), 1u);
        device->release(); // the layer keeps it while the display lives
    }
    EXPECT_EQ(MTLLiveObjectCount(), before);
}

TEST(MetalLayer, AnEnqueuedBufferCompletesBeforeLaterOnesAndCommitsAreObserved)
{
    const size_t before = SettledLiveObjectCount();
    {
        MTLDevice* device = MTLCreateSystemDefaultDevice();
        MTLCommandQueue* queue = device->newCommandQueue();
        MTLCommandBuffer* early = queue->commandBuffer();
        MTLCommandBuffer* late = queue->commandBuffer();
        std::mutex mutex;
        std::vector<int32_t> order;
        int32_t observed = 0;
        // The observer refers to a local of this scope, so it is cleared again below before that
        // local goes away.
        MTLSetCommitObserver([&](MTLCommandBuffer&) { ++observed; });
        early->addCompletedHandler(
            [&](MTLCommandBuffer&)
            {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(1);
            });
        late->addCompletedHandler(
            [&](MTLCommandBuffer&)
            {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(2);
            });
        // Enqueueing reserves the buffer's place in the queue without committing it, so later
        // commits have to line up behind it.
        early->enqueue();
        late->commit(); // waits behind the enqueued one
        // No hold on completion is needed for this check: late cannot finish while early, ahead of
        // it, is still uncommitted.
        EXPECT_EQ(late->status(), MTLCommandBufferStatus::Committed);
        early->commit();
        early->commit(); // ignored
        // Late finishing implies that early has finished, so both handlers have run by the time
        // the order is read.
        late->waitUntilCompleted();
        early->waitUntilCompleted();
        MTLSetCommitObserver({});
        EXPECT_EQ(order, (std::vector<int32_t>{1, 2}));
        // Three commit calls give two observations: the ignored second commit of early is not
        // reported either.
        EXPECT_EQ(observed, 2);
        early->release();
        late->release();
        queue->release();
        device->release();
    }
    // These buffers were committed, so the completion thread may still hold references to them.
    // Tests that commit nothing can count at once.
    MTLWaitForCompletionIdle();
    EXPECT_EQ(MTLLiveObjectCount(), before);
}

TEST(MetalLayer, RenderEncodersKeepTheirPassesTexturesAndItsLateStoreActions)
{
    const size_t before = SettledLiveObjectCount();
    {
        MTLDevice* device = MTLCreateSystemDefaultDevice();
        MTLCommandQueue* queue = device->newCommandQueue();
        MTLCommandBuffer* commands = queue->commandBuffer();
        MTLTextureDescriptor descriptor;
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[1].texture = device->newTextureWithDescriptor(descriptor);
        // Unknown means the store action is left open when the pass begins and has to be set on
        // the encoder before endEncoding.
        pass.colorAttachments[1].storeAction = MTLStoreAction::Unknown;
        MTLRenderCommandEncoder* render = commands->renderCommandEncoderWithDescriptor(pass);
        MTLRelease(pass.colorAttachments[1].texture); // the command buffer holds it now
        // The action comes first, then the attachment index; index 1 matches the one attachment
        // this pass fills in.
        render->setColorStoreAction(MTLStoreAction::DontCare, 1);
        render->setDepthStoreAction(MTLStoreAction::Store);
        render->endEncoding();
        // The late actions are read back from the encoder's own pass descriptor, not from the
        // local one. The encoder is only borrowed from the command buffer, so it must not be used
        // after commands is released.
        EXPECT_EQ(render->passDescriptor().colorAttachments[1].storeAction, MTLStoreAction::DontCare);
        EXPECT_EQ(render->passDescriptor().depthAttachment.storeAction, MTLStoreAction::Store);
        // A count of 1 after the test gave up its reference means that the pass keeps exactly one,
        // however many places name the texture.
        EXPECT_EQ(render->passDescriptor().colorAttachments[1].texture->retainCount(), 1);
        // Two store actions and endEncoding. The recorded numbers are the action's enum value, 0
        // for DontCare, followed by the index.
        ASSERT_EQ(commands->record().size(), 3u);
        EXPECT_EQ(commands->record()[0].name, "setColorStoreAction");
        EXPECT_EQ(commands->record()[0].numbers, (std::vector<double>{0, 1}));
        commands->release();
        queue->release();
        device->release();
    }
    EXPECT_EQ(MTLLiveObjectCount(), before);
}

TEST(MetalLayer, TexturesKeepLevelImagesByBlocksAndBlitsCopyThem)
{
    const size_t before = SettledLiveObjectCount();
    {
        MTLDevice* device = MTLCreateSystemDefaultDevice();
        // ASTC 4x4, 8 x 8: two rows of two 16-byte blocks; a region of one block lands in its place.
        MTLTextureDescriptor astc;
        astc.pixelFormat = MTLPixelFormatASTC_4x4_LDR;
        astc.width = astc.height = 8;
        MTLTexture* blocks = device->newTextureWithDescriptor(astc);
        std::vector<uint8_t> block(16, 0x5A);
        // Pixel (4, 4) is block column 1, block row 1. With 32 bytes to a row of two blocks its
        // offset is 32 + 16 = 48, which is why the last 16 of the level's 64 bytes change.
        blocks->replaceRegion({{4, 4, 0}, {4, 4, 1}}, 0, 0, block.data(), 16);
        std::vector<uint8_t> expected(64, 0);
        std::fill(expected.begin() + 48, expected.end(), 0x5A);
        // levelBytes gives the whole level with zeros where nothing was written; writtenBytes
        // gives just the 16 bytes the CPU supplied.
        EXPECT_EQ(blocks->levelBytes(0, 0), expected);
        EXPECT_EQ(blocks->writtenBytes(0, 0), block);

        // A 3D level's planes lie after each other; a blit copies a region between levels.
        MTLTextureDescriptor volume;
        volume.textureType = MTLTextureType::Type3D;
        volume.width = volume.height = 2;
        volume.depth = 2;
        MTLTexture* source = device->newTextureWithDescriptor(volume);
        // One 2 x 2 plane at 4 bytes a pixel: two rows of 8 bytes.
        std::vector<uint8_t> plane(16);
        for (uint8_t z = 0; z < 2; ++z)
        {
            // Plane 0 is filled with ones and plane 1 with twos, so the value that arrives tells
            // which plane the blit read.
            std::fill(plane.begin(), plane.end(), static_cast<uint8_t>(z + 1));
            source->replaceRegion({{0, 0, z}, {2, 2, 1}}, 0, 0, plane.data(), 8);
        }
        MTLTextureDescriptor flat;
        flat.width = flat.height = 4;
        MTLTexture* destination = device->newTextureWithDescriptor(flat);
        MTLCommandQueue* queue = device->newCommandQueue();
        MTLCommandBuffer* commands = queue->commandBuffer();
        MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
        // This reads the two pixels of row 1 in plane 1 and puts them at x = 2, y = 3. In a
        // destination with 16-byte rows that is 3 * 16 + 2 * 4 = 56, the start of the last 8
        // bytes.
        blit->copyFromTexture(source, 0, 0, {0, 1, 1}, {2, 1, 1}, destination, 0, 0, {2, 3, 0});
        blit->endEncoding();
        std::vector<uint8_t> copied(64, 0);
        std::fill(copied.begin() + 3 * 16 + 8, copied.end(), 2); // row 3, pixels 2 and 3, from plane 1
        EXPECT_EQ(destination->levelBytes(0, 0), copied);
        EXPECT_EQ(destination->writeCount(), 0u); // a copy is no CPU write
        // The destination has a single level, so asking for level 1 gives an empty result instead
        // of failing.
        EXPECT_TRUE(destination->levelBytes(1, 0).empty());

        // PVRTC levels are whole images of at least 8 x 8 pixels (4 bpp): strides of 0.
        MTLTextureDescriptor pvrtc;
        pvrtc.pixelFormat = MTLPixelFormatPVRTC_RGB_4BPP;
        pvrtc.width = pvrtc.height = 4;
        MTLTexture* compressed = device->newTextureWithDescriptor(pvrtc);
        // The 4 x 4 texture is stored as 8 x 8 pixels at 4 bits each: 64 * 4 / 8 = 32 bytes.
        std::vector<uint8_t> image(32, 9);
        compressed->replaceRegion({{0, 0, 0}, {4, 4, 1}}, 0, 0, image.data(), 0, 0);
        EXPECT_EQ(compressed->levelBytes(0, 0), image);
        // Each object gets the one release the test owes it. Nothing was committed, so no other
        // thread can still hold any of them when the count is taken.
        for (MTLObject* object : std::initializer_list<MTLObject*>{blocks, source, destination, commands, queue,
                                                                   compressed, device})
            object->release();
    }
    EXPECT_EQ(MTLLiveObjectCount(), before);
}

TEST(MetalLayer, TextureViewsShareTheirParentsBytesInAnotherFormatOfTheSameBlock)
{
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = MTLPixelFormatRGBA8Unorm_sRGB;
    descriptor.width = descriptor.height = 2;
    descriptor.mipmapLevelCount = 2;
    MTLTexture* texture = device->newTextureWithDescriptor(descriptor);
    // The view covers both levels and the single slice. It is allowed because the sRGB and plain
    // formats store the same 4 bytes a pixel and differ only in how these are read.
    MTLTexture* view = texture->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm, MTLTextureType::Type2D, 2, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(view->parentTexture(), texture);
    const std::vector<uint8_t> pixel = {1, 2, 3, 4};
    // Level 1 of a 2 x 2 texture is one pixel, so these 4 bytes are the whole level and can be
    // compared directly with the parent's.
    view->replaceRegion(MTLRegion{{0, 0, 0}, {1, 1, 1}}, 1, 0, pixel.data(), 4);
    EXPECT_EQ(texture->levelBytes(1, 0), pixel); // written through the view
    // Another block size gives no view.
    EXPECT_EQ(texture->newTextureViewWithPixelFormat(MTLPixelFormatPVRTC_RGBA_4BPP, MTLTextureType::Type2D, 1, 1),
              nullptr);
    view->release();
    texture->release();
    device->release();
}

// A ranged view reads one level and slice of its parent as its own level 0 and slice 0.
TEST(MetalLayer, RangedTextureViewsStartAtTheirFirstLevelAndSlice)
{
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType::Type2DArray;
    descriptor.pixelFormat = MTLPixelFormatRGBA8Unorm;
    descriptor.width = descriptor.height = 4;
    descriptor.mipmapLevelCount = 3;
    descriptor.arrayLength = 3;
    MTLTexture* texture = device->newTextureWithDescriptor(descriptor);
    const std::vector<uint8_t> pixels(2 * 2 * 4, 7);
    // Level 1 of a 4 x 4 texture is 2 x 2, so 16 bytes fill it. They go only to slice 2, so a view
    // starting at another level or slice would not find them.
    texture->replaceRegion(MTLRegion{{0, 0, 0}, {2, 2, 1}}, 1, 2, pixels.data(), 8);
    // The last four arguments are first level, level count, first slice and slice count: one level
    // from 1 and one slice from 2.
    MTLTexture* view =
        texture->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm, MTLTextureType::Type2D, 1, 1, 2, 1);
    ASSERT_NE(view, nullptr);
    // Width is the view's own, 4 halved once for level 1, because the view's level 0 is the
    // parent's level 1.
    EXPECT_EQ(view->width(), 2u);
    EXPECT_EQ(view->mipmapLevelCount(), 1u);
    EXPECT_EQ(view->parentRelativeLevel(), 1u);
    EXPECT_EQ(view->parentRelativeSlice(), 2u);
    EXPECT_EQ(view->levelBytes(0, 0), pixels);
    // A view of the view counts from its parent's start.
    MTLTexture* inner = view->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm_sRGB, MTLTextureType::Type2D, 1, 1);
    ASSERT_NE(inner, nullptr);
    // The inner view starts at slice 0 of a view that itself starts at slice 2, and it reports the
    // sum. The offset therefore refers to the underlying texture, not to the view it was made
    // from.
    EXPECT_EQ(inner->parentRelativeSlice(), 2u);
    EXPECT_EQ(inner->levelBytes(0, 0), pixels);
    // Past the levels or slices: no view.
    EXPECT_EQ(texture->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm, MTLTextureType::Type2D, 3, 1, 0, 1),
              nullptr);
    // Three slices are numbered 0 to 2, so a first slice of 3 is already outside, just as a first
    // level of 3 is above.
    EXPECT_EQ(texture->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm, MTLTextureType::Type2D, 0, 1, 3, 1),
              nullptr);
    inner->release();
    view->release();
    texture->release();
    device->release();
}

TEST(MetalLayer, ComputePipelinesTakeTheProfilesThreadLimitAndIndirectDispatchesAreRecorded)
{
    MTLDeviceProfile profile;
    profile.maxThreadsPerThreadgroup = 1024;
    // The profile applies to the whole layer and must be set before the device is created, since
    // the pipeline's limit below comes from that device.
    MTLSetSystemDeviceProfile(&profile);
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    MTLLibrary* library = device->newLibraryWithSource("kernel void k(uint i) {}");
    MTLFunction* function = library->newFunctionWithName("k");
    MTLComputePipelineState* state = device->newComputePipelineStateWithFunction(*function);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->maxTotalThreadsPerThreadgroup(), 1024u);

    MTLBuffer* arguments = device->newBufferWithLength(64, 0);
    MTLCommandQueue* queue = device->newCommandQueue();
    MTLCommandBuffer* commands = queue->commandBuffer();
    MTLComputeCommandEncoder* encoder = commands->computeCommandEncoder();
    // The group count would come from the buffer at offset 16, so the call carries only that
    // offset and the size of one threadgroup. The record shows the same: 16, then 8, 4, 1, with
    // the buffer as its object.
    encoder->dispatchThreadgroupsWithIndirectBuffer(arguments, 16, MTLSize{8, 4, 1});
    encoder->endEncoding();
    ASSERT_FALSE(commands->record().empty());
    // This refers into the command buffer's record, so it is valid only until commands is released
    // below.
    const MTLRecordedCall& call = commands->record().front();
    EXPECT_EQ(call.name, "dispatchThreadgroupsWithIndirectBuffer");
    EXPECT_EQ(call.numbers, (std::vector<double>{16, 8, 4, 1}));
    ASSERT_EQ(call.objects.size(), 1u);
    EXPECT_EQ(call.objects[0], arguments);
    for (MTLObject* object : std::initializer_list<MTLObject*>{commands, queue, arguments, state, function, library,
                                                              device})
        object->release();
    // A default-made profile replaces the changed one, so tests that run later do not inherit the
    // limit of 1024.
    MTLDeviceProfile standard;
    MTLSetSystemDeviceProfile(&standard);
}
