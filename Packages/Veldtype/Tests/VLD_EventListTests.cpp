// The package's callback lists, object and list pools and tween runner.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_EventList.h"
#include "Packages/Veldtype/util/VLD_ObjectPool.h"
#include "Packages/Veldtype/util/VLD_TweenRunner.h"

#include <gtest/gtest.h>

#include <vector>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;

// The second callback multiplies by 10, so the recorded numbers tell who ran and in which order:
// calling with 2 gives 2, then 20.
TEST(VLD_EventList, ADoublyAddedCallbackRunsOnceAndOneRemovalRemovesIt)
{
    std::vector<int32_t> calls;
    Veldtype::VLD_EventList<int32_t> list;
    Ref<System::Action<int32_t>> first = System::Action<int32_t>::FromLambda([&](int32_t v) { calls.push_back(v); });
    Ref<System::Action<int32_t>> second = System::Action<int32_t>::FromLambda([&](int32_t v) { calls.push_back(10 * v); });
    list.Add(first);
    list.Add(second);
    list.Add(first);
    list.Call(2);
    EXPECT_EQ(calls, (std::vector<int32_t>{2, 20})) << "in subscription order, each once";
    // A separate callback object that matches neither entry.
    list.Remove(System::Action<int32_t>::FromLambda([](int32_t) {}));
    EXPECT_EQ(list.Count(), 2) << "removing one never added changes nothing";
    // Although it was added twice, one removal is enough, and calling with 3 leaves only the
    // second callback's 30.
    list.Remove(first);
    calls.clear();
    list.Call(3);
    EXPECT_EQ(calls, (std::vector<int32_t>{30}));
}

TEST(VLD_ObjectPool, AnEmptyPoolMakesAndCountsAndAReleasedItemComesBackUncounted)
{
    int32_t got = 0;
    using Item = System::Collections::Generic::List<int32_t>;
    // The get action counts the items handed out; the null means that nothing extra runs on
    // release.
    Veldtype::VLD_ObjectPool<Item> pool([&](const Ref<Item>&) { ++got; }, nullptr);
    Ref<Item> a = pool.Get();
    Ref<Item> b = pool.Get();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(pool.get_countAll(), 2);
    EXPECT_EQ(pool.get_countActive(), 2);
    pool.Release(a);
    // Of the two items made, one now waits in the pool. Handing it out again leaves the total at
    // 2, since only newly made items are counted there.
    EXPECT_EQ(pool.get_countInactive(), 1);
    EXPECT_EQ(pool.Get().Get(), a.Get());
    EXPECT_EQ(pool.get_countAll(), 2);
    // Two new items and one reused make three calls.
    EXPECT_EQ(got, 3) << "the get action runs on every item handed out";
}

TEST(VLD_ListPool, AReleasedListIsEmptiedAndHandedOutAgain)
{
    // The pool is reached through static calls and shared by all users of this element type, so
    // the test must give back what it takes.
    auto list = Veldtype::VLD_ListPool<int32_t>::Get();
    list->Add(4);
    Veldtype::VLD_ListPool<int32_t>::Release(list);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(Veldtype::VLD_ListPool<int32_t>::Get().Get(), list.Get());
    // The comparison above took the list out once more, so it is released a second time.
    Veldtype::VLD_ListPool<int32_t>::Release(list);
}

class TweenRunnerTest : public VeldtypeTest
{
};

TEST_F(TweenRunnerTest, ZeroDurationEndsAtOnceASecondTweenStopsTheFirstAndAnInactiveHostGetsTheEndValue)
{
    Ref<Veldtype::VLD_Text> host = Add<Veldtype::VLD_Text>("tween host");
    std::vector<float> values;
    // Braces zero the fields, so the duration is 0 until it is set further down.
    Veldtype::FloatTween tween{};
    tween.m_StartValue = 2.0f;
    tween.m_TargetValue = 4.0f;
    tween.AddOnChangedCallback(System::Action<float>::FromLambda([&](float v) { values.push_back(v); }));
    Veldtype::VLD_TweenRunner<Veldtype::FloatTween> runner;
    runner.Init(Ref<QuarnEngine::MonoBehaviour>(host.Get()));

    runner.StartTween(tween);
    EXPECT_EQ(values, (std::vector<float>{4.0f})) << "duration 0 applies the end value at the first step";

    // Without a target a tween ends at its first step without reading the frame time.
    Veldtype::FloatTween untargeted{};
    untargeted.m_Duration = 100.0f;
    runner.StartTween(untargeted);
    // Keeping this reference holds the first coroutine in memory, so the second cannot reuse its
    // address and the comparison below means something.
    const Ref<System::Collections::IEnumerator> first = runner.GetTween();
    ASSERT_FALSE(first.IsNull());
    runner.StartTween(untargeted);
    EXPECT_NE(runner.GetTween().Get(), first.Get()) << "the first tween was stopped for the second";
    runner.StopTween();
    EXPECT_TRUE(runner.GetTween().IsNull());

    values.clear();
    // With a duration of 100 a running tween would begin near 2, so an immediate 4 can come only
    // from the path for an inactive host.
    tween.m_Duration = 100.0f;
    host->get_gameObject()->SetActive(false);
    runner.StartTween(tween);
    EXPECT_EQ(values, (std::vector<float>{4.0f})) << "an inactive host applies the end value at once";
    EXPECT_TRUE(runner.GetTween().IsNull()) << "and starts no coroutine";
}
} // namespace VeldtypeTests
