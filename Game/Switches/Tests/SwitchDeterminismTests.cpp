// A vehicle drives over a toggle plate whose channel, through a switch-driven object and a follower,
// turns a kinematic body (directly, or through a switched timeline group whose timeline poses a paddle
// carrying a box): the bodies' states and the steps of the changes are the same run to run, in another
// process, and whether the stepper makes one or three steps a frame.
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/Switches/SwitchStateFollower.h"
#include "Game/Switches/SwitchedTimelineGroup.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelObjectTestScripts.h"
#include "Game/Timelines/AnimationTimeline.h"
#include "Tests/TestFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace GameTests
{
namespace
{
// What one run leaves for comparison. Two runs are equal when the hash and the number, order and
// values of the change steps all agree.
struct SwitchRun
{
    uint64_t hash = 0;
    std::vector<int32_t> changeSteps;
    bool operator==(const SwitchRun&) const = default;
};

class SwitchDeterminismTest : public SwitchSceneFixture
{
public:
    // Divides evenly by both batch sizes used: 240 frames of one step or 80 frames of three, so
    // the runs end on the same step.
    static constexpr int32_t kSteps = 240;

    SwitchRun Run(int32_t stepsPerFrame)
    {
        SwitchRun run;
        BuildSwitchScene();
        MakePlate<Brenvik::PressureSwitch>(-20.0f, false);
        // Channel 1 is the plate's, because BuildSwitchScene restarts the ids at 1 and this scene
        // has one switch. Both roles are taken so that a toggle can turn the object either way.
        Ref<Brenvik::SwitchableObject> driven = MakeSwitchable(1, true, true);
        Ref<QuarnEngine::GameObject> holder =
            ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Turner"));
        m_Scene.roots.push_back(holder);
        // Inactive while it is filled, so that bodyType and source are set before the components
        // wake.
        holder->SetActive(false);
        holder->get_transform()->set_position(QuarnEngine::Vector3{-10.0f, 6.0f, 0.0f});
        Ref<Brenvik::FarseerRigidbody> turner = holder->AddComponent<Brenvik::FarseerRigidbody>();
        turner->bodyType = 1;
        Ref<Brenvik::SwitchStateFollower> follower = holder->AddComponent<Brenvik::SwitchStateFollower>();
        // The holder is a root of its own with no switch state above it, so the source has to be
        // given.
        follower->source = Ref<Brenvik::ISwitchState>(driven.Get());
        holder->SetActive(true);
        follower->AddChangedHandler(System::Action<>::FromLambda(
            [&run, follower, turner, this]
            {
                // Steps are recorded, not frames, since a frame holds one step in some runs and
                // three in others.
                run.changeSteps.push_back(m_Stepper->stepCount);
                turner->set_angularVelocity(follower->get_IsOn() ? 90.0f : 0.0f);
            }));
        // The plate is 4 wide around x = -20, so it spans -22 to -18 and the vehicle comes down
        // near its left end with the motors running.
        DropVehicle(-21.5f, kPlateTop, 0, 0.05f, 2.0f);
        // These frames come before the batch size changes, so they are the same in each run.
        Steps(3);
        m_Stepper->stepsPerFixedUpdate = stepsPerFrame;
        Simulate(kSteps / stepsPerFrame);
        // Taken before the teardown, while the bodies still exist.
        run.hash = Outcome().hash;
        TearDownScene();
        return run;
    }
};
} // namespace

TEST_F(SwitchDeterminismTest, TheRunIsTheSameEveryTimeAndWithThreeStepsAFrame)
{
    const SwitchRun first = Run(1);
    // Guards the comparisons below: runs in which nothing was ever pressed would be equal too.
    ASSERT_EQ(first.changeSteps.size(), 1u) << "the plate was pressed once and the body turned";
    EXPECT_GT(first.changeSteps[0], 0);
    EXPECT_EQ(Run(1), first);
    EXPECT_EQ(Run(3), first);
}
namespace
{
// The child process of the timeline run writes its hash and the timeline's first step here.
constexpr const char* kTimelineRunFileVariable = "QUARN_TIMELINE_RUN_FILE";

class TimelineDeterminismTest : public SwitchSceneFixture
{
public:
    static constexpr int32_t kSteps = 240;

    // The object is left inactive so that the caller can add components and set their fields, then
    // activate it. The position is set after the parenting and is a world position, with or
    // without a parent.
    Ref<QuarnEngine::GameObject> Object(const char* name, float x, float y, const Ref<QuarnEngine::GameObject>& parent = {})
    {
        Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        if (parent)
            made->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Scene.roots.push_back(made);
        made->SetActive(false);
        made->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
        return made;
    }
    Ref<Brenvik::FarseerRigidbody> Box(const char* name, float x, float y, int32_t bodyType, QuarnEngine::Vector2 size)
    {
        Ref<QuarnEngine::GameObject> go = Object(name, x, y);
        Ref<Brenvik::FarseerRigidbody> body = go->AddComponent<Brenvik::FarseerRigidbody>();
        body->bodyType = bodyType;
        go->AddComponent<Brenvik::FarseerBoxCollider>()->size = size;
        go->SetActive(true);
        return body;
    }

    // The plate's channel switches a door object; below it a follower and a switched group (once, a cycle
    // of 1 s) whose timeline turns a paddle through 90 degrees; a box rests on the paddle.
    SwitchRun Run(int32_t stepsPerFrame)
    {
        SwitchRun run;
        BuildSwitchScene();
        MakePlate<Brenvik::PressureSwitch>(-20.0f, false);
        Ref<Brenvik::SwitchableObject> door = MakeSwitchable(1, true, true);
        // The paddle's top is at 6 + 0.15 = 6.15 and the crate's bottom at 6.6 - 0.4 = 6.2, so the
        // crate starts 0.05 above the paddle and settles on it.
        Ref<Brenvik::FarseerRigidbody> paddle = Box("Paddle", -10.0f, 6.0f, 1, QuarnEngine::Vector2{4.0f, 0.3f});
        Box("Crate", -9.0f, 6.6f, 2, QuarnEngine::Vector2{0.8f, 0.8f});
        Ref<QuarnEngine::GameObject> mechanism = Object("Mechanism", 0.0f, 0.0f, door->get_gameObject());
        // Shares the group's object, where the group's lookup for a switch state begins; the
        // follower in turn has the door above it.
        mechanism->AddComponent<Brenvik::SwitchStateFollower>();
        Ref<Brenvik::SwitchedTimelineGroup> group = mechanism->AddComponent<Brenvik::SwitchedTimelineGroup>();
        group->mode = Brenvik::TimelineGroupMode::kOnce;
        Ref<QuarnEngine::GameObject> arm = Object("Arm", 0.0f, 0.0f, mechanism);
        Ref<Brenvik::AnimationTimeline> timeline = arm->AddComponent<Brenvik::AnimationTimeline>();
        // Leaves the start to the switch, so the first recorded step is the one the press caused.
        timeline->startsRunning = false;
        arm->AddComponent<TimelineProbe>()->duration = 1.0f;
        arm->AddComponent<TimelineBodyTurner>()->body = paddle;
        group->Register(timeline);
        mechanism->SetActive(true);
        arm->SetActive(true);
        timeline->add_TimeChanged(Brenvik::TimeChanged::FromLambda([&run, this](float time) {
            // Two entries are enough: the first tells when play began, the second that it went on.
            // A change to time zero does not count as playing.
            if (time > 0.0f && run.changeSteps.size() < 2)
                run.changeSteps.push_back(m_Stepper->stepCount);
        }));
        DropVehicle(-21.5f, kPlateTop, 0, 0.05f, 2.0f);
        Steps(3);
        m_Stepper->stepsPerFixedUpdate = stepsPerFrame;
        Simulate(kSteps / stepsPerFrame);
        run.hash = Outcome().hash;
        // A cycle of 1 s at 90 degrees a second, ended at the first step past it.
        EXPECT_NEAR(paddle->get_rotation(), 91.8f, 0.01f);
        // In mode kOnce the cycle is not started again, so the 91.8 / 90 = 1.02 s of turning are
        // the whole movement.
        EXPECT_FALSE(timeline->isRunning);
        TearDownScene();
        return run;
    }
};
} // namespace

TEST_F(TimelineDeterminismTest, ASwitchedTimelineTurnsABodyAlikeInEveryRunProcessAndStepsPerFrame)
{
    const SwitchRun first = Run(1);
    // Set in the command built below. The child must leave here, or it would start a child of its
    // own, and so on without end.
    if (const char* file = std::getenv(kTimelineRunFileVariable))
    {
        // Writes -1 if the timeline never moved, which also avoids reading an empty vector; the
        // size is asserted only in the parent.
        std::ofstream(file) << first.hash << ' ' << (first.changeSteps.empty() ? -1 : first.changeSteps[0]);
        return; // the child's share
    }
    ASSERT_EQ(first.changeSteps.size(), 2u) << "the plate was pressed and the timeline played";
    EXPECT_EQ(first.changeSteps[1], first.changeSteps[0] + 1) << "it runs on by itself";
    EXPECT_EQ(Run(1), first);
    EXPECT_EQ(Run(3), first);

    const ScopedTestFolder folder("timeline-run");
    const std::string file = folder / "run.txt";
    // The link is resolved in this process, because inside the shell that std::system starts
    // /proc/self/exe would name another program. The filter picks the running test by its own
    // name, so renaming the test needs no change here.
    const std::string command = std::string(kTimelineRunFileVariable) + "=" + file + " " +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=TimelineDeterminismTest." +
                                testing::UnitTest::GetInstance()->current_test_info()->name() + " >/dev/null 2>&1";
    // The expectations inside the child's Run count as well, as a failed one makes the child exit
    // with a status other than 0.
    ASSERT_EQ(std::system(command.c_str()), 0);
    uint64_t childHash = 0;
    int32_t childStep = 0;
    std::ifstream(file) >> childHash >> childStep;
    EXPECT_EQ(childHash, first.hash) << "the same run in a child process";
    EXPECT_EQ(childStep, first.changeSteps[0]);
    std::printf("[ hash     ] %016llx, timeline from step %d\n", static_cast<unsigned long long>(first.hash),
                first.changeSteps[0]);
}
} // namespace GameTests
