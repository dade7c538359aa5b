// Trail renderers on a fake clock (every time is passed in): emission by distance, the two points of the
// first move of an updated empty trail, expiry one point behind, the tail sliding along its last segment,
// the ring growing and laid out oldest first, width factors of points recorded while not emitting, the
// box of an empty trail, self-destruction, version 1 data and the frame's preparation into one vertex
// buffer (null device).
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <gtest/gtest.h>

#include <vector>

namespace TrailRendererTestsLocal
{
// The stored layout of version 1, under the trail's type name.
struct TrailRendererVersion1
{
    // Each stored value differs from what a fresh trail reports (time 5, minimum distance 0.1,
    // width multiplier 1), so a field that the upgrade failed to read would show up as a default.
    float m_Time = 3.0f;
    float m_StartWidth = 2.0f;
    float m_EndWidth = 0.0f;
    // The fourth colour has an alpha of 51, which is 51 / 255 = 0.2 as a float; the upgrade test
    // looks for exactly that in gradient key 3.
    ColorRGBA32 colors[5] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 51}, {0, 0, 0, 0}};
    float m_MinVertexDistance = 0.25f;
    static const char* GetTypeString() { return "TrailRenderer"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Time, "m_Time");
        transfer.Transfer(m_StartWidth, "m_StartWidth");
        transfer.Transfer(m_EndWidth, "m_EndWidth");
        // The wrapper binds to the array instead of copying it, so the transfer works directly on
        // the outer struct's colours.
        Colors stored{colors};
        transfer.Transfer(stored, "m_Colors");
        transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    }
    struct Colors
    {
        // A reference to an array of exactly five, so the wrapper must not outlive the struct it
        // was made from.
        ColorRGBA32 (&colors)[5];
        static const char* GetTypeString() { return "DeprecatedColors"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            // The five colours are stored as five separately named fields, brackets included, and
            // not as one array. The names and their order are part of the stored layout and must
            // stay as they are.
            static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
            for (int i = 0; i < 5; ++i)
                transfer.Transfer(colors[i], kNames[i]);
        }
    };
};

// Copies the positions from oldest to newest, whatever slot the ring starts at. With 4 slots,
// oldest index 2 and 4 points, it visits slots 2, 3, 0, 1. An empty trail skips the loop, so the
// modulo never sees a ring of size zero.
std::vector<Vector3f> AgeOrdered(const TrailRenderer& trail)
{
    const dynamic_array<TrailPoint>& ring = trail.GetSharedPoints().points;
    std::vector<Vector3f> out;
    for (int32_t i = 0; i < trail.GetPointCount(); ++i)
        out.push_back(ring[static_cast<size_t>((trail.GetOldestIndex() + i) % static_cast<int32_t>(ring.size()))].position);
    return out;
}

// Gives each test its own null device as the current one and puts the previous device back
// afterwards. Tests use either loose trails, driven directly through AddPoint and
// RemoveExpiredPoints, or trails on a game object with a Transform when movement, the scene or
// destruction matters.
class TrailRendererTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The order matters: geometry jobs still pending run against the null device first, then
        // its frame ends, then the base class cleans up, and the dynamic buffers are released
        // while that device is still current. Only then does the previous device return, because
        // m_Device dies with the fixture.
        GetGeometryJobTasks().KickPendingJobs(m_Device);
        EndDynamicGeometryFrame(m_Device);
        GraphicsObjectTest::TearDown();
        ReleaseAllDynamicBuffers(m_Device);
        SetGfxDevice(m_Previous);
    }
    TrailRenderer& MakeTrailObject(const char* name)
    {
        // The list of component names ends with a null pointer; keep it last when adding a
        // component.
        static const char* const kComponents[] = {"Transform", "TrailRenderer", nullptr};
        GameObject& go = CreateGameObjectWithComponents(name, true, 0, kComponents);
        Keep(&go);
        return *go.QueryComponent<TrailRenderer>();
    }
    static void MoveTo(TrailRenderer& trail, const Vector3f& position)
    {
        trail.GetGameObject().QueryTransform()->SetPosition(position);
    }
    // Captures the trail as a geometry job would see it at the given time, with identity view
    // matrices. The time decides where the sliding tail ends, so it has to fit the times given to
    // AddPoint.
    static TrailGeometryJobData JobOf(TrailRenderer& trail, float now)
    {
        TrailGeometryJobData job;
        LineViewMatrices view;
        view.worldToView.SetIdentity();
        view.viewToWorld.SetIdentity();
        trail.SetupJobData(job, view, false, now);
        return job;
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
};
} // namespace TrailRendererTestsLocal
using namespace TrailRendererTestsLocal;

TEST_F(TrailRendererTest, ResetGivesItsDefaultsAndKeepsTheSwitches)
{
    TrailRenderer& trail = MakeLoose<TrailRenderer>();
    EXPECT_EQ(trail.GetTime(), 5.0f);
    EXPECT_EQ(trail.GetMinVertexDistance(), 0.1f);
    EXPECT_TRUE(trail.GetEmitting());
    EXPECT_FALSE(trail.GetAutodestruct());
    EXPECT_EQ(trail.GetRendererType(), RendererType::TrailRenderer);
    // Both switches are set to the opposite of their defaults, so the checks after Reset can tell
    // a kept value from a restored one.
    trail.SetAutodestruct(true);
    trail.SetEmitting(false);
    trail.AddPoint(Vector3f(1, 2, 3), 0.0f);
    trail.GetWritableParameters().widthMultiplier = 4.0f;
    trail.Reset();
    EXPECT_TRUE(trail.GetAutodestruct());
    EXPECT_FALSE(trail.GetEmitting());
    EXPECT_EQ(trail.GetPointCount(), 0);
    EXPECT_TRUE(trail.GetSharedPoints().points.empty()) << "the ring's storage goes";
    EXPECT_EQ(trail.GetParameters().widthMultiplier, 1.0f);
}

// A point is added when the distance to the newest recorded point, not to the last position, is
// strictly greater than the minimum. With a minimum of 0.5 and steps of 0.5, the first move
// measures 0.5 and adds nothing; the second measures 1.0 from the point at 0 and adds one, giving
// 2 with the starting point. Steps of 0.75 add a point each: 1 + 3 = 4.
TEST_F(TrailRendererTest, EmissionRecordsPointsOnlyForMovesBeyondTheMinimumDistance)
{
    struct Case
    {
        const char* name;
        float step;      // along x per update
        int32_t moves;
        bool clearFirst; // the trail was updated, then emptied
        int32_t expected;
    };
    const Case cases[] = {
        {"no move: the first update's point only", 0.0f, 3, false, 1},
        {"a move of exactly the minimum distance adds none", 0.5f, 1, false, 1},
        {"the next one is twice the distance from the newest point", 0.5f, 2, false, 2},
        {"longer moves add one point each", 0.75f, 3, false, 4},
        {"the first move of an updated empty trail records the previous and the new position", 0.75f, 1, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrailRenderer& trail = MakeTrailObject("Trail");
        ASSERT_TRUE(trail.IsInScene());
        trail.SetMinVertexDistance(0.5f);
        // Long enough that no point expires at the times used here, so the counts depend on
        // distance alone.
        trail.SetTime(100.0f);
        MoveTo(trail, Vector3f(0, 0, 0));
        // The first update of a new trail records its starting point; this is the 1 included in
        // the expected counts. It uses frame number 1, so the moves below start at 2.
        trail.UpdateTrailTransformInfo(true, true, 0.0f, 1);
        if (c.clearFirst)
        {
            // Clear drops the points but not the position of the last update. That is why the next
            // move can record both (0, 0, 0) and the new position.
            trail.Clear();
            ASSERT_EQ(trail.GetPointCount(), 0);
            MoveTo(trail, Vector3f(c.step, 0, 0));
            trail.UpdateTrailTransformInfo(true, true, 1.0f, 2);
            EXPECT_EQ(AgeOrdered(trail), (std::vector<Vector3f>{Vector3f(0, 0, 0), Vector3f(c.step, 0, 0)}));
        }
        else
            for (int32_t frame = 1; frame <= c.moves; ++frame)
            {
                MoveTo(trail, Vector3f(c.step * static_cast<float>(frame), 0, 0));
                trail.UpdateTrailTransformInfo(true, true, static_cast<float>(frame), frame + 1);
            }
        EXPECT_EQ(trail.GetPointCount(), c.expected);
    }
}

// The same emission reached through the general renderer update, without times or frame numbers
// passed in. The move of 2 is well beyond the default minimum distance of 0.1.
TEST_F(TrailRendererTest, TheRendererUpdateRecordsAPointWhenTheTransformMoves)
{
    TrailRenderer& trail = MakeTrailObject("Trail");
    ASSERT_GE(TrailRenderer::GetAddPointSystem(), 0);
    trail.UpdateTransformInfo();
    ASSERT_EQ(trail.GetPointCount(), 0) << "nothing moved since it entered the scene";
    MoveTo(trail, Vector3f(2, 0, 0));
    trail.UpdateTransformInfo();
    EXPECT_EQ(AgeOrdered(trail), (std::vector<Vector3f>{Vector3f(0, 0, 0), Vector3f(2, 0, 0)}))
        << "the first move of a trail updated before: where it was and where it is";
    // The points lie at x 0 and 2 and the emitter at 2, so the centre is (0 + 2) / 2 = 1.
    EXPECT_EQ(trail.GetDataBlock().worldAABB.m_Center.x, 1.0f) << "the box spans the points and the emitter";
}

// While there are two or more points, the oldest goes only when the next one has expired, since
// the segment between them is still partly visible. At 1.4 the oldest is past its own expiry at
// 1.0, but the next lasts until 1.5, so all three stay; at 1.6 the oldest goes and the following
// one, good until 2.0, keeps the rest. A last single point is judged by its own time. The
// comparison is strict, and with NaN it is false, so such a point stays.
TEST_F(TrailRendererTest, PointsExpireOneBehindAndTheTailSlidesAlongTheLastSegment)
{
    struct Case
    {
        const char* name;
        std::vector<float> times;
        float trailTime;
        float now;
        int32_t left;
    };
    const Case cases[] = {
        {"at 1.4 the oldest remains (0.5 + 1 is not below 1.4)", {0.0f, 0.5f, 1.0f}, 1.0f, 1.4f, 3},
        {"at 1.6 the oldest goes (0.5 + 1 < 1.6)", {0.0f, 0.5f, 1.0f}, 1.0f, 1.6f, 2},
        {"a single point stays at its expiry time", {0.0f}, 1.0f, 1.0f, 1},
        {"a single point goes after it", {0.0f}, 1.0f, 1.01f, 0},
        {"NaN times never expire", {std::numeric_limits<float>::quiet_NaN()}, 1.0f, 50.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrailRenderer& trail = MakeLoose<TrailRenderer>();
        trail.SetTime(c.trailTime);
        for (size_t i = 0; i < c.times.size(); ++i)
            trail.AddPoint(Vector3f(static_cast<float>(i), 0, 0), c.times[i]);
        trail.RemoveExpiredPoints(c.now, false);
        EXPECT_EQ(trail.GetPointCount(), c.left);
        // The flag is true after a call that leaves points and false once the trail has run empty.
        EXPECT_EQ(trail.HasHadPoints(), c.left > 0);
    }

    // Points at times 0 and 1, trail time 2: at 2.5 the tail is half way from the oldest to the next.
    TrailRenderer& trail = MakeLoose<TrailRenderer>();
    trail.SetTime(2.0f);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.AddPoint(Vector3f(2, 0, 0), 1.0f);
    const TrailGeometryJobData job = JobOf(trail, 2.5f);
    // The emitter plus two points. GatherJobPoints is given no array sizes, so the count is
    // asserted before the arrays of three are filled.
    ASSERT_EQ(job.positionCount, 3);
    Vector3f positions[3];
    float factors[3];
    TrailRenderer::GatherJobPoints(job, positions, factors);
    EXPECT_EQ(positions[0], Vector3f(0, 0, 0)) << "the emitter leads (a loose trail sits at the origin)";
    EXPECT_EQ(positions[1], Vector3f(2, 0, 0)) << "then the newest point";
    // At 2.5 anything older than 2.5 - 2 = 0.5 is gone. That is (0.5 - 0) / (1 - 0) = half of the
    // last segment, so the tail lies at 0 + 0.5 x 2 = 1 in place of the oldest point's 0.
    EXPECT_EQ(positions[2], Vector3f(1, 0, 0));
}

// Brings the ring into a wrapped state before making it grow, since only then does the layout
// matter. Points 4 and 5 reuse the slots freed by 0 and 1, leaving 4, 5, 2, 3 with the oldest at
// index 2. Appending 6 behind that would read as 2, 3, 6, 4, 5 by age, so growth has to reorder
// the points to 2, 3, 4, 5, 6 and set the oldest index back to 0.
TEST_F(TrailRendererTest, AFullRingIsLaidOutOldestFirstWhenItGrows)
{
    TrailRenderer& trail = MakeLoose<TrailRenderer>();
    trail.SetTime(1.0f);
    for (int32_t i = 0; i < 4; ++i)
        trail.AddPoint(Vector3f(static_cast<float>(i), 0, 0), static_cast<float>(i));
    trail.RemoveExpiredPoints(3.5f, false); // points 0 and 1 go (2 + 1 and 3 + 1 decide)
    trail.AddPoint(Vector3f(4, 0, 0), 4.0f);
    trail.AddPoint(Vector3f(5, 0, 0), 5.0f);
    ASSERT_EQ(trail.GetSharedPoints().points.size(), 4u);
    ASSERT_EQ(trail.GetOldestIndex(), 2);
    ASSERT_EQ(trail.GetPointCount(), 4);
    trail.AddPoint(Vector3f(6, 0, 0), 6.0f);
    const dynamic_array<TrailPoint>& ring = trail.GetSharedPoints().points;
    ASSERT_EQ(ring.size(), 5u);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ring[static_cast<size_t>(i)].position, Vector3f(static_cast<float>(i + 2), 0, 0)) << i;
    EXPECT_EQ(trail.GetOldestIndex(), 0);
    EXPECT_EQ(trail.GetNewestIndex(), 4);
    // A job's ring never changes: the next write goes to a copy.
    const SharedTrailPoints* held = &trail.GetSharedPoints();
    // The extra reference plays the part of a job that still holds the ring. It also keeps the old
    // block alive for the size check below, and has to be released once the test is done with it.
    held->AddRef();
    trail.AddPoint(Vector3f(7, 0, 0), 7.0f);
    EXPECT_NE(&trail.GetSharedPoints(), held);
    EXPECT_EQ(held->points.size(), 5u);
    held->Release();
}

// The width factor is fixed for each point by the emitting switch at the moment AddPoint runs;
// AddPoint itself records in either state. The emitter's factor follows the switch as it is when
// the job is set up, here off, hence the leading 0. The points then read 1, 0, 1 from x 3 back to
// x 1.
TEST_F(TrailRendererTest, PointsRecordedWhileNotEmittingHaveNoWidth)
{
    TrailRenderer& trail = MakeLoose<TrailRenderer>();
    trail.AddPoint(Vector3f(1, 0, 0), 0.0f);
    trail.SetEmitting(false);
    trail.AddPoint(Vector3f(2, 0, 0), 0.1f);
    trail.SetEmitting(true);
    trail.AddPoint(Vector3f(3, 0, 0), 0.2f);
    trail.SetEmitting(false);
    const TrailGeometryJobData job = JobOf(trail, 0.2f);
    Vector3f positions[4];
    float factors[4];
    TrailRenderer::GatherJobPoints(job, positions, factors);
    EXPECT_EQ(std::vector<float>(factors, factors + 4), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}))
        << "the emitter, then newest to oldest";
}

// With no points the box runs from the world origin to the emitter at x 10. The centre is 5, and
// the extent is half the span, 5, plus half the width multiplier, 1, on x; y and z have only the
// 1.
TEST_F(TrailRendererTest, AnEmptyTrailsBoxSpansTheOriginAndTheEmitter)
{
    TrailRenderer& trail = MakeTrailObject("Trail");
    trail.GetWritableParameters().widthMultiplier = 2.0f;
    MoveTo(trail, Vector3f(10, 0, 0));
    trail.Clear();
    ASSERT_EQ(trail.GetPointCount(), 0);
    trail.UpdateTrailTransformInfo(false, true, 0.0f, 1);
    const AABB& box = trail.GetDataBlock().worldAABB;
    EXPECT_EQ(box.m_Center, Vector3f(5, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(6, 1, 1)) << "half the span plus half the width multiplier";
}

// Self-destruction needs both the switch and a trail that was seen holding points by an earlier
// RemoveExpiredPoints call. A trail that starts out empty therefore survives until it has emitted
// something.
TEST_F(TrailRendererTest, AnEmptiedTrailDestroysItsObjectOnlyAfterHoldingPoints)
{
    DelayedCallManager* made = nullptr;
    // Destruction goes through the delayed call manager. One is made only when the context has
    // none, and only that one is taken down at the end.
    if (GetDelayedCallManagerIfExists() == nullptr)
    {
        made = Object::Produce<DelayedCallManager>();
        made->Reset();
        made->AwakeFromLoad(AwakeFromLoadMode::Default);
        SetManagerInContext(kDelayedCallManagerSlot, made);
    }
    struct Case
    {
        const char* name;
        bool autodestruct;
        bool heldPoints;
        bool destroyed;
    };
    const Case cases[] = {
        {"never held a point", true, false, false},
        {"held points, then ran empty", true, true, true},
        {"without autodestruct", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrailRenderer& trail = MakeTrailObject("Trail");
        // The id is taken up front because the trail and its object may be gone by the time of the
        // last check.
        const int32_t id = trail.GetGameObject().GetInstanceID();
        trail.SetAutodestruct(c.autodestruct);
        trail.SetTime(1.0f);
        if (c.heldPoints)
        {
            trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
            // At 0.5 the point has not expired (0 + 1 is later), so this call finds the trail
            // holding points and marks it; the call at 10 then empties it.
            trail.RemoveExpiredPoints(0.5f, true);
            EXPECT_TRUE(trail.HasHadPoints());
        }
        trail.RemoveExpiredPoints(10.0f, true);
        EXPECT_EQ(trail.GetPointCount(), 0);
        // The object lives until this update runs the delayed calls, which is why the trail can
        // still be asked for its point count just before.
        GetDelayedCallManager().Update(DelayedCallManager::kDelayedFrame);
        EXPECT_EQ(FindLiveObject(id) == nullptr, c.destroyed);
    }
    if (made != nullptr)
    {
        // The slot is cleared before the manager is destroyed, so the context never points at a
        // dead object.
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(made);
    }
}

// Reads the same bytes in two ways: streamed directly, which must consume the whole buffer, and
// converted through a type tree. The second half feeds version 1 data through the tree, where the
// old widths and colours have to end up in the line parameters.
TEST_F(TrailRendererTest, StoredFieldsReadBackAndVersion1WidthsAndColoursMoveIntoTheParameters)
{
    TrailRenderer& source = MakeLoose<TrailRenderer>();
    source.SetTime(2.5f);
    source.SetMinVertexDistance(0.3f);
    source.SetAutodestruct(true);
    source.SetEmitting(false);
    source.GetWritableParameters().numCornerVertices = 3;
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    TrailRenderer& streamed = MakeLoose<TrailRenderer>();
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    TrailRenderer& converted = MakeLoose<TrailRenderer>();
    SafeReadObject(converted, tree, bytes);
    for (TrailRenderer* read : {&streamed, &converted})
    {
        EXPECT_EQ(read->GetTime(), 2.5f);
        EXPECT_EQ(read->GetMinVertexDistance(), 0.3f);
        EXPECT_TRUE(read->GetAutodestruct());
        EXPECT_FALSE(read->GetEmitting());
        EXPECT_EQ(read->GetParameters().numCornerVertices, 3);
    }

    TrailRendererVersion1 older;
    ByteBuffer olderBytes(kMemTempAlloc);
    // The old struct is written as a plain value but carries the trail's type name, so a trail can
    // read it through the tree generated from it.
    WriteValue(older, olderBytes);
    TypeTree olderTree(kMemTempAlloc);
    GenerateValueTree(older, olderTree);
    TrailRenderer& upgraded = MakeLoose<TrailRenderer>();
    SafeReadObject(upgraded, olderTree, olderBytes);
    const LineParameters& parameters = upgraded.GetParameters();
    EXPECT_EQ(upgraded.GetTime(), 3.0f);
    EXPECT_EQ(upgraded.GetMinVertexDistance(), 0.25f);
    // The old widths 2 and 0 become a multiplier of 2 and a curve from 1 to 0; multiplied, they
    // give 2 x 1 = 2 and 2 x 0 = 0 again.
    EXPECT_EQ(parameters.widthMultiplier, 2.0f);
    ASSERT_EQ(parameters.widthCurve.GetKeyCount(), 2);
    EXPECT_EQ(parameters.widthCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(parameters.widthCurve.GetKey(1).value, 0.0f);
    const Gradient& gradient = parameters.colorGradient;
    ASSERT_EQ(gradient.m_NumColorKeys, 5);
    ASSERT_EQ(gradient.m_NumAlphaKeys, 5);
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(gradient.m_Keys[3], ColorRGBAf(1, 1, 0, 0.2f));
    // The five colours are spread evenly at 0, 0.25, 0.5, 0.75 and 1, so index 2 sits at 0.5 and
    // index 4 at 1. Key times are kept in converted form and are compared through the same
    // conversion.
    EXPECT_EQ(gradient.m_ColorKeyTimes[2], Gradient::TimeToKeyTime(0.5f));
    EXPECT_EQ(gradient.m_AlphaKeyTimes[4], Gradient::TimeToKeyTime(1.0f));
}

// Each position of a strip takes two vertices, and the emitter counts as a position: one point
// gives 2 x 2 = 4, two points give 3 x 2 = 6. The empty trail sits between the others to show that
// it gets no vertices and does not disturb the next one.
TEST_F(TrailRendererTest, PreparationBuildsTheStripsOfTrailsWithPointsInOneBuffer)
{
    TrailRenderer& one = MakeTrailObject("One");
    TrailRenderer& empty = MakeTrailObject("Empty");
    TrailRenderer& lit = MakeTrailObject("Lit");
    one.AddPoint(Vector3f(1, 0, 0), 0.0f);
    lit.GetWritableParameters().generateLightingData = true;
    lit.AddPoint(Vector3f(1, 0, 0), 0.0f);
    lit.AddPoint(Vector3f(2, 0, 0), 0.1f);
    TrailRenderer* trails[3] = {&one, &empty, &lit};
    LineViewContext view;
    view.worldToView.SetIdentity();
    TrailRenderer::PrepareForRendering(trails, 3, view, 0.2f);
    EXPECT_EQ(one.GetStripGeometry().vertexCount, 4u) << "one point: the emitter and the point";
    EXPECT_EQ(empty.GetStripGeometry().vertexCount, 0u);
    EXPECT_EQ(lit.GetStripGeometry().vertexCount, 6u);
    // Lit vertices have their own stride but share the buffer with the plain ones. The offset has
    // to be a whole multiple of the lit stride for the strip to start on a whole vertex, and it
    // must lie behind the first trail's four plain vertices.
    EXPECT_EQ(lit.GetStripGeometry().vertexByteOffset % kLitLineVertexStride, 0u);
    EXPECT_GE(lit.GetStripGeometry().vertexByteOffset, 4u * kLineVertexStride);
    EXPECT_TRUE(lit.GetStripGeometry().hasLightingData);
}
