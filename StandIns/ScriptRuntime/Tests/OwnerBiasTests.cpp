// The owner-biased counts: the main thread counts the objects it made with plain stores; any other
// thread that touches such an object's counts first moves them to the shared atomic count. These
// tests hand references between threads in every direction and check that no count is lost or
// doubled (an object dies exactly when its last reference goes, at the releasing thread's safe point).
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/OwnerBias.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

using namespace ScriptRuntime;
using ScriptRuntimeTests::Node;

class OwnerBiasTest : public ScriptRuntimeTests::RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        if (!IsBiasOwnerThread())
            GTEST_SKIP() << "no process-wide barrier here: every count is atomic";
    }
};

namespace
{
// Runs fn on a thread attached to the runtime that drains before it ends, and waits for it.
template <class Function> void OnWorker(Function&& fn)
{
    std::thread worker(
        [&]
        {
            AttachCurrentThread();
            fn();
            DrainDeferredReleases();
        });
    worker.join();
}
} // namespace

TEST_F(OwnerBiasTest, MainThreadCountsItsOwnObjectsWithoutTheSharedCount)
{
    Ref<Node> node = New<Node>(1);
    ASSERT_TRUE(IsOwnerBiased(node.GetObject()));
    {
        Ref<Node> copy = node;
        Ref<Node> another = copy;
        EXPECT_EQ(GetReferenceCount(node.GetObject()), 3);
        EXPECT_EQ(PrefixOf(node.GetObject())->refCount.load(), 0); // nothing on the atomic count
    }
    EXPECT_EQ(GetReferenceCount(node.GetObject()), 1);
    EXPECT_TRUE(IsOwnerBiased(node.GetObject()));

    const int32_t destroyed = Node::s_Destroyed;
    node = nullptr; // the last count goes to the deferred list, not to zero
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    EXPECT_EQ(DrainDeferredReleases(), 1u);
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}

// Engine-made objects pass through the deferred list before anything counts them; one that is kept
// must stay biased, or every later count of it would be atomic again.
TEST_F(OwnerBiasTest, AnObjectTheDrainKeepsStaysBiased)
{
    Ref<Node> kept = Ref<Node>::FromObject(AllocateObject(ClassOf<Node>()));
    DrainDeferredReleases();
    EXPECT_TRUE(IsOwnerBiased(kept.GetObject()));
    EXPECT_EQ(GetReferenceCount(kept.GetObject()), 1);
}

TEST_F(OwnerBiasTest, CountsFollowAReferenceHandedToAnotherThreadAndBack)
{
    const int32_t destroyed = Node::s_Destroyed;
    Ref<Node> node = New<Node>(1);
    Ref<Node> keep = node; // main holds two
    Ref<Node> returned;
    OnWorker(
        [&]
        {
            Ref<Node> taken = std::move(node); // the worker now holds a count main took
            Ref<Node> copy = taken;            // the worker's first count change moves the counts
            EXPECT_FALSE(IsOwnerBiased(taken.GetObject()));
            EXPECT_EQ(GetReferenceCount(taken.GetObject()), 3);
            returned = std::move(copy);
        });
    EXPECT_EQ(GetReferenceCount(keep.GetObject()), 2); // keep and returned (`taken` went with the worker)
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    returned = nullptr;
    keep = nullptr;
    EXPECT_EQ(DrainDeferredReleases(), 1u);
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}

// A count main took and moved away, released on the worker as the object's last reference: it dies
// at the worker's safe point, as with atomic counts.
TEST_F(OwnerBiasTest, LastReferenceReleasedOnAnotherThreadDiesAtThatThreadsSafePoint)
{
    const int32_t destroyed = Node::s_Destroyed;
    Ref<Node> node = New<Node>(1);
    size_t pendingOnWorker = 0;
    int32_t destroyedByWorkerDrain = 0;
    std::thread worker(
        [&, moved = std::move(node)]() mutable
        {
            AttachCurrentThread();
            moved = nullptr;
            pendingOnWorker = GetDeferredReleaseCount();
            destroyedByWorkerDrain = static_cast<int32_t>(DrainDeferredReleases());
        });
    worker.join();
    EXPECT_EQ(pendingOnWorker, 1u);
    EXPECT_EQ(destroyedByWorkerDrain, 1);
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
    EXPECT_EQ(DrainDeferredReleases(), 0u);
}

// A weak handle read on another thread of an object only main counts must find it alive (its shared
// count is 0 while it is biased).
TEST_F(OwnerBiasTest, WeakHandleReadOnAnotherThreadFindsABiasedTarget)
{
    Ref<Node> node = New<Node>(1);
    const GCHandleNumber handle = NewWeakHandle(node.GetObject());
    System::Object* seen = nullptr;
    int32_t countSeen = 0;
    OnWorker(
        [&]
        {
            seen = GetHandleTarget(handle);
            countSeen = seen != nullptr ? GetReferenceCount(seen) : 0;
        });
    EXPECT_EQ(seen, node.GetObject());
    EXPECT_EQ(countSeen, 2); // node, and the worker's until its safe point
    EXPECT_EQ(GetReferenceCount(node.GetObject()), 1);
    EXPECT_EQ(GetHandleTarget(handle), node.GetObject());
    node = nullptr;
    DrainDeferredReleases();
    EXPECT_EQ(GetHandleTarget(handle), nullptr);
    FreeHandle(handle);
}

TEST_F(OwnerBiasTest, CycleOfBiasedObjectsIsCollectedAndAHeldOneIsKept)
{
    const int32_t destroyed = Node::s_Destroyed;
    Ref<Node> held = New<Node>(1);
    {
        Ref<Node> a = New<Node>(2);
        Ref<Node> b = New<Node>(3);
        a->m_Next = b;
        b->m_Next = a;
        held->m_Next = held; // a cycle through itself, but held from outside
        ASSERT_TRUE(IsOwnerBiased(a.GetObject()));
    }
    CollectGarbage();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 2);
    EXPECT_EQ(GetReferenceCount(held.GetObject()), 2);
    held->m_Next = nullptr;
}

// The owner keeps changing counts while another thread gives the bias up: whichever side of the
// barrier each plain store falls on, every count arrives exactly once. Many objects, so the race
// window is hit; each object must end with exactly the counts still held and die when they go.
TEST_F(OwnerBiasTest, OwnerCountingDuringAnotherThreadsTakeOverLosesNoCount)
{
    constexpr int kObjects = 64;
    const int32_t destroyed = Node::s_Destroyed;
    std::vector<Ref<Node>> nodes;
    for (int i = 0; i < kObjects; ++i)
        nodes.push_back(New<Node>(i));
    std::vector<Ref<Node>> workerCopies(kObjects);
    std::atomic<int> next{-1};
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            AttachCurrentThread();
            for (int i = 0; i < kObjects; ++i)
            {
                while (next.load(std::memory_order_acquire) < i)
                    std::this_thread::yield();
                workerCopies[i] = nodes[i]; // unbiases while main is counting the same object
                Ref<Node> extra = workerCopies[i];
                extra = nullptr;
            }
            done.store(true, std::memory_order_release);
        });
    for (int i = 0; i < kObjects; ++i)
    {
        next.store(i, std::memory_order_release);
        // Take and drop counts until the worker's take-over shows, then a while longer.
        for (int round = 0; round < 200000 && IsOwnerBiased(nodes[i].GetObject()); ++round)
        {
            Ref<Node> copy = nodes[i];
            Ref<Node> second = copy;
        }
        for (int round = 0; round < 1000; ++round)
        {
            Ref<Node> copy = nodes[i];
        }
    }
    worker.join();
    ASSERT_TRUE(done.load());
    for (int i = 0; i < kObjects; ++i)
    {
        EXPECT_FALSE(IsOwnerBiased(nodes[i].GetObject()));
        EXPECT_EQ(GetReferenceCount(nodes[i].GetObject()), 2) << "object " << i; // nodes[i], workerCopies[i]
    }
    workerCopies.clear();
    nodes.clear();
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + kObjects);
}

// Threads that only ever see unbiased objects (their own) pay no barrier and never bias anything.
TEST_F(OwnerBiasTest, ObjectsMadeOnOtherThreadsAreNeverBiased)
{
    bool biased = true;
    bool ownerThere = true;
    OnWorker(
        [&]
        {
            Ref<Node> node = New<Node>(1);
            biased = IsOwnerBiased(node.GetObject());
            ownerThere = IsBiasOwnerThread();
        });
    EXPECT_FALSE(biased);
    EXPECT_FALSE(ownerThere);
}
