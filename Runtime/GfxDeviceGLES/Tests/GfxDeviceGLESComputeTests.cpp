// The OpenGL ES device's compute buffers, images and random-write targets on Mesa's llvmpipe at
// ES 3.2: GL's bindings read back with glGet*, buffer and counter contents through the device's
// own readback, barriers and buffer copies seen through logging entry points; and the same
// operations on an ES 3.0 device, where nothing is a compute buffer.
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ComputeShaderData.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace GfxDeviceGLESComputeTestsLocal
{
// Values for GfxBufferDesc::target. They are bits that combine: the indirect dispatch test ORs the
// structured bit with kBufferTargetIndirectGLES to make one buffer both readable as a compute
// buffer and usable for arguments.
constexpr uint32_t kTargetStructured = 0x10;
constexpr uint32_t kTargetCounter = 0x80;
// Format codes passed to MakeColor. The image test asserts that the first one really yields
// GL_SRGB8_ALPHA8, since the rest of that test depends on the texture being sRGB.
constexpr int32_t kFormatRGBA8SRGB = 4;
constexpr int32_t kFormatRGBA8UNorm = 8;

// What glMemoryBarrier and glCopyBufferSubData received, forwarded to GL.
std::vector<uint32_t> s_Barriers;
// Counts copies that go through the device's entry table. A GL call a test makes itself is not
// counted. The tests set it to zero right before the step they measure.
int s_BufferCopies = 0;
// The entry points that were in the device's table before the loggers. They are null until SetUp
// has run, so neither logger may be called before then.
void (*s_RealBarrier)(uint32_t) = nullptr;
void (*s_RealCopy)(uint32_t, uint32_t, intptr_t, intptr_t, intptr_t) = nullptr;
void LogBarrier(uint32_t bits)
{
    // The bits are kept as one entry per call, so a test can check both how many barriers were
    // issued and which bits each one carried.
    s_Barriers.push_back(bits);
    s_RealBarrier(bits);
}
void LogCopy(uint32_t readTarget, uint32_t writeTarget, intptr_t readOffset, intptr_t writeOffset, intptr_t size)
{
    ++s_BufferCopies;
    s_RealCopy(readTarget, writeTarget, readOffset, writeOffset, size);
}

// Fixture on an ES 3.2 device whose barrier and copy entry points are swapped for the loggers
// above. The logs are process-wide while the buffers and programs belong to the fixture, so SetUp
// resets the former and TearDown releases the latter.
class ComputeTest : public GLESComputeDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        GLESComputeDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // The swap comes after the base SetUp, because the table belongs to the device made there.
        // The current pointers are saved before they are replaced; in the other order each logger
        // would forward to itself and recurse without end.
        ApiGLES& api = device->GetApi();
        s_RealBarrier = api.glMemoryBarrier;
        s_RealCopy = api.glCopyBufferSubData;
        api.glMemoryBarrier = &LogBarrier;
        api.glCopyBufferSubData = &LogCopy;
        // The logs outlive a test, so entries left by the previous one have to go before this one
        // starts counting.
        s_Barriers.clear();
        s_BufferCopies = 0;
    }
    // Programs and buffers are released through the device, so this must happen before the base
    // TearDown. The device is null when SetUp stopped early, and then there is nothing to release.
    void TearDown() override
    {
        if (device != nullptr)
        {
            programs.DestroyAll(*device);
            // Releases whatever is still on the list. A test that releases a buffer itself has to
            // take it off the list first, or it would be released twice here.
            for (GfxBuffer* buffer : buffers)
                device->ReleaseBuffer(buffer);
        }
        buffers.clear();
        GLESComputeDeviceTest::TearDown();
    }

    // Makes a buffer that compute operations find by its ID, and puts it on the list TearDown
    // releases. With no data given, SetBufferData still runs with a null pointer and the full
    // size; the round-trip test relies on such a buffer reading back as zeros. ID 99 is taken by
    // CountOf, so tests pick other IDs.
    BufferGLES* Make(uint32_t id, uint32_t size, uint32_t target = kTargetStructured, const void* data = nullptr)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = 16;
        desc.bufferID = id;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        device->SetBufferData(buffer, data, size);
        buffers.push_back(buffer);
        return static_cast<BufferGLES*>(buffer);
    }
    // The counter as the device copies it into a buffer.
    uint32_t CountOf(uint32_t id)
    {
        // The probe buffer is made at the first call and reused afterwards, so repeated calls in
        // one test add a single buffer.
        BufferGLES* probe = device->FindComputeBuffer(99);
        if (probe == nullptr)
            probe = Make(99, 16);
        // The marker tells "nothing was copied" apart from a counter of zero: when the device has
        // no count to give, the marker itself comes back. A test therefore expects 0xABABABAB for
        // a buffer whose counter was never bound.
        const uint32_t marker = 0xABABABAB;
        device->SetComputeBufferData(MakeComputeBufferID(99), &marker, 4, 0);
        device->CopyComputeBufferCount(MakeComputeBufferID(id), MakeComputeBufferID(99), 0);
        uint32_t value = 0;
        device->GetComputeBufferData(MakeComputeBufferID(99), &value, 4, 0);
        return value;
    }
    // Reads GL's own indexed binding rather than the device's record of it. The value starts at -1
    // because GL leaves it alone on an error, and 0 would look like an empty binding.
    static int32_t Indexed(uint32_t what, uint32_t index)
    {
        int32_t value = -1;
        glGetIntegeri_v(what, index, &value);
        return value;
    }
    // The buffer must exist and have a compute record; both pointers are followed unchecked.
    uint64_t WriteSerialOf(uint32_t id) { return device->FindComputeBuffer(id)->GetComputeRecord()->writeSerial; }
    MemoryBarrierTrackerGLES& Barriers() { return device->GetState().GetBarriers(); }

    // Everything TearDown has to release: the buffers from Make and the vertex buffer one test
    // adds by hand.
    std::vector<GfxBuffer*> buffers;
    GlslTestPrograms programs;
};

// Follows two counters through the shared counter block. A counter lives in its buffer's own
// storage until a bind loads it into the block at a byte offset, and it is copied home when
// another buffer takes that offset. CountOf has to give the right value in either place.
TEST_F(ComputeTest, BindsBuffersAndMovesCountersThroughTheSharedBlockAsTheEdgeCasesNeedThem)
{
    Make(1, 64);
    // The code that binds nothing still marks the buffer rendered and written.
    const uint64_t serial = Barriers().GetWriteSerial();
    // A counter binding and offset of -1 mean that no counter takes part. The tracker's serial was
    // read before this bind, and the buffer's write serial is then expected to equal it.
    device->BindComputeBuffer(1, GfxDeviceGLES::kComputeBindNothing, -1, -1, true, true);
    EXPECT_EQ(Indexed(GL_SHADER_STORAGE_BUFFER_BINDING, 0), 0);
    const DataBufferGLES& data = *device->FindComputeBuffer(1)->GetDataBuffer();
    EXPECT_EQ(data.GetLastRenderFrame(), data.GetPool().GetCurrentFrame());
    EXPECT_EQ(WriteSerialOf(1), serial);
    // The second argument is now a real storage binding, so GL must report the buffer's name at
    // index 3.
    device->BindComputeBuffer(1, 3, -1, -1, false, false);
    EXPECT_EQ(Indexed(GL_SHADER_STORAGE_BUFFER_BINDING, 3), static_cast<int32_t>(data.GetName()));

    // A at offset 8, then B at 8: A's counter (moved on by the "GPU") goes home, slot 2 holds B.
    BufferGLES* a = Make(10, 16, kTargetCounter);
    BufferGLES* b = Make(11, 16, kTargetCounter);
    // The two counters get different values, so a mix-up of slots or buffers shows in the counts
    // below.
    device->SetComputeBufferCounterValue(MakeComputeBufferID(10), 5);
    device->SetComputeBufferCounterValue(MakeComputeBufferID(11), 9);
    // The pair is the atomic counter binding (1) and the byte offset in the block (8). Counters
    // are 4 bytes each, so offset 8 is slot 8 / 4 = 2.
    device->BindComputeBuffer(10, 0, 1, 8, false, false);
    ASSERT_NE(device->GetCounterBlock(), nullptr);
    EXPECT_EQ(device->GetCounterSlot(2), a);
    EXPECT_EQ(Indexed(GL_ATOMIC_COUNTER_BUFFER_BINDING, 1), static_cast<int32_t>(device->GetCounterBlock()->GetName()));
    EXPECT_EQ(CountOf(10), 5u) << "loaded into the block";
    const uint32_t incremented = 6;
    // Writing 6 at byte 8 of the block stands in for a shader's increment. From here the block
    // holds 6 while A's own storage still holds 5, so the 6 read below can only have come from the
    // block.
    const_cast<DataBufferGLES*>(device->GetCounterBlock())->Upload(8, 4, &incremented);
    // B wants the offset A occupies. A's 6 must be saved before B's 9 is loaded over it; in the
    // other order A would get B's value back.
    device->BindComputeBuffer(11, 0, 1, 8, false, false);
    EXPECT_EQ(device->GetCounterSlot(2), b);
    // A record's slot number alone does not prove that its counter is in the block. It has to be
    // checked against GetCounterSlot, which here names B for slot 2.
    EXPECT_EQ(a->GetComputeRecord()->counterSlot, 2) << "a stale slot: the block no longer holds it";
    EXPECT_EQ(CountOf(10), 6u) << "copied back into A's own counter buffer";
    EXPECT_EQ(CountOf(11), 9u);
    // Offset 12 is slot 12 / 4 = 3. The slot follows from the offset, not from the binding index
    // (2), so B stays in slot 2 undisturbed.
    device->BindComputeBuffer(10, 0, 2, 12, false, false);
    EXPECT_EQ(device->GetCounterSlot(3), a);
    EXPECT_EQ(device->GetCounterSlot(2), b);
    EXPECT_EQ(CountOf(10), 6u) << "loaded at 12";
    EXPECT_EQ(CountOf(11), 9u);

    // The same buffer with the same pair again: no copy, at most the atomic-counter bit pending.
    s_BufferCopies = 0;
    device->BindComputeBuffer(10, 0, 2, 12, false, false);
    EXPECT_EQ(s_BufferCopies, 0);
    // The mask lets the atomic counter bit (0x1000) and the shader storage bit (0x2000) of
    // glMemoryBarrier be pending; any other bit would mean that the repeated bind did more work
    // than it needed.
    EXPECT_EQ(Barriers().GetPending() & ~0x1000u & ~0x2000u, 0u);

    // A buffer never bound with a counter gives nothing to copy.
    Make(12, 16, kTargetCounter);
    // The marker survives, which shows that CopyComputeBufferCount wrote nothing at all, not that
    // it wrote a zero.
    EXPECT_EQ(CountOf(12), 0xABABABABu);
    EXPECT_TRUE(device->GetApi().CheckErrors("compute binds", __FILE__, __LINE__));
}

// The steps run on one device and build on each other, so their order matters: the maximum and the
// entry at index 3 depend on what earlier steps set.
TEST_F(ComputeTest, KeepsRandomWriteEntriesPerIndexAndRefusesIndicesPastTheLast)
{
    struct Step
    {
        const char* name;
        bool texture;
        int32_t index;
        uint32_t id;
        int32_t maximum; // afterwards
        const char* warning;
    };
    // The maximum starts at -1 for "no targets" and the two refused indices must leave it there.
    // Setting index 3 raises it to 3, and setting index 1 later must not lower it, as a draw has
    // to reach the highest index in use.
    const Step steps[] = {
        {"index 8 is past the last", true, 8, 5, -1, "Random write target index out of bounds"},
        {"a negative index too", false, -1, 5, -1, "Random write target index out of bounds"},
        {"a texture at 3", true, 3, 7, 3, nullptr},
        {"a buffer at 3 clears the texture", false, 3, 21, 3, nullptr},
        {"a texture at 1 keeps the maximum", true, 1, 8, 3, nullptr},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // A fresh capture for each step, so a warning logged by one step cannot satisfy the check
        // of the next.
        LogCapture capture;
        if (step.texture)
            device->SetRandomWriteTargetTexture(step.index, TextureID(step.id));
        else
            device->SetRandomWriteTargetBuffer(step.index, MakeComputeBufferID(step.id));
        EXPECT_EQ(device->GetRandomWriteMaxIndex(), step.maximum);
        if (step.warning != nullptr)
            EXPECT_TRUE(capture.HasEntryContaining(step.warning));
    }
    // An index holds a texture or a buffer, not both: the buffer set at 3 replaced texture 7, so
    // the texture reads 0 there while the buffer reads 21.
    EXPECT_EQ(device->GetRandomWriteTexture(3), 0u);
    EXPECT_EQ(device->GetRandomWriteBuffer(3), 21u);
    EXPECT_EQ(device->GetRandomWriteTexture(1), 8u);
    EXPECT_TRUE(device->HasRandomWriteTargets());
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasRandomWriteTargets());
    EXPECT_EQ(device->GetRandomWriteBuffer(3), 0u);
    EXPECT_EQ(device->GetRandomWriteTexture(1), 0u);
}

// OpenGL ES has no sRGB image formats, so an sRGB texture can only be bound as an image through a
// view of the same texels in a linear format. The test checks that such a view is made once and
// that a linear texture does without one.
TEST_F(ComputeTest, BindsAnSRGBTextureAsAnImageThroughOneLinearViewMadeAtItsFirstBind)
{
    RenderSurfaceGLES* srgb = MakeColor(4, 4, kFormatRGBA8SRGB);
    RenderSurfaceGLES* linear = MakeColor(4, 4, kFormatRGBA8UNorm);
    TextureRecordGLES* srgbRecord = TextureIdMapGLES::Find(srgb->textureID);
    ASSERT_NE(srgbRecord, nullptr);
    ASSERT_EQ(srgbRecord->internalFormat, static_cast<uint32_t>(GL_SRGB8_ALPHA8));
    // Without texture views there is nothing to compare, so the test ends here instead of failing.
    if (!device->GetApi().GetCaps().hasTextureViews)
        GTEST_SKIP() << "the context has no texture views";
    device->BindImageTexture(srgb->textureID, 2, 0);
    // Read after the first bind, which is what creates the view; a name of 0 means that there is
    // none.
    const uint32_t view = srgbRecord->viewName;
    ASSERT_NE(view, 0u);
    EXPECT_EQ(Indexed(GL_IMAGE_BINDING_NAME, 2), static_cast<int32_t>(view));
    EXPECT_EQ(Indexed(GL_IMAGE_BINDING_FORMAT, 2), GL_RGBA8);
    // The same texture bound again must find the view already recorded. A new one each time would
    // pile up GL textures over a run.
    device->BindImageTexture(srgb->textureID, 2, 0);
    EXPECT_EQ(srgbRecord->viewName, view) << "reused";
    device->BindImageTexture(linear->textureID, 4, 0);
    // The linear texture is bound under its own name, so its record keeps a view name of 0.
    EXPECT_EQ(TextureIdMapGLES::Find(linear->textureID)->viewName, 0u);
    EXPECT_EQ(Indexed(GL_IMAGE_BINDING_NAME, 4),
              static_cast<int32_t>(TextureIdMapGLES::Find(linear->textureID)->name));
    EXPECT_TRUE(device->GetApi().CheckErrors("images", __FILE__, __LINE__));
}

// Two timings of barriers. A CPU read cannot wait, so its barrier is issued inside the readback
// call. A texture bind only marks bits as pending, and BeforeDrawCall flushes them together, so
// several binds cost one barrier.
TEST_F(ComputeTest, IssuesABufferUpdateBarrierAtOnceForACPUReadAndATextureFetchBarrierAtTheNextDrawOnly)
{
    // A buffer a shader wrote, read by the CPU: the barrier goes before the read.
    Make(1, 64);
    device->BindComputeBuffer(1, 0, -1, -1, false, true);
    // Cleared after the bind, so that what is logged next belongs to the readback alone.
    s_Barriers.clear();
    uint8_t bytes[16];
    device->GetComputeBufferData(MakeComputeBufferID(1), bytes, sizeof(bytes), 0);
    ASSERT_EQ(s_Barriers.size(), 1u);
    // 0x200 is GL_BUFFER_UPDATE_BARRIER_BIT, the one that makes shader writes visible to buffer
    // copies and mappings.
    EXPECT_EQ(s_Barriers[0], 0x200u);
    Make(2, 64);
    device->GetComputeBufferData(MakeComputeBufferID(2), bytes, sizeof(bytes), 0);
    EXPECT_EQ(s_Barriers.size(), 1u) << "a buffer no shader wrote needs none";

    // A texture written as an image, then sampled: nothing at the bind, one barrier at the draw.
    RenderSurfaceGLES* image = MakeColor(4, 4, kFormatRGBA8UNorm);
    RenderSurfaceGLES* other = MakeColor(4, 4, kFormatRGBA8UNorm);
    device->BindImageTexture(image->textureID, 0, 0);
    // A second image, so that two written textures are sampled below and the single barrier is
    // shown to serve both.
    device->BindImageTexture(other->textureID, 1, 0);
    device->BindImageTexture(image->textureID, 0, 0); // a second write: image access pending
    s_Barriers.clear();
    GfxTextureBinding bindings[2];
    bindings[0].texture = image->textureID;
    bindings[0].nameIndex = 0;
    bindings[1].texture = other->textureID;
    bindings[1].nameIndex = 1;
    device->SetTextures(ShaderStage::Fragment, 2, bindings);
    EXPECT_TRUE(s_Barriers.empty());
    // 0x8 is GL_TEXTURE_FETCH_BARRIER_BIT. It is pending because both textures were bound as
    // images before SetTextures made them inputs of the fragment stage.
    EXPECT_NE(Barriers().GetPending() & 0x8u, 0u);
    device->BeforeDrawCall();
    ASSERT_EQ(s_Barriers.size(), 1u) << "once for every pending bit";
    // 0x28 is the texture fetch bit (0x8) with the shader image access bit (0x20). The second
    // comes from binding the same image twice, so the two causes are merged into one call.
    EXPECT_EQ(s_Barriers[0] & 0x28u, 0x28u);
    // The first flush emptied the pending bits, so a second draw with no new writes issues nothing
    // and the count stays at 1.
    device->BeforeDrawCall();
    EXPECT_EQ(s_Barriers.size(), 1u);
}

TEST_F(ComputeTest, RoundTripsBufferBytesAndCopiesCountersIntoBuffers)
{
    // The low byte of i * 7 repeats every 256 bytes; adding i >> 8 shifts each block by one, so a
    // block landing at the wrong place is noticed. Index 0 gives 0, while index 256 gives 1792 + 1
    // = 1793, whose low byte is 1.
    std::vector<uint8_t> bytes(1000 * 16);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    Make(1, static_cast<uint32_t>(bytes.size()));
    // A size of 0 stands for the whole buffer: all 16000 bytes are expected back. The data passed
    // must therefore be as long as the buffer.
    device->SetComputeBufferData(MakeComputeBufferID(1), bytes.data(), 0, 0);
    std::vector<uint8_t> back(bytes.size(), 0);
    device->GetComputeBufferData(MakeComputeBufferID(1), back.data(), back.size(), 0);
    EXPECT_EQ(back, bytes);

    // A partial write into a buffer the GPU may still read keeps the rest of its bytes.
    device->BindComputeBuffer(1, 0, -1, -1, true, false);
    const uint8_t patch[4] = {1, 2, 3, 4};
    device->SetComputeBufferData(MakeComputeBufferID(1), patch, sizeof(patch), 32);
    // The expected copy gets the same change, bytes 32 to 35, so the comparison covers the patch
    // and everything around it.
    std::memcpy(&bytes[32], patch, sizeof(patch));
    device->GetComputeBufferData(MakeComputeBufferID(1), back.data(), back.size(), 0);
    EXPECT_EQ(back, bytes);

    // A counter of 7 (bound once, so it has been bound with a counter) copied at offset 4.
    Make(2, 16, kTargetCounter);
    Make(3, 16);
    device->SetComputeBufferCounterValue(MakeComputeBufferID(2), 7);
    device->BindComputeBuffer(2, 0, 0, 0, false, false);
    // Offset 4 is the second 32-bit word, so the 7 must show up in words[1] and leave words[0] as
    // it was.
    device->CopyComputeBufferCount(MakeComputeBufferID(2), MakeComputeBufferID(3), 4);
    uint32_t words[4] = {};
    device->GetComputeBufferData(MakeComputeBufferID(3), words, sizeof(words), 0);
    EXPECT_EQ(words[1], 7u);
    EXPECT_EQ(words[0], 0u) << "compute buffers start zeroed";

    // Whole-buffer copies only between buffers of one size.
    BufferGLES* same = Make(4, static_cast<uint32_t>(bytes.size()));
    BufferGLES* smaller = Make(5, 16);
    device->CopyBuffer(device->FindComputeBuffer(1), same);
    device->CopyBuffer(device->FindComputeBuffer(1), smaller);
    device->GetComputeBufferData(MakeComputeBufferID(4), back.data(), back.size(), 0);
    EXPECT_EQ(back, bytes);
    device->GetComputeBufferData(MakeComputeBufferID(5), words, sizeof(words), 0);
    EXPECT_EQ(words[0], 0u) << "sizes differ: nothing copied";

    // Out-of-range requests are refused and leave the destination alone.
    LogCapture capture;
    uint32_t untouched = 0x5A5A5A5A;
    // Buffer 3 holds 16 bytes. Reading 4 bytes at 16 would end at 20, and the 4-byte count written
    // at 14 would end at 18, so both requests go past the end.
    device->GetComputeBufferData(MakeComputeBufferID(3), &untouched, 4, 16);
    EXPECT_EQ(untouched, 0x5A5A5A5Au);
    device->CopyComputeBufferCount(MakeComputeBufferID(2), MakeComputeBufferID(3), 14);
    EXPECT_TRUE(capture.HasEntryContaining("outside the buffer"));
    EXPECT_TRUE(device->GetApi().CheckErrors("round trips", __FILE__, __LINE__));
}

// A request copies the range on the GPU at once and the CPU fetches it later, so the result is a
// snapshot from the time of the request. One record is used for every request here, which also
// checks that it can be used again after finishing and after a refusal.
TEST_F(ComputeTest, ReadsABufferRangeBackAsynchronouslyWithTheBytesItHeldWhenRequested)
{
    // Because 5 is odd, the 256 bytes all differ, so a range taken from a wrong offset cannot
    // match by chance.
    std::vector<uint8_t> bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 5 + 3);
    Make(1, 256, kTargetStructured, bytes.data());
    device->BindComputeBuffer(1, 0, -1, -1, false, true); // a shader wrote it
    // The filler shows whether the device wrote here. The vector has to outlive each request,
    // since the record keeps a plain pointer into it.
    std::vector<uint8_t> destination(64, 0xEE);
    AsyncReadbackData* data = device->CreateAsyncReadbackData();
    data->m_Destination = destination.data();
    data->m_DestinationSize = static_cast<uint32_t>(destination.size());
    AsyncReadbackRequest request;
    request.kind = AsyncReadbackSourceKind::Buffer;
    request.buffer = MakeComputeBufferID(1);
    request.offset = 32;
    request.size = 64;
    s_Barriers.clear();
    s_BufferCopies = 0;
    device->RequestAsyncReadback(data, request);
    EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusPending);
    EXPECT_EQ(s_BufferCopies, 1) << "the range is copied on the GPU, not read at once";
    ASSERT_EQ(s_Barriers.size(), 1u);
    EXPECT_EQ(s_Barriers[0], 0x200u) << "the shader's write is made visible to the copy";

    // A later write does not reach the readback, which the GPU copy took before it.
    const std::vector<uint8_t> later(256, 0x11);
    device->SetComputeBufferData(MakeComputeBufferID(1), later.data(), later.size(), 0);
    // Passing true waits for the copy to finish, so the status is final when the call returns.
    // Passing false, as the loop further down does, checks once and may leave it pending.
    device->UpdateAsyncReadback(data, true);
    EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusDone);
    EXPECT_EQ(destination, std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 96));

    // The second readback of the record polls until its copy is done, then sees the later bytes.
    device->RequestAsyncReadback(data, request);
    // The loop is capped at 1000 polls, so a copy that is never reported as done fails the status
    // check below instead of hanging the run.
    for (int poll = 0; poll < 1000 && data->m_Status == GfxAsyncReadbackData::kStatusPending; ++poll)
    {
        // Makes GL complete the copy before the poll, so the result does not depend on how fast
        // the machine is.
        glFinish();
        device->UpdateAsyncReadback(data, false);
    }
    EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusDone);
    EXPECT_EQ(destination, std::vector<uint8_t>(64, 0x11));

    // Requests the device cannot serve: logged, the record idle, the destination untouched.
    struct Refused
    {
        uint32_t id, offset, size;
        const char* message;
    };
    // Each row breaks one condition: no buffer 77 exists; 200 + 64 = 264 exceeds 256; 0xFFFFFFF0 +
    // 32 wraps to 16 in 32 bits, which a plain sum would let through; and 128 bytes fit the source
    // but not the 64-byte destination.
    const Refused refusals[] = {
        {77, 0, 16, "AsyncGPUReadback - ComputeBufferID is invalid"},
        {1, 200, 64, "AsyncGPUReadback - Out of bounds arguments - src offset:200 dst size:64 src size:256"},
        {1, 0xFFFFFFF0u, 32, "AsyncGPUReadback - Out of bounds arguments"},
        {1, 0, 128, "AsyncGPUReadback - Not enough space in the destination buffer: 64/128"},
    };
    for (const Refused& c : refusals)
    {
        SCOPED_TRACE(c.message);
        // Earlier readbacks left data here, so the filler is restored to make a stray write
        // visible.
        std::fill(destination.begin(), destination.end(), 0xEE);
        LogCapture capture;
        request.buffer = MakeComputeBufferID(c.id);
        request.offset = c.offset;
        request.size = c.size;
        s_BufferCopies = 0;
        device->RequestAsyncReadback(data, request);
        EXPECT_TRUE(capture.HasEntryContaining(c.message));
        EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusIdle);
        EXPECT_EQ(s_BufferCopies, 0);
        // An update of an idle record must do nothing, even when asked to wait; there is no copy
        // to wait for.
        device->UpdateAsyncReadback(data, true);
        EXPECT_EQ(destination, std::vector<uint8_t>(64, 0xEE));
    }
    // The device made the record, so the device deletes it, and it sets the caller's pointer to
    // null.
    device->DeleteAsyncReadbackData(data);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(device->GetApi().CheckErrors("buffer readback", __FILE__, __LINE__));
}

// Binds one buffer in every way that leaves a trace elsewhere in the device (ID lookup, counter
// slot, buffer texture and its texture unit), then checks that releasing it removes the entries
// that would otherwise refer to a deleted buffer.
TEST_F(ComputeTest, ReleasingABufferForgetsItsIDItsCounterSlotAndItsBufferTexture)
{
    BufferGLES* viewed = Make(5, 64, kTargetCounter);
    // The sampled bit makes the low part of the code a texture unit, here 2, instead of a storage
    // binding. Counter offset 16 is slot 16 / 4 = 4.
    device->BindComputeBuffer(5, GfxDeviceGLES::kComputeBindSampledBit | 2, 0, 16, false, false);
    // Saved now, because the record goes away with the buffer and the ID is needed afterwards to
    // show that the texture is gone too. It is 0 where the context has no buffer textures.
    const uint32_t view = viewed->GetComputeRecord()->viewTexture;
    if (device->GetApi().GetCaps().hasTextureBuffer)
    {
        ASSERT_NE(view, 0u);
        const TextureRecordGLES* record = TextureIdMapGLES::Find(TextureID(view));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->target, static_cast<uint32_t>(GL_TEXTURE_BUFFER));
        EXPECT_EQ(device->GetState().GetTextureUnit(2).texture, record->name);
    }
    EXPECT_EQ(device->GetCounterSlot(4), viewed);
    device->ReleaseBuffer(viewed);
    // Taken off the list so that TearDown does not release it a second time.
    buffers.erase(std::find(buffers.begin(), buffers.end(), viewed));
    EXPECT_EQ(device->FindComputeBuffer(5), nullptr);
    EXPECT_EQ(device->GetCounterSlot(4), nullptr);
    if (view != 0)
        EXPECT_EQ(TextureIdMapGLES::Find(TextureID(view)), nullptr);
    // ID 0 means "no buffer", so a lookup of it finds nothing.
    EXPECT_EQ(device->FindComputeBuffer(0), nullptr);
    EXPECT_TRUE(device->GetApi().CheckErrors("release", __FILE__, __LINE__));
}

// The random-write target is only recorded when it is set; the draw binds it to GL and marks it as
// written. The later CPU read then has to issue a barrier because of that mark, although no test
// code bound the buffer itself.
TEST_F(ComputeTest, AFragmentShadersRandomWriteBufferIsBoundAtTheDrawAndItsWriteSeenByTheCPU)
{
    StartGlslProgramTests();
    SetShaderPropertySheetLookup(&ShaderPropertyTestSheet::LookUp);
    // Every fragment stores the same 7, so the result does not depend on the order in which the 16
    // pixels are shaded.
    constexpr const char* kWriter = "#version 310 es\n"
                                    "#ifdef VERTEX\n"
                                    "in highp vec4 _glesVertex;\n"
                                    "void main() { gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); }\n"
                                    "#endif\n"
                                    "#ifdef FRAGMENT\n"
                                    "layout(std430, binding = 0) buffer Written { highp uint value; };\n"
                                    "out highp vec4 fragColor;\n"
                                    "void main() { value = 7u; fragColor = vec4(1.0); }\n"
                                    "#endif\n";
    GlslGpuProgramGLES& program = programs.Make(kWriter);
    // OpenGL ES 3.1 lets an implementation offer no storage blocks to fragment shaders, in which
    // case the program does not compile or lists no buffer.
    if (!program.IsSupported() || programs.Params().GetBufferParams().empty())
    {
        EndGlslProgramTests();
        GTEST_SKIP() << "the context compiles no fragment-shader storage buffer";
    }
    Make(1, 16);
    RasterStateDesc raster;
    // With culling off, the triangle's winding cannot make it disappear, which would leave the
    // buffer unwritten.
    raster.cullMode = CullMode::Off;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetBlendState(device->CreateBlendState(BlendStateDesc()));
    ShaderPropertyTestSheet sheet;
    BindGlslTestProgram(*device, &program, &programs.Params(), sheet);
    // Index 0 matches the binding = 0 of the shader's block.
    device->SetRandomWriteTargetBuffer(0, MakeComputeBufferID(1));
    Target(MakeColor(4, 4, kFormatRGBA8UNorm), nullptr);
    // One triangle that covers the whole target: its long edge runs along x + y = 2 and just
    // touches the corner (1, 1). Each vertex is four floats, which gives the stride of 16.
    const float quad[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    GfxBufferDesc desc;
    desc.size = sizeof(quad);
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 16;
    GfxBuffer* vertices = device->CreateBuffer(desc);
    device->SetBufferData(vertices, quad, sizeof(quad));
    // Added by hand, as this buffer does not come from Make, so that TearDown releases it.
    buffers.push_back(vertices);
    VertexChannelsInfo channels{};
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 4};
    DrawBuffersRange range{};
    range.topology = GfxPrimitiveType::Triangles;
    range.vertexCount = 3;
    GfxBuffer* streams[1] = {vertices};
    const uint32_t strides[1] = {16};
    // The draw's write has to move the serial past this value; that is how the device later knows
    // the buffer needs a barrier before a CPU read.
    const uint64_t before = WriteSerialOf(1);
    device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                        device->GetVertexDeclaration(channels));
    EXPECT_GT(WriteSerialOf(1), before) << "bound for writing at the draw";
    EXPECT_EQ(Indexed(GL_SHADER_STORAGE_BUFFER_BINDING, 0),
              static_cast<int32_t>(device->FindComputeBuffer(1)->GetDataBuffer()->GetName()));
    // Barriers issued by the draw are dropped, so the first entry checked is the readback's.
    s_Barriers.clear();
    uint32_t value = 0;
    device->GetComputeBufferData(MakeComputeBufferID(1), &value, 4, 0);
    ASSERT_FALSE(s_Barriers.empty());
    EXPECT_EQ(s_Barriers[0], 0x200u);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(device->GetApi().CheckErrors("random-write draw", __FILE__, __LINE__));
    // Programs go before the start-up state they were made with. The list is empty afterwards, so
    // the call in TearDown finds nothing left to do.
    programs.DestroyAll(*device);
    SetShaderPropertySheetLookup(nullptr);
    EndGlslProgramTests();
}

// At ES 3.0 the device has no compute shaders: no buffer is a compute buffer and every operation
// finds nothing, without a GL error.
// --- compute programs and dispatch ---

const char* const kIndexKernel = "#version 310 es\n"
                                 "layout(local_size_x = 64) in;\n"
                                 "layout(std430, binding = 0) buffer Indices { highp uint values[]; };\n"
                                 "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x; }\n";

// Scales each of the first count elements by a plain uniform and adds a block's offset; the texture
// and the image are read and written only for a negative count, so both stay in the program.
const char* const kResourceKernel =
    "#version 310 es\n"
    "layout(local_size_x = 4, local_size_y = 2, local_size_z = 1) in;\n"
    "layout(std140, binding = 1) uniform Params { highp vec4 offset; highp int count; };\n"
    "uniform highp vec4 scale;\n"
    "uniform highp sampler2D kept;\n"
    "layout(std430, binding = 2) buffer Data { highp vec4 items[]; };\n"
    "layout(rgba8, binding = 3) writeonly uniform highp image2D target;\n"
    "void main() {\n"
    "  uint i = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * 4u;\n"
    "  if (int(i) < count) items[i] = items[i] * scale + offset;\n"
    "  if (count < 0) { items[0] = textureLod(kept, vec2(0.5), 0.0); imageStore(target, ivec2(0), vec4(1.0)); }\n"
    "}\n";

// One count for direct and indirect dispatches, so a test can show that neither kind reached GL.
int s_Dispatches = 0;
void (*s_RealDispatch)(uint32_t, uint32_t, uint32_t) = nullptr;
void (*s_RealDispatchIndirect)(intptr_t) = nullptr;
void LogDispatch(uint32_t x, uint32_t y, uint32_t z)
{
    ++s_Dispatches;
    s_RealDispatch(x, y, z);
}
void LogDispatchIndirect(intptr_t offset)
{
    ++s_Dispatches;
    s_RealDispatchIndirect(offset);
}

// Adds compute programs to the fixture: the name resolver that reflection needs, logging of both
// dispatch entry points, and helpers that bind a buffer and read it back as words.
class ComputeProgramTest : public ComputeTest
{
protected:
    void SetUp() override
    {
        ComputeTest::SetUp();
        // The base SetUp may have stopped early without a device; nothing below would work then.
        if (device == nullptr)
            return;
        StartGlslProgramTests();
        ApiGLES& api = device->GetApi();
        s_RealDispatch = api.glDispatchCompute;
        s_RealDispatchIndirect = api.glDispatchComputeIndirect;
        api.glDispatchCompute = &LogDispatch;
        api.glDispatchComputeIndirect = &LogDispatchIndirect;
        s_Dispatches = 0;
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // The list can hold nulls, since MakeProgram also stores the result of a failed
            // creation. This runs while the device still exists, before the base TearDown.
            for (ComputeProgram*& program : made)
                device->DestroyComputeProgram(program);
            EndGlslProgramTests();
        }
        made.clear();
        ComputeTest::TearDown();
    }
    // Returns null when the text does not compile or link, so tests assert on the result before
    // using it.
    ComputeProgram* MakeProgram(const char* text, const char* name = "Test.kernel")
    {
        ComputeProgram* program = device->CreateComputeProgram(text, std::strlen(text), name);
        made.push_back(program);
        return program;
    }
    std::vector<uint32_t> ReadWords(uint32_t id, size_t count)
    {
        // Filled with a value no test expects, so a read the device refuses is not taken for zeros
        // or for correct indices.
        std::vector<uint32_t> words(count, 0xFFFFFFFFu);
        device->GetComputeBufferData(MakeComputeBufferID(id), words.data(), count * 4, 0);
        return words;
    }
    // The compute buffer of the ID bound at the storage binding, as a random-write target or read.
    void BindBuffer(uint32_t id, uint32_t binding, bool written)
    {
        // The counter binding and offset with all bits set, which is -1 when signed: no counter
        // takes part.
        const uint32_t counters[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        ComputeProgramResources resources;
        if (written)
        {
            // The target arrays run in parallel, one element for each target. A texture ID of 0
            // beside a buffer ID makes this entry a buffer. The arrays are locals, so the pointers
            // hold just until this function returns.
            const uint32_t none = 0;
            const uint8_t mip = 0;
            resources.targetCount = 1;
            resources.targetBufferIDs = &id;
            resources.targetTextureIDs = &none;
            resources.targetDimensions = &none;
            resources.targetMipLevels = &mip;
            resources.targetBindCodes = &binding;
            resources.targetCounters = counters;
            device->SetComputeResources(resources);
            return;
        }
        // A buffer that is only read goes through the input list instead, so it is not marked as
        // written and causes no barrier later.
        resources.bufferCount = 1;
        resources.bufferIDs = &id;
        resources.bufferBindings = &binding;
        resources.bufferCounters = counters;
        device->SetComputeResources(resources);
    }

    std::vector<ComputeProgram*> made;
};

// The words 0, 1, 2 and so on: what the index kernel leaves behind when each invocation has run.
std::vector<uint32_t> Iota(size_t count)
{
    std::vector<uint32_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint32_t>(i);
    return words;
}

TEST_F(ComputeProgramTest, AKernelWritesItsInvocationIndicesDispatchedDirectlyAndFromAnArgumentBuffer)
{
    ComputeProgram* program = MakeProgram(kIndexKernel);
    ASSERT_NE(program, nullptr);
    ComputeShaderKernel kernel;
    ComputeShaderCBList constantBuffers;
    ComputeShaderParamList values;
    // With the last argument false, the lists are filled from the program's own reflection; true
    // keeps lists the caller has already filled.
    device->ResolveComputeProgramResources(program, &kernel, &constantBuffers, &values, false);
    EXPECT_EQ(kernel.threadGroupSize[0], 64u);
    EXPECT_EQ(kernel.threadGroupSize[1], 1u);
    ASSERT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_EQ(kernel.inBuffers[0].name, FastPropertyName::ToID("Indices"));
    EXPECT_EQ(kernel.inBuffers[0].bindPoint, 0);

    const std::vector<uint32_t> zeros(1024, 0);
    Make(1, 4096, kTargetStructured, zeros.data());
    BindBuffer(1, static_cast<uint32_t>(kernel.inBuffers[0].bindPoint), true);
    // 16 groups of 64 invocations are 1024 invocations, one for each 4-byte word of the 4096-byte
    // buffer.
    device->DispatchCompute(program, 16, 1, 1);
    EXPECT_EQ(s_Dispatches, 1);
    EXPECT_EQ(ReadWords(1, 1024), Iota(1024));

    // Zeroed again, because the first dispatch already left the right answer and would hide an
    // indirect dispatch that did nothing.
    device->SetComputeBufferData(MakeComputeBufferID(1), zeros.data(), 4096, 0);
    // The group counts start at byte 4: (16, 1, 1). If the offset were ignored, the counts would
    // be (0, 16, 1), which runs no groups, and the buffer would stay zero.
    const uint32_t arguments[4] = {0, 16, 1, 1};
    Make(2, 16, kTargetStructured | kBufferTargetIndirectGLES, arguments);
    BindBuffer(1, 0, true);
    device->DispatchComputeIndirect(program, MakeComputeBufferID(2), 4);
    EXPECT_EQ(s_Dispatches, 2);
    EXPECT_EQ(ReadWords(1, 1024), Iota(1024)) << "the groups read from the argument buffer at its offset";
    EXPECT_TRUE(device->GetApi().CheckErrors("dispatches", __FILE__, __LINE__));
}

// A dispatch that cannot run must return before it flushes barriers, or the pending bits would be
// spent on nothing. The second half checks that a program that fails to compile or link comes back
// as null.
TEST_F(ComputeProgramTest, NothingIsDispatchedOrFlushedWithoutAProgramOrAnArgumentBuffer)
{
    ComputeProgram* program = MakeProgram(kIndexKernel);
    ASSERT_NE(program, nullptr);
    Make(1, 4096);
    BindBuffer(1, 0, true); // a write: the next dispatch has a storage barrier pending
    s_Barriers.clear();
    ComputeProgram* none = nullptr;
    // Three ways to lack something: no program, an argument buffer ID that does not exist, and no
    // program although the buffer exists.
    device->DispatchCompute(none, 1, 1, 1);
    device->DispatchComputeIndirect(program, MakeComputeBufferID(77), 0);
    device->DispatchComputeIndirect(none, MakeComputeBufferID(1), 0);
    EXPECT_EQ(s_Dispatches, 0);
    EXPECT_TRUE(s_Barriers.empty());

    LogCapture capture;
    EXPECT_EQ(MakeProgram("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { undefined(); }\n"), nullptr);
    // helper is declared but not defined, so the text compiles and fails at the link, which is a
    // different path from the compile error above.
    const char* unlinked = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid helper();\n"
                           "void main() { helper(); }\n";
    EXPECT_EQ(MakeProgram(unlinked, "Broken.main"), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("ERROR: Unable to link compute shader: Broken.main"));
}

// Resolving works in two ways. With empty lists it describes everything the program uses. With
// given lists it looks each entry up in the program, updates its bind point, and drops the
// textures the program does not have.
TEST_F(ComputeProgramTest, ResolvingFillsTheKernelsListsFromTheProgramOrKeepsTheGivenOnesWithTheirBindPoints)
{
    ComputeProgram* program = MakeProgram(kResourceKernel);
    ASSERT_NE(program, nullptr);
    const int32_t params = FastPropertyName::ToID("Params");
    const int32_t data = FastPropertyName::ToID("Data");
    const int32_t target = FastPropertyName::ToID("target");
    const int32_t kept = FastPropertyName::ToID("kept");

    // From the program: the block (its values), the buffer, the texture with a sampler entry, the image.
    ComputeShaderKernel kernel;
    ComputeShaderCBList constantBuffers;
    ComputeShaderParamList values;
    device->ResolveComputeProgramResources(program, &kernel, &constantBuffers, &values, false);
    EXPECT_EQ(kernel.threadGroupSize[0], 4u);
    EXPECT_EQ(kernel.threadGroupSize[1], 2u);
    EXPECT_EQ(kernel.threadGroupSize[2], 1u);
    ASSERT_EQ(kernel.cbs.size(), 1u);
    EXPECT_EQ(kernel.cbs[0].name, params);
    uint32_t name = 0;
    // The program object does not show its GL name here, so it is read from GL. This relies on the
    // resolve having left the program current.
    glGetIntegerv(GL_CURRENT_PROGRAM, reinterpret_cast<int32_t*>(&name));
    int32_t blockBinding = -1;
    glGetActiveUniformBlockiv(name, 0, GL_UNIFORM_BLOCK_BINDING, &blockBinding);
    EXPECT_EQ(kernel.cbs[0].bindPoint, blockBinding) << "the binding the reflection gave the block";
    ASSERT_EQ(constantBuffers.buffers.size(), 1u);
    // In std140 the vec4 takes bytes 0 to 15 and the int 16 to 19; the 20 bytes are rounded up to
    // a multiple of 16, which gives 32.
    EXPECT_EQ(constantBuffers.buffers[0].byteSize, 32);
    ASSERT_EQ(constantBuffers.buffers[0].params.size(), 2u);
    // Only scale is a plain value. The sampler and the image are uniforms too, but they belong in
    // the texture and target lists.
    ASSERT_EQ(values.params.size(), 1u);
    EXPECT_EQ(values.params[0].name, FastPropertyName::ToID("scale"));
    // Storage bindings 0 and 1 hold no block: the kernel has no buffer for them, which nothing could
    // set and a dispatch would wait for.
    ASSERT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_EQ(kernel.inBuffers[0].name, data);
    EXPECT_EQ(kernel.inBuffers[0].bindPoint, 2);
    EXPECT_EQ(kernel.inBuffers[0].counterBinding, -1);
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].name, kept);
    ASSERT_EQ(kernel.builtinSamplers.size(), 1u);
    EXPECT_EQ(kernel.builtinSamplers[0].sampler, 0xFFFFFFFFu);
    ASSERT_EQ(kernel.outBuffers.size(), 1u);
    // A writable image is listed with the output buffers, under its own name and image binding.
    EXPECT_EQ(kernel.outBuffers[0].name, target);
    EXPECT_EQ(kernel.outBuffers[0].bindPoint, 3);

    // A second resolve keeps the buffer's filled params; cbs are made again, not appended.
    constantBuffers.buffers[0].params.resize_initialized(1);
    device->ResolveComputeProgramResources(program, &kernel, &constantBuffers, &values, true);
    EXPECT_EQ(kernel.cbs.size(), 1u);
    EXPECT_EQ(constantBuffers.buffers[0].params.size(), 1u);

    // Given lists: a texture whose generated name the program lacks goes with its sampler entry;
    // a kept one takes the unit into its low 16 bits; unknown buffers and targets are left alone.
    ComputeShaderKernel given;
    ComputeShaderResource missing;
    missing.name = FastPropertyName::ToID("Missing");
    missing.generatedName = missing.name;
    // The high half of a bind point must survive while the low half is replaced. For the kept
    // texture 0x70009 becomes 0x70000 plus the unit, so the 9 does not remain unless that is the
    // unit.
    missing.bindPoint = 0x50005;
    ComputeShaderResource keptTexture;
    keptTexture.name = FastPropertyName::ToID("_Kept");
    keptTexture.generatedName = kept;
    keptTexture.bindPoint = 0x70000 | 0x9;
    given.textures.push_back(missing);
    given.textures.push_back(keptTexture);
    // Sampler entries belong to textures by position: 11 to the missing one, 22 to the kept one.
    // Removing a texture must remove the entry at the same index, or 11 would end up with the kept
    // texture.
    given.builtinSamplers.push_back({11, 0});
    given.builtinSamplers.push_back({22, 0});
    ComputeShaderResource buffer;
    buffer.name = data;
    // The program has no counter for this buffer, so the given 5 has to be replaced by -1.
    buffer.counterBinding = 5;
    ComputeShaderResource stranger;
    stranger.name = FastPropertyName::ToID("Stranger");
    stranger.bindPoint = 40;
    given.outBuffers.push_back(stranger);
    ComputeShaderResource image;
    image.name = target;
    given.outBuffers.push_back(image);
    given.inBuffers.push_back(buffer);
    ComputeShaderCBList givenBuffers;
    ComputeShaderParamList givenValues;
    device->ResolveComputeProgramResources(program, &given, &givenBuffers, &givenValues, true);
    ASSERT_EQ(given.textures.size(), 1u);
    EXPECT_EQ(given.textures[0].name, keptTexture.name);
    const int32_t unit = given.textures[0].bindPoint & 0xFFFF;
    EXPECT_EQ(given.textures[0].bindPoint, 0x70000 | unit);
    ASSERT_EQ(given.builtinSamplers.size(), 1u);
    EXPECT_EQ(given.builtinSamplers[0].sampler, 22u);
    EXPECT_EQ(given.builtinSamplers[0].bindPoint, unit);
    EXPECT_EQ(given.inBuffers[0].bindPoint, 2);
    EXPECT_EQ(given.inBuffers[0].counterBinding, -1);
    EXPECT_EQ(given.outBuffers[0].bindPoint, 40);
    EXPECT_EQ(given.outBuffers[1].bindPoint, 3);
    // Without a program nothing is written, so the thread group size keeps its initial 0.
    ComputeShaderKernel untouched;
    ComputeProgram* none = nullptr;
    device->ResolveComputeProgramResources(none, &untouched, &givenBuffers, &givenValues, false);
    EXPECT_EQ(untouched.threadGroupSize[0], 0u);
}

// Runs the kernel with values from both sources, a plain uniform and a constant buffer, after
// checking how uniform sizes are validated, and then follows the constant buffer's storage through
// reuse and destruction.
TEST_F(ComputeProgramTest, PlainValuesAreSetWithTheirSizesCheckedAndConstantBuffersFeedTheKernel)
{
    ComputeProgram* program = MakeProgram(kResourceKernel);
    ASSERT_NE(program, nullptr);
    ComputeShaderKernel kernel;
    ComputeShaderCBList constantBuffers;
    ComputeShaderParamList values;
    device->ResolveComputeProgramResources(program, &kernel, &constantBuffers, &values, false);
    ASSERT_EQ(values.params.size(), 1u);
    const ComputeShaderParam scale = values.params[0];
    uint32_t name = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, reinterpret_cast<int32_t*>(&name));
    auto scaleNow = [&]
    {
        float read[4] = {};
        // For a plain uniform the parameter's offset is its GL location, so it can be passed
        // straight to GL. In a block it is a byte offset.
        glGetUniformfv(name, scale.offset, read);
        return std::vector<float>(read, read + 4);
    };

    struct Case
    {
        size_t bytes;
        const char* message; // null: no entry
        std::vector<float> after;
    };
    // 16 bytes are exactly four floats. 20 bytes are five, so the trailing 9 is dropped and the
    // rest is set. 12 bytes are three, too few for a vec4, so the uniform keeps the ones set
    // before the case.
    const Case cases[] = {
        {16, nullptr, {2, 2, 2, 2}},
        {20,
         "Trying to set uniform with 5 elements whereas only 4 were expected. The excess data is being discarded.",
         {2, 2, 2, 2}},
        {12, "Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform.", {1, 1, 1, 1}},
    };
    const float ones[4] = {1, 1, 1, 1};
    const float five[5] = {2, 2, 2, 2, 9};
    for (const Case& c : cases)
    {
        // Puts the uniform back to ones before the capture starts, so each case begins from a
        // known value and a refused set is visible as unchanged.
        device->SetComputeUniform(program, scale, 16, ones);
        LogCapture capture;
        device->SetComputeUniform(program, scale, c.bytes, five);
        EXPECT_EQ(scaleNow(), c.after) << c.bytes;
        if (c.message != nullptr)
            EXPECT_TRUE(capture.HasEntryContaining(c.message)) << c.bytes;
        else
            EXPECT_TRUE(capture.GetEntries().empty()) << c.bytes;
    }

    // The block: offset then count, laid out as the resolve reported, uploaded and bound where it said.
    const uint32_t size = static_cast<uint32_t>(constantBuffers.buffers[0].byteSize);
    uint64_t handle = 0;
    device->CreateComputeConstantBuffers(1, &size, &handle);
    ASSERT_NE(handle, 0u);
    std::vector<uint8_t> block(size, 0);
    const float offset[4] = {10, 20, 30, 40};
    const int32_t count = 3;
    // The order in which the block's parameters are reported is not assumed: they are told apart
    // by name and written at the offset the resolve gave. There are two, so the one that is not
    // offset is count.
    for (const ComputeShaderParam& param : constantBuffers.buffers[0].params)
    {
        if (param.name == FastPropertyName::ToID("offset"))
            std::memcpy(block.data() + param.offset, offset, sizeof(offset));
        else
            std::memcpy(block.data() + param.offset, &count, sizeof(count));
    }
    const uint32_t blockOffset = 0;
    const int32_t bindPoint = kernel.cbs[0].bindPoint;
    // The third argument holds a dirty bit for each buffer: 1 uploads buffer 0, and 0 just binds
    // what it already holds.
    device->UploadComputeConstants(1, &handle, 1u, size, block.data(), &size, &blockOffset, &bindPoint);
    const DataBufferGLES* storage = device->FindComputeConstantBuffer(handle);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(Indexed(GL_UNIFORM_BUFFER_BINDING, static_cast<uint32_t>(bindPoint)),
              static_cast<int32_t>(storage->GetName()));

    std::vector<float> items(16, 1.0f);
    Make(5, 64, kTargetStructured, items.data());
    BindBuffer(5, 2, true);
    // The size cases above left another value in the uniform, and the expected result needs a
    // scale of one.
    device->SetComputeUniform(program, scale, 16, ones);
    device->DispatchCompute(program, 1, 1, 1);
    std::vector<float> read(16, 0.0f);
    device->GetComputeBufferData(MakeComputeBufferID(5), read.data(), 64, 0);
    // One group runs 4 * 2 = 8 invocations, but only indices below count = 3 change anything.
    // Items 0 to 2 become 1 * 1 + (10, 20, 30, 40) = (11, 21, 31, 41), and item 3 keeps its ones.
    const std::vector<float> expected = {11, 21, 31, 41, 11, 21, 31, 41, 11, 21, 31, 41, 1, 1, 1, 1};
    EXPECT_EQ(read, expected);

    // The dispatch put the storage in flight: a dirty upload takes fresh storage, a clean one rebinds.
    ASSERT_TRUE(storage->IsInFlight());
    // The dispatch may still be reading the old storage, so new contents must go elsewhere instead
    // of overwriting it.
    device->UploadComputeConstants(1, &handle, 1u, size, block.data(), &size, &blockOffset, &bindPoint);
    const DataBufferGLES* fresh = device->FindComputeConstantBuffer(handle);
    EXPECT_NE(fresh, storage);
    device->UploadComputeConstants(1, &handle, 0u, size, block.data(), &size, &blockOffset, &bindPoint);
    EXPECT_EQ(device->FindComputeConstantBuffer(handle), fresh);
    const int32_t skipped = -1;
    // Cleared directly through GL, so if the upload bound the buffer despite the negative bind
    // point, the binding would no longer read 0.
    glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<uint32_t>(bindPoint), 0);
    device->UploadComputeConstants(1, &handle, 1u, size, block.data(), &size, &blockOffset, &skipped);
    EXPECT_EQ(Indexed(GL_UNIFORM_BUFFER_BINDING, static_cast<uint32_t>(bindPoint)), 0)
        << "a negative bind point is skipped";

    const size_t held = device->GetComputeConstantBufferCount();
    // A zero handle comes first to show that it is passed over and the real one after it is still
    // destroyed: the count falls by exactly one.
    uint64_t handles[2] = {0, handle};
    device->DestroyComputeConstantBuffers(2, handles);
    EXPECT_EQ(handles[1], 0u);
    EXPECT_EQ(device->GetComputeConstantBufferCount(), held - 1);
    uint64_t unknown = 12345;
    device->DestroyComputeConstantBuffers(1, &unknown);
    EXPECT_EQ(unknown, 12345u) << "a handle the device does not hold stays";
    EXPECT_TRUE(device->GetApi().CheckErrors("compute values", __FILE__, __LINE__));
}

// Uses the base device fixture at ES 3.0, without the loggers and the release list, so the one
// buffer is released by hand at the end. Each operation must find nothing and return without a GL
// error.
TEST_F(GLESDeviceTest, AnES30DeviceAnswersEveryComputeOperationAsADeviceWithoutCompute)
{
    ASSERT_EQ(device->GetDeviceLevel(), kGfxLevelES3);
    EXPECT_FALSE(GetGraphicsCaps().m_HasComputeShaders);
    GfxBufferDesc desc;
    desc.size = 16;
    // The description asks for a counter buffer with an ID, yet at this level the buffer gets no
    // compute record and the ID finds nothing.
    desc.target = kTargetCounter;
    desc.bufferID = 1;
    GfxBuffer* buffer = device->CreateBuffer(desc);
    device->SetBufferData(buffer, nullptr, 16);
    EXPECT_EQ(device->FindComputeBuffer(1), nullptr);
    EXPECT_EQ(static_cast<BufferGLES*>(buffer)->GetComputeRecord(), nullptr);
    const uint32_t value = 3;
    device->SetComputeBufferData(MakeComputeBufferID(1), &value, 4, 0);
    device->SetComputeBufferCounterValue(MakeComputeBufferID(1), 4);
    device->BindComputeBuffer(1, 0, 0, 0, true, true);
    device->CopyComputeBufferCount(MakeComputeBufferID(1), MakeComputeBufferID(1), 0);
    // A value the device would not produce by itself, so an unchanged result shows that the read
    // wrote nothing.
    uint32_t read = 0x77;
    device->GetComputeBufferData(MakeComputeBufferID(1), &read, 4, 0);
    EXPECT_EQ(read, 0x77u);
    EXPECT_EQ(device->GetCounterBlock(), nullptr);
    device->SetRandomWriteTargetBuffer(0, MakeComputeBufferID(1));
    // Preparing a draw has to pass over the recorded random-write target, because its ID leads to
    // no buffer.
    device->BeforeDrawCall();
    EXPECT_EQ(device->CreateComputeProgram(kIndexKernel, std::strlen(kIndexKernel), "Test.kernel"), nullptr);
    const uint32_t sizes[2] = {16, 32};
    // The handles start at 7, so the zeros below show that the device wrote them itself.
    uint64_t handles[2] = {7, 7};
    device->CreateComputeConstantBuffers(2, sizes, handles);
    EXPECT_EQ(handles[0], 0u);
    EXPECT_EQ(handles[1], 0u);
    device->DestroyComputeConstantBuffers(2, handles);
    EXPECT_EQ(device->GetComputeConstantBufferCount(), 0u);
    EXPECT_TRUE(device->GetApi().CheckErrors("no compute", __FILE__, __LINE__));
    device->ReleaseBuffer(buffer);
}
} // namespace GfxDeviceGLESComputeTestsLocal
