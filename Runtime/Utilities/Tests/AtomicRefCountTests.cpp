// AtomicAddRef and AtomicRelease on thread-shared objects: the release that leaves the count below 1
// destroys (once, on the thread that made it, freeing with the stored label); the others only count.
// A release of several references at once counts them in one step and destroys only when it reaches 0.
#include "Runtime/Utilities/SharedObject.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace AtomicRefCountTestsLocal
{
constexpr int kThreadCount = 8;
constexpr int kRoundsPerThread = 100000;

// Reports its own destruction through pointers to the test's locals, since the object's members
// cannot be read once it is gone.
struct Shared : ThreadSharedObject<Shared>
{
    Shared(MemLabelId label, std::atomic<int>* destroyed, std::thread::id* destroyer)
        : ThreadSharedObject(label), m_Destroyed(destroyed), m_Destroyer(destroyer)
    {
    }
    ~Shared()
    {
        *m_Destroyer = std::this_thread::get_id();
        m_Destroyed->fetch_add(1);
    }
    std::atomic<int>* m_Destroyed;
    std::thread::id* m_Destroyer;
};

// The caller must see to it that a reference is held throughout: each round then goes up by one
// and back, and never reaches 0.
void AddAndReleaseRounds(const Shared* object)
{
    for (int i = 0; i < kRoundsPerThread; ++i)
    {
        AtomicAddRef(object);
        AtomicRelease(object);
    }
}
} // namespace AtomicRefCountTestsLocal

using AtomicRefCountTestsLocal::Shared;

TEST(AtomicRelease, DestroysOnlyWhenTheCountFallsBelowOne)
{
    AllocationRecorder recorder;
    std::atomic<int> destroyed{0};
    std::thread::id destroyer;
    // The last three arguments go to the constructor. The label given there is the one the factory
    // later frees with, so it has to match the label used for the allocation; the recorder checks
    // this.
    Shared* object = QUARN_NEW_ARGS(Shared, kMemTest, kMemTest, &destroyed, &destroyer);
    AtomicAddRef(object);
    EXPECT_EQ(object->GetRefCount(), 2);
    AtomicRelease(object);
    EXPECT_EQ(destroyed.load(), 0) << "a count of 2 only decrements";
    EXPECT_EQ(object->GetRefCount(), 1);
    // From here on object dangles, and only the locals and the recorder may be examined.
    AtomicRelease(object);
    EXPECT_EQ(destroyed.load(), 1) << "a count of 1 destroys";
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(SharedObjectRelease, DropsSeveralReferencesInOneStepAndDestroysOnlyWhenTheCountReachesZero)
{
    AllocationRecorder recorder;
    std::atomic<int> destroyed{0};
    std::thread::id destroyer;
    Shared* object = QUARN_NEW_ARGS(Shared, kMemTest, kMemTest, &destroyed, &destroyer);
    // The count starts at 1, goes to 5, drops to 2 with the release of three and reaches 0 with
    // the release of two.
    object->AddRef(4);
    object->Release(3);
    EXPECT_EQ(destroyed.load(), 0) << "two references stay";
    EXPECT_EQ(object->GetRefCount(), 2);
    object->Release(2);
    EXPECT_EQ(destroyed.load(), 1) << "the last two go at once";
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(AtomicRelease, DoesNothingWhenObjectIsNull)
{
    // A typed pointer is needed, because the templates cannot deduce T from a bare nullptr.
    const Shared* none = nullptr;
    AtomicAddRef(none);
    AtomicRelease(none);
}

TEST(AtomicRefCount, LeavesTheCountWhereItStartedWhenEightThreadsAddAndRelease)
{
    std::atomic<int> destroyed{0};
    std::thread::id destroyer;
    Shared* object = QUARN_NEW_ARGS(Shared, kMemTest, kMemTest, &destroyed, &destroyer);
    std::vector<std::thread> threads;
    // The workers receive no reference of their own. The one from construction keeps the object
    // alive, so the count moves between 1 and 9 while they run.
    for (int t = 0; t < AtomicRefCountTestsLocal::kThreadCount; ++t)
        threads.emplace_back(&AtomicRefCountTestsLocal::AddAndReleaseRounds, object);
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, when no worker can still change the count.
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(destroyed.load(), 0);
    AtomicRelease(object);
    EXPECT_EQ(destroyed.load(), 1);
}

// Every thread owns one reference and drops it after its rounds: exactly one of them destroys.
TEST(AtomicRefCount, DestroysOnceOnAWorkerWhenThreadsDropTheLastReferences)
{
    std::atomic<int> destroyed{0};
    std::thread::id destroyer;
    Shared* object = QUARN_NEW_ARGS(Shared, kMemTest, kMemTest, &destroyed, &destroyer);
    // Starts at 1 because the reference from construction serves as the first thread's; seven more
    // make eight. All are taken before any thread starts, or an early worker could drop the count
    // to 0 while others still need the object.
    for (int t = 1; t < AtomicRefCountTestsLocal::kThreadCount; ++t)
        AtomicAddRef(object);
    std::vector<std::thread> threads;
    std::vector<std::thread::id> workers;
    for (int t = 0; t < AtomicRefCountTestsLocal::kThreadCount; ++t)
    {
        threads.emplace_back(
            [object]
            {
                AtomicRefCountTestsLocal::AddAndReleaseRounds(object);
                AtomicRelease(object);
            });
        // Noted while the thread is still joinable, as get_id returns an empty id after join.
        workers.push_back(threads.back().get_id());
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(destroyed.load(), 1);
    // destroyer is a plain variable written by a worker; the joins above make reading it here free
    // of a race.
    EXPECT_NE(std::find(workers.begin(), workers.end(), destroyer), workers.end()) << "destroyed by the last releaser";
}
