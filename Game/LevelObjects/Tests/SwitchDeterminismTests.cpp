// A vehicle drives over a toggle plate whose channel, through a switch-driven object and a follower,
// turns a kinematic body: the bodies' states and the steps of the follower's changes are the same run to
// run and whether the stepper makes one or three steps a frame.
#include "Game/LevelObjects/SwitchStateFollower.h"
#include "Game/LevelObjects/Tests/SwitchSceneFixture.h"

#include <vector>

namespace GameTests
{
namespace
{
struct SwitchRun
{
    uint64_t hash = 0;
    std::vector<int32_t> changeSteps;
    bool operator==(const SwitchRun&) const = default;
};

class SwitchDeterminismTest : public SwitchSceneFixture
{
public:
    static constexpr int32_t kSteps = 240;

    SwitchRun Run(int32_t stepsPerFrame)
    {
        SwitchRun run;
        BuildSwitchScene();
        MakePlate<Brenvik::PressureSwitch>(-20.0f, false);
        Ref<Brenvik::SwitchableObject> driven = MakeSwitchable(1, true, true);
        Ref<QuarnEngine::GameObject> holder =
            ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Turner"));
        m_Scene.roots.push_back(holder);
        holder->SetActive(false);
        holder->get_transform()->set_position(QuarnEngine::Vector3{-10.0f, 6.0f, 0.0f});
        Ref<Brenvik::FarseerRigidbody> turner = holder->AddComponent<Brenvik::FarseerRigidbody>();
        turner->bodyType = 1;
        Ref<Brenvik::SwitchStateFollower> follower = holder->AddComponent<Brenvik::SwitchStateFollower>();
        follower->source = Ref<Brenvik::ISwitchState>(driven.Get());
        holder->SetActive(true);
        follower->AddChangedHandler(System::Action<>::FromLambda(
            [&run, follower, turner, this]
            {
                run.changeSteps.push_back(m_Stepper->stepCount);
                turner->set_angularVelocity(follower->get_IsOn() ? 90.0f : 0.0f);
            }));
        DropVehicle(-21.5f, kPlateTop, 0, 0.05f, 2.0f);
        Steps(3);
        m_Stepper->stepsPerFixedUpdate = stepsPerFrame;
        Simulate(kSteps / stepsPerFrame);
        run.hash = Outcome().hash;
        TearDownScene();
        return run;
    }
};
} // namespace

TEST_F(SwitchDeterminismTest, TheRunIsTheSameEveryTimeAndWithThreeStepsAFrame)
{
    const SwitchRun first = Run(1);
    ASSERT_EQ(first.changeSteps.size(), 1u) << "the plate was pressed once and the body turned";
    EXPECT_GT(first.changeSteps[0], 0);
    EXPECT_EQ(Run(1), first);
    EXPECT_EQ(Run(3), first);
}
} // namespace GameTests
