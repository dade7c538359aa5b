// Immediate-mode drawing on the recording device: chunks filled and drawn by primitive type, the
// strip carried into the next chunk, the vertex record, begin and end misuse, a missing program and
// refused chunks.
#include "Runtime/GfxDevice/DrawImmediate.h"

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace DrawImmediateTestsLocal
{
// Channel masks hold one bit per ShaderChannel value. The channel check further down finds
// channels 0 and 3 for the second mask, so the two are 1 and 1 + 8 = 9.
constexpr uint32_t kPositionOnly = 1u << static_cast<int>(ShaderChannel::Vertex);
constexpr uint32_t kPositionColor = kPositionOnly | (1u << static_cast<int>(ShaderChannel::Color));
constexpr char kNoProgram[] = "GL.End requires material.SetPass before!";

class DrawImmediateTest : public testing::Test
{
protected:
    // A program counts as active from the start, because an end without one draws nothing. The
    // test of that case turns the flag off itself.
    void SetUp() override
    {
        device.UseRecordingDynamicVBO();
        device.programActive = true;
    }
    // Vertex i at x = i.
    void Emit(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            device.ImmediateVertex(static_cast<float>(i), 0.0f, 0.0f);
    }
    // Copies the record out of the chunk's raw bytes with memcpy, which needs no alignment. Index
    // 2 reads from byte 2 x 88 = 176. There is no range check, so the caller must keep the index
    // below the chunk's vertex count.
    static ImmediateVertexRecord VertexAt(const RecordingGfxDevice::DrawnChunk& chunk, uint32_t index)
    {
        ImmediateVertexRecord record;
        memcpy(&record, chunk.vertices.data() + static_cast<size_t>(index) * sizeof(record), sizeof(record));
        return record;
    }

    RecordingGfxDevice device;
};
} // namespace DrawImmediateTestsLocal

using namespace DrawImmediateTestsLocal;

// A chunk holds 768 vertices. What is left at the end is drawn only if it forms at least one
// primitive, but its count is not rounded down: 3 line vertices go out as 3.
TEST_F(DrawImmediateTest, DrawsEachFullChunkAndTheRestByPrimitiveType)
{
    struct Case
    {
        const char* what;
        int32_t type;
        uint32_t vertices;
        std::vector<uint32_t> drawn; // vertex counts of the drawn chunks
    };
    // In the strip case the second chunk holds 1000 - 768 = 232 new vertices and the 2 repeated
    // ones, 234 in all. The two draws give 766 + 232 = 998 triangles, as many as one unbroken
    // strip of 1000. The last case shows that a primitive ending exactly on a chunk's edge adds no
    // empty draw.
    const Case cases[] = {
        {"770 triangle vertices: the full chunk, then 2 that form none", 0, 770, {768}},
        {"1,000-vertex strip: 766 triangles, then 234 vertices", 1, 1000, {768, 234}},
        {"8 quad vertices", 2, 8, {8}},
        {"3 line vertices: one line", 3, 3, {3}},
        {"line strip of 1 vertex", 4, 1, {}},
        {"line strip of 0 vertices", 4, 0, {}},
        {"1 point", 5, 1, {1}},
        {"type 6", 6, 10, {}},
        {"exactly one chunk of triangles", 0, 768, {768}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the drawn chunks start afresh for each case. The asked and released counters run
        // on, so their comparison below covers the cases before it as well.
        device.drawnChunks.clear();
        // The cast lets the table pass the number 6, for which the vertices are taken and nothing
        // is drawn.
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(c.type), kPositionOnly);
        Emit(c.vertices);
        device.ImmediateEnd();
        std::vector<uint32_t> drawn;
        for (const RecordingGfxDevice::DrawnChunk& chunk : device.drawnChunks)
        {
            drawn.push_back(chunk.vertexCount);
            EXPECT_EQ(chunk.renderMode, c.type);
            EXPECT_EQ(chunk.vertexStride, 88u);
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(device.chunksAsked, device.chunksReleased) << "every chunk is given back";
    }
    EXPECT_EQ(device.misuses, 0);
}

TEST_F(DrawImmediateTest, AStripGoesOnInTheNextChunkFromItsLastTwoVertices)
{
    device.ImmediateBegin(GfxPrimitiveType::TriangleStrip, kPositionOnly);
    Emit(1000);
    device.ImmediateEnd();
    // Both elements are referenced next, so a wrong count has to stop the test here.
    ASSERT_EQ(device.drawnChunks.size(), 2u);
    const RecordingGfxDevice::DrawnChunk& first = device.drawnChunks[0];
    const RecordingGfxDevice::DrawnChunk& second = device.drawnChunks[1];
    EXPECT_EQ(VertexAt(first, 767).position[0], 767.0f);
    // Vertices 767 and 768 of the strip (x = 766, 767), then the strip's next.
    EXPECT_EQ(VertexAt(second, 0).position[0], 766.0f);
    // From here vertex n of the second chunk lies at x = 766 + n, so its last one, 233, is the
    // strip's last at 999. The chunk starts on an even strip vertex, 766, which keeps the winding
    // of its triangles as in an unbroken strip.
    EXPECT_EQ(VertexAt(second, 1).position[0], 767.0f);
    EXPECT_EQ(VertexAt(second, 2).position[0], 768.0f);
    EXPECT_EQ(VertexAt(second, 233).position[0], 999.0f);
}

TEST_F(DrawImmediateTest, WritesTheCurrentVertexAsThe88ByteRecordResetByBegin)
{
    device.ImmediateColor(0.5f, 0.5f, 0.5f, 0.5f); // before Begin: reset by it
    device.ImmediateBegin(GfxPrimitiveType::Points, kPositionColor);
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    device.ImmediateColor(0.25f, 0.5f, 0.75f, 1.0f);
    // Sets all four texture units. The indexed call after it then replaces unit 2 alone, which is
    // why the expected record holds 7, 8, 9 three times and 4, 5, 6 once.
    device.ImmediateTexCoord(7.0f, 8.0f, 9.0f);
    device.ImmediateTexCoordIndexed(2, 4.0f, 5.0f, 6.0f);
    device.ImmediateTexCoordIndexed(4, -1.0f, -1.0f, -1.0f); // no unit 4: nothing changes
    device.ImmediateTexCoordIndexed(-1, -1.0f, -1.0f, -1.0f);
    device.ImmediateVertex(-1.0f, -2.0f, -3.0f);
    device.InvalidateState(); // the current vertex resets; the primitive stays open
    device.ImmediateVertex(0.0f, 0.0f, 1.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.drawnChunks.size(), 1u);
    const RecordingGfxDevice::DrawnChunk& chunk = device.drawnChunks[0];
    ASSERT_EQ(chunk.vertexCount, 3u);
    // Begin leaves a zero normal, a white colour and zero texture coordinates, so the grey set
    // before it must not show up here.
    const ImmediateVertexRecord fresh = {{1.0f, 2.0f, 3.0f}, {0, 0, 0}, {1, 1, 1, 1}, {}};
    const ImmediateVertexRecord set = {
        {-1.0f, -2.0f, -3.0f}, {0, 1, 0}, {0.25f, 0.5f, 0.75f, 1.0f}, {{7, 8, 9}, {7, 8, 9}, {4, 5, 6}, {7, 8, 9}}};
    // Equal to the first record but for the position: InvalidateState brings back the same
    // defaults that Begin sets.
    const ImmediateVertexRecord reset = {{0.0f, 0.0f, 1.0f}, {0, 0, 0}, {1, 1, 1, 1}, {}};
    const ImmediateVertexRecord expected[] = {fresh, set, reset};
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const ImmediateVertexRecord got = VertexAt(chunk, i);
        // Comparing bytes works because the record has no padding: 3 + 3 + 4 + 4 x 3 = 22 floats
        // of 4 bytes make the 88.
        EXPECT_EQ(memcmp(&got, &expected[i], sizeof(got)), 0);
    }
    // The declaration of the record with only the mask's channels.
    ASSERT_FALSE(device.declarationsAsked.empty());
    const VertexChannelsInfo& asked = device.declarationsAsked.back();
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        SCOPED_TRACE(channel);
        EXPECT_EQ(asked.channels[channel].IsPresent(), channel == 0 || channel == 3);
    }
    // The colour keeps its place behind position and normal, 6 floats x 4 bytes = 24, although the
    // mask has no normal. Offsets follow the whole record and are not packed to the channels asked
    // for.
    EXPECT_EQ(asked.channels[3].offset, 24);
    EXPECT_EQ(asked.channels[3].dimension, 4);
}

TEST_F(DrawImmediateTest, ASecondBeginKeepsTheFirstTypeAndAnEndWithoutBeginDoesNothing)
{
    LogCapture log;
    device.ImmediateEnd();
    // An end without a begin must not even ask for a chunk.
    EXPECT_EQ(device.chunksAsked, 0);
    device.ImmediateBegin(GfxPrimitiveType::Lines, kPositionOnly);
    device.ImmediateBegin(GfxPrimitiveType::Triangles, kPositionColor);
    Emit(2);
    device.ImmediateEnd();
    device.ImmediateEnd();
    ASSERT_EQ(device.drawnChunks.size(), 1u);
    EXPECT_EQ(device.drawnChunks[0].renderMode, static_cast<int32_t>(GfxPrimitiveType::Lines));
    EXPECT_FALSE(device.declarationsAsked.back().channels[3].IsPresent()) << "the first begin's channels";
    // One chunk for the whole test: the second begin takes none, and the second end finds the
    // primitive already closed. Neither of them logs anything.
    EXPECT_EQ(device.chunksAsked, 1);
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(DrawImmediateTest, WithoutAProgramTheEndLogsOnceDrawsNothingAndCloses)
{
    LogCapture log;
    device.programActive = false;
    device.ImmediateBegin(GfxPrimitiveType::Triangles, kPositionOnly);
    Emit(3);
    device.ImmediateEnd();
    EXPECT_TRUE(device.drawnChunks.empty());
    // The chunk was taken at begin, before the program is looked at, so the end has to give it
    // back even though it draws nothing.
    EXPECT_EQ(device.chunksReleased, 1);
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_TRUE(log.HasEntryContaining(kNoProgram));
    // The device is asked for the fragment stage alone, and just once.
    EXPECT_EQ(device.programStagesAsked, std::vector<ShaderStage>{ShaderStage::Fragment});
    // Closed: the next primitive begins afresh.
    device.programActive = true;
    device.ImmediateBegin(GfxPrimitiveType::Points, kPositionOnly);
    Emit(1);
    device.ImmediateEnd();
    ASSERT_EQ(device.drawnChunks.size(), 1u);
    EXPECT_EQ(device.drawnChunks[0].renderMode, static_cast<int32_t>(GfxPrimitiveType::Points));
    EXPECT_EQ(device.misuses, 0);
}

TEST_F(DrawImmediateTest, ARefusedChunkDropsThePrimitiveAndARefusalOnReopeningEndsItThere)
{
    // Refused at begin.
    device.chunksToRefuse = 1;
    // This begin uses up the one refusal, so the next begin gets its chunk without the counter
    // being set again.
    device.ImmediateBegin(GfxPrimitiveType::Triangles, kPositionOnly);
    // Without a chunk these vertices and the end must pass without effect: nothing is drawn and
    // there is nothing to release.
    Emit(6);
    device.ImmediateEnd();
    EXPECT_TRUE(device.drawnChunks.empty());
    EXPECT_EQ(device.chunksReleased, 0);
    // Refused when the full chunk is replaced: the primitive ends with the full chunk.
    device.ImmediateBegin(GfxPrimitiveType::Triangles, kPositionOnly);
    // One short of a full chunk, so that the refusal armed next meets the replacement chunk and
    // not this one.
    Emit(767);
    device.chunksToRefuse = 1;
    // The first of the 33 fills the chunk to 768, which is drawn. Its replacement is refused, and
    // the other 32 vertices are dropped.
    Emit(33);
    device.ImmediateEnd();
    ASSERT_EQ(device.drawnChunks.size(), 1u);
    EXPECT_EQ(device.drawnChunks[0].vertexCount, 768u);
    // The three requests are the refused begin, the granted begin and the refused replacement.
    // Only the granted chunk is ever released.
    EXPECT_EQ(device.chunksAsked, 3);
    EXPECT_EQ(device.chunksReleased, 1);
    EXPECT_EQ(device.misuses, 0);
}
