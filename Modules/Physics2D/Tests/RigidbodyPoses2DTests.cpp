// Pose smoothing: the blend of one record at fractions of a step, the fraction itself, the pose jobs
// over lists longer than one range, and a whole simulation that ends in the same state whatever the
// number of job workers. Run again under ThreadSanitizer (scripts/test).
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/RigidbodyPoses2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Physics2DTests
{
namespace
{
// A record that stepped from (0, 0, 5) to (1, 2, 9), turning a quarter about z, awake and primed.
RigidbodyPoseRecord2D SteppedRecord(RigidbodyInterpolation2D interpolation)
{
    RigidbodyPoseRecord2D record;
    record.interpolation = interpolation;
    record.previous.position = Vector3f(0, 0, 5);
    record.current.position = Vector3f(1, 2, 9);
    // A quaternion holds the sine and cosine of half the angle, so 0.3926991 here is a turn of
    // 0.7853982 radians about z, the angle the blend cases expect at fraction 1.
    record.current.rotation = Quaternionf(0, 0, std::sin(0.3926991f), std::cos(0.3926991f));
    // A marker no blend of these poses gives: an output still at -7 shows that the record was not
    // written.
    record.output.position = Vector3f(-7, -7, -7);
    record.velocity = Vector2f(2, 0);
    record.angularVelocity = 1.0f;
    record.awake = true;
    record.primed = true;
    return record;
}

// Folds the raw bits of one float into the hash. The multiply after the xor makes the result
// depend on the order of the values, and comparing bits rather than values lets even a last-digit
// difference, or 0 against -0, change the hash.
uint64_t Mix(uint64_t hash, float value)
{
    uint32_t bits;
    // Copying the bytes reads the bits without breaking the aliasing rules, as a pointer cast
    // would.
    std::memcpy(&bits, &value, sizeof(bits));
    return (hash ^ bits) * 1099511628211ull;
}
} // namespace

TEST(RigidbodyPoses2D, BlendInterpolatesOrExtrapolatesAtFractionsOfTheStepKeepingThePreviousZ)
{
    using I = RigidbodyInterpolation2D;
    struct Case
    {
        const char* name;
        I interpolation;
        float elapsed, fraction;
        Vector3f position;
        float angle; // about z, radians
    };
    // The fractions are elapsed time over a step of 0.02 s. Interpolation goes from previous to
    // current, so x at 0.5 is 0.5; extrapolation starts at current and adds velocity times
    // elapsed, so x is 1 + 2 * 0.01 = 1.02 and the angle grows by 1 * 0.01.
    const Case cases[] = {
        {"interpolate at 0", I::Interpolate, 0.0f, 0.0f, Vector3f(0, 0, 5), 0.0f},
        {"interpolate at 0.5", I::Interpolate, 0.01f, 0.5f, Vector3f(0.5f, 1, 5), 0.3926991f},
        {"interpolate at 1", I::Interpolate, 0.02f, 1.0f, Vector3f(1, 2, 5), 0.7853982f},
        {"extrapolate 0.01 s on at (2, 0) per second", I::Extrapolate, 0.01f, 0.5f, Vector3f(1.02f, 2, 5),
         0.7853982f + 0.01f},
        {"extrapolate at 0 s", I::Extrapolate, 0.0f, 0.0f, Vector3f(1, 2, 5), 0.7853982f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RigidbodyPoseRecord2D record = SteppedRecord(c.interpolation);
        BlendPose(record, c.elapsed, c.fraction);
        EXPECT_NEAR(record.output.position.x, c.position.x, 1e-6f);
        EXPECT_NEAR(record.output.position.y, c.position.y, 1e-6f);
        // Compared exactly, since z must be the previous 5 and not a mix: halfway between 5 and 9
        // would be 7.
        EXPECT_EQ(record.output.position.z, c.position.z);
        // Recovers the angle from a rotation that is purely about z, where z and w are the sine
        // and cosine of its half.
        EXPECT_NEAR(2.0f * std::atan2(record.output.rotation.z, record.output.rotation.w), c.angle, 1e-5f);
    }
}

TEST(RigidbodyPoses2D, BlendLeavesRecordsThatAreNotPrimedAwakeSimulatedOrSmoothed)
{
    struct Case
    {
        const char* name;
        // Breaks a single condition of an otherwise blendable record, so each case shows that this
        // condition alone stops the blend.
        void (*spoil)(RigidbodyPoseRecord2D&);
    };
    const Case cases[] = {
        {"before any step (not primed)", [](RigidbodyPoseRecord2D& r) { r.primed = false; }},
        {"asleep", [](RigidbodyPoseRecord2D& r) { r.awake = false; }},
        {"not simulated", [](RigidbodyPoseRecord2D& r) { r.simulated = false; }},
        {"not smoothed", [](RigidbodyPoseRecord2D& r) { r.interpolation = RigidbodyInterpolation2D::None; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RigidbodyPoseRecord2D record = SteppedRecord(RigidbodyInterpolation2D::Interpolate);
        c.spoil(record);
        BlendPose(record, 0.01f, 0.5f);
        EXPECT_EQ(record.output.position, Vector3f(-7, -7, -7));
    }
}

TEST(RigidbodyPoses2D, PreviousPoseIsTheCurrentOneAndPrimesOnlySmoothedSimulatedRecords)
{
    RigidbodyPoseRecord2D smoothed = SteppedRecord(RigidbodyInterpolation2D::Extrapolate);
    // Cleared first because SteppedRecord sets it; otherwise the check below would pass even if
    // nothing primed the record.
    smoothed.primed = false;
    StorePreviousPose(smoothed);
    EXPECT_EQ(smoothed.previous.position, Vector3f(1, 2, 9));
    EXPECT_TRUE(smoothed.primed);
    RigidbodyPoseRecord2D plain = SteppedRecord(RigidbodyInterpolation2D::None);
    StorePreviousPose(plain);
    // The record came in primed, so this shows that the call clears the flag for an unsmoothed
    // record and doesn't merely leave it alone.
    EXPECT_FALSE(plain.primed);
    RigidbodyPoseRecord2D idle = SteppedRecord(RigidbodyInterpolation2D::Interpolate);
    idle.simulated = false;
    StorePreviousPose(idle);
    EXPECT_EQ(idle.previous.position, Vector3f(0, 0, 5)) << "untouched";
}

TEST(RigidbodyPoses2D, FractionIsZeroBeforeTheStepsEndAndAtMostOneAfterAWholeStep)
{
    // 0.01 / 0.02 gives 0.5, while 0.5 / 0.02 = 25 is held to 1 and a negative time to 0. A zero
    // step and a NaN time must also give 0, so neither reaches the blend as infinity or NaN.
    const struct
    {
        double elapsed;
        float step;
        float fraction;
    } cases[] = {{-0.005, 0.02f, 0}, {0, 0.02f, 0}, {0.01, 0.02f, 0.5f}, {0.02, 0.02f, 1}, {0.5, 0.02f, 1},
                 {0.01, 0.0f, 0}, {std::nan(""), 0.02f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        EXPECT_FLOAT_EQ(InterpolationFraction(c.elapsed, c.step), c.fraction);
    }
}

TEST(PoseJobs2D, JobsCoverEveryRecordOfALongListAndSkipItsHoles)
{
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue("Job", "Worker", workers);
        std::vector<RigidbodyPoseRecord2D> records(1000, SteppedRecord(RigidbodyInterpolation2D::Interpolate));
        std::vector<RigidbodyPoseRecord2D*> list;
        // The list points into the vector, which must not grow from here on.
        for (RigidbodyPoseRecord2D& record : records)
            list.push_back(&record);
        // Record 10 is now reachable from no entry, so neither pass may touch it and its output
        // stays at the marker.
        list[10] = nullptr;
        PoseJobs2D jobs;
        jobs.SchedulePreviousPoses(list.data(), list.size(), 7);
        // The blend reads the previous poses these jobs write, so they have to finish before it
        // starts.
        jobs.Wait();
        jobs.RunBlend(list.data(), list.size(), 7, 0.01f, 0.5f);
        for (size_t i = 0; i < records.size(); ++i)
        {
            // Each record's previous pose became its current one, so the blend gives the current pose.
            const float wantX = i == 10 ? -7.0f : 1.0f;
            // A record missed by the first pass would give 0.5, halfway from 0 to 1, and one
            // missed by the blend would give -7.
            ASSERT_EQ(records[i].output.position.x, wantX) << i;
        }
        DestroyJobQueue();
    }
}

class Physics2DDeterminism : public PhysicsWorldTest
{
protected:
    // A pile of boxes falling on a ground, half of them interpolated, a third extrapolated, some
    // teleported midway; 120 steps with an interpolation between each. The hash covers every body's
    // pose and velocities and every transform's position and rotation.
    uint64_t Run()
    {
        AddGroundBox(DefaultScene(), 0, -1, 20, 1);
        std::vector<Rigidbody2D*> bodies;
        for (int i = 0; i < 60; ++i)
        {
            // Even indices give 30 interpolated bodies, odd multiples of 3 give 10 extrapolated
            // ones, and the other 20 are not smoothed. The pose list checked below therefore holds
            // 40.
            const auto interpolation = i % 2 == 0 ? RigidbodyInterpolation2D::Interpolate
                                                  : (i % 3 == 0 ? RigidbodyInterpolation2D::Extrapolate
                                                                : RigidbodyInterpolation2D::None);
            Rigidbody2D& body = MakeBody("box", float(i % 10) * 1.1f - 5.0f, 1.0f + float(i / 10) * 1.2f,
                                         RigidbodyType2D::Dynamic, nullptr, interpolation);
            AddBox(body, 0.5f, 0.5f);
            bodies.push_back(&body);
        }
        // Small lists per job, so that several jobs share each list.
        m_Settings->GetJobOptionsForEditing().m_InterpolationPosesPerJob = 3;
        for (int step = 0; step < 120; ++step)
        {
            // Moves nine bodies, 0 to 56 in sevens, through their transforms rather than their
            // Box2D bodies. They include all three modes: 0 is interpolated, 21 extrapolated and 7
            // unsmoothed.
            if (step == 60)
                for (size_t i = 0; i < bodies.size(); i += 7)
                    TransformOf(*bodies[i]).SetPosition(Vector3f(float(i) * 0.3f - 8.0f, 6.0f, 0.0f));
            Simulate(1);
            Manager().Update();
        }
        EXPECT_EQ(DefaultScene().GetPoseList().size(), 40u) << "the smoothed bodies";
        // The last body, 59, starts at y = 1 + 5 * 1.2 = 7 and is not among those teleported, so
        // it can only get below 5 by falling. This keeps equal hashes from meaning merely that
        // nothing moved.
        EXPECT_LT(bodies.back()->GetBody()->GetPosition().y, 5.0f) << "the pile fell";
        uint64_t hash = 1469598103934665603ull;
        for (Rigidbody2D* body : bodies)
        {
            const b2Body& made = *body->GetBody();
            for (float value : {made.GetPosition().x, made.GetPosition().y, made.GetAngle(), made.GetLinearVelocity().x,
                                made.GetLinearVelocity().y, made.GetAngularVelocity()})
                hash = Mix(hash, value);
            // Transforms are hashed besides the bodies because smoothing shows up there: a wrong
            // blend could leave the Box2D state unchanged.
            Vector3f position;
            Quaternionf rotation;
            TransformOf(*body).GetPositionAndRotation(position, rotation);
            for (float value : {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w})
                hash = Mix(hash, value);
        }
        return hash;
    }

    // The same run in a fresh manager and scene.
    uint64_t RunAgain()
    {
        // Objects go before the manager they were made under, and only then is a new one set up.
        DestroyMadeObjects();
        TearDownManager();
        SetUpManager();
        return Run();
    }

    void TearDownManager()
    {
        CleanupPhysics2DManager();
        StopPhysics2DModule();
    }
    void SetUpManager()
    {
        StartPhysics2DModule();
        InitializePhysics2DManager();
    }
};

TEST_F(Physics2DDeterminism, StateHashIsTheSameForTwoRunsAndForOneAndSevenJobWorkers)
{
    // Taken before this test creates a job queue; every later run must match it bit for bit.
    const uint64_t inline0 = Run();
    // Separates a simulation that doesn't repeat at all from one that varies only with the
    // workers.
    EXPECT_EQ(RunAgain(), inline0) << "a second run without workers";
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue("Job", "Worker", workers);
        EXPECT_EQ(RunAgain(), inline0);
        EXPECT_EQ(RunAgain(), inline0) << "twice";
        // The last run's objects are destroyed while the queue still exists. RunAgain in the next
        // pass then finds none left to destroy.
        DestroyMadeObjects();
        DestroyJobQueue();
    }
}
} // namespace Physics2DTests
