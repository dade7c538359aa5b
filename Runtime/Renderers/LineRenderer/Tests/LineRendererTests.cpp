// Line renderers: resetting, the position setters and their errors, the copies jobs keep, bounds in
// world and local space, the stored form, bad input, and the frame's preparation into one vertex
// buffer through the geometry jobs (null device, jobs run at once without a job queue).
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace LineRendererTests
{
// Copies the positions out, so the result can be kept and compared after the line has been edited.
std::vector<Vector3f> PositionsOf(const LineRenderer& line)
{
    const dynamic_array<Vector3f>& p = line.GetSharedPositions().positions;
    return std::vector<Vector3f>(p.begin(), p.end());
}

// Counts the log entries that contain the text, and checks that each of them names the given
// object. An entry from another object still counts but fails the test here.
size_t CountEntries(const LogCapture& log, const char* text, int32_t instanceID)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
        {
            EXPECT_EQ(entry.instanceID, instanceID) << text;
            ++count;
        }
    return count;
}

class LineRendererTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        // The previous device may be null, hence the unchecked getter; TearDown puts back whatever
        // was there.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The order matters: pending jobs are kicked before their frame ends, the objects go
        // before the buffers that hold their strips, and the previous device comes back last,
        // because m_Device is a member and goes away with the fixture.
        GetGeometryJobTasks().KickPendingJobs(m_Device);
        EndDynamicGeometryFrame(m_Device);
        GraphicsObjectTest::TearDown();
        ReleaseAllDynamicBuffers(m_Device);
        SetGfxDevice(m_Previous);
    }
    // For tests that need a Transform beside the line. The others use MakeLoose, which spares them
    // the game object.
    LineRenderer& MakeLineObject(const char* name)
    {
        static const char* const kComponents[] = {"Transform", "LineRenderer", nullptr};
        GameObject& go = CreateGameObjectWithComponents(name, true, 0, kComponents);
        Keep(&go);
        return *go.QueryComponent<LineRenderer>();
    }
    static LineViewContext View()
    {
        LineViewContext view;
        view.worldToView.SetIdentity();
        return view;
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
};

const Vector3f kZero(0, 0, 0);

TEST_F(LineRendererTest, ResetGivesTwoPositionsInWorldSpaceWithoutALoop)
{
    LineRenderer& line = MakeLoose<LineRenderer>();
    // From here the fields are moved away from their defaults, so the checks below show that Reset
    // set them.
    line.SetUseWorldSpace(false);
    line.SetLoop(true);
    line.SetPositionsCount(7);
    line.GetWritableParameters().widthMultiplier = 4.0f;
    line.Reset();
    EXPECT_EQ(PositionsOf(line), (std::vector<Vector3f>{kZero, Vector3f(0, 0, 1)}));
    EXPECT_TRUE(line.GetUseWorldSpace());
    EXPECT_FALSE(line.GetLoop());
    EXPECT_EQ(line.GetParameters().widthMultiplier, 1.0f);
    EXPECT_EQ(line.GetRendererType(), RendererType::LineRenderer);
    EXPECT_EQ(line.GetMotionVectors(), 0);
    EXPECT_EQ(line.GetLightProbeUsage(), 0);
    EXPECT_EQ(line.GetReflectionProbeUsage(), 0);
}

TEST_F(LineRendererTest, PositionSettersKeepTheirLengthRulesAndLogOutOfRangeRequests)
{
    LineRenderer& line = MakeLoose<LineRenderer>();
    const int32_t id = line.GetInstanceID();
    {
        LogCapture log;
        // A negative count is reported and then treated as 0: the two default positions are gone,
        // unlike the rejected requests further down, which change nothing.
        line.SetPositionsCount(-3);
        EXPECT_EQ(CountEntries(log, "LineRenderer.SetPositionsCount: Vertex count can't be set to negative value!", id), 1u);
        EXPECT_EQ(line.GetPositionsCount(), 0);
    }
    line.SetPositionsCount(2);
    line.SetPosition(0, Vector3f(1, 2, 3));
    line.SetPosition(1, Vector3f(4, 5, 6));
    // Growing keeps the positions already there and fills the new ones with zeros.
    line.SetPositionsCount(5);
    EXPECT_EQ(PositionsOf(line), (std::vector<Vector3f>{Vector3f(1, 2, 3), Vector3f(4, 5, 6), kZero, kZero, kZero}));

    // 5 is one past the last of the five positions and -1 lies below the first, the nearest index
    // outside on each side.
    for (int32_t index : {5, -1})
    {
        SCOPED_TRACE(index);
        LogCapture log;
        const std::vector<Vector3f> before = PositionsOf(line);
        line.SetPosition(index, Vector3f(9, 9, 9));
        EXPECT_EQ(CountEntries(log, "LineRenderer.SetPosition index out of bounds!", id), 1u);
        EXPECT_EQ(PositionsOf(line), before);
    }

    line.SetPositionsCount(4);
    std::vector<Vector3f> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Vector3f(float(i), 0, 0));
    // Ten are offered to a line of four: the first four are taken and the rest ignored.
    line.SetPositions(ten.data(), 10);
    EXPECT_EQ(PositionsOf(line), std::vector<Vector3f>(ten.begin(), ten.begin() + 4)) << "the count stays 4";
    const Vector3f two[2] = {Vector3f(7, 7, 7), Vector3f(8, 8, 8)};
    // A shorter array overwrites only the front, so positions 2 and 3 still come from the earlier
    // call.
    line.SetPositions(two, 2);
    EXPECT_EQ(PositionsOf(line), (std::vector<Vector3f>{two[0], two[1], ten[2], ten[3]}));
}

TEST_F(LineRendererTest, EditsWhileAJobHoldsTheBlocksLeaveTheJobsCopiesAsTheyWere)
{
    LineRenderer& line = MakeLoose<LineRenderer>();
    const SharedLinePositions* jobPositions = &line.GetSharedPositions();
    const LineParameters* jobParameters = &line.GetParameters();
    // Stands in for a scheduled job. With two holders on each block, the next write has to go to a
    // copy.
    jobPositions->AddRef();
    jobParameters->AddRef();
    line.SetPosition(1, Vector3f(5, 5, 5));
    line.SetWidthMultiplier(3.0f);
    // The addresses differ, so the edits went to new blocks, while the job's pointers stay valid
    // through the references taken above.
    EXPECT_NE(&line.GetSharedPositions(), jobPositions);
    EXPECT_NE(&line.GetParameters(), jobParameters);
    EXPECT_EQ(std::vector<Vector3f>(jobPositions->positions.begin(), jobPositions->positions.end()),
              (std::vector<Vector3f>{kZero, Vector3f(0, 0, 1)}));
    EXPECT_EQ(jobParameters->widthMultiplier, 1.0f);
    EXPECT_EQ(line.GetPosition(1), Vector3f(5, 5, 5));
    // Reset with a job still holding: the job's block keeps its values, the renderer gets defaults.
    const LineParameters* second = &line.GetParameters();
    // Holds the block that the width of 3 was written to, so that Reset meets a shared block too.
    second->AddRef();
    line.Reset();
    EXPECT_EQ(second->widthMultiplier, 3.0f);
    EXPECT_EQ(line.GetParameters().widthMultiplier, 1.0f);
    // After the edits and the Reset the line has moved on to other blocks, so these are the last
    // references to both.
    for (const LineParameters* p : {jobParameters, second})
        p->Release();
    jobPositions->Release();
    // Without other holders the blocks are written in place.
    const SharedLinePositions* own = &line.GetSharedPositions();
    // Even a change of length reuses the block when the line is its only holder, as the unchanged
    // address shows.
    line.SetPositionsCount(3);
    EXPECT_EQ(&line.GetSharedPositions(), own);
}

TEST_F(LineRendererTest, BoundsFollowThePositionsInTheirOwnSpaceAndTheTransformInTheOther)
{
    for (bool worldSpace : {false, true})
    {
        SCOPED_TRACE(worldSpace ? "world space" : "local space");
        LineRenderer& line = MakeLineObject("Line");
        line.SetUseWorldSpace(worldSpace);
        line.GetWritableParameters().widthMultiplier = 0.5f;
        const Vector3f positions[2] = {Vector3f(0, 0, 0), Vector3f(2, 4, 0)};
        line.SetPositions(positions, 2);
        Transform& transform = *line.GetGameObject().QueryTransform();
        line.UpdateLineTransformInfo(1);
        const AABB localBefore = line.GetDataBlock().localAABB;
        const AABB worldBefore = line.GetDataBlock().worldAABB;
        // The space the positions are given in: its box must not depend on the transform, and the
        // other box is derived from it.
        const AABB own = worldSpace ? worldBefore : localBefore;
        // The positions span (0, 0, 0) to (2, 4, 0), so the centre is (1, 2, 0) and the half size
        // is (1, 2, 0). Half the multiplier of 0.5 adds 0.25 on each axis, also on z, where the
        // line is flat.
        EXPECT_EQ(own.m_Center, Vector3f(1, 2, 0));
        EXPECT_EQ(own.m_Extent, Vector3f(1.25f, 2.25f, 0.25f)) << "widened by half the multiplier";

        transform.SetPosition(Vector3f(10, 0, 0));
        line.UpdateLineTransformInfo(2);
        const AABB localAfter = line.GetDataBlock().localAABB;
        const AABB worldAfter = line.GetDataBlock().worldAABB;
        if (worldSpace)
        {
            EXPECT_EQ(worldAfter.m_Center, worldBefore.m_Center);
            // The transform only translates, so going back to local space subtracts its position
            // from the centre: the world box stays put and the local one moves by -10.
            EXPECT_EQ(localAfter.m_Center, localBefore.m_Center - Vector3f(10, 0, 0));
        }
        else
        {
            EXPECT_EQ(localAfter.m_Center, localBefore.m_Center);
            EXPECT_EQ(worldAfter.m_Center, worldBefore.m_Center + Vector3f(10, 0, 0));
        }
        // The second update keeps the matrix of the first one, when the object was still at the
        // origin, even though the transform is now at x = 10.
        EXPECT_EQ(line.GetDataBlock().secondMatrix.GetPosition(), Vector3f(0, 0, 0)) << "the previous frame's matrix";
    }
    LineRenderer& empty = MakeLineObject("Empty");
    empty.GetGameObject().QueryTransform()->SetPosition(Vector3f(3, 1, 2));
    empty.SetPositionsCount(0);
    empty.UpdateLineTransformInfo(1);
    // A line with no positions has a box of zero size at its transform, not one of half the width
    // around the origin.
    EXPECT_EQ(empty.GetDataBlock().worldAABB.m_Extent, kZero) << "no width added to an empty line";
    EXPECT_EQ(empty.GetDataBlock().worldAABB.m_Center, Vector3f(3, 1, 2));
}

TEST_F(LineRendererTest, StoredFieldsReadBackAndAnOlderWorldSpaceFlagReadsAsTheNewOne)
{
    LineRenderer& source = MakeLoose<LineRenderer>();
    const Vector3f positions[3] = {Vector3f(1, 2, 3), Vector3f(-1, 0, 4), Vector3f(5, 5, 5)};
    source.SetPositionsCount(3);
    source.SetPositions(positions, 3);
    source.SetLoop(true);
    source.SetUseWorldSpace(false);
    source.SetNumCornerVertices(4);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);

    LineRenderer& streamed = MakeLoose<LineRenderer>();
    // The whole buffer is consumed, so the direct read and the write agree on the stored length.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    LineRenderer& converted = MakeLoose<LineRenderer>();
    SafeReadObject(converted, tree, bytes);
    for (LineRenderer* read : {&streamed, &converted})
    {
        EXPECT_EQ(PositionsOf(*read), PositionsOf(source));
        EXPECT_TRUE(read->GetLoop());
        EXPECT_FALSE(read->GetUseWorldSpace());
        EXPECT_EQ(read->GetParameters().numCornerVertices, 4);
    }

    // Only the name in the tree changes, the bytes stay as written, so the data now looks like
    // that of a line stored under the older field name.
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_UseWorldSpace", "m_WorldSpace"));
    LineRenderer& older = MakeLoose<LineRenderer>();
    // A new line starts as true, so the false checked below can only have come from the renamed
    // field.
    ASSERT_TRUE(older.GetUseWorldSpace());
    SafeReadObject(older, tree, bytes);
    EXPECT_FALSE(older.GetUseWorldSpace()) << "\"m_WorldSpace\" false reads as a local-space line";
}

TEST_F(LineRendererTest, BadInputIsLoggedWithTheInstanceAndLeavesTheLineAsItWas)
{
    LineRenderer& line = MakeLoose<LineRenderer>();
    const int32_t id = line.GetInstanceID();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*apply)(LineRenderer&);
        const char* message;
    };
    const Case cases[] = {
        {"negative width multiplier", [](LineRenderer& l) { l.SetWidthMultiplier(-1.0f); },
         "LineRenderer.widthMultiplier must be a finite value not below 0"},
        {"infinite width multiplier", [](LineRenderer& l) { l.SetWidthMultiplier(std::numeric_limits<float>::infinity()); },
         "LineRenderer.widthMultiplier must be a finite value not below 0"},
        {"10,000 corner vertices", [](LineRenderer& l) { l.SetNumCornerVertices(10000); },
         "LineRenderer: corner and cap vertex counts must lie within 0..90"},
        {"negative cap vertices", [](LineRenderer& l) { l.SetNumCapVertices(-2); },
         "LineRenderer: corner and cap vertex counts must lie within 0..90"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the expected count of 1 does not include the messages
        // of earlier rows.
        LogCapture log;
        c.apply(line);
        EXPECT_EQ(CountEntries(log, c.message, id), 1u);
        // The setters reject a bad value and keep the old one, where ClampValues would move it
        // into range: 10000 corner vertices leave 0 here, not 90.
        EXPECT_EQ(line.GetParameters().widthMultiplier, 1.0f);
        EXPECT_EQ(line.GetParameters().numCornerVertices, 0);
        EXPECT_EQ(line.GetParameters().numCapVertices, 0);
    }

    // A truncated position array: its count promises more than the bytes hold.
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(line, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(line, tree);
    LineRenderer& read = MakeLoose<LineRenderer>();
    const Vector3f kept[2] = {Vector3f(4, 4, 4), Vector3f(6, 6, 6)};
    // Different from the positions stored in the bytes, so even a partly applied read would be
    // noticed.
    read.SetPositions(kept, 2);
    ByteBuffer truncated(kMemTempAlloc);
    LineRenderer& probe = MakeLoose<LineRenderer>();
    // With no positions its stored form matches that of the line up to the count, which is 0 here
    // and 2 there.
    probe.SetPositionsCount(0);
    ByteBuffer emptyBytes(kMemTempAlloc);
    WriteObject(probe, emptyBytes);
    // The positions' count lies where the two encodings first differ.
    size_t at = 0;
    // The size is tested before the byte is read, so the search cannot run past the shorter
    // buffer.
    while (at < emptyBytes.size() && emptyBytes[at] == bytes[at])
        ++at;
    ASSERT_LT(at, emptyBytes.size());
    // Rounds down to the start of the 4-byte count and keeps the count plus 8 bytes. If the first
    // difference is at 40, the result is 52 bytes long, while two positions of 12 bytes each would
    // need 24 after the count.
    truncated.assign(bytes.begin(), bytes.begin() + (at - at % 4) + 4 + 8); // the count, then 8 of 24 bytes
    {
        LogCapture log;
        SafeReadObject(read, tree, truncated);
        EXPECT_FALSE(log.GetEntries().empty()) << "the damage is reported";
    }
    // Neither position is replaced, although part of the first one was present in the bytes.
    EXPECT_EQ(PositionsOf(read), (std::vector<Vector3f>{kept[0], kept[1]}));
}

TEST_F(LineRendererTest, ANonFinitePositionSkipsTheLineEachFrameWithOneLog)
{
    LineRenderer& line = MakeLoose<LineRenderer>();
    line.SetPosition(1, Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    LineRenderer* lines[1] = {&line};
    // One capture spans all three frames, so the count of 1 below means once in all and not once
    // per frame.
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
    {
        LineRenderer::PrepareForRendering(lines, 1, View());
        // The slot is left with no vertices, so there is nothing to draw for this line.
        EXPECT_EQ(line.GetStripGeometry().vertexCount, 0u) << "frame " << frame;
    }
    EXPECT_EQ(CountEntries(log, "LineRenderer: a position is not finite", line.GetInstanceID()), 1u);
    // A finite position brings the line back at the next preparation, with two vertices for each
    // of its two positions. The skip is decided anew each frame and leaves no lasting mark.
    line.SetPosition(1, Vector3f(0, 1, 0));
    LineRenderer::PrepareForRendering(lines, 1, View());
    EXPECT_EQ(line.GetStripGeometry().vertexCount, 4u);
}

TEST_F(LineRendererTest, LinesPreparedTogetherFillDisjointStrideAlignedRangesAsTheMainThreadWouldBuildThem)
{
    LineRenderer& plain = MakeLoose<LineRenderer>();
    LineRenderer& lit = MakeLoose<LineRenderer>();
    LineRenderer& single = MakeLoose<LineRenderer>();
    LineRenderer& tooMany = MakeLoose<LineRenderer>();
    plain.SetPositionsCount(3);
    const Vector3f a[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)};
    plain.SetPositions(a, 3);
    lit.GetWritableParameters().generateLightingData = true;
    lit.SetNumCapVertices(2);
    // One position spans no segment, so this line is expected to get no vertices.
    single.SetPositionsCount(1);
    tooMany.GetWritableParameters().numCornerVertices = 90;
    // The division gives 24005, so there are 24008 positions, and 182 * 24008 - 360 = 4,369,096
    // vertices, 30 more than the number divided here.
    tooMany.SetPositionsCount(4369066 / 182 + 3); // 182 n - 360 vertices: 4,369,096
    // The two lines that get no strip stand between the two that do, so the last one shows that
    // skipped lines do not disturb the ranges after them.
    LineRenderer* lines[4] = {&plain, &single, &tooMany, &lit};
    LogCapture log;
    LineRenderer::PrepareForRendering(lines, 4, View());
    EXPECT_EQ(CountEntries(log, "Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner vertex count.",
                           tooMany.GetInstanceID()),
              1u);
    EXPECT_EQ(single.GetStripGeometry().vertexCount, 0u);
    EXPECT_EQ(tooMany.GetStripGeometry().vertexCount, 0u);

    const StripGeometrySlot& first = plain.GetStripGeometry();
    const StripGeometrySlot& second = lit.GetStripGeometry();
    // Two vertices for each of the three positions.
    ASSERT_EQ(first.vertexCount, 6u);
    // Two positions give 4 vertices, and the two cap vertices account for the other 16.
    ASSERT_EQ(second.vertexCount, 4u + 16u);
    // 24 bytes is the stride without lighting data and 52 the stride with it. An offset that is a
    // multiple of the stride can be expressed as a whole number of vertices, even with both
    // layouts in one buffer.
    EXPECT_EQ(first.vertexByteOffset % 24, 0u);
    EXPECT_EQ(second.vertexByteOffset % 52, 0u);
    // The first strip takes 6 * 24 = 144 bytes, and the second may begin only after them.
    EXPECT_GE(second.vertexByteOffset, first.vertexByteOffset + 6 * 24) << "disjoint";
    EXPECT_TRUE(second.hasLightingData);
    EXPECT_EQ(first.vertexBuffer.buffer, second.vertexBuffer.buffer) << "one buffer for the frame";
    EXPECT_EQ(first.jobSlot, second.jobSlot);
    // The loop below reads through this pointer, so the test stops here if the buffer is not
    // mapped.
    ASSERT_NE(first.vertexBuffer.mapped, nullptr);

    // The jobs ran at once (no job queue): their bytes equal a build on this thread.
    for (LineRenderer* line : {&plain, &lit})
    {
        const StripGeometrySlot& slot = line->GetStripGeometry();
        // 6 * 24 = 144 bytes for the plain line and 20 * 52 = 1040 for the lit one.
        const size_t bytes = slot.vertexCount * GetLineVertexStride(slot.hasLightingData);
        std::vector<uint8_t> expected(bytes);
        // Builds the same strip straight into ordinary memory, with the same view as the prepared
        // one, so the two must match byte for byte.
        line->BuildStripNow(expected.data(), View());
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(slot.vertexBuffer.mapped) + slot.vertexByteOffset,
                              expected.data(), bytes),
                  0);
    }
    // A reference left behind would keep the block alive and make each later edit of the line copy
    // it for nothing.
    EXPECT_EQ(plain.GetSharedPositions().GetRefCount(), 1) << "the jobs dropped their references";
    EXPECT_EQ(lit.GetParameters().GetRefCount(), 1);
}
} // namespace LineRendererTests
