// The command stream's bytes, as the client's recording primitives lay them into a fresh ring,
// against bytes written out by hand. -1 marks a byte that carries no value (alignment padding and
// the rest of a byte's 4-byte slot).
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace GfxCommandLayoutTests
{
constexpr uint32_t kRing = 16384; // half of it, 8192, is the largest in-place block

struct Expected
{
    uint32_t offset;
    std::vector<int> bytes;
};

std::vector<int> Word(uint32_t value)
{
    return {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>((value >> 16) & 0xFF), static_cast<int>(value >> 24)};
}

std::vector<int> Quad(uint64_t value)
{
    std::vector<int> bytes = Word(static_cast<uint32_t>(value));
    const std::vector<int> high = Word(static_cast<uint32_t>(value >> 32));
    bytes.insert(bytes.end(), high.begin(), high.end());
    return bytes;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> bytes;
    for (const std::vector<int>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

const std::vector<int> kSkip4 = {-1, -1, -1, -1};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

std::vector<int> Bytes(const uint8_t* data, size_t size)
{
    return std::vector<int>(data, data + size);
}

const void* const kBuffer = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x1122334455667788ull));

class GfxCommandLayout : public ThreadedDeviceTest
{
};

TEST_F(GfxCommandLayout, ItemsLandWhereTheFormatPlacesThem)
{
    static const std::vector<uint8_t> kHalf = Pattern(kRing / 2, 3);
    static const std::vector<uint8_t> kHalfPlusOne = Pattern(kRing / 2 + 1, 5);
    static const std::vector<uint8_t> kReferenced = Pattern(40, 9);
    static const Matrix4x4f kMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    struct Case
    {
        const char* name;
        std::function<void(GfxDeviceClient&)> write;
        std::vector<Expected> expected;
        uint32_t end; // the published write position afterwards (wrap offset plus position)
    };
    const Case cases[] = {
        {"a uint32 starts 4 bytes after a byte",
         [](GfxDeviceClient& c)
         {
             c.WriteCommand(GfxCommand::SetBufferData);
             GfxCmdSetBufferData set;
             set.buffer = static_cast<GfxBuffer*>(const_cast<void*>(kBuffer));
             set.hasData = 1;
             set.flags = 0xA0B0C0D0u;
             c.WritePayload(set);
         },
         {{0, Join({Word(10124), kSkip4, Quad(0x1122334455667788ull), {1, -1, -1, -1}, Word(0xA0B0C0D0u)})}},
         24},
        {"an address after an id at an 8-aligned position skips 4 bytes",
         [](GfxDeviceClient& c)
         {
             c.WriteCommand(GfxCommand::SetBlendState);
             c.WritePayload(GfxCmdBlendState{reinterpret_cast<ClientBlendState*>(const_cast<void*>(kBuffer))});
         },
         {{0, Join({Word(10012), kSkip4, Quad(0x1122334455667788ull)})}},
         16},
        {"an address after an id at 8n + 4 follows at once",
         [](GfxDeviceClient& c)
         {
             c.WriteCommand(GfxCommand::InvalidateState);
             c.WriteCommand(GfxCommand::SetBlendState);
             c.WritePayload(GfxCmdBlendState{reinterpret_cast<ClientBlendState*>(const_cast<void*>(kBuffer))});
         },
         {{0, Join({Word(10001), Word(10012), Quad(0x1122334455667788ull)})}},
         16},
        {"a block of half the ring lies in place",
         [](GfxDeviceClient& c)
         {
             c.WriteCommand(GfxCommand::SetComputeBufferData);
             c.WritePayload(GfxCmdComputeBufferData{nullptr, kHalf.size(), 12});
             c.WriteBufferData(kHalf.data(), kHalf.size(), false);
         },
         {{0, Join({Word(10165), kSkip4, Quad(0), Quad(kHalf.size()), Quad(12)})},
          {32, Bytes(kHalf.data(), kHalf.size())}},
         32 + kRing / 2},
        {"a block one byte larger streams in pieces of 4,096 after its length",
         [](GfxDeviceClient& c)
         {
             c.WriteCommand(GfxCommand::SetComputeBufferData);
             c.WritePayload(GfxCmdComputeBufferData{nullptr, kHalfPlusOne.size(), 12});
             c.WriteBufferData(kHalfPlusOne.data(), kHalfPlusOne.size(), false);
         },
         {{0, Join({Word(10165), kSkip4, Quad(0), Quad(kHalfPlusOne.size()), Quad(12)})},
          {32, Word(kRing / 2 + 1)},
          {36, Bytes(kHalfPlusOne.data(), 4096)},
          {36 + 4096, Bytes(kHalfPlusOne.data() + 4096, 4096)},
          {36 + 8192, {kHalfPlusOne[8192], -1, -1, -1}}},
         36 + 8192 + 4},
        {"a dataref with bit 0 of the flags is the 8-aligned address of the data",
         [](GfxDeviceClient& c)
         {
             c.WriteCommand(GfxCommand::SetBufferData);
             GfxCmdSetBufferData set;
             set.hasData = 1;
             set.flags = kGfxDataByAddress;
             c.WritePayload(set);
             c.WriteBufferData(kReferenced.data(), kReferenced.size(), true);
         },
         {{16,
           Join({{1, -1, -1, -1}, Word(kGfxDataByAddress), Quad(reinterpret_cast<uintptr_t>(kReferenced.data()))})}},
         32},
        {"a rec4 matrix that passes the ring's end starts the next pass at 0",
         [](GfxDeviceClient& c)
         {
             // Two in-place blocks fill the ring to 40 bytes before its end; the test, as the
             // reader, consumes them so that the writer may wrap.
             c.WriteCommand(GfxCommand::SetComputeBufferData);
             c.WritePayload(GfxCmdComputeBufferData{nullptr, kRing / 2, 0});
             c.WriteBufferData(kHalf.data(), kRing / 2, false);
             const uint32_t second = kRing - 40 - (32 + kRing / 2) - 32;
             c.WriteCommand(GfxCommand::SetComputeBufferData);
             c.WritePayload(GfxCmdComputeBufferData{nullptr, second, 0});
             c.WriteBufferData(kHalf.data(), second, false);
             ThreadedStreamBuffer& queue = *c.GetCurrentQueue();
             queue.GetReadDataPointer(kRing - 40, 4);
             queue.ReleaseRead();
             c.WriteCommand(GfxCommand::SetWorldMatrix);
             c.WritePayload(GfxCmdMatrix{kMatrix});
         },
         {{kRing - 40, Word(10017)}, {0, Bytes(reinterpret_cast<const uint8_t*>(&kMatrix), sizeof(kMatrix))}},
         kRing + 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        // No worker thread: the ring keeps what was written for the test to read.
        GfxDeviceClient client(kMemGfxDevice, 0, kRing);
        c.write(client);
        client.SubmitCommands();
        const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
        EXPECT_EQ(queue.GetPublishedWriteCount(), c.end);
        const uint8_t* ring = static_cast<const uint8_t*>(queue.GetReadBuffer());
        for (const Expected& expected : c.expected)
        {
            for (size_t i = 0; i < expected.bytes.size(); ++i)
            {
                if (expected.bytes[i] < 0)
                    continue;
                if (ring[expected.offset + i] != expected.bytes[i])
                {
                    ADD_FAILURE() << "byte " << expected.offset + i << " is " << int(ring[expected.offset + i])
                                  << ", expected " << expected.bytes[i];
                    break;
                }
            }
        }
    }
}

TEST_F(GfxCommandLayout, ASetterIsInvisibleToTheWorkerUntilTheNextSubmission)
{
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient client(kMemGfxDevice, 0, kRing);
    const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
    client.WriteCommand(GfxCommand::SetViewport);
    client.WritePayload(GfxCmdRect{RectInt{1, 2, 3, 4}});
    EXPECT_EQ(queue.GetPublishedWriteCount(), 0u);
    client.SubmitCommands();
    EXPECT_EQ(queue.GetPublishedWriteCount(), 20u);
}
} // namespace GfxCommandLayoutTests
