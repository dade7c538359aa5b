// The Metal device's compute against the OpenGL ES device's at ES 3.2 on Mesa: the same compute
// buffers, writes, counters and dispatches (direct, and indirect from an argument buffer) give the
// same neutral list: "buffer <id>: <hash>", "counter <id>: <value>", "dispatch <x>,<y>,<z>" and
// "dispatch indirect <x>,<y>,<z>" with the groups the argument buffer holds where the dispatch reads
// them. The stand-in runs no kernel: what the kernel writes is checked on Mesa alone.
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/DeviceComparisonSupport.h"
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>

namespace ComputeComparisonTests
{
using DeviceComparison::List;
// Target bits that can be combined: the argument buffer is both structured and indirect.
constexpr uint32_t kStructured = 0x10, kCounter = 0x80, kIndirect = 0x100;
// The buffer ids. The entries "buffer 1" and "counter 2" in the list spell the first two out by
// hand, so they have to change together with these.
constexpr uint32_t kData = 1, kCounted = 2, kArguments = 3, kProbe = 4;
// Skips the first of the four argument words {0, 4, 2, 1}, so the indirect dispatch reads 4, 2, 1.
// A device that ignored the offset would read 0, 4, 2.
constexpr uint32_t kArgumentOffset = 4;

// One group has 8 * 4 = 32 invocations, and each writes the word at its local index. That covers
// the 128 bytes of the data buffer exactly. Every group writes the same value to the same words,
// so the number of groups doesn't change the result.
const char* const kGLSLKernel = "#version 310 es\n"
                                "layout(local_size_x = 8, local_size_y = 4) in;\n"
                                "layout(std430, binding = 0) buffer Data { highp uint words[]; };\n"
                                "void main() { words[gl_LocalInvocationIndex] = 0xC0DEu; }\n";
const char* const kMetalKernel = "kernel void computeMain(device uint* words [[buffer(0)]]) { words[0] = 0xC0DE; }";

// Folds in one byte at a time by xor and multiplication, letting the 64-bit product wrap, so the
// order of the bytes counts. The text is padded to 16 digits and therefore has the same length for
// each hash.
std::string Hash(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001B3ull;
    char text[32];
    snprintf(text, sizeof(text), "%016" PRIx64, hash);
    return text;
}

std::string Groups(const uint32_t* groups)
{
    return std::to_string(groups[0]) + "," + std::to_string(groups[1]) + "," + std::to_string(groups[2]);
}

// The GL dispatches as the logging entry points saw them: groups, or the indirect offset (-1 direct).
struct LoggedDispatch
{
    uint32_t groups[3];
    // A real offset is never negative, so the sign alone tells a direct dispatch (-1) from an
    // indirect one.
    intptr_t offset;
};
// Reachable without an object because the logging functions are installed as plain GL function
// pointers. The list is kept between runs, so RunOnGLES clears it.
std::vector<LoggedDispatch>& Dispatches()
{
    static std::vector<LoggedDispatch> dispatches;
    return dispatches;
}
// Must be set before the logging functions are installed, because those forward each call through
// them.
void (*s_RealDispatch)(uint32_t, uint32_t, uint32_t) = nullptr;
void (*s_RealDispatchIndirect)(intptr_t) = nullptr;
void LogDispatch(uint32_t x, uint32_t y, uint32_t z)
{
    Dispatches().push_back({{x, y, z}, -1});
    s_RealDispatch(x, y, z);
}
void LogDispatchIndirect(intptr_t offset)
{
    // The call itself carries no group counts. Only the offset is kept here, and the counts are
    // read from the argument buffer when the list is put together.
    Dispatches().push_back({{0, 0, 0}, offset});
    s_RealDispatchIndirect(offset);
}

// The script both devices run, with what each reads back in between.
List RunScript(GfxDevice& device, ComputeProgram* program, const std::function<List()>& dispatchesSoFar,
               std::vector<GfxBuffer*>& buffers)
{
    // Each buffer is also added to the caller's list. The caller still reads from them after the
    // script and releases them itself.
    auto make = [&](uint32_t id, uint32_t size, uint32_t target, const void* data)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = 16;
        desc.bufferID = id;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        device.SetBufferData(buffer, data, size);
        buffers.push_back(buffer);
    };
    std::vector<uint8_t> pattern(128);
    // The values wrap at 256, for example 51 * 5 + 1 becomes 0, but no two of the 128 bytes are
    // equal, so a shifted write changes the hash.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 5 + 1);
    const uint32_t arguments[4] = {0, 4, 2, 1};
    make(kData, 128, kStructured, nullptr);
    make(kCounted, 32, kCounter, nullptr);
    make(kArguments, 16, kStructured | kIndirect, arguments);
    make(kProbe, 16, kStructured, nullptr);
    // Fills bytes 16 to 111 only. The hash below covers all 128, so the devices must also agree on
    // the bytes before and after the write.
    device.SetComputeBufferData(MakeComputeBufferID(kData), pattern.data(), 96, 16);
    device.SetComputeBufferCounterValue(MakeComputeBufferID(kCounted), 7);

    List list;
    std::vector<uint8_t> read(128);
    // The data is read back before any dispatch. Afterwards the kernel's output would be in it on
    // GL but not on Metal, and the hashes would differ.
    device.GetComputeBufferData(MakeComputeBufferID(kData), read.data(), read.size(), 0);
    list.push_back("buffer 1: " + Hash(read));

    const uint32_t target = kData, code = 0, none = 0;
    const uint8_t mip = 0;
    const uint32_t counters[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    ComputeProgramResources resources;
    resources.targetCount = 1;
    resources.targetBufferIDs = &target;
    resources.targetTextureIDs = &none;
    resources.targetDimensions = &none;
    resources.targetMipLevels = &mip;
    resources.targetBindCodes = &code;
    resources.targetCounters = counters;
    // The counted buffer is bound with its counter: only a bound counter has a count
    // on GL.
    const uint32_t counted = kCounted, binding = 1;
    const uint32_t counterBinding[2] = {0, 0};
    resources.bufferCount = 1;
    resources.bufferIDs = &counted;
    resources.bufferBindings = &binding;
    resources.bufferCounters = counterBinding;
    device.SetComputeProgram(program);
    device.SetComputeResources(resources);
    device.DispatchCompute(program, 2, 3, 1);
    // Program and resources are set again so the indirect dispatch doesn't depend on what the
    // direct one left bound.
    device.SetComputeProgram(program);
    device.SetComputeResources(resources);
    device.DispatchComputeIndirect(program, MakeComputeBufferID(kArguments), kArgumentOffset);
    // The probe starts with a marker, so a counter copy that does nothing shows up as 2880154539
    // and not as a believable small number. With the copy done, the word reads 7.
    const uint32_t marker = 0xABABABABu;
    device.SetComputeBufferData(MakeComputeBufferID(kProbe), &marker, 4, 0);
    device.CopyComputeBufferCount(MakeComputeBufferID(kCounted), MakeComputeBufferID(kProbe), 0);
    uint32_t counter = 0;
    device.GetComputeBufferData(MakeComputeBufferID(kProbe), &counter, 4, 0);
    list.push_back("counter 2: " + std::to_string(counter));
    // Asked for only after all commands were issued, so the callback finds both dispatches. They
    // always follow the buffer and counter entries in the list.
    const List dispatches = dispatchesSoFar();
    list.insert(list.end(), dispatches.begin(), dispatches.end());
    return list;
}

// Runs the same script on both devices. Only the way of collecting the dispatches differs, and
// each run hands that to RunScript as a callback.
class ComputeComparisonTest : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        MetalFrameTest::SetUp();
    }

    // Besides the list, hands back the words the kernel wrote, which only this device can supply.
    List RunOnGLES(std::vector<uint32_t>& written)
    {
        ChooseGLES3AsThePlayerDoes();
        SetSelectedGraphicsAPI(6);
        auto* gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        EXPECT_NE(gles, nullptr);
        if (gles == nullptr)
            return {};
        // Makes sure that the comparison really runs at ES 3.2 and not at a lower level the
        // context might have offered.
        EXPECT_EQ(gles->GetDeviceLevel(), kGfxLevelES32);
        ApiGLES& api = gles->GetApi();
        s_RealDispatch = api.glDispatchCompute;
        s_RealDispatchIndirect = api.glDispatchComputeIndirect;
        api.glDispatchCompute = &LogDispatch;
        api.glDispatchComputeIndirect = &LogDispatchIndirect;
        Dispatches().clear();
        ComputeProgram* program = gles->CreateComputeProgram(kGLSLKernel, std::strlen(kGLSLKernel), "Compare");
        EXPECT_NE(program, nullptr);
        std::vector<GfxBuffer*> buffers;
        const List list = RunScript(*gles, program,
                                    [gles]
                                    {
                                        List entries;
                                        for (const LoggedDispatch& d : Dispatches())
                                        {
                                            if (d.offset < 0)
                                            {
                                                entries.push_back("dispatch " + Groups(d.groups));
                                                continue;
                                            }
                                            uint32_t groups[3] = {};
                                            // The read uses the offset the dispatch was called
                                            // with, so a wrong offset shows up as wrong groups: at
                                            // 4 it finds 4, 2, 1.
                                            gles->GetComputeBufferData(MakeComputeBufferID(kArguments), groups,
                                                                       sizeof(groups), static_cast<size_t>(d.offset));
                                            entries.push_back("dispatch indirect " + Groups(groups));
                                        }
                                        return entries;
                                    },
                                    buffers);
        // 32 words are the whole 128 byte data buffer. They are read here, after the script,
        // because the dispatches have been issued by then.
        written.assign(32, 0);
        gles->GetComputeBufferData(MakeComputeBufferID(kData), written.data(), written.size() * 4, 0);
        // Buffers and program go back to the device before it is deleted.
        for (GfxBuffer* buffer : buffers)
            gles->ReleaseBuffer(buffer);
        gles->DestroyComputeProgram(program);
        QUARN_DELETE(gles, kMemGfxDevice);
        ForgetGLES3Choice();
        return list;
    }

    List RunOnMetal()
    {
        // The blob is the kernel source followed directly by the group size 8, 4, 1 as three raw
        // 32-bit values. It matches the local size of the GLSL kernel, whose unstated third
        // dimension is 1.
        std::string blob = kMetalKernel;
        for (uint32_t size : {8u, 4u, 1u})
            blob.append(reinterpret_cast<const char*>(&size), 4);
        ComputeProgram* program = device->CreateComputeProgram(blob.data(), blob.size(), "Compare");
        EXPECT_NE(program, nullptr);
        // The capability is shared by all tests in the process. It is switched on so that the
        // indirect dispatch is recorded as such, and off again at the end of the run.
        GetGraphicsCapsMetal().hasNativeIndirectDraw = true;
        std::vector<GfxBuffer*> buffers;
        const List list = RunScript(*device, program,
                                    [this]
                                    {
                                        List entries;
                                        // The script reads buffers back between its commands, and
                                        // such reads can commit the command buffer, so the
                                        // dispatches may be spread over several of them.
                                        for (MTLCommandBuffer* buffer : AllCommandBuffers())
                                            for (const MTLRecordedCall& call : buffer->record())
                                            {
                                                if (call.name == "dispatchThreadgroups")
                                                {
                                                    const uint32_t groups[3] = {static_cast<uint32_t>(call.numbers[0]),
                                                                                static_cast<uint32_t>(call.numbers[1]),
                                                                                static_cast<uint32_t>(call.numbers[2])};
                                                    entries.push_back("dispatch " + Groups(groups));
                                                }
                                                else if (call.name == "dispatchThreadgroupsWithIndirectBuffer")
                                                {
                                                    auto* arguments =
                                                        static_cast<MTLBuffer*>(const_cast<MTLObject*>(call.objects[0]));
                                                    uint32_t groups[3];
                                                    // The recorded offset counts from the start of the
                                                    // Metal buffer, so it already includes the block's
                                                    // place and the data offset. Reading the groups
                                                    // there checks both the offset and the contents.
                                                    std::memcpy(groups,
                                                                static_cast<const uint8_t*>(arguments->contents()) +
                                                                    static_cast<size_t>(call.numbers[0]),
                                                                sizeof(groups));
                                                    entries.push_back("dispatch indirect " + Groups(groups));
                                                }
                                            }
                                        return entries;
                                    },
                                    buffers);
        // The buffers are released only now because the callback above reads the argument buffer's
        // memory.
        for (GfxBuffer* buffer : buffers)
            device->ReleaseBuffer(buffer);
        device->DestroyComputeProgram(program);
        GetGraphicsCapsMetal().hasNativeIndirectDraw = false;
        return list;
    }
    // The committed command buffers and the open one.
    std::vector<MTLCommandBuffer*> AllCommandBuffers()
    {
        // The open buffer goes last because it holds the newest calls. This keeps the dispatches
        // in the order in which they were issued.
        std::vector<MTLCommandBuffer*> all = Committed();
        if (MTLCommandBuffer* open = Context().GetCommandBuffer(false))
            all.push_back(open);
        return all;
    }
};

// The GL list is checked against fixed values before Metal is compared with it, so an error common
// to both devices doesn't pass.
TEST_F(ComputeComparisonTest, TheSameBuffersCountersAndDispatchesGiveTheSameList)
{
    std::vector<uint32_t> written;
    const List gles = RunOnGLES(written);
    const List metal = RunOnMetal();
    const List expectedDispatches = {"dispatch 2,3,1", "dispatch indirect 4,2,1"};
    // One buffer entry, one counter entry and two dispatches. Asserted first, because the next
    // lines index into the list and step two entries past its start.
    ASSERT_EQ(gles.size(), 4u);
    EXPECT_EQ(List(gles.begin() + 2, gles.end()), expectedDispatches);
    EXPECT_EQ(gles[1], "counter 2: 7");
    EXPECT_EQ(metal, gles);
    // The kernel ran on Mesa: each group's invocations wrote their words.
    ASSERT_EQ(written.size(), 32u);
    EXPECT_EQ(written[0], 0xC0DEu);
    // The last invocation of a group, at 7, 3, has the local index 3 * 8 + 7 = 31, so the first
    // and last words together show that the whole group ran.
    EXPECT_EQ(written[31], 0xC0DEu);
}
} // namespace ComputeComparisonTests
