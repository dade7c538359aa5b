// The scene gate's one-shot callback: run once before the first load of a frame and cleared; kept, with
// the load left out, when it raises. The scene target's previous value.
#include "Game/Session/SceneLoadGate.h"
#include "Game/Session/Tests/SceneLoadRecorder.h"
#include "ScriptAPI/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::SceneLoadGate;
using Brenvik::SceneTarget;
using ScriptRuntime::Ref;

namespace SceneLoadGateTests
{
// Can be bound during static initialisation in any order, because Requests builds its list on the
// first call.
std::vector<LoadRequest>& s_Requests = SceneLoadRecorder::Requests();

class SceneLoadGateTest : public ::testing::Test
{
public:
    // The callback is static and one test leaves it set on purpose; without this it would run in a
    // later test, and it may refer to locals that are gone.
    void TearDown() override { SceneLoadGate::beforeSceneLoad = Ref<System::Action<>>(); }

    // Installs the recording hooks for the length of each test and starts with an empty list.
    SceneLoadRecorder m_Loads;
};

TEST_F(SceneLoadGateTest, OfTwoLoadsInOneFrameOnlyTheFirstRunsTheCallback)
{
    int calls = 0;
    // A start value that the expected 0 cannot be confused with, should the callback not run.
    size_t requestsBefore = 99;
    SceneLoadGate::add_BeforeSceneLoad(System::Action<>::FromLambda([&] {
        ++calls;
        // Taken inside the callback: 0 shows that not even the first load had been requested.
        requestsBefore = s_Requests.size();
    }));
    SceneLoadGate::LoadScene(System::String::FromUtf8("Main"), true);
    // No frame passes between the two calls, so this load finds the callback already cleared.
    SceneLoadGate::LoadScene(System::String::FromUtf8("Other"), true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(requestsBefore, 0u) << "the callback runs before the load is asked for";
    EXPECT_TRUE(SceneLoadGate::beforeSceneLoad.IsNull());
    // Asserted, because the lines below index the list.
    ASSERT_EQ(s_Requests.size(), 2u);
    EXPECT_EQ(s_Requests[0].name, "Main");
    EXPECT_EQ(s_Requests[1].name, "Other");
    for (const LoadRequest& request : s_Requests)
    {
        EXPECT_EQ(request.buildIndex, -1);
        EXPECT_EQ(request.mode, static_cast<int32_t>(QuarnEngine::SceneManagement::LoadSceneMode::Single));
        EXPECT_FALSE(request.mustCompleteNextFrame);
    }
}

TEST_F(SceneLoadGateTest, LoadAtOnceAsksForTheSceneInTheNextFrame)
{
    // Nothing loads here, so the engine's answer (the scene loaded last) raises; the request is what counts.
    try
    {
        // Passing false here must show up as mustCompleteNextFrame being true in the request,
        // which is recorded before the exception.
        SceneLoadGate::LoadScene(System::String::FromUtf8("Main"), false);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
    }
    ASSERT_EQ(s_Requests.size(), 1u);
    EXPECT_EQ(s_Requests[0].name, "Main");
    EXPECT_TRUE(s_Requests[0].mustCompleteNextFrame);
}

TEST_F(SceneLoadGateTest, RaisingCallbackIsKeptAndTheSceneIsNotLoaded)
{
    SceneLoadGate::add_BeforeSceneLoad(System::Action<>::FromLambda([] { ScriptRuntime::ThrowNullReference(); }));
    // The exception reaches the caller, and the two checks below show that it also stopped the
    // clearing and the load.
    EXPECT_THROW(SceneLoadGate::LoadScene(System::String::FromUtf8("Main"), true), ScriptRuntime::ManagedException);
    EXPECT_FALSE(SceneLoadGate::beforeSceneLoad.IsNull());
    EXPECT_TRUE(s_Requests.empty()) << "no load was asked for";
}

TEST(SceneTarget, PreviousKeepsTheValueBeforeTheLastChange)
{
    Ref<SceneTarget> target = ScriptRuntime::New<SceneTarget>();
    // A new target has 3 for both values.
    EXPECT_EQ(target->get_Current(), 3);
    EXPECT_EQ(target->get_Previous(), 3);
    target->set_Current(2);
    // Repeating 2 must not push 2 into the previous value, which stays 3; only the change to 1
    // below makes it 2.
    target->set_Current(2);
    EXPECT_EQ(target->get_Current(), 2);
    EXPECT_EQ(target->get_Previous(), 3) << "the same value again changes nothing";
    target->set_Current(1);
    EXPECT_EQ(target->get_Previous(), 2);
}
} // namespace SceneLoadGateTests
} // namespace GameTests
