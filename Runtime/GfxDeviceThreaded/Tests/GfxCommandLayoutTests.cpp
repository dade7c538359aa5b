// The command stream's bytes, as the client's recording primitives lay them into a fresh ring,
// against bytes written out by hand. -1 marks a byte that carries no value (alignment padding and
// the rest of a byte's 4-byte slot).
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace GfxCommandLayoutTests
{
// The ring is kept small so that the block-size limit and the wrap at its end can be reached with
// a few kilobytes of data. Positions written out in the cases, such as 8224 after a 32-byte header
// and a half-ring block, depend on this value.
constexpr uint32_t kRing = 16384; // half of it, 8192, is the largest in-place block

// A run of ring bytes to compare. Bytes that no run covers are not looked at, so a case can leave
// out parts that are checked elsewhere or vary between runs.
struct Expected
{
    // An index into the ring's storage, not a published position: data written after a wrap is
    // expected at 0 again, while the published count goes on past kRing.
    uint32_t offset;
    // Held as int so that -1 can mean "do not compare" without taking one of the 256 byte values.
    std::vector<int> bytes;
};

// Lowest byte first, the order a little-endian machine stores a uint32 in: 0xA0B0C0D0 becomes D0,
// C0, B0, A0.
std::vector<int> Word(uint32_t value)
{
    // The top byte needs no mask, since shifting an unsigned 32-bit value right by 24 leaves 8
    // bits.
    return {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>((value >> 16) & 0xFF), static_cast<int>(value >> 24)};
}

// The low word comes before the high word, so 0x1122334455667788 gives 88 77 66 55 44 33 22 11. It
// adds no alignment of its own; a case places kSkip4 in front where the stream pads.
std::vector<int> Quad(uint64_t value)
{
    std::vector<int> bytes = Word(static_cast<uint32_t>(value));
    const std::vector<int> high = Word(static_cast<uint32_t>(value >> 32));
    bytes.insert(bytes.end(), high.begin(), high.end());
    return bytes;
}

// Lays the parts end to end without gaps, so the offset of a part is the run's offset plus the
// sizes before it. Padding has to be given as a part of its own.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> bytes;
    for (const std::vector<int>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// The gap between a 4-byte id at an 8-aligned position and a record that must begin at a multiple
// of 8. Its content is left open because the stream gives it no value.
const std::vector<int> kSkip4 = {-1, -1, -1, -1};

// Neighbouring bytes differ by 7 modulo 256, and as 7 is odd the sequence repeats after 256 bytes
// and no sooner. Data shifted by fewer than 256 bytes therefore fails the comparison.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// Widens raw bytes to the int form of Expected, as values from 0 to 255, so a byte of 0xFF stays
// distinct from the -1 marker.
std::vector<int> Bytes(const uint8_t* data, size_t size)
{
    return std::vector<int>(data, data + size);
}

// An address with no object behind it, chosen so that its eight bytes all differ and a wrong byte
// order or a cut to 32 bits shows in the ring.
const void* const kBuffer = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x1122334455667788ull));
GfxBuffer* const kBufferObject = static_cast<GfxBuffer*>(const_cast<void*>(kBuffer));
// The two stream addresses differ from each other and from kBuffer, so streams recorded in the
// wrong order or in the index buffer's place are noticed.
GfxBuffer* const kStreamA = reinterpret_cast<GfxBuffer*>(static_cast<uintptr_t>(0xA0A0A0A0A0ull));
GfxBuffer* const kStreamB = reinterpret_cast<GfxBuffer*>(static_cast<uintptr_t>(0xB0B0B0B0B0ull));
VertexDeclaration* const kDeclaration = reinterpret_cast<VertexDeclaration*>(static_cast<uintptr_t>(0xDEC1ull));

// Copies the bit pattern through memcpy, since reading a float through a uint32_t pointer is
// undefined. 2.5f is 0x40200000 and gives 00 00 20 40.
std::vector<int> Float(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return Word(bits);
}

// Two programs with one value each, and the sheet that has both: what SetShadersMainThread prepares.
struct TwoStages
{
    // The sheet and both parameter sets have to outlive the recording call, and the test compares
    // the addresses of programs and params with the ring, so the object must not move in between.
    GpuProgram programs[2];
    GpuProgramParams params[2];
    ShaderPropertySheet sheet{kMemShader};

    TwoStages()
    {
        // The resolver is global. It is set while the two parameters are added by name and cleared
        // right after, so that code run later does not find it still in place.
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        // The fifth argument is 1 here and 4 for the vector, which agrees with the one float and
        // the four floats found in the stages' recorded values.
        params[0].AddValueParam("_LayoutFloat", 0, 0, 0, 1, -1, -1, nullptr);
        params[1].AddValueParam("_LayoutVector", 0, 0, 0, 4, -1, -1, nullptr);
        SetGfxPropertyNameResolver(nullptr);
        // Runs once both sets have their parameter, so each set is finalized with its full content
        // before a client prepares values from it.
        for (GpuProgramParams& stage : params)
            stage.Finalize();
        // The names match those of the parameters, which is how the values reach the stages: 2.5
        // appears in the ring at 112, and 1, 2, 3, 4 from 144 on.
        sheet.SetFloat(FastPropertyName::ToID("_LayoutFloat"), 0, 2.5f);
        sheet.SetVector(FastPropertyName::ToID("_LayoutVector"), Vector4f(1.0f, 2.0f, 3.0f, 4.0f), 0);
    }
};

// Two in-place blocks of one write each fill the ring to left bytes before its end; the test, as the
// reader, consumes them so that the writer may wrap.
void FillRingLeaving(GfxDeviceClient& c, uint32_t left, const std::vector<uint8_t>& half)
{
    // The id, 4 bytes of padding and the 24-byte record take 32 bytes, and the half-ring block
    // follows, so the position is then 32 + 8192 = 8224. That is a multiple of 8, so the second
    // header takes 32 bytes as well.
    c.WriteCommand(GfxCommand::SetComputeBufferData, GfxCmdComputeBufferData{nullptr, kRing / 2, 0});
    c.WriteBufferData(half.data(), kRing / 2, false);
    // What remains after the first block, the second header and the bytes to leave free. For left
    // = 40 this is 16384 - 40 - 8224 - 32 = 8088, which is below half the ring and so lies in
    // place. left should be a multiple of 4, as commands start on 4-byte steps, and half must hold
    // at least 8192 bytes.
    const uint32_t second = kRing - left - (32 + kRing / 2) - 32;
    c.WriteCommand(GfxCommand::SetComputeBufferData, GfxCmdComputeBufferData{nullptr, second, 0});
    c.WriteBufferData(half.data(), second, false);
    ThreadedStreamBuffer& queue = *c.GetCurrentQueue();
    // One read covers everything written so far, kRing - left bytes, and the release hands that
    // space back to the writer. No worker exists to do this, so a writer that needed the space
    // would otherwise have nobody to free it.
    queue.GetReadDataPointer(kRing - left, 4);
    queue.ReleaseRead();
}

// Adds nothing to the base fixture; it gives the layout tests a group name of their own.
class GfxCommandLayout : public ThreadedDeviceTest
{
};

// Each case records into a fresh client whose ring starts at 0, then the published position and
// the listed bytes are compared. Together the cases pin the alignment of records, the forms a data
// block can take, the draw commands and the behaviour at the ring's end.
TEST_F(GfxCommandLayout, ItemsLandWhereTheFormatPlacesThem)
{
    // Static, so the lambdas can use them without a capture. It also gives kReferenced one lasting
    // address, which the by-address case both records and expects.
    static const std::vector<uint8_t> kHalf = Pattern(kRing / 2, 3);
    static const std::vector<uint8_t> kHalfPlusOne = Pattern(kRing / 2 + 1, 5);
    static const std::vector<uint8_t> kReferenced = Pattern(40, 9);
    static const Matrix4x4f kMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    struct Case
    {
        const char* name;
        // Receives a client with an empty ring and may check things in the middle of recording.
        // The loop submits after it returns, so a check that an operation submits by itself has to
        // be made in here.
        std::function<void(GfxDeviceClient&)> write;
        std::vector<Expected> expected;
        uint32_t end; // the published write position afterwards (wrap offset plus position)
    };
    // The sums behind the expected positions can be followed from the parts: a Word is 4 bytes, a
    // Quad 8, and a byte with three -1 entries fills a 4-byte slot.
    const Case cases[] = {
        {"a uint32 starts 4 bytes after a byte",
         [](GfxDeviceClient& c)
         {
             // The id ends at 4, but the record holds an address and so begins at 8: buffer at 8,
             // hasData at 16, flags at 20, end at 24.
             c.WriteCommand(GfxCommand::SetBufferData);
             GfxCmdSetBufferData set;
             set.buffer = static_cast<GfxBuffer*>(const_cast<void*>(kBuffer));
             // No data follows although hasData is 1. Nothing replays this ring, so the record can
             // be checked by itself.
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
             // This command has no payload, so its id takes 4 bytes and the next id lies at 4. The
             // address is then due at 8, which is aligned already, and the end is 16 as in the
             // padded case.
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
             // With exactly kRing / 2 bytes the data begins right after the record, at 32, with no
             // length word before it. The last argument, false, has the bytes themselves written
             // instead of their address.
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
             // 8193 bytes exceed the in-place limit by one, so a length word goes to 32 and the
             // pieces to 36, 4132 and 8228. The last piece is a single byte that still takes a
             // 4-byte slot, which puts the end at 8232.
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
             // The buffer member is left as constructed, which is why the expected bytes begin at
             // 16, behind it.
             set.hasData = 1;
             set.flags = kGfxDataByAddress;
             c.WritePayload(set);
             // The 40 bytes are not copied: their address goes to 24, already a multiple of 8, and
             // the command ends at 32. The data must stay alive until whoever reads the stream is
             // done with it.
             c.WriteBufferData(kReferenced.data(), kReferenced.size(), true);
         },
         {{16,
           Join({{1, -1, -1, -1}, Word(kGfxDataByAddress), Quad(reinterpret_cast<uintptr_t>(kReferenced.data()))})}},
         32},
        {"10032: the stage in the low half of a 64-bit word, the count in the high half, then the bindings",
         [](GfxDeviceClient& c)
         {
             // The second binding member of -1 shows up as 0xFFFFFFFF. The 64-bit word begins at 4
             // without padding, so the command takes 4 + 8 + 3 * 16 = 60 bytes.
             const GfxTextureBinding bindings[3] = {
                 {TextureID(7), 1, -1, 2}, {TextureID(8), 2, 0, 4}, {TextureID(9), 3, 1, 2}};
             c.SetTextures(ShaderStage::Geometry, 3, bindings);
         },
         {{0, Join({Word(10032), Quad(uint64_t{3} << 32 | 2), Word(7), Word(1), Word(0xFFFFFFFFu), Word(2), Word(8),
                    Word(2), Word(0), Word(4), Word(9), Word(3), Word(1), Word(2)})}},
         60},
        {"10042: three 32-bit values at the next 8-byte boundary, padding, the 8-byte value",
         [](GfxDeviceClient& c) { c.SetStereoConstantBuffers(7, 8, 9, 0x1122334455667788ull); },
         {{0, Join({Word(10042), kSkip4, Word(7), Word(8), Word(9), kSkip4, Quad(0x1122334455667788ull)})}},
         32},
        {"10131 with strides: the record, the stream buffers, the strides, the draw records",
         [](GfxDeviceClient& c)
         {
             // The record runs from 8 to 32, the two buffers to 48, the strides to 56 and the
             // 32-byte draw record to 88. In the slot at 16 the bytes are topology 3, 1 for
             // strides present, and 2 streams.
             GfxBuffer* const streams[2] = {kStreamA, kStreamB};
             const uint32_t strides[2] = {12, 24};
             const DrawBuffersRange range{GfxPrimitiveType::Lines, 1, 2, 3, 4, 5, 6, 7};
             c.DrawBuffers(kBufferObject, GfxPrimitiveType::Lines, streams, strides, 2, &range, 1, kDeclaration);
         },
         {{0, Join({Word(10131), kSkip4, Quad(0x1122334455667788ull), {3, 1, 2, 0}, Word(1), Quad(0xDEC1),
                    Quad(0xA0A0A0A0A0ull), Quad(0xB0B0B0B0B0ull), Word(12), Word(24), Word(3), Word(1), Word(2),
                    Word(3), Word(4), Word(5), Word(6), Word(7)})}},
         88},
        {"10131 without strides: the draw records follow the stream buffers",
         [](GfxDeviceClient& c)
         {
             // Null strides turn the second byte of that slot to 0 and leave out the 8 stride
             // bytes, so the end drops from 88 to 80. The call's topology (0) and the range's (3)
             // differ on purpose of the check: both are recorded as given.
             GfxBuffer* const streams[2] = {kStreamA, kStreamB};
             const DrawBuffersRange range{GfxPrimitiveType::Lines, 1, 2, 3, 4, 5, 6, 7};
             c.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 2, &range, 1, kDeclaration);
         },
         {{0, Join({Word(10131), kSkip4, Quad(0), {0, 0, 2, 0}, Word(1), Quad(0xDEC1), Quad(0xA0A0A0A0A0ull),
                    Quad(0xB0B0B0B0B0ull), Word(3), Word(1), Word(2), Word(3), Word(4), Word(5), Word(6), Word(7)})}},
         80},
        // The common draw, one stream without strides and one range, takes places known in advance:
        // the same bytes as any other draw.
        {"10131 of one stream and one range at an 8-aligned position: padding before the record",
         [](GfxDeviceClient& c)
         {
             // The padded form: record from 8 to 32, one buffer to 40, draw record to 72.
             GfxBuffer* const streams[1] = {kStreamA};
             const DrawBuffersRange range{GfxPrimitiveType::Lines, 1, 2, 3, 4, 5, 6, 7};
             c.DrawBuffers(kBufferObject, GfxPrimitiveType::Lines, streams, nullptr, 1, &range, 1, kDeclaration);
         },
         {{0, Join({Word(10131), kSkip4, Quad(0x1122334455667788ull), {3, 0, 1, 0}, Word(1), Quad(0xDEC1),
                    Quad(0xA0A0A0A0A0ull), Word(3), Word(1), Word(2), Word(3), Word(4), Word(5), Word(6), Word(7)})}},
         72},
        {"10131 of one stream and one range at 8n + 4: the record follows the id at once",
         [](GfxDeviceClient& c)
         {
             // The extra id fills the 4 bytes that were padding in the previous case, so the draw
             // ends at 72 here too. The null index buffer and null declaration are recorded as
             // zero addresses, and the falling range values would reveal swapped members.
             c.WriteCommand(GfxCommand::InvalidateState);
             GfxBuffer* const streams[1] = {kStreamB};
             const DrawBuffersRange range{GfxPrimitiveType::Triangles, 9, 8, 7, 6, 5, 4, 3};
             c.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, nullptr, 1, &range, 1, nullptr);
         },
         {{0, Join({Word(10001), Word(10131), Quad(0), {0, 0, 1, 0}, Word(1), Quad(0), Quad(0xB0B0B0B0B0ull),
                    Word(0), Word(9), Word(8), Word(7), Word(6), Word(5), Word(4), Word(3)})}},
         72},
        // A run's draws share one command; a command between two runs of draws begins another.
        {"10138: a draw of one stream and one of two with strides, a command, then one more draw",
         [](GfxDeviceClient& c)
         {
             GfxBuffer* const streams[2] = {kStreamA, kStreamB};
             const uint32_t strides[2] = {12, 24};
             const DrawBuffersRange range{GfxPrimitiveType::Lines, 1, 2, 3, 4, 5, 6, 7};
             // The draws share one matrix, range and buffer array by pointer. The expected bytes
             // repeat the content for each draw, so the run holds copies of matrix and range and
             // not the pointers.
             GfxDrawRun::Draw draws[3];
             for (GfxDrawRun::Draw& draw : draws)
             {
                 draw.worldMatrix = &kMatrix;
                 draw.indexBuffer = kBufferObject;
                 draw.topology = GfxPrimitiveType::Lines;
                 draw.vertexBuffers = streams;
                 // One stream is used although the array has two entries; the count decides how
                 // many buffers are recorded.
                 draw.streamCount = 1;
                 draw.range = &range;
                 draw.declaration = kDeclaration;
             }
             // The second draw takes 64 matrix bytes, 24 for the record, 16 for buffers, 8 for
             // strides and 32 for the range: 144 bytes from 144 to 288.
             draws[1].strides = strides;
             draws[1].streamCount = 2;
             // The header holds the id, the count 2 and the byte length 276. The draws start at
             // 12: the first needs 128 bytes plus 4 of padding, because its matrix ends at 76 and
             // its record must start at 80, and 132 + 144 = 276.
             c.GetDrawRun()->RecordDraws(draws, 2);
             c.WriteCommand(GfxCommand::InvalidateState);
             // The new run's header starts at 292 and its draw at 304. The matrix then ends at
             // 368, a multiple of 8, so no padding is needed and the length is 128, which gives
             // the end of 432.
             c.GetDrawRun()->RecordDraws(draws + 2, 1);
         },
         {{0, Join({Word(10138), Word(2), Word(276)})},
          {12, Join({Bytes(reinterpret_cast<const uint8_t*>(&kMatrix), sizeof(kMatrix)), kSkip4,
                     Quad(0x1122334455667788ull), {3, 0, 1, 0}, Word(1), Quad(0xDEC1), Quad(0xA0A0A0A0A0ull),
                     Word(3), Word(1), Word(2), Word(3), Word(4), Word(5), Word(6), Word(7)})},
          {144, Join({Bytes(reinterpret_cast<const uint8_t*>(&kMatrix), sizeof(kMatrix)),
                      Quad(0x1122334455667788ull), {3, 1, 2, 0}, Word(1), Quad(0xDEC1), Quad(0xA0A0A0A0A0ull),
                      Quad(0xB0B0B0B0B0ull), Word(12), Word(24), Word(3), Word(1), Word(2), Word(3), Word(4),
                      Word(5), Word(6), Word(7)})},
          {288, Join({Word(10001), Word(10138), Word(1), Word(128),
                      Bytes(reinterpret_cast<const uint8_t*>(&kMatrix), sizeof(kMatrix)), Quad(0x1122334455667788ull),
                      {3, 0, 1, 0}, Word(1), Quad(0xDEC1), Quad(0xA0A0A0A0A0ull), Word(3), Word(1), Word(2), Word(3),
                      Word(4), Word(5), Word(6), Word(7)})}},
         432},
        {"10128 with no region: the header alone, submitted",
         [](GfxDeviceClient& c)
         {
             // The header carries the buffer, a region count of 0 and the range 5 to 9 even though
             // no region follows: 8 bytes up to the record, then 32 of record.
             c.UpdateBufferRegions(kBufferObject, nullptr, 0, 5, 9);
             // Checked before the loop calls SubmitCommands, since after that call the position
             // would be 40 whether or not the operation had submitted.
             EXPECT_EQ(c.GetCurrentQueue()->GetPublishedWriteCount(), 40u) << "submitted by the operation";
         },
         {{0, Join({Word(10128), kSkip4, Quad(0x1122334455667788ull), Word(0), Word(0), Quad(5), Quad(9)})}},
         40},
        {"10037: the 96-byte block of programs and parameter sets, then each stage's size and values",
         [](GfxDeviceClient& c)
         {
             // Static, so the addresses recorded in the ring still belong to live objects when the
             // loop compares the rest. It is built the first time this case runs.
             static TwoStages stages;
             // Two entries are given and the others become null through aggregate initialization;
             // the ring must then hold zeros for the unused stages.
             GpuProgram* programs[kShaderStageCount] = {&stages.programs[0], &stages.programs[1]};
             const GpuProgramParameters* parameters[kShaderStageCount] = {&stages.params[0], &stages.params[1]};
             // After the block, which ends at 8 + 96 = 104, a size word of 28 and 28 bytes of
             // values reach 136, and a size word of 40 and 40 bytes reach 180. The three further
             // floats of the vector account for the 12 bytes of difference.
             c.SetShadersMainThread(programs, parameters, &stages.sheet, nullptr);
             // The block's addresses, checked here where they are known.
             const uint8_t* ring = static_cast<const uint8_t*>(c.GetCurrentQueue()->GetReadBuffer());
             // The block starts at 8, behind the id and its padding. It is copied out as bytes so
             // that the comparison needs no typed pointer into the ring.
             uint64_t addresses[12];
             std::memcpy(addresses, ring + 8, sizeof(addresses));
             // The program addresses for the six stages come first, then the six parameter sets,
             // in the same stage order.
             const uint64_t expected[12] = {reinterpret_cast<uintptr_t>(&stages.programs[0]),
                                            reinterpret_cast<uintptr_t>(&stages.programs[1]),
                                            0,
                                            0,
                                            0,
                                            0,
                                            reinterpret_cast<uintptr_t>(&stages.params[0]),
                                            reinterpret_cast<uintptr_t>(&stages.params[1]),
                                            0,
                                            0,
                                            0,
                                            0};
             for (int i = 0; i < 12; ++i)
                 EXPECT_EQ(addresses[i], expected[i]) << "address " << i;
             EXPECT_EQ(c.GetCurrentQueue()->GetPublishedWriteCount(), 180u) << "submitted by the operation";
         },
         {{0, Join({Word(10037), kSkip4})},
          {104, Join({Word(28), Word(0 | 1 << 16), Float(2.5f), Word(0xFFFF), Word(0), Word(0xFFFFFFFFu), Word(0),
                      Word(0)})},
          {136, Join({Word(40), Word(0 | 1 << 16), Float(1.0f), Float(2.0f), Float(3.0f), Float(4.0f), Word(0xFFFF),
                      Word(0), Word(0xFFFFFFFFu), Word(0), Word(0)})}},
         180},
        {"a rec4 matrix that passes the ring's end starts the next pass at 0",
         [](GfxDeviceClient& c)
         {
             // Two in-place blocks fill the ring to 40 bytes before its end; the test, as the
             // reader, consumes them so that the writer may wrap.
             c.WriteCommand(GfxCommand::SetComputeBufferData);
             c.WritePayload(GfxCmdComputeBufferData{nullptr, kRing / 2, 0});
             c.WriteBufferData(kHalf.data(), kRing / 2, false);
             // 16384 - 40 - 8224 - 32 = 8088 bytes, below the in-place limit, so the next command
             // starts at 16344.
             const uint32_t second = kRing - 40 - (32 + kRing / 2) - 32;
             c.WriteCommand(GfxCommand::SetComputeBufferData);
             c.WritePayload(GfxCmdComputeBufferData{nullptr, second, 0});
             c.WriteBufferData(kHalf.data(), second, false);
             ThreadedStreamBuffer& queue = *c.GetCurrentQueue();
             queue.GetReadDataPointer(kRing - 40, 4);
             queue.ReleaseRead();
             c.WriteCommand(GfxCommand::SetWorldMatrix);
             // The id takes 4 of the 40 bytes, and the 64-byte matrix does not fit in the 36 that
             // remain. It is not split: it moves as a whole to 0, the 36 bytes stay unused, and
             // the published count includes them, 16384 + 64.
             c.WritePayload(GfxCmdMatrix{kMatrix});
         },
         {{kRing - 40, Word(10017)}, {0, Bytes(reinterpret_cast<const uint8_t*>(&kMatrix), sizeof(kMatrix))}},
         kRing + 64},
        // A command written with its payload in one write lands where the item-by-item writes put it.
        {"one write: an address after an id at an 8-aligned position skips 4 bytes",
         [](GfxDeviceClient& c)
         {
             // Id and payload go in together here, so the padding has to be worked out inside the
             // one write. The bytes and the end of 16 must equal those of the two-call case.
             c.WriteCommand(GfxCommand::SetBlendState,
                            GfxCmdBlendState{reinterpret_cast<ClientBlendState*>(const_cast<void*>(kBuffer))});
         },
         {{0, Join({Word(10012), kSkip4, Quad(0x1122334455667788ull)})}},
         16},
        {"one write: an address after an id at 8n + 4 follows at once, then a byte and a uint32",
         [](GfxDeviceClient& c)
         {
             // Moves the following id to 4, so its record begins at 8 with no padding. The byte at
             // 16 still gets a full slot, which puts the flags at 20.
             c.WriteCommand(GfxCommand::InvalidateState);
             GfxCmdSetBufferData set;
             set.buffer = kBufferObject;
             set.hasData = 1;
             set.flags = 0xA0B0C0D0u;
             c.WriteCommand(GfxCommand::SetBufferData, set);
         },
         {{0, Join({Word(10001), Word(10124), Quad(0x1122334455667788ull), {1, -1, -1, -1}, Word(0xA0B0C0D0u)})}},
         24},
        {"one write: a matrix whose command ends at the ring's end stays in this pass",
         [](GfxDeviceClient& c)
         {
             // 68 is exactly the id plus the 64-byte matrix. The command may fill the ring to its
             // last byte, and the published position is then kRing with no wrap.
             FillRingLeaving(c, 68, kHalf);
             c.WriteCommand(GfxCommand::SetWorldMatrix, GfxCmdMatrix{kMatrix});
         },
         {{kRing - 68, Join({Word(10017), Bytes(reinterpret_cast<const uint8_t*>(&kMatrix), sizeof(kMatrix))})}},
         kRing},
        {"one write: a matrix that passes the ring's end starts the next pass at 0 after its id",
         [](GfxDeviceClient& c)
         {
             // The id still goes at 16344 and the matrix alone moves to 0, so a command written in
             // one call can also be divided between two passes. A reader must look for the payload
             // separately from the id.
             FillRingLeaving(c, 40, kHalf);
             c.WriteCommand(GfxCommand::SetWorldMatrix, GfxCmdMatrix{kMatrix});
         },
         {{kRing - 40, Word(10017)}, {0, Bytes(reinterpret_cast<const uint8_t*>(&kMatrix), sizeof(kMatrix))}},
         kRing + 64},
        {"10131 of one stream and one range that ends at the ring's end stays in this pass",
         [](GfxDeviceClient& c)
         {
             // 72 is the full size of this draw at an 8-aligned start: 4 for the id, 4 of padding,
             // 24 for the record, 8 for the buffer, 32 for the draw record. The position 16312 is
             // a multiple of 8, so the padding is needed.
             FillRingLeaving(c, 72, kHalf);
             GfxBuffer* const streams[1] = {kStreamA};
             const DrawBuffersRange range{GfxPrimitiveType::Lines, 1, 2, 3, 4, 5, 6, 7};
             c.DrawBuffers(kBufferObject, GfxPrimitiveType::Lines, streams, nullptr, 1, &range, 1, kDeclaration);
         },
         {{kRing - 72, Join({Word(10131), kSkip4, Quad(0x1122334455667788ull), {3, 0, 1, 0}, Word(1), Quad(0xDEC1),
                             Quad(0xA0A0A0A0A0ull), Word(3), Word(1), Word(2), Word(3), Word(4), Word(5), Word(6),
                             Word(7)})}},
         kRing},
        {"10131 that passes the ring's end: the record and buffer end the pass, the draw record starts the next",
         [](GfxDeviceClient& c)
         {
             // The first 40 of those 72 bytes fit exactly, and the 32-byte draw record goes to 0.
             // The wrap falls between items, so no item is cut in two.
             FillRingLeaving(c, 40, kHalf);
             GfxBuffer* const streams[1] = {kStreamA};
             const DrawBuffersRange range{GfxPrimitiveType::Lines, 1, 2, 3, 4, 5, 6, 7};
             c.DrawBuffers(kBufferObject, GfxPrimitiveType::Lines, streams, nullptr, 1, &range, 1, kDeclaration);
         },
         {{kRing - 40, Join({Word(10131), kSkip4, Quad(0x1122334455667788ull), {3, 0, 1, 0}, Word(1), Quad(0xDEC1),
                             Quad(0xA0A0A0A0A0ull)})},
          {0, Join({Word(3), Word(1), Word(2), Word(3), Word(4), Word(5), Word(6), Word(7)})}},
         kRing + 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the client is constructed, in each round, so that a case does not depend on
        // the mode a previous test left behind.
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        // No worker thread: the ring keeps what was written for the test to read.
        GfxDeviceClient client(kMemGfxDevice, 0, kRing);
        c.write(client);
        // Publishes what setters have only written so far. For the operations that submit on their
        // own the expected end is the same afterwards.
        client.SubmitCommands();
        const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
        // A wrong end does not stop the case, so the bytes are still compared and the failure
        // shows where the layout first departs.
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
                    // One report per run is enough, since a shifted item makes the bytes behind it
                    // differ too. The other runs of the case are still compared.
                    break;
                }
            }
        }
    }
}

// The client surfaces a case binds or names: the client's own records, freed after the case (no
// worker frees them here).
struct Surfaces
{
    // Allocated under kMemGfxThread, the same label the destructor passes when it frees them.
    ClientRenderSurface* color0 = GfxDeviceClient::NewClientSurface(true, kMemGfxThread);
    ClientRenderSurface* color1 = GfxDeviceClient::NewClientSurface(true, kMemGfxThread);
    ClientRenderSurface* depth = GfxDeviceClient::NewClientSurface(false, kMemGfxThread);

    Surfaces()
    {
        // A common size of 16 x 16, so that the three can be bound together as one set of targets.
        for (ClientRenderSurface* surface : {color0, color1, depth})
            surface->width = surface->height = 16;
    }
    // The ring holds addresses of these surfaces as plain bytes, and nothing replays them, so they
    // can be freed while the recorded commands still name them.
    ~Surfaces()
    {
        for (ClientRenderSurface* surface : {color0, color1, depth})
            GfxDeviceClient::FreeClientSurface(surface, kMemGfxThread);
    }
    // The struct owns three raw pointers; a copy would free the same surfaces a second time.
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;
};

// Gives the 64-bit value that Quad takes; a null pointer becomes 0 on the platforms the tests'
// 64-bit addresses suit.
uint64_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// A record's bytes as the client copies it whole, the bytes at the given offsets left out (padding).
template <class T> std::vector<int> RecordBytes(const T& record, std::initializer_list<size_t> padding = {})
{
    // Takes the object's bytes as they lie in memory, so the expectation follows the struct's own
    // layout. Padding bytes have no defined value and must be listed; the offsets are not checked
    // and have to be below sizeof(T).
    std::vector<int> bytes = Bytes(reinterpret_cast<const uint8_t*>(&record), sizeof(T));
    for (size_t offset : padding)
        bytes[offset] = -1;
    return bytes;
}

// Unlike the test above, the loop here does not submit after the write, so an operation that
// failed to publish its own command would show as a wrong end.
TEST_F(GfxCommandLayout, SurfaceTargetPassTextureAndChunkRecordsLandWhereTheFormatPlacesThem)
{
    // 4 slices of 65,536 bytes, and below it 2 cubes of 6 faces of 1,024 bytes: exactly what the
    // two array uploads read, so the sizes must change together with those calls.
    static const std::vector<uint8_t> kSlices = Pattern(4 * 65536, 11);
    static const std::vector<uint8_t> kFaces = Pattern(2 * 6 * 1024, 13);
    static const std::vector<uint8_t> kPixels = Pattern(4096, 17);
    struct Case
    {
        const char* name;
        // Chosen per case because no worker drains the ring. The 262,144-byte upload is larger
        // than kRing altogether, and 12,288 bytes are above its in-place limit of 8,192.
        uint32_t ring;
        // Writes through the client and gives the bytes expected and the published end.
        std::function<std::vector<Expected>(GfxDeviceClient&, Surfaces&, uint32_t& end)> write;
    };
    const Case cases[] = {
        {"10063: the creation flags at the next 8-byte boundary, 4 bytes of padding, the surface", kRing,
         [](GfxDeviceClient& c, Surfaces& s, uint32_t& end)
         {
             // The flags lie at 8 and the surface address at 16, both sides of a 4-byte gap at 12.
             // The address is that of the client's own surface.
             EXPECT_TRUE(c.CreateRenderColorSurface(s.color0, 0xA1B2C3D4u)) << "recorded: true at once";
             end = 24;
             return std::vector<Expected>{
                 {0, Join({Word(10063), kSkip4, Word(0xA1B2C3D4u), kSkip4, Quad(Address(s.color0))})}};
         }},
        {"10074: the 112-byte setup of client surfaces at the next 8-byte boundary", kRing,
         [](GfxDeviceClient& c, Surfaces& s, uint32_t& end)
         {
             // The ring is compared with this local object byte for byte, so the client must
             // record the setup unchanged, with the client surfaces' addresses in it. 8 + 112
             // gives the end of 120.
             RenderTargetSetup setup;
             setup.color[0] = s.color0;
             setup.color[1] = s.color1;
             setup.colorCount = 2;
             setup.depth = s.depth;
             setup.mipLevel = 1;
             setup.cubemapFace = 3;
             setup.flags = kRenderTargetReadOnlyDepth;
             setup.colorLoadAction[1] = kLoadActionClear;
             setup.depthStoreAction = kStoreActionResolve;
             c.SetRenderTargets(setup);
             end = 120;
             return std::vector<Expected>{{0, Join({Word(10074), kSkip4})}, {8, RecordBytes(setup)}};
         }},
        {"10197: two subpasses' index lists and flags, three 40-byte attachments, the depth index", kRing,
         [](GfxDeviceClient& c, Surfaces& s, uint32_t& end)
         {
             // A global capability, switched on so that BeginRenderPass records and returns true,
             // and switched off again after the call so that later cases do not see it.
             GetGraphicsCaps().m_HasNativeRenderPass = true;
             RenderPassAttachment attachments[3];
             attachments[0].surface = s.color0;
             attachments[0].loadAction = kLoadActionClear;
             attachments[0].clearValue = RenderPassClearValue::FromColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
             attachments[1].surface = s.color1;
             attachments[1].storeAction = kStoreActionMemoryless;
             attachments[1].packedTarget = PackRenderPassTarget(2, 1, 5);
             attachments[2].surface = s.depth;
             attachments[2].clearValue = RenderPassClearValue::FromDepthStencil(1.0f, 7);
             RenderPassSubPass subPasses[2];
             // Subpass 0 has two colors and no input, subpass 1 one of each. Each list is a 64-bit
             // count followed by 32-bit indices, so an empty list still takes 8 bytes, and the odd
             // lengths bring out the padding before the next count.
             subPasses[0].colors = {0, 1};
             subPasses[1].inputs = {0};
             subPasses[1].colors = {1};
             subPasses[1].readOnlyDepth = 1;
             RenderPassSetup setup;
             setup.subPasses = subPasses;
             setup.subPassCount = 2;
             setup.attachments = attachments;
             setup.attachmentCount = 3;
             setup.depthAttachment = 2;
             EXPECT_TRUE(c.BeginRenderPass(setup));
             GetGraphicsCaps().m_HasNativeRenderPass = false;
             // The subpasses take bytes 16 to 80, the attachment count lies at 80, the attachments
             // run from 88 to 208 (3 * 40), and the depth index fills the last 4 bytes.
             end = 212;
             std::vector<int> passed;
             for (const RenderPassAttachment& attachment : attachments)
             {
                 // The last 4 of an attachment's 40 bytes are padding, so they are left out of the
                 // comparison.
                 const std::vector<int> bytes = RecordBytes(attachment, {36, 37, 38, 39});
                 passed.insert(passed.end(), bytes.begin(), bytes.end());
             }
             return std::vector<Expected>{{0, Join({Word(10197),
                                                    kSkip4,
                                                    Quad(2),
                                                    Quad(0),
                                                    Quad(2),
                                                    Word(0),
                                                    Word(1),
                                                    {0, -1, -1, -1},
                                                    kSkip4,
                                                    Quad(1),
                                                    Word(0),
                                                    kSkip4,
                                                    Quad(1),
                                                    Word(1),
                                                    {1, -1, -1, -1},
                                                    Quad(3)})},
                                          {88, passed},
                                          {208, Word(2)}};
         }},
        {"10086: 4 slices of 65,536 bytes carry 262,144 data bytes after the 40-byte record", 1024 * 1024,
         [](GfxDeviceClient& c, Surfaces&, uint32_t& end)
         {
             // 262,144 bytes are under half of this 1 MiB ring, so they lie in place at 48 with no
             // length word. The first and last 64 bytes are compared, and the published end covers
             // the amount between them.
             c.UploadTexture2DArray(TextureID(7), kSlices.data(), 65536, 16, 16, 4, 8, 1, 0);
             end = 48 + 262144;
             return std::vector<Expected>{{0, Join({Word(10086), kSkip4, Word(7), kSkip4, Quad(65536), Word(16),
                                                    Word(16), Word(4), Word(8), Word(1), Word(0)})},
                                          {48, Bytes(kSlices.data(), 64)},
                                          {48 + 262144 - 64, Bytes(kSlices.data() + 262144 - 64, 64)}};
         }},
        {"10087: 2 cubes of 1,024-byte faces carry 12,288 data bytes after the 40-byte record", 4 * kRing,
         [](GfxDeviceClient& c, Surfaces&, uint32_t& end)
         {
             // The data size is not passed: it follows as face size times 6 faces times 2 cubes,
             // 12,288 bytes. In this 65,536-byte ring that is below the in-place limit.
             c.UploadTextureCubeArray(TextureID(9), kFaces.data(), 1024, 16, 2, 8, 1, 0);
             end = 48 + 12288;
             return std::vector<Expected>{{0, Join({Word(10087), kSkip4, Word(9), kSkip4, Quad(1024), Word(16), Word(2),
                                                    Word(8), Word(1), Word(0)})},
                                          {48, Bytes(kFaces.data(), kFaces.size())}};
         }},
        {"10082 with bit 0 of its flags: the 36-byte record, then only the data's 8-aligned address", kRing,
         [](GfxDeviceClient& c, Surfaces&, uint32_t& end)
         {
             // The record has 4-byte alignment, so it starts right behind the id at 4 and ends at
             // 40. That is a multiple of 8, and the address follows without padding.
             c.UploadTexture2D(TextureID(3), kTexDim2D, kPixels.data(), 4096, 32, 32, 8, 1, kGfxDataByAddress, 0);
             end = 48;
             return std::vector<Expected>{
                 {0, Join({Word(10082), Word(3), Word(2), Word(4096), Word(32), Word(32), Word(8), Word(1), Word(1),
                           Word(0), Quad(Address(kPixels.data()))})}};
         }},
        {"10090: a tile upload of 0 bytes is its 24-byte record alone, submitted", kRing,
         [](GfxDeviceClient& c, Surfaces&, uint32_t& end)
         {
             // A data pointer is passed, but with a size of 0 neither a length word nor an address
             // is recorded: 4 + 24 = 28 bytes.
             c.UploadSparseTextureTile(TextureID(5), 1, 2, 3, kPixels.data(), 0, 64);
             end = 28;
             return std::vector<Expected>{
                 {0, Join({Word(10090), Word(5), Word(1), Word(2), Word(3), Word(0), Word(64)})}};
         }},
        {"10113: a grab with a null first surface records a null address", kRing,
         [](GfxDeviceClient& c, Surfaces& s, uint32_t& end)
         {
             // The empty handle takes its full 8 bytes as a zero address, so the second surface
             // keeps its place at 16 and the rectangle begins at 24.
             c.GrabIntoRenderTexture(RenderSurfaceHandle(), RenderSurfaceHandle(s.color1), 1, 2, 3, 4);
             EXPECT_EQ(s.color1->loadAction, kLoadActionLoad) << "no first surface: no load action changes";
             end = 40;
             return std::vector<Expected>{{0, Join({Word(10113), kSkip4, Quad(0), Quad(Address(s.color1)), Word(1),
                                                    Word(2), Word(3), Word(4)})}};
         }},
        {"10133: AcquireChunk(24, 4, 2, 6), ReleaseChunk(4, 6): the 88-byte record, 96 and 12 bytes streamed", kRing,
         [](GfxDeviceClient& c, Surfaces&, uint32_t& end)
         {
             DynamicVBO& vbo = *c.GetDynamicVBO();
             DynamicVBOChunkMemory memory;
             EXPECT_TRUE(vbo.AcquireChunk(24, 4, 2, 6, GfxPrimitiveType::TriangleStrip, memory));
             // The chunk has to be filled between AcquireChunk and ReleaseChunk. 4 vertices of 24
             // bytes make 96 bytes, 6 indices of 2 bytes make 12; the indices come from a
             // different place in the pattern so the two blocks cannot be confused.
             std::memcpy(memory.vertices, kPixels.data(), 96);
             std::memcpy(memory.indices, kPixels.data() + 100, 12);
             vbo.ReleaseChunk(4, 6);
             // The record ends at 96, then come a length word and 96 bytes up to 196, and a length
             // word and 12 bytes up to 212. Both blocks carry a length although they are far below
             // half the ring.
             end = 212;
             // The record's first 64 bytes, expected to be zero. Its last 4 bytes, from 92 to 96,
             // are left unchecked.
             std::vector<int> bindings(64, 0);
             return std::vector<Expected>{
                 {0, Join({Word(10133), kSkip4, bindings, Word(24), Word(2), Word(4), Word(6),
                           Word(static_cast<uint32_t>(GfxPrimitiveType::TriangleStrip))})},
                 {96, Join({Word(96), Bytes(kPixels.data(), 96), Word(12), Bytes(kPixels.data() + 100, 12)})}};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        GfxDeviceClient client(kMemGfxDevice, 0, c.ring);
        // Declared after the client, so the surfaces are freed before the client is destroyed at
        // the end of the round.
        Surfaces surfaces;
        uint32_t end = 0;
        // Called before the queue is examined, as it both records the commands and sets end. The
        // expectation is returned from the call because it contains surface addresses that exist
        // only for this round.
        const std::vector<Expected> expected = c.write(client, surfaces, end);
        const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
        EXPECT_EQ(queue.GetPublishedWriteCount(), end) << "submitted by the operation";
        const uint8_t* ring = static_cast<const uint8_t*>(queue.GetReadBuffer());
        for (const Expected& part : expected)
        {
            for (size_t i = 0; i < part.bytes.size(); ++i)
            {
                if (part.bytes[i] >= 0 && ring[part.offset + i] != part.bytes[i])
                {
                    ADD_FAILURE() << "byte " << part.offset + i << " is " << int(ring[part.offset + i]) << ", expected "
                                  << part.bytes[i];
                    break;
                }
            }
        }
    }
}

// Covers the delay the setters rely on: recording moves the private write position, and the reader
// sees nothing until a submission publishes it.
TEST_F(GfxCommandLayout, ASetterIsInvisibleToTheWorkerUntilTheNextSubmission)
{
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient client(kMemGfxDevice, 0, kRing);
    const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
    client.WriteCommand(GfxCommand::SetViewport);
    client.WritePayload(GfxCmdRect{RectInt{1, 2, 3, 4}});
    // The id and rectangle are in the ring by now, yet the published count is still that of an
    // empty stream.
    EXPECT_EQ(queue.GetPublishedWriteCount(), 0u);
    client.SubmitCommands();
    // 4 bytes of id and four 4-byte rectangle members; the record needs no 8-byte alignment, so
    // there is no padding.
    EXPECT_EQ(queue.GetPublishedWriteCount(), 20u);
}
} // namespace GfxCommandLayoutTests
