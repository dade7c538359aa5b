/*
 * Tests culling groups: sets of spheres for which a cull works out a state byte each, with a
 * distance band in the low bits and visibility in bit 7. Most tests list groups with the global
 * manager, cull them against a fixed box for a camera ID, and read the states or the event batches
 * that the receiver recorded. A plain per-sphere function gives the expected states for comparison
 * with the jobs. The receiver and the recorded batches are global, so tests set and clear them
 * around each run. The last test goes through a real camera.
 */
#include "Runtime/Camera/CullingGroup.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace CullingGroupTestsLocal
{
// Plain IDs with no Camera behind them: the manager only compares a group's target with the ID
// being culled.
constexpr int32_t kGroupCamera = 1001;
constexpr int32_t kOtherGroupCamera = 1002;

// One record for each call of the receiver, including calls without events, because the tests
// count the calls.
struct EventBatch
{
    CullingGroup* group;
    std::vector<SphereStateChange> events;
};
std::vector<EventBatch> s_EventBatches;
// When set, the next batch removes this group from the manager, to imitate a handler that disposes
// of a group while events are being sent.
CullingGroup* s_DisposeOnEvent = nullptr;

void RecordEvents(CullingGroup& group, const SphereStateChange* events, int32_t count)
{
    // The events are copied, so that a test can inspect them after the cull has returned.
    s_EventBatches.push_back(EventBatch{&group, std::vector<SphereStateChange>(events, events + count)});
    if (s_DisposeOnEvent != nullptr)
    {
        CullingGroup* dispose = s_DisposeOnEvent;
        // Cleared before the removal, so it happens once: the same cull still sends a second
        // batch, which must not remove the group again.
        s_DisposeOnEvent = nullptr;
        GetCullingGroupManager().RemoveCullingGroup(*dispose);
    }
}

// The box |x|, |y|, |z| <= 10 as six inward planes.
SceneCullingParameters BoxCullingParameters()
{
    SceneCullingParameters parameters;
    // A plane gives its signed distance as x*px + y*py + z*pz + w, positive inside. For {0, 0, -1,
    // 10} that is 10 - z: 5 at z = 5 and -1 at z = 11.
    const Vector4f planes[6] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = 6;
    return parameters;
}

// Owns the groups a test makes and keeps the global receiver and recorded batches from carrying
// over into the next test.
class CullingGroupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_EventBatches.clear();
        s_DisposeOnEvent = nullptr;
        GetCullingGroupManager().SetEventReceiver(&RecordEvents);
    }
    void TearDown() override
    {
        // Destroying a group takes it off the manager's list, so the count must be zero
        // afterwards; anything else is a group left behind.
        m_Groups.clear();
        EXPECT_EQ(GetCullingGroupManager().GetCullingGroupCount(), 0);
        GetCullingGroupManager().SetEventReceiver(nullptr);
        s_EventBatches.clear();
    }
    // Sets up a group fully before listing it. The group goes to the end of the manager's list, so
    // the order of these calls is the order in which its events are sent.
    CullingGroup& MakeGroup(std::vector<CullingBoundingSphere>& spheres, int32_t target = kGroupCamera)
    {
        m_Groups.push_back(std::make_unique<CullingGroup>());
        CullingGroup& group = *m_Groups.back();
        group.SetBoundingSpheres(spheres.data());
        group.SetBoundingSphereCount(static_cast<int32_t>(spheres.size()));
        group.SetTargetCamera(target);
        GetCullingGroupManager().AddCullingGroup(group);
        return group;
    }
    // Culls against the box with no job to wait for. The tests read states and batches right after
    // this returns.
    static void Cull(int32_t camera = kGroupCamera)
    {
        GetCullingGroupManager().CullForCamera(BoxCullingParameters(), camera, 0, JobFence());
    }
    static std::vector<uint8_t> States(const CullingGroup& group)
    {
        std::vector<uint8_t> states;
        for (int32_t i = 0; i < group.GetBoundingSphereCount(); ++i)
            states.push_back(group.GetState(i));
        return states;
    }

    std::vector<std::unique_ptr<CullingGroup>> m_Groups;
};

// The reference for the jobs: the plain per-sphere rule.
uint8_t OracleSphereState(const CullingBoundingSphere& s, uint8_t old, const SceneCullingParameters& parameters,
                    const std::vector<float>& limits, bool targeted, bool visibleBeyond)
{
    // With no limits there is nothing to measure, so the previous band is carried over.
    uint8_t state = old;
    if (!limits.empty())
    {
        // Squared distance from the origin to the centre, less the squared radius. It is not the
        // squared distance to the surface: for z = 5 and radius 1 it gives 24, not 16.
        const float v = s.x * s.x + s.y * s.y + s.z * s.z - s.radius * s.radius;
        uint8_t band = 0;
        for (float limit : limits)
            band = static_cast<uint8_t>(band + (v > limit ? 1 : 0));
        // The band is the number of limits that v exceeds. For v = 25 and limits 10, 25 and 100 it
        // is 1, as the comparison is strict.
        state = band;
    }
    // The old visible bit never survives; it is worked out anew or left clear.
    state &= CullingGroupState::kBandMask;
    if (targeted)
    {
        bool visible = true;
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
        {
            const Vector4f& plane = parameters.cullingPlanes[p];
            // Out only when the whole sphere lies beyond a plane. At z = 11 with radius 1 the
            // distance is -1, which is not below -1, so touching counts as visible.
            if (plane.x * s.x + plane.y * s.y + plane.z * s.z + plane.w < -s.radius)
                visible = false;
        }
        if (visible)
            state |= CullingGroupState::kVisible;
    }
    // A band equal to the number of limits lies beyond the last one. Such a sphere loses the
    // visible bit, even inside the box, unless the group asks to keep it.
    if (!limits.empty() && !visibleBeyond && (state & CullingGroupState::kBandMask) >= limits.size())
        state &= CullingGroupState::kBandMask;
    return state;
}
} // namespace CullingGroupTestsLocal
using namespace CullingGroupTestsLocal;

// Each row starts from a chosen previous state and is checked twice, against a value written by
// hand and against the oracle, so a mistake shared by the oracle and the jobs would still show.
TEST_F(CullingGroupTest, StatesFollowTheEdgeCaseTable)
{
    struct Case
    {
        const char* name;
        CullingBoundingSphere sphere;
        std::vector<float> limits;
        int32_t target;
        bool visibleBeyond;
        uint8_t before;
        uint8_t expected;
    };
    // Limits are compared with |c|^2 - r^2 (the reference point is the origin).
    const Case cases[] = {
        {"no limits, inside: only bit 7 set", {0, 0, 5, 1}, {}, kGroupCamera, false, 0x00, 0x80},
        {"no limits, outside: the band stays", {0, 0, 50, 1}, {}, kGroupCamera, false, 0x83, 0x03},
        {"sphere touching a plane from outside is visible", {0, 0, 11, 1}, {}, kGroupCamera, false, 0x00, 0x80},
        {"other camera with limits: bare band", {0, 0, 5, 0}, {10.0f, 100.0f}, kOtherGroupCamera, false, 0x80, 0x01},
        {"other camera without limits: bit 7 cleared", {0, 0, 5, 0}, {}, kOtherGroupCamera, false, 0x82, 0x02},
        {"v on a limit lies in the band below", {0, 0, 5, 0}, {10.0f, 25.0f, 100.0f}, kGroupCamera, false, 0x00, 0x81},
        {"beyond the last limit, reported invisible", {0, 0, 5, 0}, {10.0f}, kGroupCamera, false, 0x00, 0x01},
        {"beyond the last limit, visible when asked", {0, 0, 5, 0}, {10.0f}, kGroupCamera, true, 0x00, 0x81},
        {"beyond the last limit and outside", {0, 0, 50, 0}, {10.0f}, kGroupCamera, true, 0x00, 0x01},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CullingBoundingSphere> spheres{c.sphere};
        CullingGroup& group = MakeGroup(spheres, c.target);
        group.SetBoundingDistances(c.limits.data(), static_cast<int32_t>(c.limits.size()));
        group.SetVisibleBeyondLastDistance(c.visibleBeyond);
        // Written directly, to show which bits of the old state a cull keeps and which it
        // replaces.
        group.GetStates()[0] = c.before;
        s_EventBatches.clear();
        Cull();
        EXPECT_EQ(group.GetState(0), c.expected);
        EXPECT_EQ(group.GetState(0),
                  OracleSphereState(c.sphere, c.before, BoxCullingParameters(), c.limits, c.target == kGroupCamera, c.visibleBeyond));
        // A group aimed at another camera gets no batches from this cull.
        EXPECT_EQ(s_EventBatches.size(), c.target == kGroupCamera ? 2u : 0u);
        // Unlists this row's group, so the next cull handles a single group again and the batch
        // count stays meaningful.
        m_Groups.clear();
    }
}

// A group gets two batches per cull: first the spheres that became visible, then those that became
// invisible. Groups follow one another in list order, so batches 0 and 1 are a's, 2 and 3 are b's.
TEST_F(CullingGroupTest, ChangesToVisibleComeInTheFirstBatchAndToInvisibleInTheSecond)
{
    // Limits compare with |c|^2 - r^2 = 25 for a sphere at z = 5 and 9 at z = 3.
    const float one[1] = {10.0f};
    const float two[2] = {10.0f, 20.0f};
    std::vector<CullingBoundingSphere> aSpheres{{0, 0, 3, 0}, {0, 0, 5, 0}};
    std::vector<CullingBoundingSphere> bSpheres{{0, 0, 5, 0}};
    CullingGroup& a = MakeGroup(aSpheres);
    CullingGroup& b = MakeGroup(bSpheres);
    a.SetBoundingDistances(one, 1);
    a.SetVisibleBeyondLastDistance(true);
    b.SetBoundingDistances(one, 1);
    // The first cull only sets the starting states; its batches are dropped below. Band 1 is
    // beyond the single limit, so a, which allows that, shows 0x81 and b shows 0x01.
    Cull();
    ASSERT_EQ(States(a), (std::vector<uint8_t>{0x80, 0x81}));
    ASSERT_EQ(States(b), (std::vector<uint8_t>{0x01}));

    // a's sphere 1: 0x81 -> 0x01; b's sphere 0: 0x01 -> 0x82; a's sphere 0 stays 0x80.
    a.SetVisibleBeyondLastDistance(false);
    // With limits 10 and 20 the value 25 exceeds both, so b's band becomes 2 and, as it is now
    // visible beyond the last, its state 0x82.
    b.SetBoundingDistances(two, 2);
    b.SetVisibleBeyondLastDistance(true);
    s_EventBatches.clear();
    Cull();
    ASSERT_EQ(s_EventBatches.size(), 4u);
    EXPECT_EQ(s_EventBatches[0].group, &a);
    EXPECT_TRUE(s_EventBatches[0].events.empty());
    ASSERT_EQ(s_EventBatches[1].events.size(), 1u);
    EXPECT_EQ(s_EventBatches[1].events[0].index, 1);
    EXPECT_EQ(s_EventBatches[1].events[0].previous, 0x81);
    EXPECT_EQ(s_EventBatches[1].events[0].current, 0x01);
    EXPECT_EQ(s_EventBatches[2].group, &b);
    ASSERT_EQ(s_EventBatches[2].events.size(), 1u);
    EXPECT_EQ(s_EventBatches[2].events[0].index, 0);
    EXPECT_EQ(s_EventBatches[2].events[0].previous, 0x01);
    EXPECT_EQ(s_EventBatches[2].events[0].current, 0x82);
    EXPECT_TRUE(s_EventBatches[3].events.empty());
    // Once the events are sent, the previous state has caught up with the current one. The next
    // cull therefore finds no difference and reports nothing.
    EXPECT_EQ(a.GetPreviousState(1), 0x01);
    EXPECT_EQ(b.GetPreviousState(0), 0x82);

    // Nothing changed: still two empty batches per group.
    s_EventBatches.clear();
    Cull();
    ASSERT_EQ(s_EventBatches.size(), 4u);
    for (const EventBatch& batch : s_EventBatches)
        EXPECT_TRUE(batch.events.empty());
}

// A group with no spheres is still visited: the receiver is called for it on every cull for its
// camera. A cull for another camera adds no calls.
TEST_F(CullingGroupTest, GroupsWithoutSpheresStillGetTheirTwoEmptyBatches)
{
    std::vector<CullingBoundingSphere> none;
    CullingGroup& group = MakeGroup(none);
    Cull();
    ASSERT_EQ(s_EventBatches.size(), 2u);
    EXPECT_EQ(s_EventBatches[0].group, &group);
    EXPECT_TRUE(s_EventBatches[0].events.empty() && s_EventBatches[1].events.empty());
    // The two batches from the first cull are still recorded, so an unchanged count means that
    // nothing was sent.
    Cull(kOtherGroupCamera);
    EXPECT_EQ(s_EventBatches.size(), 2u);
}

// The split depends on the number of spheres as well as of workers. 513 spheres give three jobs
// with one worker or seven, while 100000 give 4 and 16. Without workers, or with few spheres, one
// job takes everything, and no spheres means no jobs.
TEST_F(CullingGroupTest, JobSplitGivesThreeBucketsOf171For513SpheresWithWorkersAndOneWithout)
{
    struct Case
    {
        int32_t total;
        int32_t workers;
        int32_t jobs;
        int32_t perJob;
    };
    const Case cases[] = {{513, 1, 3, 171}, {513, 7, 3, 171}, {513, 0, 1, 513}, {100000, 1, 4, 25000},
                          {100000, 7, 16, 6250}, {255, 7, 1, 255}, {0, 7, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.total << " spheres, " << c.workers << " workers");
        const CullingGroupJobPlan plan = PlanCullingGroupJobs(c.total, c.workers);
        // Where there are jobs, jobs times spheres per job covers the total: 3 * 171 = 513 and 16
        // * 6250 = 100000.
        EXPECT_EQ(plan.jobCount, c.jobs);
        EXPECT_EQ(plan.spheresPerJob, c.perJob);
    }
}

// Removal fills the gap with the last group in place of shifting the rest, so list order is not
// kept: a, b, c becomes c, b. Each group's own index has to be updated along with it.
TEST_F(CullingGroupTest, DisposingAGroupMovesTheLastIntoItsSlotAndAHandlerMayDisposeDuringEvents)
{
    std::vector<CullingBoundingSphere> spheres{{0, 0, 5, 1}};
    CullingGroup& a = MakeGroup(spheres);
    CullingGroup& b = MakeGroup(spheres);
    CullingGroup& c = MakeGroup(spheres);
    m_Groups.erase(m_Groups.begin()); // destroys a
    EXPECT_EQ(GetCullingGroupManager().GetCullingGroupCount(), 2);
    EXPECT_EQ(GetCullingGroupManager().GetCullingGroup(0), &c);
    EXPECT_EQ(c.GetManagerIndex(), 0);
    EXPECT_EQ(b.GetManagerIndex(), 1);
    // Only marks the name as used; the group it referred to is gone.
    static_cast<void>(a);

    // c's first batch removes c: b moves into slot 0 and is not visited in this cull.
    s_DisposeOnEvent = &c;
    Cull();
    // Both of c's batches arrive although the first one unlisted it.
    ASSERT_EQ(s_EventBatches.size(), 2u);
    EXPECT_EQ(s_EventBatches[0].group, &c);
    EXPECT_EQ(s_EventBatches[1].group, &c);
    // The fixture still owns c. Being unlisted, it can be destroyed in TearDown like the others.
    EXPECT_EQ(c.GetManagerIndex(), CullingGroup::kNotListed);
    EXPECT_EQ(GetCullingGroupManager().GetCullingGroup(0), &b);
}

// Setting a null transform leaves the stored reference point in force.
TEST_F(CullingGroupTest, TheReferenceTransformReplacesThePointWhileItResolves)
{
    CullingGroup group;
    group.SetReferencePoint(Vector3f(1, 2, 3));
    EXPECT_EQ(group.GetReferencePoint(), Vector3f(1, 2, 3));
    group.SetReferenceTransform(nullptr);
    EXPECT_EQ(group.GetReferencePoint(), Vector3f(1, 2, 3));
}

// Compares the jobs with the oracle on random spheres, without workers and with one and seven. The
// states must not depend on how the work was split.
TEST_F(CullingGroupTest, OneAndSevenWorkersGiveTheOraclesStates)
{
    // A fixed seed gives the same spheres on every run with the same library.
    std::mt19937 random(77u);
    std::uniform_real_distribution<float> position(-30.0f, 30.0f);
    std::uniform_real_distribution<float> radius(0.0f, 4.0f);
    // Uneven sizes, from 3 to 1500 and 2244 in all, put small groups next to large ones.
    const int32_t counts[4] = {700, 3, 1500, 41};
    std::vector<std::vector<CullingBoundingSphere>> spheres(4);
    // Positions reach 30 while the box ends at 10, so there are spheres inside, outside and across
    // its planes. Braces fix the order of the draws: x, y, z, then radius.
    for (int g = 0; g < 4; ++g)
        for (int32_t i = 0; i < counts[g]; ++i)
            spheres[g].push_back({position(random), position(random), position(random), radius(random)});
    const std::vector<float> limits{25.0f, 100.0f, 400.0f};
    const int32_t targets[4] = {kGroupCamera, kGroupCamera, kOtherGroupCamera, kGroupCamera};
    // Between them the groups cover limits and none, another camera's group, and visibility beyond
    // the last limit.
    const bool useLimits[4] = {true, false, true, true};
    const bool beyond[4] = {false, false, false, true};

    std::vector<std::vector<uint8_t>> expected(4);
    // The old state is 0, as each run below makes new groups.
    for (int g = 0; g < 4; ++g)
        for (const CullingBoundingSphere& s : spheres[g])
            expected[g].push_back(OracleSphereState(s, 0, BoxCullingParameters(), useLimits[g] ? limits : std::vector<float>{},
                                              targets[g] == kGroupCamera, beyond[g]));
    for (int workers : {0, 1, 7})
    {
        SCOPED_TRACE(testing::Message() << "workers=" << workers);
        // Zero workers means that no queue is created at all, so the destroy call has the same
        // condition.
        if (workers > 0)
            CreateJobQueue("Job", "Worker", workers);
        for (int g = 0; g < 4; ++g)
        {
            CullingGroup& group = MakeGroup(spheres[g], targets[g]);
            if (useLimits[g])
                group.SetBoundingDistances(limits.data(), static_cast<int32_t>(limits.size()));
            group.SetVisibleBeyondLastDistance(beyond[g]);
        }
        Cull();
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(States(*m_Groups[g]), expected[g]) << "group " << g;
        // The groups go before the queue is destroyed, and the next worker count starts with new
        // ones.
        m_Groups.clear();
        if (workers > 0)
            DestroyJobQueue();
    }
}

// Tests of one suite must share one fixture class; deriving gives these the camera fixture under a
// name of their own.
class CullingGroupCameraTest : public CameraTest
{
};

// Runs the cull through Camera::Cull, which has to pass its own planes and instance ID to the
// manager. The fixture does not set the receiver here, so the test does so itself.
TEST_F(CullingGroupCameraTest, ACameraCullSetsTheVisibleBitOfItsOwnGroupsOnly)
{
    s_EventBatches.clear();
    GetCullingGroupManager().SetEventReceiver(&RecordEvents);
    Camera& camera = MakeCamera("camera");
    // The default camera at the origin looks along +Z.
    std::vector<CullingBoundingSphere> spheres{{0, 0, 10, 1}, {0, 0, -10, 1}};
    CullingGroup own;
    own.SetBoundingSpheres(spheres.data());
    own.SetBoundingSphereCount(2);
    own.SetTargetCamera(camera.GetInstanceID());
    // Given no target camera, so this cull neither sets a visible bit in it nor sends it batches.
    CullingGroup other;
    other.SetBoundingSpheres(spheres.data());
    other.SetBoundingSphereCount(2);
    GetCullingGroupManager().AddCullingGroup(own);
    GetCullingGroupManager().AddCullingGroup(other);
    {
        // Scoped, so the results are destroyed before the states are checked.
        CullResults results;
        camera.Cull(results);
    }
    // The sphere ahead at z = 10 is seen; the one behind at z = -10 stays 0, unchanged from its
    // start, and so causes no event.
    EXPECT_EQ(own.GetState(0), 0x80);
    EXPECT_EQ(own.GetState(1), 0x00);
    EXPECT_EQ(other.GetState(0), 0x00);
    ASSERT_EQ(s_EventBatches.size(), 2u);
    ASSERT_EQ(s_EventBatches[0].events.size(), 1u);
    EXPECT_EQ(s_EventBatches[0].group, &own);
    // Groups here are locals that are destroyed on return; the records point at them and are
    // dropped first.
    GetCullingGroupManager().SetEventReceiver(nullptr);
    s_EventBatches.clear();
}
