#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ScriptRuntime;
using ScriptRuntimeTests::Node;

class HeapTest : public ScriptRuntimeTests::RuntimeTest
{
};

TEST_F(HeapTest, FreshObjectsLiveUntilTheDrain)
{
    int32_t destroyed = Node::s_Destroyed;
    System::Object* fresh = AllocateObject(ClassOf<Node>()); // nothing counts it
    ASSERT_NE(fresh, nullptr);
    System::String* text = NewStringFromUtf8("made for the engine", 19);
    ASSERT_NE(text, nullptr);
    EXPECT_GE(GetDeferredReleaseCount(), 2u);
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    EXPECT_EQ(text->GetLength(), 19);
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
    EXPECT_EQ(GetDeferredReleaseCount(), 0u);
}

TEST_F(HeapTest, AStoredFreshObjectSurvivesTheDrain)
{
    int32_t destroyed = Node::s_Destroyed;
    Ref<Node> parent = New<Node>(1);
    parent->m_Any = Ref<System::Object>::FromObject(AllocateObject(ClassOf<Node>()));
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    parent->m_Any = nullptr; // the last reference: dies at the next safe point, not here
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}

TEST_F(HeapTest, NothingIsDestroyedInsideAScriptCallOrScope)
{
    int32_t destroyed = Node::s_Destroyed;
    {
        SafePointScope scope;
        Ref<Node> node = New<Node>(1);
        node = nullptr;
        EXPECT_EQ(DrainDeferredReleases(), 0u); // not a safe point
        EXPECT_EQ(Node::s_Destroyed, destroyed);
    }
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}

TEST_F(HeapTest, AScopeOpenedBeforeTheThreadUsedTheRuntimeHoldsToo)
{
    const int32_t destroyed = Node::s_Destroyed;
    int32_t destroyedInside = -1;
    std::thread fresh([&] {
        {
            SafePointScope scope; // the thread's first runtime call makes its state
            Ref<Node> node = New<Node>(1);
            node = nullptr;
            DrainDeferredReleases();
            destroyedInside = Node::s_Destroyed - destroyed;
        }
        DrainDeferredReleases();
    });
    fresh.join();
    EXPECT_EQ(destroyedInside, 0);
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}

TEST_F(HeapTest, ObjectDestroyedDuringItsOwnMethodSurvivesTheCall)
{
    Sample::Mover::s_Registry = New<Sample::Mover>();
    System::Object* mover = Sample::Mover::s_Registry.GetObject();
    GCHandleNumber weak = NewWeakHandle(mover);
    Method* leave = ClassOf<Sample::Mover>()->FindMethod("LeaveRegistry", 0);
    System::Exception* exception = nullptr;
    InvokeMethod(leave, mover, nullptr, nullptr, &exception); // drops the only reference while it runs
    EXPECT_EQ(exception, nullptr);
    EXPECT_TRUE(Sample::Mover::s_Registry.IsNull());
    ASSERT_EQ(GetHandleTarget(weak), mover); // still alive after the call, until the safe point
    EXPECT_EQ(static_cast<Sample::Mover*>(mover)->GetUpdateCount(), -1);
    DrainDeferredReleases();
    EXPECT_EQ(GetHandleTarget(weak), nullptr);
    FreeHandle(weak);
}

TEST_F(HeapTest, LongChainsAreFreedWithoutDeepRecursion)
{
    int32_t destroyed = Node::s_Destroyed;
    {
        Ref<Node> head = New<Node>(0);
        Node* tail = head.Get();
        for (int32_t i = 1; i < 100000; ++i)
        {
            tail->m_Next = New<Node>(i);
            tail = tail->m_Next.Get();
        }
    }
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 100000);
}

TEST_F(HeapTest, AnObjectWhoseCountsWaitForOneDrainDiesOnceAtTheLastOfThem)
{
    // Counts of one object deferred together, between other objects' last counts, in fewer and in more
    // entries than a drain decides on at a time; biased to this thread or made on another one.
    struct Case
    {
        const char* what;
        bool madeElsewhere;
        int counts;
    };
    for (const Case& c : {Case{"made here, two counts", false, 2}, Case{"made here, 150 counts", false, 150},
                          Case{"made elsewhere, two counts", true, 2}, Case{"made elsewhere, 150 counts", true, 150}})
    {
        SCOPED_TRACE(c.what);
        DrainDeferredReleases();
        const int32_t destroyed = Node::s_Destroyed;
        Ref<Node> node;
        if (c.madeElsewhere)
            std::thread(
                [&]
                {
                    AttachCurrentThread();
                    node = New<Node>(1);
                })
                .join();
        else
            node = New<Node>(1);
        System::Object* object = node.GetObject();
        GCHandleNumber weak = NewWeakHandle(object);
        for (int i = 0; i < c.counts; ++i)
        {
            KeepUntilSafePoint(object);
            New<Node>(2); // dies in the same drain
        }
        node = nullptr;
        EXPECT_EQ(Node::s_Destroyed, destroyed);
        DrainDeferredReleases();
        EXPECT_EQ(Node::s_Destroyed, destroyed + 1 + c.counts);
        EXPECT_EQ(GetHandleTarget(weak), nullptr);
        EXPECT_EQ(GetDeferredReleaseCount(), 0u);
        FreeHandle(weak);
    }
}

TEST_F(HeapTest, HeapStatisticsFollowLiveObjects)
{
    HeapStatistics before = GetHeapStatistics();
    Ref<Node> node = New<Node>(1);
    HeapStatistics during = GetHeapStatistics();
    EXPECT_EQ(during.liveObjects, before.liveObjects + 1);
    EXPECT_EQ(during.liveBytes, before.liveBytes + static_cast<int64_t>(sizeof(Node) + 16));
    EXPECT_EQ(during.trackedObjects, before.trackedObjects + 1); // Node has traced fields
    EXPECT_EQ(during.allocatedObjects, before.allocatedObjects + 1);
    node = nullptr;
    DrainDeferredReleases();
    EXPECT_EQ(GetHeapStatistics().liveObjects, before.liveObjects);
    EXPECT_EQ(GetHeapStatistics().liveBytes, before.liveBytes);
    EXPECT_EQ(GetHeapStatistics().allocatedObjects, before.allocatedObjects + 1); // freeing does not lower it
}

TEST_F(HeapTest, ObjectsOfOtherThreadsDieAtThatThreadsSafePoints)
{
    int32_t destroyed = Node::s_Destroyed;
    Ref<Node> shared = New<Node>(1);
    std::thread worker(
        [&]
        {
            EXPECT_FALSE(IsCurrentThreadAttached());
            AttachCurrentThread();
            EXPECT_TRUE(IsCurrentThreadAttached());
            EXPECT_FALSE(IsMainThread());
            Ref<Node> local = shared;
            shared = nullptr; // the worker now holds the last reference
            local = nullptr;  // moves to the worker's deferred list
            EXPECT_EQ(GetDeferredReleaseCount(), 1u);
            DrainDeferredReleases();
        });
    worker.join();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
    EXPECT_TRUE(IsCurrentThreadAttached()); // the main thread counts as attached
    EXPECT_TRUE(IsMainThread());
}

TEST_F(HeapTest, ObjectsFreedOnAnotherThreadLeaveTheStatisticsWholeWhenTheThreadEnds)
{
    // Blocks go to the freeing thread's cache and each thread keeps its own share of the live
    // counts: both must come out right when objects die away from the thread that made them.
    DrainDeferredReleases();
    const HeapStatistics before = GetHeapStatistics();
    const int32_t destroyed = Node::s_Destroyed;
    constexpr int kObjects = 200;
    Ref<System::Array<Node>> madeHere = System::Array<Node>::New(kObjects);
    for (int i = 0; i < kObjects; ++i)
        (*madeHere)[i] = New<Node>(i);
    Ref<System::Array<Node>> madeThere;
    std::thread worker(
        [&]
        {
            AttachCurrentThread();
            Ref<System::Array<Node>> mine = System::Array<Node>::New(kObjects);
            for (int i = 0; i < kObjects; ++i)
                (*mine)[i] = New<Node>(i);
            madeThere = mine;
            Ref<System::Array<Node>> taken = std::move(madeHere);
            taken = nullptr;
            mine = nullptr;
            DrainDeferredReleases(); // the main thread's nodes die here
        });
    worker.join();
    EXPECT_EQ(Node::s_Destroyed, destroyed + kObjects);
    for (int i = 0; i < kObjects; ++i)
        EXPECT_EQ((*madeThere)[i]->m_Id, i); // the worker's objects stay whole
    madeThere = nullptr;
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 2 * kObjects);
    for (int round = 0; round < 2; ++round) // blocks freed here come back zeroed and whole
    {
        Ref<Node> again = New<Node>(7);
        EXPECT_EQ(again->m_Id, 7);
        EXPECT_EQ(again->m_Any.GetObject(), nullptr);
        again = nullptr;
        DrainDeferredReleases();
    }
    EXPECT_EQ(GetHeapStatistics().liveObjects, before.liveObjects);
    EXPECT_EQ(GetHeapStatistics().liveBytes, before.liveBytes);
}

// Makes nodes on the calling thread until every block of freed came back or limit nodes were made;
// answers how many of freed came back.
size_t CountBlocksHandedOutAgain(const std::set<const void*>& freed, size_t limit)
{
    std::vector<Ref<Node>> kept;
    std::set<const void*> seen;
    for (size_t i = 0; i < limit && seen.size() < freed.size(); ++i)
    {
        kept.push_back(New<Node>(0));
        if (freed.count(kept.back().Get()) != 0)
            seen.insert(kept.back().Get());
    }
    kept.clear();
    DrainDeferredReleases();
    return seen.size();
}

TEST_F(HeapTest, EveryBlockOfAnotherThreadsObjectsDyingInOneDrainIsHandedOutAgain)
{
    // The drain frees what it destroys a batch at a time (one bitmap word of the maker's slab at once):
    // no block may stay taken, whether the maker still runs (it finds them in its slabs) or ended (its
    // slabs go to the next thread that makes objects of their size).
    constexpr int kObjects = 200; // three full batches and part of a fourth
    constexpr size_t kLimit = 100000;
    for (const bool makerEnds : {false, true})
    {
        SCOPED_TRACE(makerEnds ? "the maker ended before the drain" : "the maker runs during the drain");
        DrainDeferredReleases();
        const int32_t destroyed = Node::s_Destroyed;
        std::vector<Ref<Node>> made;
        std::set<const void*> blocks;
        std::atomic<bool> ready{false};
        std::atomic<bool> drained{false};
        size_t returned = 0;
        std::thread maker(
            [&]
            {
                AttachCurrentThread();
                for (int i = 0; i < kObjects; ++i)
                {
                    made.push_back(New<Node>(i));
                    blocks.insert(made.back().Get());
                }
                ready.store(true, std::memory_order_release);
                if (makerEnds)
                    return;
                while (!drained.load(std::memory_order_acquire))
                    std::this_thread::yield();
                returned = CountBlocksHandedOutAgain(blocks, kLimit);
            });
        while (!ready.load(std::memory_order_acquire))
            std::this_thread::yield();
        if (makerEnds)
            maker.join();
        made.clear(); // the last counts move to this thread's deferred list
        DrainDeferredReleases();
        EXPECT_EQ(Node::s_Destroyed, destroyed + kObjects);
        drained.store(true, std::memory_order_release);
        if (makerEnds)
            std::thread(
                [&]
                {
                    AttachCurrentThread();
                    returned = CountBlocksHandedOutAgain(blocks, kLimit);
                })
                .join();
        else
            maker.join();
        EXPECT_EQ(returned, blocks.size());
    }
}

TEST_F(HeapTest, ACollectionLeavesObjectsDyingOnAnotherThreadToThatThread)
{
    // A drain that took an object's last count destroys it a moment later, once the collector's registry
    // is free again: a collection meanwhile finds it held by nothing and must not destroy it a second time.
    DrainDeferredReleases();
    const int32_t destroyed = Node::s_Destroyed;
    constexpr int kRounds = 40;
    constexpr int kObjects = 50;
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            AttachCurrentThread();
            for (int round = 0; round < kRounds; ++round)
            {
                for (int i = 0; i < kObjects; ++i)
                    New<Node>(i); // held by the deferred list alone
                DrainDeferredReleases();
            }
            done.store(true, std::memory_order_release);
        });
    while (!done.load(std::memory_order_acquire))
        CollectGarbage();
    worker.join();
    EXPECT_EQ(Node::s_Destroyed, destroyed + kRounds * kObjects);
}

// A drain marks what dies with one atomic operation only where another thread may change its flags
// meanwhile (in the collector's registry, or with weak handles). Whatever it holds and whoever made it
// (this thread, a thread running through the drain's rounds, one that ended), an object whose last
// count a drain takes dies once there, with what it holds, its weak handles reading null after it.
TEST_F(HeapTest, AnObjectDiesOnceAtTheDrainTakingItsLastCountWhateverItHoldsAndWhoeverMadeIt)
{
    using MovedEvent = System::Action<int32_t>;
    enum class Maker
    {
        kThisThread,
        kRunningThread,
        kEndedThread,
    };
    struct Case
    {
        const char* name;
        bool lambda; // an untraced delegate holding a node, or a traced node
        bool weak;
        Maker maker;
    };
    const Case cases[] = {
        {"a lambda delegate", true, false, Maker::kThisThread},
        {"a lambda delegate with a weak handle", true, true, Maker::kThisThread},
        {"a node", false, false, Maker::kThisThread},
        {"a node with a weak handle", false, true, Maker::kThisThread},
        {"a running thread's lambda delegate", true, false, Maker::kRunningThread},
        {"a running thread's lambda delegate with a weak handle", true, true, Maker::kRunningThread},
        {"a running thread's node with a weak handle", false, true, Maker::kRunningThread},
        {"an ended thread's lambda delegate", true, false, Maker::kEndedThread},
        {"an ended thread's node with a weak handle", false, true, Maker::kEndedThread},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrainDeferredReleases();
        const int32_t destroyed = Node::s_Destroyed;
        const HeapStatistics before = GetHeapStatistics();
        Ref<System::Object> made;
        const auto make = [&]
        {
            Ref<Node> node = New<Node>(3);
            made = c.lambda ? Ref<System::Object>(MovedEvent::FromLambda([node](int32_t) {})) : Ref<System::Object>(node);
            DrainDeferredReleases(); // the maker's own first counts
        };
        std::atomic<bool> ready{false};
        std::atomic<bool> drained{false};
        std::thread maker;
        if (c.maker == Maker::kThisThread)
            make();
        else
        {
            maker = std::thread(
                [&]
                {
                    AttachCurrentThread();
                    make();
                    ready.store(true, std::memory_order_release);
                    while (c.maker == Maker::kRunningThread && !drained.load(std::memory_order_acquire))
                        std::this_thread::yield();
                });
            while (!ready.load(std::memory_order_acquire))
                std::this_thread::yield();
            if (c.maker == Maker::kEndedThread)
                maker.join();
        }
        const GCHandleNumber weak = c.weak ? NewWeakHandle(made.GetObject()) : 0;
        made = nullptr;
        EXPECT_EQ(Node::s_Destroyed, destroyed);
        DrainDeferredReleases();
        drained.store(true, std::memory_order_release);
        if (maker.joinable())
            maker.join();
        EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
        if (c.weak)
        {
            EXPECT_EQ(GetHandleTarget(weak), nullptr);
            FreeHandle(weak);
        }
        const HeapStatistics after = GetHeapStatistics();
        EXPECT_EQ(after.liveObjects, before.liveObjects);
        EXPECT_EQ(after.trackedObjects, before.trackedObjects);
    }
}

TEST(HeapDeathTest, ScriptObjectOnTheStackIsRefused)
{
    ScriptRuntimeTests::EnsureRuntime();
    // The child's report goes to its standard errors, which the death test reads (and keeps from the log).
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            ScriptRuntimeTests::EnsureRuntime();
            Node onStack;
            (void)onStack;
        },
        "A script object was constructed outside the managed heap");
}

TEST_F(HeapTest, TheRegistryStaysWholeWhileThreadsMakeAndFreeEachOthersObjectsAndCyclesCrossTheirParts)
{
    // Each thread registers into a part of its own; an object freed on another thread leaves its maker's
    // part, which may be squeezing meanwhile, while the collector takes every part.
    DrainDeferredReleases();
    const HeapStatistics before = GetHeapStatistics();
    constexpr int kWorkers = 4;
    constexpr int kRounds = 6;
    constexpr int kObjects = 3000; // past the holes a part squeezes at
    using Batch = std::vector<Ref<System::Array<System::Object>>>;
    std::mutex mailLock;
    std::vector<Batch> mail(kWorkers); // guarded by mailLock: what worker w frees next
    std::atomic<int> finished{0};
    std::atomic<int> roundsDone{0};
    std::vector<Ref<Node>> ring(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(
            [&, w]
            {
                AttachCurrentThread();
                for (int round = 0; round < kRounds; ++round)
                {
                    Batch made;
                    for (int i = 0; i < kObjects; ++i)
                        made.push_back(System::Array<System::Object>::New(1)); // traced: registered
                    Batch taken;
                    {
                        std::lock_guard<std::mutex> lock(mailLock);
                        taken.swap(mail[w]);
                        Batch& next = mail[(w + 1) % kWorkers];
                        next.insert(next.end(), made.begin(), made.end());
                    }
                    made.clear();
                    taken.clear(); // a neighbour's objects leave its part here
                    DrainDeferredReleases();
                    roundsDone.fetch_add(1, std::memory_order_release);
                }
                ring[w] = New<Node>(w);
                finished.fetch_add(1, std::memory_order_release);
            });
    // A collection takes every part's lock: one a finished round, so that the workers, which need the
    // locks to register, are not starved by collections back to back.
    while (finished.load(std::memory_order_acquire) != kWorkers)
    {
        const int seen = roundsDone.load(std::memory_order_acquire);
        CollectGarbage();
        while (roundsDone.load(std::memory_order_acquire) == seen &&
               finished.load(std::memory_order_acquire) != kWorkers)
            std::this_thread::yield();
    }
    for (std::thread& worker : workers)
        worker.join();
    mail.clear();
    DrainDeferredReleases();
    EXPECT_EQ(GetHeapStatistics().trackedObjects, before.trackedObjects + kWorkers);

    // The workers' nodes, each in its maker's part, in one cycle: the collector finds it whole.
    const int32_t destroyed = Node::s_Destroyed;
    for (int w = 0; w < kWorkers; ++w)
        ring[w]->m_Next = ring[(w + 1) % kWorkers];
    ring.clear();
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    EXPECT_EQ(CollectGarbage().freed, kWorkers);
    EXPECT_EQ(Node::s_Destroyed, destroyed + kWorkers);
    const HeapStatistics after = GetHeapStatistics();
    EXPECT_EQ(after.trackedObjects, before.trackedObjects);
    EXPECT_EQ(after.liveObjects, before.liveObjects);
}
