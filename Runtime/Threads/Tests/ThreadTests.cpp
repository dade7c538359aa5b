/*
 * Tests the life of a Thread object: start, quit signal, join, reuse and destruction, along with
 * naming and sleeping. Running and joined are separate states: the running flag clears when the
 * entry returns, while the system thread stays attached until it is joined. Quitting is
 * cooperative, as the entry has to poll the flag, which Run clears and which WaitForExit sets
 * unless given false. Misuse such as a self-join or a second Run is expected to be logged and
 * survived, which the tests check through a log capture.
 */
#include "Runtime/Threads/Thread.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Tests/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

using ThreadTestSupport::WaitUntil;

namespace ThreadTestsImpl
{
struct NameProbe
{
    // Linux thread names take at most 16 bytes with the terminator, so this buffer has room to
    // spare.
    char systemName[64] = {};
    bool read = false;
};

void* ReadSystemName(void* userData)
{
    NameProbe* probe = static_cast<NameProbe*>(userData);
    probe->read = pthread_getname_np(pthread_self(), probe->systemName, sizeof(probe->systemName)) == 0;
    return nullptr;
}

void* LoopUntilQuit(void* userData)
{
    Thread* self = static_cast<Thread*>(userData);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}

struct ReleaseProbe
{
    std::atomic<bool> release{false};
    // Starts as true, so a test that later reads false knows the entry ran to its end and stored
    // what it saw.
    std::atomic<bool> quitSeenAtEnd{true};
    Thread* self = nullptr;
};

void* WaitForRelease(void* userData)
{
    ReleaseProbe* probe = static_cast<ReleaseProbe*>(userData);
    // The wait is bounded, so if the release never comes the entry still ends after ten seconds
    // and the join does not hang.
    WaitUntil([&] { return probe->release.load(); });
    // Reads the flag through self, which therefore has to be set before Run.
    probe->quitSeenAtEnd = probe->self->IsQuitSignaled();
    return nullptr;
}

void* ReleaseAfterPause(void* userData)
{
    ReleaseProbe* probe = static_cast<ReleaseProbe*>(userData);
    Thread::Sleep(0.05);
    probe->release = true;
    return nullptr;
}

void* JoinSelf(void* userData)
{
    // Runs on the very thread it joins, a wait that could never end if the system did not refuse
    // it.
    static_cast<Thread*>(userData)->WaitForExit(false);
    return nullptr;
}

void* ReturnUserData(void* userData)
{
    *static_cast<int*>(userData) += 1;
    return userData;
}
} // namespace ThreadTestsImpl

TEST(Thread, HasDocumentedDefaultsWhenConstructed)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_EQ(thread.GetPriority(), ThreadPriority::Normal);
    EXPECT_EQ(thread.GetTempAllocatorSize(), 65536u);
    EXPECT_STREQ(thread.GetName(), "");
    EXPECT_FALSE(thread.GetPlatformThread().HasThread());
}

TEST(Thread, RunsEntryWithUserDataWhenStartedAndCanRunAgainAfterJoin)
{
    Thread thread;
    int counter = 0;
    // The same object is started three times. Each join must detach it from its finished system
    // thread, or the next Run would be refused and the counter would fall behind the round.
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE(round);
        thread.Run(&ThreadTestsImpl::ReturnUserData, &counter);
        thread.WaitForExit();
        EXPECT_EQ(counter, round);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_FALSE(thread.GetPlatformThread().HasThread());
    }
}

TEST(Thread, ClearsRunningWhenEntryReturnsBeforeJoin)
{
    Thread thread;
    int counter = 0;
    thread.Run(&ThreadTestsImpl::ReturnUserData, &counter);
    // Only the running flag is polled; the plain counter is read after the join, which orders the
    // entry's write before it.
    EXPECT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_TRUE(thread.GetPlatformThread().HasThread()); // finished, unjoined
    thread.WaitForExit();
    EXPECT_EQ(counter, 1);
}

TEST(Thread, GivesSystemTruncatedNameAndKeepsFullNameWhenNamed)
{
    struct Case
    {
        const char* name;
        const char* systemName;
    };
    // The system keeps 15 bytes of a name. In the last case the 14 ASCII bytes are followed by a
    // two-byte character in positions 15 and 16, so the cut falls inside it and only 14 bytes
    // remain.
    const Case cases[] = {
        {"Loader", "Loader"},
        {"Exactly15Bytes!", "Exactly15Bytes!"},                             // at the limit: unchanged
        {"Exactly16Bytes!!", "Exactly16Bytes!"},                            // one above: last byte dropped
        {"Background Job Worker 12", "Background Job "},                    // far above
        {"Worker \xC3\xA9t\xC3\xA9 number", "Worker \xC3\xA9t\xC3\xA9 nu"}, // two-byte characters before the cut
        {"AbcdefghijklmN\xC3\xA9", "AbcdefghijklmN"}, // cut would split a character: it is dropped whole
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Thread thread;
        thread.SetName(c.name);
        ThreadTestsImpl::NameProbe probe;
        thread.Run(&ThreadTestsImpl::ReadSystemName, &probe);
        thread.WaitForExit();
        ASSERT_TRUE(probe.read);
        EXPECT_STREQ(probe.systemName, c.systemName);
        // Shortening affects only the system's copy; the object still returns the name as it was
        // set.
        EXPECT_STREQ(thread.GetName(), c.name);
    }
}

TEST(Thread, KeepsInheritedSystemNameWhenNameIsEmpty)
{
    char creatorName[64] = {};
    // On Linux a new thread starts with its creator's name, so the name of the current thread is
    // what the unnamed one must report.
    ASSERT_EQ(pthread_getname_np(pthread_self(), creatorName, sizeof(creatorName)), 0);
    Thread thread;
    ThreadTestsImpl::NameProbe probe;
    thread.Run(&ThreadTestsImpl::ReadSystemName, &probe);
    thread.WaitForExit();
    ASSERT_TRUE(probe.read);
    EXPECT_STREQ(probe.systemName, creatorName);
}

TEST(Thread, StopsLoopingEntryWhenWaitForExitSignalsQuit)
{
    Thread thread;
    thread.Run(&ThreadTestsImpl::LoopUntilQuit, &thread);
    EXPECT_FALSE(thread.IsQuitSignaled());
    // The entry leaves its loop only on the quit flag, so this join returns only because the flag
    // is set first.
    thread.WaitForExit(true);
    // The flag outlasts the join and stays set until the next Run.
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, StopsLoopingEntryWhenSignalQuitIsCalled)
{
    Thread thread;
    thread.Run(&ThreadTestsImpl::LoopUntilQuit, &thread);
    thread.SignalQuit();
    // SignalQuit does not wait, so the end of the entry is polled for; the thread still has to be
    // joined afterwards.
    EXPECT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    thread.WaitForExit(false);
}

TEST(Thread, ClearsQuitFlagWhenRunAgain)
{
    Thread thread;
    // Sets the flag before the thread has ever run, so the start below has something to clear.
    thread.SignalQuit();
    EXPECT_TRUE(thread.IsQuitSignaled());
    ThreadTestsImpl::ReleaseProbe probe;
    probe.self = &thread;
    // Released in advance, so the entry goes straight on to reading the quit flag.
    probe.release = true;
    thread.Run(&ThreadTestsImpl::WaitForRelease, &probe);
    // Passing false matters: a join that signals quit could set the flag before the entry reads it
    // and spoil the result.
    thread.WaitForExit(false);
    EXPECT_FALSE(probe.quitSeenAtEnd);
}

TEST(Thread, WaitsWithoutSettingQuitFlagWhenWaitForExitIsGivenFalse)
{
    ThreadTestsImpl::ReleaseProbe probe;
    Thread waiter;
    probe.self = &waiter;
    waiter.Run(&ThreadTestsImpl::WaitForRelease, &probe);
    Thread releaser;
    releaser.Run(&ThreadTestsImpl::ReleaseAfterPause, &probe);

    // The releaser pauses for 50 ms first, so this join normally begins while the entry is still
    // waiting.
    waiter.WaitForExit(false);
    EXPECT_TRUE(probe.release); // it really waited for the entry to finish
    EXPECT_FALSE(probe.quitSeenAtEnd);
    EXPECT_FALSE(waiter.IsQuitSignaled());
    releaser.WaitForExit();
}

TEST(Thread, LogsAndDoesNotDeadlockWhenThreadJoinsItself)
{
#if defined(QUARN_THREAD_SANITIZER)
    // ThreadSanitizer's join interceptor forgets the thread before the failed join returns, so
    // its detach interceptor then aborts on a thread it no longer knows.
    GTEST_SKIP() << "self-join is not survivable under ThreadSanitizer";
#endif
    LogCapture capture;
    Thread thread;
    thread.SetName("SelfJoiner");
    thread.Run(&ThreadTestsImpl::JoinSelf, &thread);
    // The end is awaited by polling, because the entry itself makes the join under test and a
    // second one from here would interfere.
    ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_FALSE(thread.GetPlatformThread().HasThread()); // cleared despite the failed join
    thread.WaitForExit();                                 // nothing left to join
    EXPECT_TRUE(capture.HasEntryContaining("***Thread 'SelfJoiner' tried to join itself!***"));
    // The number behind EDEADLK differs between platforms, so the expected text is built from the
    // constant.
    const std::string joinError = "Error joining threads: " + std::to_string(EDEADLK);
    EXPECT_TRUE(capture.HasEntryContaining(joinError.c_str()));
    // Every captured entry has to be an error reported from the platform thread source, so an
    // unrelated message fails the test too.
    for (const CapturedLogEntry& entry : capture.GetEntries())
    {
        EXPECT_EQ(entry.type, LogType::Error);
        EXPECT_NE(std::string(entry.file.c_str()).find("Runtime/Threads/Posix/PlatformThread"), std::string::npos);
    }
}

TEST(Thread, LogsAndKeepsFirstThreadWhenRunIsCalledBeforeJoin)
{
    LogCapture capture;
    Thread thread;
    thread.SetName("Twice");
    thread.Run(&ThreadTestsImpl::LoopUntilQuit, &thread);
    const ThreadId first = thread.GetThreadId();
    // The first thread is still looping and unjoined, so this call must log and leave the handle
    // alone; replacing it would lose the only way to join the first thread.
    thread.Run(&ThreadTestsImpl::LoopUntilQuit, &thread);
    EXPECT_TRUE(pthread_equal(first, thread.GetThreadId()));
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(capture.HasEntryContaining("Thread 'Twice' was started again before it was joined"));
}

TEST(Thread, SleepsAtLeastTheGivenTimeWhenPositive)
{
    const auto start = std::chrono::steady_clock::now();
    Thread::Sleep(0.02);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Allows 0.5 ms less than the 20 ms asked for, which tolerates rounding but not an early
    // return.
    EXPECT_GE(elapsed, 0.0195);
}

TEST(Thread, ReturnsWhenSleepIsTinyZeroOrNegative)
{
    // Only a hang fails these: none of them may block for long.
    const double durations[] = {0.0000015, 0.0, -0.5, -3.0};
    // The first value is 1.5 microseconds, far below a millisecond; the negative ones cover less
    // and more than a whole second.
    for (double duration : durations)
    {
        SCOPED_TRACE(duration);
        const auto start = std::chrono::steady_clock::now();
        Thread::Sleep(duration);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  ThreadTestSupport::kGenerousTimeoutSeconds);
    }
}

TEST(Thread, LogsAndJoinsWhenDestroyedWhileRunning)
{
    // Declared outside the inner block so that it is still capturing when the thread's destructor
    // logs.
    LogCapture capture;
    {
        Thread thread;
        thread.SetName("Forgotten");
        thread.Run(&ThreadTestsImpl::LoopUntilQuit, &thread);
    } // the destructor must stop and join it rather than leave it running on freed memory
    EXPECT_TRUE(capture.HasEntryContaining("Thread 'Forgotten' was destroyed without being joined"));
}
