#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace ScriptRuntime;
using ScriptRuntimeTests::Node;
using ScriptRuntimeTests::RuntimeTest;

class RefCompareExchangeTest : public RuntimeTest
{
};

namespace
{
int32_t CountOf(const Ref<Node>& ref)
{
    return GetReferenceCount(ref.GetObject());
}

std::atomic<int32_t> g_Calls{0};
void CountCall()
{
    g_Calls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

TEST_F(RefCompareExchangeTest, MatchingComparandStoresValueAndPassesTheOldCountToTheResult)
{
    Ref<Node> a = New<Node>(1);
    Ref<Node> b = New<Node>(2);
    Ref<Node> field = a;
    ASSERT_EQ(CountOf(a), 2);
    {
        Ref<Node> previous = CompareExchange(field, b, a);
        EXPECT_EQ(previous.Get(), a.Get());
        EXPECT_EQ(field.Get(), b.Get());
        EXPECT_EQ(CountOf(b), 2); // b and the field
        EXPECT_EQ(CountOf(a), 2); // a and the result (the field's count passed over)
    }
    EXPECT_EQ(CountOf(a), 1);
    EXPECT_EQ(CountOf(b), 2);
}

TEST_F(RefCompareExchangeTest, OtherComparandLeavesFieldAndCountsAsTheyWere)
{
    Ref<Node> a = New<Node>(1);
    Ref<Node> b = New<Node>(2);
    Ref<Node> c = New<Node>(3);
    Ref<Node> field = a;
    {
        Ref<Node> seen = CompareExchange(field, b, c);
        EXPECT_EQ(seen.Get(), a.Get()); // what the field holds
        EXPECT_EQ(field.Get(), a.Get());
        EXPECT_EQ(CountOf(a), 3); // a, the field and the result
    }
    EXPECT_EQ(CountOf(a), 2);
    EXPECT_EQ(CountOf(b), 1); // the tentative count on the value was returned
    EXPECT_EQ(CountOf(c), 1);
}

TEST_F(RefCompareExchangeTest, NullStatesExchangeLikeAnyReference)
{
    Ref<Node> a = New<Node>(1);
    Ref<Node> field;
    EXPECT_TRUE(CompareExchange(field, a, Ref<Node>()).IsNull()); // null comparand on a null field: stored
    EXPECT_EQ(field.Get(), a.Get());
    EXPECT_EQ(CountOf(a), 2);
    EXPECT_EQ(CompareExchange(field, Ref<Node>(), Ref<Node>()).Get(), a.Get()); // not null any more: kept
    EXPECT_EQ(CountOf(a), 2);
    EXPECT_EQ(CompareExchange(field, Ref<Node>(), a).Get(), a.Get()); // cleared
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(CountOf(a), 1);

    const int32_t destroyed = Node::s_Destroyed;
    field = a;
    a = nullptr;
    CompareExchange(field, Ref<Node>(), field.LoadAtomic()); // the field held the last count
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}

// Threads that combine delegates into one field through a compare-exchange loop lose none of them.
TEST_F(RefCompareExchangeTest, ConcurrentDelegateCombinesLoseNoDelegate)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 150;
    Ref<System::Action<>> field;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                AttachCurrentThread();
                for (int i = 0; i < kPerThread; ++i)
                {
                    Ref<System::Action<>> added = System::Action<>::Static<&CountCall>();
                    Ref<System::Action<>> current = field.LoadAtomic();
                    for (;;)
                    {
                        Ref<System::Action<>> combined = Ref<System::Action<>>::FromObject(
                            System::Delegate::Combine(current.Get(), added.Get()).GetObject());
                        Ref<System::Action<>> seen = CompareExchange(field, combined, current);
                        if (seen.GetObject() == current.GetObject())
                            break;
                        current = std::move(seen);
                    }
                }
                DrainDeferredReleases();
            });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_FALSE(field.IsNull());
    EXPECT_EQ(field->GetInvocationCount(), kThreads * kPerThread);
    g_Calls = 0;
    field->Invoke();
    EXPECT_EQ(g_Calls.load(), kThreads * kPerThread);
    EXPECT_EQ(GetReferenceCount(field.GetObject()), 1); // the field's count only
}

// Threads that swap objects into one field and free what they swapped out at once (their own safe
// point) never count an object after it died: reading the field and counting what it holds is one
// step for every other thread.
TEST_F(RefCompareExchangeTest, SwappedOutObjectsFreedAtOnceAreNeverCountedByOtherThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 3000;
    Ref<System::Action<>> field = System::Action<>::Static<&CountCall>();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                AttachCurrentThread();
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                for (int i = 0; i < kPerThread; ++i)
                {
                    Ref<System::Action<>> seen = field.LoadAtomic();
                    for (;;)
                    {
                        Ref<System::Action<>> previous =
                            CompareExchange(field, System::Action<>::Static<&CountCall>(), seen);
                        if (previous.GetObject() == seen.GetObject())
                            break;
                        seen = std::move(previous);
                    }
                    seen = nullptr;
                    DrainDeferredReleases();
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    DrainDeferredReleases();
    EXPECT_EQ(GetReferenceCount(field.GetObject()), 1);
    g_Calls = 0;
    field->Invoke();
    EXPECT_EQ(g_Calls.load(), 1);
}

// Threads that make the first array of a class at once share one array class record (a spare one
// would be unreachable and leak).
TEST(Class, ThreadsRacingForAnArrayClassShareOneRecord)
{
    ScriptRuntimeTests::EnsureRuntime();
    Class* element = ClassOf<ScriptRuntimeTests::Outer::Inner>();
    constexpr int kThreads = 4;
    Class* seen[kThreads] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                seen[t] = element->GetArrayClass(1);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (Class* arrayClass : seen)
        EXPECT_EQ(arrayClass, seen[0]);
    EXPECT_EQ(element->GetArrayClass(1), seen[0]);
}
