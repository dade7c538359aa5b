// The managed readback's node lists over a recording device whose GPU finishes a request only when
// the test says so: completion and recycling frame by frame, callback order, refused requests, the
// domain-unload recycling and the player-loop step. Then texture and compute-buffer readbacks on
// the OpenGL ES device over Mesa's llvmpipe, against the device's blocking read-backs.
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Tests/RenderTextureGLESDeviceTest.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace AsyncGPUReadbackManagedTestsCpp
{
// Reads compute buffers the test fills; a request stays pending until Finish, or until waited for.
class ReadbackDevice : public RecordingGfxDevice
{
public:
    // A buffer missing from this map is one the device does not know, and a request for it is
    // refused.
    std::map<const ComputeBufferID*, std::vector<uint8_t>> buffers;
    std::vector<AsyncReadbackData*> requested; // in request order
    std::set<AsyncReadbackData*> finished;
    int32_t deleted = 0;
    int32_t waits = 0;

    // The request is kept by value for the later copy. Status Idle instead of Pending is how a
    // refused start reaches the caller; texture requests are accepted without a look at the
    // texture.
    void RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request) override
    {
        requested.push_back(data);
        m_Requests[data] = request;
        const bool known = request.kind == AsyncReadbackSourceKind::Texture || buffers.count(request.buffer) != 0;
        data->m_Status = known ? GfxAsyncReadbackData::kStatusPending : GfxAsyncReadbackData::kStatusIdle;
    }
    // A poll leaves an unfinished request pending, while a wait completes it whether or not Finish
    // was called. The waits counter lets a test prove that requests in flight were waited for.
    // Buffer requests copy the real bytes from the offset; texture requests get a constant filler,
    // so texture contents cannot be checked on this device.
    void UpdateAsyncReadback(AsyncReadbackData* data, bool wait) override
    {
        if (wait)
            ++waits;
        if (!wait && finished.count(data) == 0)
            return;
        const AsyncReadbackRequest& request = m_Requests.at(data);
        if (request.kind == AsyncReadbackSourceKind::Buffer)
            std::memcpy(data->m_Destination, buffers.at(request.buffer).data() + request.offset, request.size);
        else
            std::memset(data->m_Destination, 0x5A, data->m_DestinationSize);
        data->m_Status = GfxAsyncReadbackData::kStatusDone;
    }
    // The record leaves both containers before the base class disposes of it. A later record may
    // get the same address, and a leftover entry in finished would make that new request complete
    // at once.
    void DeleteAsyncReadbackData(AsyncReadbackData*& data) override
    {
        ++deleted;
        m_Requests.erase(data);
        finished.erase(data);
        RecordingGfxDevice::DeleteAsyncReadbackData(data);
    }
    void Finish(size_t requestIndex) { finished.insert(requested.at(requestIndex)); }

private:
    std::map<AsyncReadbackData*, AsyncReadbackRequest> m_Requests;
};

struct InvokedCallback
{
    ScriptingObjectPtr target;
    AsyncGPUReadbackHandle handle;
    std::vector<uint8_t> bytes; // the request's data as the callback saw it
};
std::vector<InvokedCallback> s_Invoked;

// Copies the bytes during the call, because the request's storage goes when the next update
// recycles the node. GetData answers null for a failed request, which leaves bytes empty.
void RecordCallback(ScriptingObjectPtr target, AsyncGPUReadbackHandle handle)
{
    InvokedCallback call{target, handle, {}};
    if (const auto* data = static_cast<const uint8_t*>(AsyncGPUReadbackManager::GetData(handle)))
        call.bytes.assign(data, data + handle.node->buffer.GetCapacity());
    s_Invoked.push_back(call);
}

// A callback target that the scripting runtime never sees: a strong record without a runtime handle
// resolves to its cached object and frees nothing.
ScriptingObjectPtr FakeTarget(int32_t n)
{
    // Addresses lie 16 apart from 0x1000, so target 3 is 0x1030. They serve as identities to
    // compare; no object lies there.
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<uintptr_t>(0x1000 + 16 * n));
}
ScriptingGCHandle LiveCallback(int32_t n)
{
    return ScriptingGCHandle(ScriptingGCHandle::kNoHandle, ScriptingGCHandleKind::Strong, FakeTarget(n));
}

// Runs the manager against ReadbackDevice, installed as the current device for the length of a
// test. Four buffers of 256 bytes are known to it, and the tests drive time themselves: Finish
// stands for the GPU, Update for a frame.
class AsyncGPUReadbackManagerTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        s_Invoked.clear();
        for (int32_t i = 0; i < 4; ++i)
        {
            m_Buffers[i].buffer = reinterpret_cast<ComputeBufferID*>(&m_BufferIds[i]);
            m_Buffers[i].size = 256;
            std::vector<uint8_t>& bytes = m_Device.buffers[m_Buffers[i].buffer];
            bytes.resize(256);
            // Buffers start 50 apart and step by 3, modulo 256. Buffer 1 holds 40 x 3 + 50 = 170
            // at offset 40. As 3 and 256 share no factor, the 256 bytes of one buffer all differ,
            // and a copy from a wrong offset shows.
            for (size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = static_cast<uint8_t>(b * 3 + i * 50);
        }
    }
    void TearDown() override
    {
        // The base teardown runs while the recording device is still current, so device calls it
        // makes do not reach the previous one.
        GraphicsObjectTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    std::vector<uint8_t> BufferBytes(int32_t buffer, uint32_t offset, uint32_t size)
    {
        const std::vector<uint8_t>& bytes = m_Device.buffers.at(m_Buffers[buffer].buffer);
        return std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + size);
    }
    std::vector<int32_t> Counts(const AsyncGPUReadbackManager& manager) const
    {
        return {manager.GetCount(AsyncGPUReadbackManager::List::Active),
                manager.GetCount(AsyncGPUReadbackManager::List::Done),
                manager.GetCount(AsyncGPUReadbackManager::List::Free)};
    }

    ReadbackDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    uint64_t m_BufferIds[4] = {};
    AsyncGPUReadbackBufferSource m_Buffers[4];
};
} // namespace AsyncGPUReadbackManagedTestsCpp

using namespace AsyncGPUReadbackManagedTestsCpp;

// Follows one node through its whole life: active while the GPU works, done for the frame its
// callback runs in, free after the next update, then reused. The version in the handle is what
// tells the old request from the new one on the same node.
TEST_F(AsyncGPUReadbackManagerTest, RunsTheCallbackOnceInItsFrameAndRecyclesTheNodeAtTheNextUpdate)
{
    AsyncGPUReadbackManager manager;
    manager.SetCallbackInvoker(&RecordCallback);
    // 200 bytes: past the inline store, so the destination is allocated and freed with the node.
    const AsyncGPUReadbackHandle handle = manager.RequestBuffer(&m_Buffers[1], 200, 40);
    ASSERT_NE(handle.node, nullptr);
    EXPECT_TRUE(manager.SetCallback(handle, LiveCallback(1)));
    EXPECT_EQ(AsyncGPUReadbackManager::GetState(handle), AsyncGPUReadbackState::InProgress);

    manager.Update(); // the GPU has not finished: polled again next frame
    EXPECT_TRUE(s_Invoked.empty());
    EXPECT_EQ(Counts(manager), (std::vector<int32_t>{1, 0, 0}));

    m_Device.Finish(0);
    manager.Update();
    ASSERT_EQ(s_Invoked.size(), 1u);
    EXPECT_EQ(s_Invoked[0].target, FakeTarget(1));
    EXPECT_EQ(s_Invoked[0].handle.node, handle.node);
    EXPECT_EQ(s_Invoked[0].handle.version, handle.version);
    EXPECT_EQ(s_Invoked[0].bytes, BufferBytes(1, 40, 200));
    EXPECT_TRUE(AsyncGPUReadbackManager::IsValid(handle)) << "matches until the next update recycles it";
    EXPECT_EQ(Counts(manager), (std::vector<int32_t>{0, 1, 0}));

    // Recycling turns the handle stale: data reads as null and a late SetCallback is refused, so
    // it cannot land on the node's next request.
    manager.Update();
    EXPECT_EQ(s_Invoked.size(), 1u) << "a callback runs once";
    EXPECT_FALSE(AsyncGPUReadbackManager::IsValid(handle));
    EXPECT_EQ(AsyncGPUReadbackManager::GetData(handle), nullptr);
    EXPECT_FALSE(manager.SetCallback(handle, LiveCallback(2)));
    EXPECT_EQ(Counts(manager), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(m_Device.deleted, 1);

    // The next request reuses the node under a new version; the old handle still does not match.
    const AsyncGPUReadbackHandle again = manager.RequestBuffer(&m_Buffers[0], 16, 0);
    EXPECT_EQ(again.node, handle.node);
    EXPECT_NE(again.version, handle.version);
    EXPECT_FALSE(AsyncGPUReadbackManager::IsValid(handle));
    EXPECT_TRUE(AsyncGPUReadbackManager::IsValid(again));
}

// Callbacks follow the order of the requests within an update, not the order in which the GPU
// finished, and a request still pending does not hold back later ones.
TEST_F(AsyncGPUReadbackManagerTest, RunsCallbacksInRequestOrderWhateverOrderTheGPUFinishesIn)
{
    AsyncGPUReadbackManager manager;
    manager.SetCallbackInvoker(&RecordCallback);
    std::vector<AsyncGPUReadbackHandle> handles;
    for (int32_t i = 0; i < 4; ++i)
    {
        // Request i reads buffer i from offset i, so the bytes identify the request: request 2
        // starts with 2 x 3 + 100 = 106.
        handles.push_back(manager.RequestBuffer(&m_Buffers[i], 8, static_cast<uint32_t>(i)));
        ASSERT_TRUE(manager.SetCallback(handles.back(), LiveCallback(i)));
    }
    struct Frame
    {
        std::vector<size_t> finish;   // requests the GPU finishes before the update, in this order
        std::vector<int32_t> targets; // callbacks the update runs
    };
    // Frame 0 finishes 3 before 0, yet 0 is called first, and 3 does not wait for 1 and 2. Frame 1
    // finishes nothing and calls nothing. Frame 2 finishes 2 before 1 and calls 1, then 2.
    const Frame frames[] = {
        {{3, 0}, {0, 3}},
        {{}, {}},
        {{2, 1}, {1, 2}},
    };
    for (size_t f = 0; f < std::size(frames); ++f)
    {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        for (size_t request : frames[f].finish)
            m_Device.Finish(request);
        s_Invoked.clear();
        manager.Update();
        std::vector<int32_t> targets;
        for (const InvokedCallback& call : s_Invoked)
        {
            // Undoes FakeTarget: (0x1030 - 0x1000) / 16 = 3.
            const int32_t n = static_cast<int32_t>((reinterpret_cast<uintptr_t>(call.target) - 0x1000) / 16);
            targets.push_back(n);
            EXPECT_EQ(call.bytes, BufferBytes(n, static_cast<uint32_t>(n), 8));
        }
        EXPECT_EQ(targets, frames[f].targets);
    }
}

// The lists are first brought to one node each, so a refused request that took the free node or
// touched the others would change the counts.
TEST_F(AsyncGPUReadbackManagerTest, RefusesOutOfRangeBufferRequestsAndLeavesTheListsAsTheyWere)
{
    AsyncGPUReadbackManager manager;
    manager.SetCallbackInvoker(&RecordCallback);
    // One node on each list: a free one, a done one and an active one.
    manager.RequestBuffer(&m_Buffers[0], 4, 0);
    m_Device.Finish(0);
    // The first update completes request 0 and the second frees its node.
    manager.Update();
    manager.Update();
    // Request 1 takes the freed node; request 2 finds the free list empty and gets a new one.
    manager.RequestBuffer(&m_Buffers[0], 4, 0);
    manager.RequestBuffer(&m_Buffers[1], 4, 0);
    // Index 2 is the request on buffer 1; request 1 stays active to the end.
    m_Device.Finish(2);
    manager.Update();
    const std::vector<int32_t> before = Counts(manager);
    ASSERT_EQ(before, (std::vector<int32_t>{1, 1, 0}));
    manager.RequestBuffer(&m_Buffers[2], 4, 0);
    m_Device.Finish(3);
    manager.Update(); // recycles the done node: one free, one done, one active
    const std::vector<int32_t> lists = Counts(manager);
    ASSERT_EQ(lists, (std::vector<int32_t>{1, 1, 1}));

    AsyncGPUReadbackBufferSource noBuffer;
    noBuffer.size = 256;
    struct Case
    {
        const char* name;
        const AsyncGPUReadbackBufferSource* source;
        uint32_t size;
        uint32_t offset;
        const char* message; // empty: refused without a message
    };
    // The first two cases fail on the source, the rest on the range. 248 + 16 = 264 passes the end
    // at 256. In the wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which a plain sum check
    // would accept. A size of 0 is reported as out of bounds too.
    const Case cases[] = {
        {"null buffer", nullptr, 4, 0, "AsyncGPUReadback - ComputeBuffer is NULL"},
        {"no device buffer", &noBuffer, 4, 0, "AsyncGPUReadback - ComputeBufferID is invalid"},
        {"past the end", &m_Buffers[0], 16, 248,
         "AsyncGPUReadback - Out of bounds arguments - src offset:248 dst size:16 src size:256"},
        {"larger than the buffer", &m_Buffers[0], 257, 0,
         "AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:257 src size:256"},
        {"offset and size wrap", &m_Buffers[0], 0x20, 0xFFFFFFF0u,
         "AsyncGPUReadback - Out of bounds arguments - src offset:4294967280 dst size:32 src size:256"},
        {"zero bytes", &m_Buffers[0], 0, 0,
         "AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:0 src size:256"},
    };
    const size_t requestsBefore = m_Device.requested.size();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const AsyncGPUReadbackHandle handle = manager.RequestBuffer(c.source, c.size, c.offset);
        EXPECT_EQ(handle.node, nullptr);
        EXPECT_EQ(handle.version, 0);
        EXPECT_EQ(Counts(manager), lists);
        const auto entries = log.GetEntries();
        if (c.message[0] == '\0')
        {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(std::string(entries[0].message.c_str()), c.message);
    }
    EXPECT_EQ(m_Device.requested.size(), requestsBefore) << "a refused request never reaches the device";
}

// Each case must return an empty handle, leave no node behind and log one message. The recording
// device accepts any texture, so what is refused here is refused before the device is asked.
TEST_F(AsyncGPUReadbackManagerTest, RefusesTextureRequestsTheSourceCannotServe)
{
    AsyncGPUReadbackManager manager;
    RenderTexture& texture = MakeLoose<RenderTexture>();
    texture.SetWidth(16);
    texture.SetHeight(8);
    constexpr int32_t kRGBA8 = 8; // "RGBA8 UNorm"
    ASSERT_FALSE(IsCompressedFormat(kRGBA8));
    int32_t compressed = 1;
    while (!IsCompressedFormat(compressed))
        ++compressed;
    struct Case
    {
        const char* name;
        const Texture* texture;
        int32_t mip, x, width, y, height, z, depth, format;
        // Null where the wording is left open; one log entry is still required.
        const char* message;
    };
    // The values run mip, x, width, y, height, z, depth, format. The texture has one level, so mip
    // 1 is already past the chain, and mip -1 is printed as the unsigned 4294967295. The regions
    // end at 14 + 4 = 18 of 16 columns, 6 + 4 = 10 of 8 rows, and slice 1 + 1 = 2 of 1.
    const Case cases[] = {
        {"null texture", nullptr, 0, 0, 4, 0, 4, 0, 1, kRGBA8, "AsyncGPUReadback - Texture is NULL"},
        {"mip past the chain", &texture, 1, 0, 4, 0, 4, 0, 1, kRGBA8, "AsyncGPUReadback - Invalid mipIndex: 1"},
        {"negative mip", &texture, -1, 0, 4, 0, 4, 0, 1, kRGBA8, "AsyncGPUReadback - Invalid mipIndex: 4294967295"},
        {"compressed destination", &texture, 0, 0, 4, 0, 4, 0, 1, compressed, nullptr},
        {"no destination format", &texture, 0, 0, 4, 0, 4, 0, 1, 0, nullptr},
        {"region past the width", &texture, 0, 14, 4, 0, 4, 0, 1, kRGBA8, nullptr},
        {"region past the height", &texture, 0, 0, 4, 6, 4, 0, 1, kRGBA8, nullptr},
        {"empty region", &texture, 0, 0, 0, 0, 4, 0, 1, kRGBA8, nullptr},
        {"second slice", &texture, 0, 0, 4, 0, 4, 1, 1, kRGBA8, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const AsyncGPUReadbackHandle handle =
            manager.RequestTexture(c.texture, c.mip, c.x, c.width, c.y, c.height, c.z, c.depth, c.format);
        EXPECT_EQ(handle.node, nullptr);
        EXPECT_EQ(Counts(manager), (std::vector<int32_t>{0, 0, 0}));
        const auto entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        if (c.message != nullptr)
        {
            EXPECT_EQ(std::string(entries[0].message.c_str()), c.message);
        }
    }
    EXPECT_TRUE(m_Device.requested.empty());

    // The whole texture in RGBA8: 16 x 8 x 4 bytes.
    const AsyncGPUReadbackHandle whole = manager.RequestTexture(&texture, 0, 0, 16, 0, 8, 0, 1, kRGBA8);
    ASSERT_NE(whole.node, nullptr);
    EXPECT_EQ(whole.node->buffer.GetCapacity(), 16u * 8u * 4u);
    EXPECT_EQ(whole.node->buffer.GetRequest().texture, texture.GetTextureID());
}

// The request object alone: its storage, the checks' order and messages, and the mip extents.
TEST_F(AsyncGPUReadbackManagerTest, ABufferKeepsSmallDestinationsInlineAndLargeOnesInAlignedBlocks)
{
    AsyncGPUReadbackBuffer small;
    // 64 bytes is the largest destination that stays inline; the 65 below need a block.
    small.Initialize(64, AsyncGPUReadbackStorage::Scripts);
    EXPECT_TRUE(small.UsesInlineStorage());
    EXPECT_EQ(small.GetStatus(), AsyncGPUReadbackBuffer::kStatusIdle) << "a new record has no request";
    AsyncGPUReadbackBuffer large;
    large.Initialize(65, AsyncGPUReadbackStorage::GlobalIllumination);
    EXPECT_FALSE(large.UsesInlineStorage());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large.GetData()) % 16, 0u);

    // The whole buffer fits; a request larger than the storage is refused.
    AsyncGPUReadbackBuffer whole;
    whole.Initialize(256, AsyncGPUReadbackStorage::Scripts);
    EXPECT_EQ(whole.RequestBuffer(&m_Buffers[1], 256, 0), AsyncGPUReadbackBuffer::kStatusPending);
    EXPECT_EQ(whole.GetLayerSize(), 256u);
    EXPECT_EQ(whole.Update(true), AsyncGPUReadbackBuffer::kStatusDone);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(whole.GetData()),
                                   static_cast<const uint8_t*>(whole.GetData()) + 256),
              BufferBytes(1, 0, 256));
    LogCapture log;
    // 128 bytes fit the 256-byte source, so the range check passes and the 64-byte destination is
    // what refuses.
    EXPECT_EQ(small.RequestBuffer(&m_Buffers[1], 128, 0), AsyncGPUReadbackBuffer::kStatusIdle);
    EXPECT_TRUE(log.HasEntryContaining("AsyncGPUReadback - Not enough space in the destination buffer: 128/64"));
}

// Pins the order of the checks: a released buffer reports a bad argument first and mentions its
// disposal when the arguments are fine. Either way the result is Idle and the device hears
// nothing.
TEST_F(AsyncGPUReadbackManagerTest, AReleasedBufferSaysSoOnlyOnceTheArgumentsPass)
{
    AsyncGPUReadbackBuffer buffer;
    buffer.Initialize(16, AsyncGPUReadbackStorage::Scripts);
    buffer.Release();
    const size_t requestsBefore = m_Device.requested.size();
    {
        LogCapture log;
        EXPECT_EQ(buffer.RequestBuffer(nullptr, 4, 0), AsyncGPUReadbackBuffer::kStatusIdle);
        ASSERT_EQ(log.GetEntries().size(), 1u);
        EXPECT_EQ(std::string(log.GetEntries()[0].message.c_str()), "AsyncGPUReadback - ComputeBuffer is NULL");
    }
    {
        LogCapture log;
        EXPECT_EQ(buffer.RequestBuffer(&m_Buffers[0], 4, 0), AsyncGPUReadbackBuffer::kStatusIdle);
        ASSERT_EQ(log.GetEntries().size(), 1u);
        EXPECT_EQ(std::string(log.GetEntries()[0].message.c_str()), "AsyncGPUReadback - Buffer has been disposed");
    }
    EXPECT_EQ(buffer.Update(false), AsyncGPUReadbackBuffer::kStatusIdle);
    EXPECT_EQ(m_Device.requested.size(), requestsBefore);
}

// The limits are the mip's extents, not those of level 0. ValidateTextureReadback answers the byte
// count of an accepted region, or 0 with a message for a refused one.
TEST_F(AsyncGPUReadbackManagerTest, TextureRegionsAreCheckedAgainstTheMipAndTheFormats)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.m_RenderTextures.has3DTextures = caps.m_RenderTextures.has2DArrayTextures = true;
    caps.m_MaxTextureSize = 2048;
    caps.m_MaxTextureArraySlices = 16;
    Texture2D& flat = MakeLoose<Texture2D>();
    ASSERT_TRUE(flat.InitTexture(256, 256, kTexFormatRGBA32, kTextureCreateMipmaps, 1, 4));
    Texture3D& volume = MakeLoose<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(8, 8, 8, 8 /* RGBA8 UNorm */, kTextureCreateMipmaps, 2));
    Texture2DArray& layers = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(layers.InitTexture(8, 8, 8, 8, kTextureCreateMipmaps, 2));
    constexpr int32_t kRGBA8 = 8;
    int32_t compressed = 1;
    while (!IsCompressedFormat(compressed))
        ++compressed;
    AsyncGPUReadbackBuffer buffer;
    buffer.Initialize(65 * 64 * 4, AsyncGPUReadbackStorage::Scripts);

    // 256 >> 2 = 64, so mip 2 is 64 x 64 and takes 16384 bytes.
    EXPECT_EQ(ValidateTextureReadback(&flat, 2, 0, 64, 0, 64, 0, 1, kRGBA8), 64u * 64u * 4u);
    {
        LogCapture log;
        // One column past mip 2, though well inside level 0's 256.
        EXPECT_EQ(ValidateTextureReadback(&flat, 2, 0, 65, 0, 64, 0, 1, kRGBA8), 0u);
        EXPECT_TRUE(log.HasEntryContaining("AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,0) dst "
                                           "dim:(65,64,1) src dim:(64,64,1)"));
    }
    {
        LogCapture log;
        EXPECT_EQ(ValidateTextureReadback(&flat, 0, 0, 4, 0, 4, 0, 1, compressed), 0u);
        EXPECT_TRUE(log.HasEntryContaining("AsyncGPUReadback - The destination format "));
        EXPECT_TRUE(log.HasEntryContaining("is a compressed format which is not supported by async read back"));
    }
    {
        LogCapture log;
        EXPECT_EQ(ValidateTextureReadback(&flat, 0, 0, 0, 0, 4, 0, 1, kRGBA8), 0u);
        EXPECT_TRUE(log.HasEntryContaining("AsyncGPUReadback - width, height and depth cannot be 0"));
    }
    // A volume halves its depth with the mips; an array keeps its layers.
    EXPECT_EQ(buffer.RequestTextureMip(&volume, 1), AsyncGPUReadbackBuffer::kStatusPending);
    // 8 >> 1 = 4 for the volume's depth as well as its sides; one layer is 4 x 4 pixels of 4
    // bytes, 64 bytes.
    EXPECT_EQ(buffer.GetRequest().depth, 4);
    EXPECT_EQ(buffer.GetLayerSize(), 4u * 4u * 4u);
    EXPECT_EQ(buffer.RequestTextureMip(&layers, 1, kRGBA8), AsyncGPUReadbackBuffer::kStatusPending);
    // The array keeps all 8 layers at mip 1 while its sides halve to 4.
    EXPECT_EQ(buffer.GetRequest().depth, 8);
    EXPECT_EQ(buffer.GetRequest().width, 4);
    // Layer 7 would be outside if the depth were halved to 4.
    EXPECT_EQ(ValidateTextureReadback(&layers, 1, 0, 4, 0, 4, 7, 1, kRGBA8), 64u) << "the last layer at mip 1";

    // Readable formats are the decodable uncompressed ones.
    EXPECT_TRUE(IsFormatSupportedForReadback(kRGBA8));
    EXPECT_FALSE(IsFormatSupportedForReadback(compressed));
    EXPECT_FALSE(IsFormatSupportedForReadback(0));
    caps = saved;
}

// Two requests that end without a normal delivery: a start the device refused still gets its
// callback, in state Failed and without data; one whose target was collected completes as Done but
// calls nothing.
TEST_F(AsyncGPUReadbackManagerTest, RunsTheCallbackOfARefusedStartAndSkipsCollectedTargets)
{
    AsyncGPUReadbackManager manager;
    manager.SetCallbackInvoker(&RecordCallback);
    // A buffer the device does not know: the node was taken, so the request completes as failed.
    uint64_t unknownId = 0;
    // This address is not in m_Device.buffers, so the arguments pass and the device itself leaves
    // the record Idle.
    AsyncGPUReadbackBufferSource unknown{reinterpret_cast<ComputeBufferID*>(&unknownId), 64};
    const AsyncGPUReadbackHandle failed = manager.RequestBuffer(&unknown, 8, 0);
    ASSERT_NE(failed.node, nullptr);
    manager.SetCallback(failed, LiveCallback(1));
    // A target the collector took: its weak record resolves to nothing.
    const AsyncGPUReadbackHandle collected = manager.RequestBuffer(&m_Buffers[0], 8, 0);
    manager.SetCallback(collected, ScriptingGCHandle(ScriptingGCHandle::kNoHandle, ScriptingGCHandleKind::Weak, nullptr));
    // Index 1, because the device recorded the refused request as index 0.
    m_Device.Finish(1);
    manager.Update();
    ASSERT_EQ(s_Invoked.size(), 1u);
    EXPECT_EQ(s_Invoked[0].target, FakeTarget(1));
    EXPECT_TRUE(s_Invoked[0].bytes.empty()) << "a failed request has no data";
    EXPECT_EQ(AsyncGPUReadbackManager::GetState(failed), AsyncGPUReadbackState::Failed);
    EXPECT_EQ(AsyncGPUReadbackManager::GetState(collected), AsyncGPUReadbackState::Done);
    EXPECT_EQ(Counts(manager), (std::vector<int32_t>{0, 2, 0}));
}

// Drives the module through the player-loop step and the domain-unload event in place of calls on
// a local manager. Unloading must free active and done nodes alike and drop the pending callbacks,
// whose targets belong to the scripting domain going away.
TEST_F(AsyncGPUReadbackManagerTest, DomainUnloadRecyclesEveryNodeWithoutCallbacksWhenTheModuleRuns)
{
    // A reference into the table, so the checks below see the entry appear at initialization and
    // vanish at cleanup.
    PlayerLoopCallback& step = GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateAsyncReadbackManager];
    // The graphics classes may have started the module already; the test starts it afresh.
    const bool wasRunning = GetAsyncGPUReadbackManager() != nullptr;
    CleanupAsyncGPUReadbackManaged();
    ASSERT_EQ(step, nullptr);
    InitializeAsyncGPUReadbackManaged();
    AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(step, nullptr);
    manager->SetCallbackInvoker(&RecordCallback);

    const AsyncGPUReadbackHandle done = manager->RequestBuffer(&m_Buffers[0], 8, 0);
    manager->SetCallback(done, LiveCallback(0));
    m_Device.Finish(0);
    step(); // the player loop's step: the first request completes and its callback runs
    ASSERT_EQ(s_Invoked.size(), 1u);
    s_Invoked.clear();
    const AsyncGPUReadbackHandle first = manager->RequestBuffer(&m_Buffers[1], 100, 0);
    const AsyncGPUReadbackHandle second = manager->RequestBuffer(&m_Buffers[2], 8, 0);
    manager->SetCallback(first, LiveCallback(1));
    manager->SetCallback(second, LiveCallback(2));
    // The finished node is not recycled until the next update, so both new requests get nodes of
    // their own, three in all.
    EXPECT_EQ(Counts(*manager), (std::vector<int32_t>{2, 1, 0}));

    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_TRUE(s_Invoked.empty());
    EXPECT_EQ(Counts(*manager), (std::vector<int32_t>{0, 0, 3}));
    for (const AsyncGPUReadbackHandle& handle : {done, first, second})
        EXPECT_FALSE(AsyncGPUReadbackManager::IsValid(handle));
    // Two waits for three nodes: the done request needs none, but its record is deleted all the
    // same.
    EXPECT_EQ(m_Device.waits, 2) << "each request in flight is waited for before its record goes";
    EXPECT_EQ(m_Device.deleted, 3);

    // The next request starts from the free list.
    const AsyncGPUReadbackHandle next = manager->RequestBuffer(&m_Buffers[3], 8, 0);
    EXPECT_TRUE(next.node == done.node || next.node == first.node || next.node == second.node);
    step();
    EXPECT_TRUE(s_Invoked.empty());

    CleanupAsyncGPUReadbackManaged();
    EXPECT_EQ(GetAsyncGPUReadbackManager(), nullptr);
    EXPECT_EQ(step, nullptr);
    // Puts the module back for tests that run later in this process.
    if (wasRunning)
        InitializeAsyncGPUReadbackManaged();
}

namespace AsyncGPUReadbackManagedTestsCpp
{
// Runs the manager on the OpenGL ES device. There is no Finish here: a test that needs its results
// calls glFinish between two updates.
class AsyncGPUReadbackGLESDeviceTest : public RenderTextureGLESDeviceTest
{
protected:
    static constexpr int32_t kRGBA8 = 8; // "RGBA8 UNorm"

    void SetUp() override
    {
        RenderTextureGLESDeviceTest::SetUp();
        s_Invoked.clear();
    }
    RenderTexture& MakeTarget(int32_t width, int32_t height)
    {
        RenderTexture& texture = MakeLoose<RenderTexture>();
        texture.SetWidth(width);
        texture.SetHeight(height);
        EXPECT_TRUE(texture.Create());
        Bind(texture);
        return texture;
    }
};
} // namespace AsyncGPUReadbackManagedTestsCpp

// Two readbacks of one texture with a clear between them: each must show the pixels as they were
// at its request, and both must be delivered by the second update.
TEST_F(AsyncGPUReadbackGLESDeviceTest, CompletesTextureReadbacksWithinTwoUpdatesInRequestOrderWithTheBlockingBytes)
{
    AsyncGPUReadbackManager manager;
    manager.SetCallbackInvoker(&RecordCallback);
    RenderTexture& texture = MakeTarget(64, 32);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    // The blocking read gives the reference bytes; it runs before the second clear destroys them.
    const std::vector<uint8_t> first = Read(64, 32);
    const AsyncGPUReadbackHandle whole = manager.RequestTexture(&texture, 0, 0, 64, 0, 32, 0, 1, kRGBA8);
    ASSERT_NE(whole.node, nullptr);
    manager.SetCallback(whole, LiveCallback(1));

    // A later clear does not reach the first readback, which the GPU took before it.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.8f, 0.4f), 1.0f, 0);
    const std::vector<uint8_t> second = Read(64, 32);
    const AsyncGPUReadbackHandle region = manager.RequestTexture(&texture, 0, 8, 16, 4, 8, 0, 1, kRGBA8);
    ASSERT_NE(region.node, nullptr);
    manager.SetCallback(region, LiveCallback(2));
    // If both clears read back alike, the comparison below could not tell which one a readback
    // saw.
    ASSERT_NE(first, second);

    manager.Update();
    glFinish(); // the frame's GPU work completes before the next frame's update
    manager.Update();
    ASSERT_EQ(s_Invoked.size(), 2u);
    EXPECT_EQ(s_Invoked[0].target, FakeTarget(1));
    EXPECT_EQ(s_Invoked[1].target, FakeTarget(2));
    EXPECT_EQ(s_Invoked[0].bytes, first);
    std::vector<uint8_t> expectedRegion;
    // Cuts rows 4 to 11 and columns 8 to 23 out of the full image. Row 4 starts at byte (4 x 64 +
    // 8) x 4 = 1056, and the packed result has 16 x 8 x 4 = 512 bytes, without the gaps between
    // rows.
    for (int32_t row = 4; row < 12; ++row)
        expectedRegion.insert(expectedRegion.end(), second.begin() + (row * 64 + 8) * 4,
                              second.begin() + (row * 64 + 24) * 4);
    EXPECT_EQ(s_Invoked[1].bytes, expectedRegion);

    manager.Update();
    EXPECT_FALSE(AsyncGPUReadbackManager::IsValid(whole));
    EXPECT_FALSE(AsyncGPUReadbackManager::IsValid(region));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Two endings without data on a real device: a format the device refuses, which fails with a
// callback, and a pending readback cut off by CompleteAll, which gets none.
TEST_F(AsyncGPUReadbackGLESDeviceTest, FailsARequestTheDeviceCannotReadAndRecyclesPendingOnesAtUnload)
{
    AsyncGPUReadbackManager manager;
    manager.SetCallbackInvoker(&RecordCallback);
    RenderTexture& texture = MakeTarget(16, 16);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    constexpr int32_t kRGBA32Float = 52; // "R32G32B32A32 SFloat": not read without conversion here
    ASSERT_FALSE(IsCompressedFormat(kRGBA32Float));
    LogCapture log;
    // The format is uncompressed, so the manager's checks let it through and the device is the one
    // to refuse.
    const AsyncGPUReadbackHandle refused = manager.RequestTexture(&texture, 0, 0, 4, 0, 4, 0, 1, kRGBA32Float);
    ASSERT_NE(refused.node, nullptr) << "the device refuses after the node was taken";
    EXPECT_EQ(log.GetEntries().size(), 1u);
    manager.SetCallback(refused, LiveCallback(1));
    manager.Update();
    ASSERT_EQ(s_Invoked.size(), 1u);
    EXPECT_TRUE(s_Invoked[0].bytes.empty());
    EXPECT_EQ(AsyncGPUReadbackManager::GetState(refused), AsyncGPUReadbackState::Failed);

    // Pending readbacks at domain unload: recycled, waited for, no callback.
    s_Invoked.clear();
    const AsyncGPUReadbackHandle pending = manager.RequestTexture(&texture, 0, 0, 16, 0, 16, 0, 1, kRGBA8);
    manager.SetCallback(pending, LiveCallback(2));
    manager.CompleteAll();
    EXPECT_TRUE(s_Invoked.empty());
    EXPECT_FALSE(AsyncGPUReadbackManager::IsValid(pending));
    // The failed node from the first half and the pending one; the second request had to take a
    // new node because the first was still on the done list.
    EXPECT_EQ(manager.GetCount(AsyncGPUReadbackManager::List::Free), 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace AsyncGPUReadbackManagedTestsCpp
{
// Slice s of a multi-slice texture is cleared to its own colour.
ColorRGBA32 SliceColor(int32_t s)
{
    // Slice 2 is (90, 190, 40). The cube's sixth face, the highest index used, gives (210, 100,
    // 100), so no channel leaves the byte range.
    return ColorRGBA32(static_cast<uint8_t>(10 + s * 40), static_cast<uint8_t>(250 - s * 30),
                       static_cast<uint8_t>(s * 20), 255);
}
} // namespace AsyncGPUReadbackManagedTestsCpp

// A readback of several slices must deliver them packed in slice order, for three kinds of texture
// whose slices are reached differently. Each slice has its own colour, so a wrong starting slice
// or order shows in the bytes.
TEST_F(AsyncGPUReadbackGLESDeviceTest, ReadsTheRequestedSlicesOf3DArrayAndCubeTexturesOneAfterAnother)
{
    struct Case
    {
        const char* name;
        TextureDimension dimension;
        int32_t slices;
        int32_t mip;
        int32_t z;
        int32_t depth;
        uint32_t glTarget;
    };
    // A volume of 4 has 4 >> 1 = 2 slices at mip 1, while layers and faces do not shrink in
    // number. For a cube the slice index is the face, so z 2 with depth 3 means faces 2, 3 and 4.
    const Case cases[] = {
        {"3D, two of four depth slices", kTexDim3D, 4, 0, 1, 2, GL_TEXTURE_3D},
        {"3D mip 1, its two slices", kTexDim3D, 4, 1, 0, 2, GL_TEXTURE_3D},
        {"array, every layer", kTexDim2DArray, 3, 0, 0, 3, GL_TEXTURE_2D_ARRAY},
        {"cube, faces 2 to 4", kTexDimCube, 6, 0, 2, 3, GL_TEXTURE_CUBE_MAP},
    };
    // The device makes 3D and array textures, but its render-texture capabilities do not claim them;
    // the test fills the slices itself, so the render textures may be made.
    struct Restore
    {
        // Holds the flag by reference and writes the saved value back on destruction, so a failed
        // ASSERT, which returns early, still restores the caps.
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    };
    RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
    const Restore restore3D{rt.has3DTextures, rt.has3DTextures};
    const Restore restoreRender3D{rt.has3DRenderTextures, rt.has3DRenderTextures};
    const Restore restoreArray{rt.has2DArrayTextures, rt.has2DArrayTextures};
    rt.has3DTextures = true;
    rt.has3DRenderTextures = true;
    rt.has2DArrayTextures = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Invoked.clear();
        AsyncGPUReadbackManager manager;
        manager.SetCallbackInvoker(&RecordCallback);
        RenderTexture& texture = MakeLoose<RenderTexture>();
        texture.SetWidth(8);
        texture.SetHeight(8);
        texture.SetDimension(c.dimension);
        if (c.dimension != kTexDimCube)
            texture.SetVolumeDepth(c.slices);
        texture.SetDepthFormat(0);
        texture.SetMipMap(c.mip != 0);
        // With automatic generation on, mip 1 could be rebuilt from level 0 and lose the colours
        // cleared into it.
        texture.SetAutoGenerateMips(false);
        ASSERT_TRUE(texture.Create());
        const TextureRecordGLES* record = TextureIdMapGLES::Find(texture.GetTextureID());
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->target, c.glTarget);
        // Each slice of the mip cleared to its colour through a framebuffer of the test's own.
        const int32_t mipSlices = c.dimension == kTexDim3D ? std::max(1, c.slices >> c.mip) : c.slices;
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        for (int32_t s = 0; s < mipSlices; ++s)
        {
            // Cube faces are attached through their own targets, which are consecutive values from
            // POSITIVE_X; layers of arrays and volumes go through the layer call.
            if (c.dimension == kTexDimCube)
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + s,
                                       record->name, c.mip);
            else
                glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, record->name, c.mip, s);
            const ColorRGBA32 color = SliceColor(s);
            glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // The raw GL calls above changed the framebuffer binding and clear colour behind the
        // device, so its remembered state must be dropped before it is used again.
        m_Device->InvalidateState();

        const int32_t side = std::max(1, 8 >> c.mip);
        // Starts at column 1 and leaves side - 1 columns, 7 of 8 at level 0, so rows are shorter
        // than the texture's and must come out packed.
        const AsyncGPUReadbackHandle handle =
            manager.RequestTexture(&texture, c.mip, 1, side - 1, 0, side, c.z, c.depth, kRGBA8);
        ASSERT_NE(handle.node, nullptr);
        manager.SetCallback(handle, LiveCallback(1));
        LogCapture log;
        // One slice too many: in the first case z 1 with depth 4 - 1 + 1 = 4 ends at 5 of 4.
        const AsyncGPUReadbackHandle beyond =
            manager.RequestTexture(&texture, c.mip, 0, side, 0, side, c.z, mipSlices - c.z + 1, kRGBA8);
        EXPECT_EQ(beyond.node, nullptr) << "one slice past the mip's last";
        EXPECT_TRUE(log.HasEntryContaining("Out of bounds arguments"));
        manager.Update();
        glFinish();
        manager.Update();
        ASSERT_EQ(s_Invoked.size(), 1u);
        std::vector<uint8_t> expected;
        // At level 0 a slice gives 7 x 8 = 56 pixels, 224 bytes, so faces 2 to 4 make 672 bytes.
        for (int32_t s = c.z; s < c.z + c.depth; ++s)
            for (int32_t p = 0; p < (side - 1) * side; ++p)
            {
                const ColorRGBA32 color = SliceColor(s);
                expected.insert(expected.end(), {color.r, color.g, color.b, color.a});
            }
        EXPECT_EQ(s_Invoked[0].bytes, expected) << "the slices' regions one after another";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

namespace AsyncGPUReadbackManagedTestsCpp
{
// The device at its highest context level, where compute buffers exist.
class AsyncGPUReadbackGLESComputeTest : public AsyncGPUReadbackGLESDeviceTest
{
protected:
    static constexpr int32_t kHighestLevelChoice = 6;
    // Set in the constructor, which gtest runs before SetUp, so the choice is in place when SetUp
    // begins.
    AsyncGPUReadbackGLESComputeTest() { m_SelectedAPI = kHighestLevelChoice; }
};
} // namespace AsyncGPUReadbackManagedTestsCpp

// Mixes buffer and texture requests in one queue to show that the kind of source does not affect
// the callback order, and repeats the range check against a real buffer.
TEST_F(AsyncGPUReadbackGLESComputeTest, CompletesBufferAndTextureReadbacksInRequestOrderWithTheBlockingBytes)
{
    ASSERT_TRUE(GetGraphicsCaps().m_HasComputeShaders);
    constexpr uint32_t kStructured = 0x10;
    constexpr uint32_t kBufferID = 5;
    std::vector<uint8_t> bytes(512);
    // The pattern repeats after 256 bytes, but the two ranges read start at different values: 100
    // x 11 + 1 = 1101 is stored as 77, and 500 x 11 + 1 = 5501 as 125.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 11 + 1);
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(bytes.size());
    desc.target = kStructured;
    desc.stride = 16;
    desc.bufferID = kBufferID;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    m_Device->SetBufferData(buffer, bytes.data(), bytes.size());
    const AsyncGPUReadbackBufferSource source{MakeComputeBufferID(kBufferID), desc.size};
    RenderTexture& texture = MakeTarget(8, 8);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f), 1.0f, 0);

    AsyncGPUReadbackManager manager;
    manager.SetCallbackInvoker(&RecordCallback);
    // Past the inline bytes, then within them, then a texture between two buffer ranges.
    const AsyncGPUReadbackHandle large = manager.RequestBuffer(&source, 400, 100);
    const AsyncGPUReadbackHandle pixels = manager.RequestTexture(&texture, 0, 0, 8, 0, 8, 0, 1, kRGBA8);
    // 500 + 12 = 512 ends exactly at the buffer's last byte; the refused request below asks for 16
    // and would end at 516.
    const AsyncGPUReadbackHandle small = manager.RequestBuffer(&source, 12, 500);
    for (const AsyncGPUReadbackHandle& handle : {large, pixels, small})
        ASSERT_NE(handle.node, nullptr);
    manager.SetCallback(large, LiveCallback(1));
    manager.SetCallback(pixels, LiveCallback(2));
    manager.SetCallback(small, LiveCallback(3));
    // Nothing is drawn after the requests, so this read sees the same pixels as the readback.
    const std::vector<uint8_t> blocking = Read(8, 8);
    std::vector<uint8_t> whole(bytes.size(), 0);
    m_Device->GetComputeBufferData(MakeComputeBufferID(kBufferID), whole.data(), whole.size(), 0);
    ASSERT_EQ(whole, bytes);
    // Out of range: refused before a node is taken.
    LogCapture log;
    EXPECT_EQ(manager.RequestBuffer(&source, 16, 500).node, nullptr);
    EXPECT_TRUE(log.HasEntryContaining("Out of bounds arguments - src offset:500 dst size:16 src size:512"));
    EXPECT_EQ(manager.GetCount(AsyncGPUReadbackManager::List::Active), 3);

    manager.Update();
    glFinish(); // the frame's GPU work completes before the next frame's update
    manager.Update();
    ASSERT_EQ(s_Invoked.size(), 3u);
    EXPECT_EQ(s_Invoked[0].target, FakeTarget(1));
    EXPECT_EQ(s_Invoked[1].target, FakeTarget(2));
    EXPECT_EQ(s_Invoked[2].target, FakeTarget(3));
    EXPECT_EQ(s_Invoked[0].bytes, std::vector<uint8_t>(bytes.begin() + 100, bytes.begin() + 500));
    EXPECT_EQ(s_Invoked[1].bytes, blocking);
    EXPECT_EQ(s_Invoked[2].bytes, std::vector<uint8_t>(bytes.begin() + 500, bytes.end()));
    // Recycles the nodes, so no request is left on the active or done list when the buffer is
    // released.
    manager.Update();
    EXPECT_EQ(manager.GetCount(AsyncGPUReadbackManager::List::Active), 0);
    m_Device->ReleaseBuffer(buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
