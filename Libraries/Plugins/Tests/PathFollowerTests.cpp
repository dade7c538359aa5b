// The path follower on an object in a scene, one frame at a time: a point at the object's x and z
// reached in the first frame, height never compared, the empty list, the caller's list reversed, the
// listener's start and finish in order, and a walk without a listener.
#include "Libraries/Plugins/Tests/FollowerTestScripts.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::PathFollower;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using PointList = System::Collections::Generic::List<Vector3>;

class PathFollowerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static void SetUpTestSuite()
    {
        RegisterFollowerTestScriptsOnce();
    }
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Time = ::Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
    }
    void TearDown() override
    {
        for (const Ref<GameObject>& object : m_Objects)
            QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        ScriptAPIFixture::TearDown();
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Time);
    }
    // One frame of the given length, then the follower's step.
    void Frame(const Ref<PathFollower>& follower, double seconds)
    {
        m_Clock.Advance(seconds);
        m_Time->Update();
        follower->Update();
    }
    Ref<PathFollower> Follower(Vector3 position)
    {
        Ref<GameObject> owner = ScriptRuntime::New<GameObject>(System::String::FromUtf8("mover"));
        m_Objects.push_back(owner);
        owner->get_transform()->set_position(position);
        return owner->AddComponent<PathFollower>();
    }
    static Ref<PointList> List(const std::vector<Vector3>& points)
    {
        Ref<PointList> list = ScriptRuntime::New<PointList>();
        for (const Vector3& p : points)
            list->Add(p);
        return list;
    }
    static Vector3 Position(const Ref<PathFollower>& follower) { return follower->get_transform()->get_position(); }

    std::vector<Ref<GameObject>> m_Objects;
    FakeLoopClock m_Clock;
    TimeManager* m_Time = nullptr;
};

// The follower and the mouse ray suites both ask for the test classes: asking again registers nothing.
TEST_F(PathFollowerTest, AskingForTheTestScriptsAgainRegistersNoClassTwice)
{
    LogCapture log;
    RegisterFollowerTestScriptsOnce();
    for (const CapturedLogEntry& entry : log.GetEntries())
        ADD_FAILURE() << entry.message.c_str();
}

TEST_F(PathFollowerTest, APointUnderOrOverTheObjectIsReachedInTheFirstFrame)
{
    // Only x and z are compared: a point at the same place, one far below and one far above.
    for (const float height : {0.0f, -5.0f, 7.0f})
    {
        Ref<PathFollower> follower = Follower({2, 1, 3});
        Ref<RecordingFollowerListener> listener = ScriptRuntime::New<RecordingFollowerListener>();
        follower->StartPath(List({{2.005f, height, 3}}), listener);
        EXPECT_EQ(follower->moving, 1);
        EXPECT_EQ(listener->calls, "started ");
        Frame(follower, 0.1);
        const Vector3 at = Position(follower);
        EXPECT_FLOAT_EQ(at.x, 2.005f);
        EXPECT_FLOAT_EQ(at.y, height + PathFollower::kHover);
        EXPECT_FLOAT_EQ(at.z, 3.0f);
        EXPECT_EQ(follower->moving, 0);
        EXPECT_EQ(follower->index, -1);
        EXPECT_EQ(listener->calls, "started finished ");
        Frame(follower, 0.1);
        EXPECT_EQ(listener->calls, "started finished ") << "a finished walk stays finished";
    }
}

TEST_F(PathFollowerTest, AnEmptyListReportsTheStartThenTheFinish)
{
    Ref<PathFollower> follower = Follower({0, 0, 0});
    Ref<RecordingFollowerListener> listener = ScriptRuntime::New<RecordingFollowerListener>();
    follower->StartPath(List({}), listener);
    EXPECT_EQ(listener->calls, "started ");
    Frame(follower, 0.1);
    EXPECT_EQ(listener->calls, "started finished ");
    EXPECT_EQ(follower->moving, 0);
    EXPECT_EQ(follower->index, -1);
    EXPECT_FLOAT_EQ(Position(follower).y, 0.0f);
}

TEST_F(PathFollowerTest, TheCallersListIsWalkedReversed)
{
    Ref<PathFollower> follower = Follower({0, 0, 0});
    // Routes come from the goal back to the mover.
    Ref<PointList> route = List({{2, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    follower->StartPath(route, nullptr);
    EXPECT_TRUE(follower->path == route);
    ASSERT_EQ(route->Count(), 3);
    EXPECT_FLOAT_EQ((*route)[0].x, 0.0f);
    EXPECT_FLOAT_EQ((*route)[1].x, 1.0f);
    EXPECT_FLOAT_EQ((*route)[2].x, 2.0f);
    // Without a listener the walk goes on as ever: the first point is under the mover, so the leg to
    // the second starts from 0.5 above the first.
    Frame(follower, 0.1);
    EXPECT_EQ(follower->moving, 1);
    EXPECT_EQ(follower->index, 1);
    EXPECT_FLOAT_EQ(follower->legStart.y, PathFollower::kHover);
    EXPECT_FLOAT_EQ(follower->legStart.x, 0.0f);
    // Each frame covers a share of the leg: the mover heads for 0.5 above the second point.
    const float firstStep = Position(follower).x;
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, 1.0f);
    EXPECT_FLOAT_EQ(Position(follower).y, PathFollower::kHover);
    for (int32_t frame = 0; frame < 200 && follower->moving == 1; ++frame)
        Frame(follower, 0.1);
    EXPECT_EQ(follower->moving, 0);
    EXPECT_FLOAT_EQ(Position(follower).x, 2.0f);

    // The same walk with a listener moves exactly as far in its first frame.
    Ref<PathFollower> heard = Follower({0, 0, 0});
    heard->StartPath(List({{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}), ScriptRuntime::New<RecordingFollowerListener>());
    Frame(heard, 0.1);
    Ref<PathFollower> again = Follower({0, 0, 0});
    again->StartPath(List({{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}), nullptr);
    Frame(again, 0.1);
    EXPECT_FLOAT_EQ(Position(heard).x, Position(again).x);
}

TEST_F(PathFollowerTest, EachPointReachedIsPassedOnToTheNext)
{
    Ref<PathFollower> follower = Follower({0, 0, 0});
    Ref<RecordingFollowerListener> listener = ScriptRuntime::New<RecordingFollowerListener>();
    follower->StartPath(List({{0, 0, 0}, {0, 2, 0}}), listener);
    // Both points share x and z, so each frame reaches one: first (0, 2, 0), then (0, 0, 0).
    Frame(follower, 0.1);
    EXPECT_EQ(follower->index, 1);
    EXPECT_FLOAT_EQ(follower->legStart.y, 2.0f + PathFollower::kHover);
    EXPECT_EQ(listener->calls, "started ");
    Frame(follower, 0.1);
    EXPECT_FLOAT_EQ(Position(follower).y, PathFollower::kHover);
    EXPECT_EQ(listener->calls, "started finished ");
    // A new walk starts over on its own list.
    follower->StartPath(List({{0, 0, 0}}), listener);
    EXPECT_EQ(follower->index, 0);
    EXPECT_EQ(follower->moving, 1);
}
} // namespace PluginsTests
