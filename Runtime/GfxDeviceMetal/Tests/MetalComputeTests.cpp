// Compute on the Metal device over the stand-in: programs from kernel blobs, constants at the
// compute stage's indices, resources through the compute-stage mirrors, counter buffers' writers
// and dispatches (direct, native indirect and emulated indirect), read from the recorded stream.
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/MetalCompute.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace MetalComputeTests
{
// The entry point has to be called computeMain: a kernel under another name gives no program, as
// the failing cases below show.
constexpr const char* kKernel = "kernel void computeMain(device uint* data [[buffer(0)]]) { data[0] = 1; }";

// The kernel source padded with spaces to sourceLength bytes, then the thread-group size.
std::vector<uint8_t> KernelBlob(uint32_t x, uint32_t y, uint32_t z, size_t sourceLength = 0,
                                const std::string& source = kKernel)
{
    std::string text = source;
    // Padding only lengthens the text, so a sourceLength of 0, or one below the source's own
    // length, leaves it whole. The padding is spaces because they still compile as part of the
    // source.
    if (text.size() < sourceLength)
        text.append(sourceLength - text.size(), ' ');
    std::vector<uint8_t> blob(text.begin(), text.end());
    // The sizes go last, in x, y, z order. With a sourceLength of 88 the blob is 88 + 3 * 4 = 100
    // bytes, and the reader finds the end of the source by counting back 12 bytes from the end.
    for (uint32_t value : {x, y, z})
        Word(blob, value);
    return blob;
}

// Keeps the programs and buffers that tests make through its helpers and gives them back to the
// device in TearDown, so a test that returns early at a failed ASSERT still leaves nothing behind.
// It also puts back the global state that tests change.
class MetalComputeTest : public MetalProgramFixture
{
protected:
    void TearDown() override
    {
        // These releases go through the device, so they come before the base TearDown. The loop
        // takes each handle by reference because destroying a program sets the handle passed in to
        // null.
        for (ComputeProgram*& program : m_ComputePrograms)
            device->DestroyComputeProgram(program);
        for (GfxBuffer* buffer : m_Buffers)
            device->ReleaseBuffer(buffer);
        // The capabilities are global and outlive the test. Without this, the indirect table's
        // last value would carry over into whatever test runs next.
        GetGraphicsCapsMetal().hasNativeIndirectDraw = m_NativeIndirect;
        // An observer may hold a reference to a test's local string, which no longer exists here.
        // An empty one ensures that a library made later does not write through it.
        MTLSetLibraryObserver({});
        MetalProgramFixture::TearDown();
    }
    void SetUp() override
    {
        // The base comes first, so the capability saved next is the one in force once the fixture
        // is set up.
        MetalProgramFixture::SetUp();
        m_NativeIndirect = GetGraphicsCapsMetal().hasNativeIndirectDraw;
    }
    ComputeProgram* Program(const std::vector<uint8_t>& blob, const char* name = "Kernel")
    {
        ComputeProgram* program = device->CreateComputeProgram(blob.data(), blob.size(), name);
        // A null result is handed back for the test to judge but not kept, so the list holds only
        // programs that were made.
        if (program != nullptr)
            m_ComputePrograms.push_back(program);
        return program;
    }
    // Makes a buffer that later calls find by its ID alone, through a compute buffer ID, a
    // resource list or a constant handle. The fixture releases it, so a test must not.
    BufferMetal* Buffer(uint32_t id, uint32_t size, uint32_t target = 0x10)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.mode = kGfxBufferModeImmutable;
        desc.target = target;
        desc.bufferID = id;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        device->SetBufferData(buffer, nullptr, size);
        m_Buffers.push_back(buffer);
        return static_cast<BufferMetal*>(buffer);
    }
    static const ComputeProgramMetal& Record(ComputeProgram* program)
    {
        // The ComputeProgram handle stands for a ComputeProgramMetal record, and the cast reads it
        // in place. The reference lasts only until the program is destroyed.
        return *reinterpret_cast<const ComputeProgramMetal*>(program);
    }
    // The compute encoders' calls on the open main command buffer, as "name n1,n2,...".
    std::vector<std::string> ComputeCalls(MTLCommandBuffer* buffer = nullptr)
    {
        // Passing false asks for the open command buffer without making one, so looking at the
        // calls does not change what is recorded. With none open the list is empty.
        if (buffer == nullptr)
            buffer = Context().GetCommandBuffer(false);
        std::vector<std::string> calls;
        if (buffer == nullptr)
            return calls;
        for (const MTLRecordedCall& call : buffer->record())
        {
            // A call with a negative encoder index belongs to no encoder. It becomes a null
            // pointer here, which the dynamic_cast below also turns into null, so it is skipped
            // like the calls of render encoders.
            const MTLCommandEncoder* encoder =
                call.encoder >= 0 ? buffer->encoder(static_cast<size_t>(call.encoder)) : nullptr;
            if (dynamic_cast<const MTLComputeCommandEncoder*>(encoder) == nullptr)
                continue;
            std::string text = call.name;
            // The first number follows a space and later ones a comma: 4, 2, 1, 8, 8, 1 gives
            // "dispatchThreadgroups 4,2,1,8,8,1". A call without numbers stays a bare name, such
            // as "endEncoding".
            for (size_t i = 0; i < call.numbers.size(); ++i)
                text += (i == 0 ? " " : ",") + std::to_string(static_cast<int64_t>(call.numbers[i]));
            calls.push_back(text);
        }
        return calls;
    }
    MetalConstantBufferState& Constants() { return *Context().GetConstantBuffers(); }

private:
    std::vector<ComputeProgram*> m_ComputePrograms;
    std::vector<GfxBuffer*> m_Buffers;
    bool m_NativeIndirect = false;
};

TEST_F(MetalComputeTest, BlobsGiveTheSourceAndTheThreadGroupSizeFromTheirLastTwelveBytes)
{
    std::string compiled;
    // The observer sees the library as it is compiled, so the test can check the exact text handed
    // over and not just the parsed length.
    MTLSetLibraryObserver([&compiled](const MTLLibrary& library) { compiled = library.source(); });
    const std::vector<uint8_t> blob = KernelBlob(8, 4, 2, 88);
    ASSERT_EQ(blob.size(), 100u);
    const MetalComputeBlob read = ReadMetalComputeBlob(blob.data(), blob.size());
    EXPECT_EQ(read.sourceLength, 88u);
    EXPECT_EQ(read.threadGroupSize[0], 8u);
    EXPECT_EQ(read.threadGroupSize[1], 4u);
    EXPECT_EQ(read.threadGroupSize[2], 2u);

    ComputeProgram* program = Program(blob);
    ASSERT_NE(program, nullptr);
    // The padding spaces count as source, while the 12 size bytes must not reach the compiler.
    EXPECT_EQ(compiled, std::string(blob.begin(), blob.begin() + 88));
    EXPECT_EQ(Record(program).threadGroupSize[0], 8u);
    EXPECT_EQ(Record(program).threadGroupSize[2], 2u);
    EXPECT_EQ(Record(program).pipeline->functionName(), "computeMain");
    EXPECT_TRUE(Printed().empty());
}

TEST_F(MetalComputeTest, BlobsWithoutALibraryOrAKernelNamedComputeMainGiveNoProgram)
{
    struct Case
    {
        const char* label;
        std::vector<uint8_t> blob;
        const char* message;
    };
    const Case cases[] = {
        {"shorter than the size words", {1, 2, 3}, "Metal: Failed to create compute library\n"},
        {"a kernel of another name", KernelBlob(1, 1, 1, 0, "kernel void other(uint i) {}"),
         "Metal: Failed to get shader entry point\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Messages pile up between cases. Clearing them ties the last message to this case's blob.
        Printed().clear();
        EXPECT_EQ(device->CreateComputeProgram(c.blob.data(), c.blob.size(), "Bad"), nullptr);
        ASSERT_FALSE(Printed().empty());
        EXPECT_EQ(Printed().back(), c.message);
    }
    // A blob that fails, even after its library compiled, leaves no pipeline entry behind.
    EXPECT_EQ(device->GetComputePipelines().GetCount(), 0u);
}

TEST_F(MetalComputeTest, AThreadGroupAboveThePipelineMaximumWarnsAndKeepsTheProgram)
{
    // The fixture's device was started under another profile, so it is replaced. The new profile
    // must be set before StartDevice for the limit of 1024 to apply to the device under test.
    QUARN_DELETE(device, kMemGfxDevice);
    device = nullptr;
    GetGraphicsCaps().Reset();
    MTLDeviceProfile profile;
    profile.maxThreadsPerThreadgroup = 1024;
    MTLSetSystemDeviceProfile(&profile);
    StartDevice();
    Printed().clear();

    // 16 * 16 * 4 = 1024 threads equals the maximum, and only a larger group draws the warning.
    ComputeProgram* fits = Program(KernelBlob(16, 16, 4), "Fits");
    EXPECT_NE(fits, nullptr);
    EXPECT_TRUE(Printed().empty());
    // 16 * 16 * 8 = 2048 threads is over the limit. That costs one message, and the program is
    // still returned.
    ComputeProgram* oversized = Program(KernelBlob(16, 16, 8), "Blur");
    ASSERT_NE(oversized, nullptr);
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0], "Metal: Compute shader (Blur) has 2048 threads in a threadgroup which is more than the "
                            "supported max of 1024 in this device\n");
    // Its dispatches use the oversized group all the same.
    device->SetComputeProgram(oversized);
    device->DispatchCompute(oversized, 1, 1, 1);
    EXPECT_EQ(ComputeCalls().back(), "endEncoding");
    // The dispatch is the last call but one because each dispatch also ends its encoder.
    EXPECT_EQ(ComputeCalls()[ComputeCalls().size() - 2], "dispatchThreadgroups 1,1,1,16,16,8");
}

TEST_F(MetalComputeTest, DestroyingAProgramErasesItsPipelineEntriesAndClearsTheHandle)
{
    // Made without the Program helper on purpose: the fixture would keep its own copy of the
    // handle, which the destroy below does not clear, and TearDown would destroy the program
    // twice. Both temporary blobs live until the call returns.
    ComputeProgram* first = device->CreateComputeProgram(KernelBlob(1, 1, 1).data(), KernelBlob(1, 1, 1).size(), "A");
    ComputeProgram* second = Program(KernelBlob(2, 1, 1), "B");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(device->GetComputePipelines().GetCount(), 2u);
    device->DestroyComputeProgram(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(device->GetComputePipelines().GetCount(), 1u);
    ComputeProgram* none = nullptr;
    device->DestroyComputeProgram(none); // nothing happens
    EXPECT_EQ(device->GetComputePipelines().GetCount(), 1u);
}

TEST_F(MetalComputeTest, ConstantUploadsAsATable)
{
    ComputeProgram* program = Program(KernelBlob(64, 1, 1));
    BufferMetal* target = Buffer(5, 64);
    device->SetComputeProgram(program);

    uint8_t data[96];
    for (size_t i = 0; i < sizeof(data); ++i)
        data[i] = static_cast<uint8_t>(i);
    // The second handle names a buffer by its low 32 bits, here 5, the ID of the target made
    // above. The bits above them do not keep it from being found.
    const uint64_t handles[] = {0, 0xABCD000000000005ull, 0};
    const uint32_t sizes[] = {32, 16, 16};
    const uint32_t offsets[] = {0, 48, 64};

    {
        SCOPED_TRACE("every entry at bind index -1: nothing changes, not even the binding list");
        // A marker binding. If it is still found after the call the list was left alone, and if it
        // is gone the list was emptied.
        Constants().RegisterBinding(0x77, 16, false, 1, 2);
        const size_t bindings = Constants().GetBindingCount();
        const size_t calls = ComputeCalls().size();
        const int32_t skipped[] = {-1, -1, -1};
        device->UploadComputeConstants(3, handles, 0, sizeof(data), data, sizes, offsets, skipped);
        EXPECT_EQ(Constants().GetBindingCount(), bindings);
        EXPECT_GE(Constants().FindBinding(0x77), 0);
        EXPECT_EQ(ComputeCalls().size(), calls);
    }
    {
        SCOPED_TRACE("a constant buffer at index 1, a compute buffer by bit 31 at index 3, one entry skipped");
        // Bit 31 marks a compute buffer and the low bits give the index, so 0x80000003 means index
        // 3. The skip value -1 has bit 31 set too, so it must be told apart by its whole value.
        const int32_t binds[] = {1, static_cast<int32_t>(0x80000003u), -1};
        device->UploadComputeConstants(3, handles, 0, sizeof(data), data, sizes, offsets, binds);
        EXPECT_LT(Constants().FindBinding(0x77), 0); // the list was emptied first
        const MetalConstantBufferState::StageBuffers& stage = Constants().GetStageBuffers(MetalStage::Compute);
        // The named buffer at the entry's offset, its own offsets not added, applied at once.
        EXPECT_EQ(stage.buffers[3], target->GetAllocation().buffer);
        EXPECT_EQ(stage.offsets[3], 48u);
        // The compute buffer reaches the encoder during the upload itself, with no dispatch needed
        // to flush it.
        EXPECT_EQ(ComputeCalls().back(), "setBuffer 48,3");
        // The key of an uploaded constant buffer has its size in the high half and its position in
        // the arrays in the low half. Entry 0 of 32 bytes is therefore (32 << 32) | 0.
        const int32_t binding = Constants().FindBinding((uint64_t{32} << 32) | 0u);
        ASSERT_GE(binding, 0);
        EXPECT_EQ(std::memcmp(Constants().GetBindingData(binding), data, 32), 0);
        EXPECT_NE(stage.buffers[1], nullptr);
        // Entry 2 would have had the key (16 << 32) | 2. Its bind index of -1 means that no
        // binding was registered for it.
        EXPECT_LT(Constants().FindBinding((uint64_t{16} << 32) | 2u), 0);
    }
}

TEST_F(MetalComputeTest, ResourcesSetThePipelineOnceAndSendChangedBufferRangesInOneCall)
{
    ComputeProgram* program = Program(KernelBlob(8, 8, 1));
    BufferMetal* input = Buffer(11, 32);
    // The buffer with target 0x40 is the one whose counter writer is checked at the end. The two
    // with the default target serve as plain input and output.
    BufferMetal* counted = Buffer(12, 32, 0x40);
    BufferMetal* output = Buffer(13, 32);
    const uint32_t bufferIDs[] = {11, 12, 99};
    const uint32_t bufferBindings[] = {0, 1, 2};
    const uint32_t targetBuffers[] = {13};
    const uint32_t targetTextures[] = {0};
    const uint8_t targetMips[] = {0};
    // Bind code 2 puts the output at buffer index 2, the index that the unknown ID 99 asked for
    // and did not take.
    const uint32_t targetCodes[] = {2};
    ComputeProgramResources resources;
    resources.bufferCount = 3; // ID 99 names no buffer: skipped
    resources.bufferIDs = bufferIDs;
    resources.bufferBindings = bufferBindings;
    resources.targetCount = 1;
    resources.targetBufferIDs = targetBuffers;
    resources.targetTextureIDs = targetTextures;
    resources.targetMipLevels = targetMips;
    resources.targetBindCodes = targetCodes;

    device->SetComputeResources(resources); // no program set: nothing
    EXPECT_EQ(Context().GetCommandBuffer(false), nullptr);

    device->SetComputeProgram(program);
    device->SetComputeResources(resources);
    // Setting the same resources again changes no table entry, so the expected stream still has
    // one pipeline call and one buffer call.
    device->SetComputeResources(resources);
    device->DispatchCompute(program, 4, 2, 1);
    const std::vector<std::string> calls = ComputeCalls();
    // Indices 0 to 2 go out as a single range: first index 0, count 3, then three offsets of 0.
    // The dispatch is what flushes them, followed by the group counts and the thread-group size.
    const std::vector<std::string> expected = {"setComputePipelineState", "setBuffers 0,3,0,0,0",
                                               "dispatchThreadgroups 4,2,1,8,8,1", "endEncoding"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Context().GetCurrentEncoder(), nullptr);

    MTLCommandBuffer* commandBuffer = Context().GetCommandBuffer(false);
    EXPECT_EQ(counted->GetLastCounterWriter(), commandBuffer); // bound for reading, a counter all the same
    EXPECT_EQ(input->GetLastCounterWriter(), nullptr);
    // The input was only read, so it has no GPU writer, unlike the output below.
    EXPECT_EQ(input->TakeLastGPUWriter(), nullptr);
    // Taking the writer hands its reference to the caller, so it is compared first and released
    // afterwards.
    MTLCommandBuffer* writer = output->TakeLastGPUWriter();
    EXPECT_EQ(writer, commandBuffer);
    MTLRelease(writer);
}

TEST_F(MetalComputeTest, IndirectDispatchesAsATable)
{
    ComputeProgram* program = Program(KernelBlob(32, 1, 1));
    BufferMetal* arguments = Buffer(20, 32, 0x100);
    struct Case
    {
        const char* label;
        bool native;
        uint32_t groups[3];
        std::vector<std::string> expected;
    };
    // The native call reads the GPU buffer directly, so its offset must include where the
    // allocation and the data in it begin, plus the 8 bytes at which the arguments are written.
    const uint32_t at = arguments->GetAllocation().offset + arguments->GetDataOffset() + 8;
    const Case cases[] = {
        {"native: the buffer at its data offset plus the argument offset",
         true,
         {2, 3, 4},
         {"dispatchThreadgroupsWithIndirectBuffer " + std::to_string(at) + ",32,1,1", "endEncoding"}},
        {"emulated: the arguments read on the CPU", false, {2, 3, 4}, {"dispatchThreadgroups 2,3,4,32,1,1", "endEncoding"}},
        {"emulated {0, 0, 0}: nothing dispatched, the encoder still ends", false, {0, 0, 0}, {"endEncoding"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        GetGraphicsCapsMetal().hasNativeIndirectDraw = c.native;
        // The arguments go to byte 8, the same offset that is passed to the dispatch. Both paths
        // have to honour it to read the right group counts.
        device->SetComputeBufferData(MakeComputeBufferID(20), c.groups, sizeof(c.groups), 8);
        device->SetComputeProgram(program);
        // Every case records into the same command buffer, so only the calls after this count are
        // compared. Counting after SetComputeProgram keeps the pipeline call out of the expected
        // lists.
        const size_t before = ComputeCalls().size();
        device->DispatchComputeIndirect(program, MakeComputeBufferID(20), 8);
        const std::vector<std::string> calls = ComputeCalls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
                  c.expected);
        EXPECT_EQ(Context().GetCurrentEncoder(), nullptr);
    }
    {
        SCOPED_TRACE("an ID naming no buffer still ends the encoder; no program does nothing");
        device->SetComputeProgram(program);
        device->DispatchComputeIndirect(program, MakeComputeBufferID(77), 0);
        EXPECT_EQ(Context().GetCurrentEncoder(), nullptr);
        // Opens an encoder again after the dispatch before ended it. The two calls with a null
        // program must then leave that encoder open.
        device->SetComputeProgram(program);
        device->DispatchComputeIndirect(nullptr, MakeComputeBufferID(20), 0);
        device->DispatchCompute(nullptr, 1, 1, 1);
        EXPECT_NE(Context().GetCurrentEncoder(), nullptr);
    }
}

TEST_F(MetalComputeTest, AComputeProgramEndsTheOpenRenderPassKeepingTheTargets)
{
    RenderSurfaceMetal* color = MakeSurface("C", true);
    device->SetRenderTargets(Set(color, nullptr));
    device->EnsureRenderPass();
    ASSERT_NE(Context().GetRenderEncoder(), nullptr);
    ComputeProgram* program = Program(KernelBlob(1, 1, 1));
    device->SetComputeProgram(program);
    EXPECT_EQ(Context().GetRenderEncoder(), nullptr);
    // The render pass has ended but its targets stay set, which is what lets EnsureRenderPass open
    // a pass again after the dispatch without a new SetRenderTargets.
    EXPECT_EQ(Context().GetRenderTargetSet().color[0], color);
    EXPECT_NE(Context().GetCurrentEncoder(), nullptr);
    device->DispatchCompute(program, 1, 1, 1);
    device->EnsureRenderPass();
    EXPECT_NE(Context().GetRenderEncoder(), nullptr);

    // A compute pass left open without a dispatch ends before the next render pass begins.
    device->SetComputeProgram(program);
    device->EnsureRenderPass();
    ASSERT_NE(Context().GetRenderEncoder(), nullptr);
    // A Metal command buffer has one open encoder at a time, so the render encoder must now be the
    // current one.
    EXPECT_EQ(Context().GetCurrentEncoder(), static_cast<MTLCommandEncoder*>(Context().GetRenderEncoder()));
    MTLCommandBuffer* commands = Context().GetCommandBuffer(false);
    // Looks at every compute encoder of the buffer, both the one ended by its dispatch and the one
    // ended by the render pass.
    for (size_t i = 0; i < commands->encoderCount(); ++i)
        if (dynamic_cast<const MTLComputeCommandEncoder*>(commands->encoder(i)) != nullptr)
        {
            EXPECT_TRUE(commands->encoder(i)->hasEnded()) << i;
        }
}
} // namespace MetalComputeTests
