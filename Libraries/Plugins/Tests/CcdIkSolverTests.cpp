// The joint chain solver on chains of bones built in a scene: the step order and count (a target already
// reached, an unreachable one), the damped step, the limits' clamp (the default z limit, unlimited axes
// as read), a reachable target reached, the same bits on every run, and a chain it refuses.
#include "Libraries/Plugins/Geometry/CcdIkSolver.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::CcdIkSolver;
using OstrevanPlugins::IkJoint;
using OstrevanPlugins::IkLimits;
using QuarnEngine::GameObject;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// Builds bone chains as real scene objects. Make records each object it creates and TearDown
// destroys them, so tests may build several chains without cleaning up.
class CcdIkSolverTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        for (const Ref<GameObject>& object : m_Objects)
            QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        ScriptAPIFixture::TearDown();
    }
    Ref<GameObject> Make(const char* name)
    {
        Ref<GameObject> object = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
        m_Objects.push_back(object);
        return object;
    }
    // A solver whose chain has a bone at each world position, each the child of the one before, and a
    // target at the given place.
    Ref<CcdIkSolver> Chain(const std::vector<Vector3>& positions, Vector3 targetPosition)
    {
        // The error test looks for this name in the log message.
        Ref<GameObject> owner = Make("arm");
        Ref<CcdIkSolver> solver = owner->AddComponent<CcdIkSolver>();
        solver->joints = System::Array<IkJoint>::New(static_cast<int32_t>(positions.size()));
        Ref<Transform> parent;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            Ref<Transform> bone = Make(("bone" + std::to_string(i)).c_str())->get_transform();
            // The position is set before parenting, and SetParent is told to keep the world
            // position, so the given list is in world space and not relative to the previous bone.
            bone->set_position(positions[i]);
            if (parent)
                bone->SetParent(parent, true);
            Ref<IkJoint> joint = ScriptRuntime::New<IkJoint>();
            joint->bone = bone;
            joint->limits = ScriptRuntime::New<IkLimits>();
            (*solver->joints)[static_cast<int32_t>(i)] = joint;
            parent = bone;
        }
        Ref<Transform> target = Make("target")->get_transform();
        target->set_position(targetPosition);
        solver->target = target;
        // Called by hand, once the joints and the target are in place.
        solver->Start();
        return solver;
    }
    static Ref<Transform> Bone(const Ref<CcdIkSolver>& solver, int32_t index) { return (*solver->joints)[index]->bone; }
    static std::vector<int32_t> Steps(const Ref<CcdIkSolver>& solver)
    {
        // Only the first m_StepCount entries of the array belong to the last solve.
        return std::vector<int32_t>(solver->m_StepJoints, solver->m_StepJoints + solver->m_StepCount);
    }

    std::vector<Ref<GameObject>> m_Objects;
};
// The end bone starts 0.05 from the target. The step still taken turns that bone about its own
// position, which cannot move it, so the distance stays 0.05.
TEST_F(CcdIkSolverTest, ATargetWithinReachRunsOneStepOnTheEndEffector)
{
    Ref<CcdIkSolver> solver = Chain({{0, 0, 0}, {1, 0, 0}}, {1.05f, 0, 0});
    EXPECT_NEAR(solver->Solve(), 0.05f, 1e-5f);
    EXPECT_EQ(Steps(solver), (std::vector<int32_t>{1}));
}

TEST_F(CcdIkSolverTest, AnUnreachableTargetRunsTwentyOneStepsAlternatingEndEffectorAndRoot)
{
    Ref<CcdIkSolver> solver = Chain({{0, 0, 0}, {1, 0, 0}}, {5, 3, 0});
    const float remaining = solver->Solve();
    std::vector<int32_t> expected;
    // Even steps take joint 1, the end effector, and odd steps take joint 0, the root.
    for (int32_t step = 0; step < CcdIkSolver::kMaxSteps; ++step)
        expected.push_back(step % 2 == 0 ? 1 : 0);
    EXPECT_EQ(Steps(solver), expected);
    // The chain ends pointing at the target: its length short of it.
    EXPECT_NEAR(remaining, std::sqrt(34.0f) - 1.0f, 1e-4f);
    // Compared exactly: the returned distance must describe the final pose, not the one before the
    // last step.
    EXPECT_EQ(remaining, Vector3::Distance(Bone(solver, 1)->get_position(), solver->target->get_position()));
}

TEST_F(CcdIkSolverTest, ADampedStepTurnsABoneByNoMoreThanTheMaximumAngle)
{
    // The free run shows that this chain really turns past half a radian, so the damped check
    // cannot pass merely because the turns were small.
    for (bool dampen : {false, true})
    {
        SCOPED_TRACE(dampen ? "damped" : "free");
        Ref<CcdIkSolver> solver = Chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {-1, 1, 0});
        solver->dampen = dampen;
        solver->Solve();
        if (dampen)
            EXPECT_LE(solver->m_LargestTurn, 0.5f);
        else
            EXPECT_GT(solver->m_LargestTurn, 0.5f) << "the case turns further when free";
    }
    // The root's first turn, from +x toward +y, is a quarter turn left to the damped half radian.
    Ref<CcdIkSolver> solver = Chain({{0, 0, 0}, {1, 0, 0}}, {0, 5, 0});
    solver->dampen = true;
    solver->Solve();
    // Step 0 belongs to the end effector, so the root's first turn is step 1.
    EXPECT_EQ(Steps(solver)[1], 0);
    // The quarter turn is about 1.571 radians, cut to 0.5.
    EXPECT_NEAR(solver->m_LargestTurn, 0.5f, 1e-6f);
}

// Only limitZ is switched on, with no range given, and a bone at 30 degrees ends at 180. Whoever
// enables the z limit must therefore set its range as well.
TEST_F(CcdIkSolverTest, TheDefaultZLimitHoldsOneHundredAndEightyDegrees)
{
    Ref<CcdIkSolver> solver = Chain({{0, 0, 0}}, {1, 0, 0});
    Ref<IkJoint> joint = (*solver->joints)[0];
    joint->limits->limitZ = true;
    joint->bone->set_localRotation(Quaternion::Euler(0, 0, 30));
    CcdIkSolver::ClampJoint(joint);
    EXPECT_NEAR(joint->bone->get_localEulerAngles().z, 180.0f, 1e-3f);
}

TEST_F(CcdIkSolverTest, AnUnlimitedAxisIsWrittenBackAsReadWhenAnotherAxisIsClamped)
{
    Ref<CcdIkSolver> solver = Chain({{0, 0, 0}}, {1, 0, 0});
    Ref<IkJoint> joint = (*solver->joints)[0];
    joint->limits->limitX = true;
    joint->limits->minX = -10;
    joint->limits->maxX = 10;
    joint->bone->set_localRotation(Quaternion::Euler(0, -30, 0));
    CcdIkSolver::ClampJoint(joint);
    // A turn of -30 reads as 330. The y axis has no limit, so it must come back as that same angle
    // while x goes through its clamp.
    EXPECT_NEAR(joint->bone->get_localEulerAngles().y, 330.0f, 1e-3f);
    // This reads as 320. It has to be taken as -40 before clamping to the range -10 to 10;
    // clamping 320 directly would give 10.
    joint->bone->set_localRotation(Quaternion::Euler(-40, 0, 0));
    CcdIkSolver::ClampJoint(joint);
    const Vector3 euler = joint->bone->get_localEulerAngles();
    EXPECT_NEAR(euler.x, 350.0f, 1e-3f) << "-40 clamped to -10, read back as 350";
    EXPECT_NEAR(euler.y, 0.0f, 1e-3f);
}

// The target is about 1.56 from the root, within the chain's total length of 2.
TEST_F(CcdIkSolverTest, AThreeBoneChainReachesAReachableTarget)
{
    Ref<CcdIkSolver> solver = Chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 1.2f, 0});
    const float remaining = solver->Solve();
    const float measured = Vector3::Distance(Bone(solver, 2)->get_position(), Vector3{1, 1.2f, 0});
    EXPECT_LE(measured, 0.1f);
    EXPECT_FLOAT_EQ(remaining, measured);
    EXPECT_LT(solver->m_StepCount, CcdIkSolver::kMaxSteps) << "it stopped once close enough";
    EXPECT_NEAR(Vector3::Distance(Bone(solver, 1)->get_position(), Bone(solver, 0)->get_position()), 1.0f, 1e-4f)
        << "turns keep the bones' lengths";
}

TEST_F(CcdIkSolverTest, TheSameChainSolvesToTheSameBitsOnEveryRun)
{
    std::vector<float> first;
    for (int run = 0; run < 3; ++run)
    {
        // A chain bent in all three dimensions, with damping on, so the arithmetic of each axis
        // takes part.
        Ref<CcdIkSolver> solver = Chain({{0, 0, 0}, {0.5f, 0.2f, 0}, {1.1f, 0.1f, 0.3f}, {1.6f, 0, 0}}, {0.3f, 1.1f, 0.7f});
        solver->dampen = true;
        std::vector<float> values{solver->Solve()};
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector3 p = Bone(solver, i)->get_position();
            const Quaternion q = Bone(solver, i)->get_localRotation();
            // Seven floats for each of four bones plus the returned distance, 29 in all.
            values.insert(values.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        if (run == 0)
            first = values;
        else
            EXPECT_EQ(std::memcmp(values.data(), first.data(), first.size() * sizeof(float)), 0) << "run " << run;
    }
}

TEST_F(CcdIkSolverTest, AnEmptyChainOrAJointWithoutLimitsLogsOneErrorAndTurnsNothing)
{
    {
        Ref<CcdIkSolver> solver = Chain({}, {1, 0, 0});
        LogCapture log;
        EXPECT_EQ(solver->Solve(), 0.0f);
        // An assertion that stops the test, because the next line indexes the first entry.
        ASSERT_EQ(log.GetEntries().size(), 1u);
        EXPECT_NE(std::string(log.GetEntries()[0].message.c_str()).find("'arm'"), std::string::npos);
        EXPECT_EQ(solver->m_StepCount, 0);
    }
    // The block above has closed its log capture, so the one below sees only this chain's
    // messages.
    Ref<CcdIkSolver> solver = Chain({{0, 0, 0}, {1, 0, 0}}, {0, 1, 0});
    (*solver->joints)[0]->limits = nullptr;
    LogCapture log;
    EXPECT_EQ(solver->Solve(), 0.0f);
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_NE(std::string(log.GetEntries()[0].message.c_str()).find("joint 0"), std::string::npos);
    // The target lies above the chain, so any turn toward it would have lifted this bone off y =
    // 0.
    EXPECT_EQ(Bone(solver, 1)->get_position().y, 0.0f) << "nothing turned";
}
} // namespace PluginsTests
