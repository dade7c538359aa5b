/*
 * Drives the asynchronous file reader with real files in a temporary folder and judges it by
 * request status, buffer contents and captured log entries. Requests enter either through Request,
 * whose result a test has to wait for, or through ReadNow, whose result is checked as soon as the
 * call returns. Plain requests are waited for by polling their status; requests with a callback
 * report into a log or hold the reader in place so that a queue can build up behind it. The tests
 * own the requests and buffers and keep them alive until completion, because the reader works on
 * them by reference.
 */
#include "Runtime/File/AsyncReadManagerThreaded.h"

#include "Runtime/File/AsyncReadRequest.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using FileSystemTestSupport::TemporaryFolder;
using FileSystemTestSupport::WriteWholeFile;

namespace AsyncReadManagerThreadedTests
{
const char kDigits[] = "0123456789";

// Polls for up to ten seconds; a request the reader never completes fails the test instead of
// hanging it.
bool WaitForStatus(const AsyncReadRequest& request)
{
    // 10000 rounds of a 0.001 second sleep make up the ten seconds; the sleeps may overrun, so
    // this is a lower bound on the wait.
    for (int i = 0; i < 10000; ++i)
    {
        // Leaving InProgress means finished, not successful: true is returned for Failed as well,
        // so callers check the final status themselves.
        if (request.m_Status.load() != AsyncReadStatus::InProgress)
            return true;
        Thread::Sleep(0.001);
    }
    return false;
}

// The same polling for conditions other than a request's status, such as the length of a
// completion log or the presence of a thread. The predicate runs on the calling thread up to 10000
// times, so it has to take any lock its data needs.
template <class Predicate> bool WaitUntil(Predicate predicate)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (predicate())
            return true;
        Thread::Sleep(0.001);
    }
    return false;
}

// Collects the completions of callback requests, in the order the reader reported them.
struct CompletionLog
{
    // Guards both vectors, which the reader thread appends to while the test thread asks for the
    // count.
    Mutex mutex;
    std::vector<int> ids;
    std::vector<AsyncReadStatus> statuses;
    // Takes the lock because a push_back in progress on the reader thread may be moving the
    // vector's storage.
    size_t Count()
    {
        Mutex::AutoLock lock(mutex);
        return ids.size();
    }
};

// Carries the id and the log to the callback, which is handed nothing but the base request and a
// status.
struct LoggedRequest : AsyncReadRequest
{
    int id = 0;
    CompletionLog* log = nullptr;
};

// Runs as the completion callback. The downcast holds only for objects created as LoggedRequest,
// so this function must not be set on a plain AsyncReadRequest.
void LogCompletion(AsyncReadRequest& request, AsyncReadStatus status)
{
    LoggedRequest& logged = static_cast<LoggedRequest&>(request);
    Mutex::AutoLock lock(logged.log->mutex);
    // Both values are added under one lock, so index i names the same completion in both vectors,
    // and a count of 12 means that 12 statuses are there too.
    logged.log->ids.push_back(logged.id);
    logged.log->statuses.push_back(status);
}

// A request whose callback holds the reader thread until released, so that the test can queue
// several requests behind it.
struct BlockingRequest : AsyncReadRequest
{
    // Signalled by the callback once the reader thread is inside it.
    Semaphore entered;
    // Signalled by the test when the reader may go on.
    Semaphore release;
    BlockingRequest(const std::string& path)
    {
        m_Path = path.c_str();
        m_Skip = true; // nothing to read: only the hold matters
        m_Callback = &Hold;
    }
    // Signals before it waits: a test that has seen entered knows that the reader has already
    // taken this request and that whatever is queued next stays queued. The test has to signal
    // release afterwards, or the reader never gets to the later requests.
    static void Hold(AsyncReadRequest& request, AsyncReadStatus)
    {
        BlockingRequest& self = static_cast<BlockingRequest&>(request);
        self.entered.Signal();
        self.release.WaitForSignal(-1);
    }
};

// One manager with its reader thread per test, over a folder whose "digits.bin" holds "0123456789".
class AsyncReadManagerThreadedTest : public testing::Test
{
protected:
    // The file is written before the reader starts, and a failed write ends the set-up, so no test
    // body runs without its input.
    void SetUp() override
    {
        ASSERT_TRUE(WriteWholeFile(m_Digits, kDigits));
        m_Manager.Start();
    }

    // Fills in the region only. Priority, skip flag, callback and read commands keep their
    // defaults, and tests that need them set them before queueing, except where a late change is
    // the point.
    void Prepare(AsyncReadRequest& request, const std::string& path, uint64_t offset, uint64_t size, void* buffer)
    {
        request.m_Path = path.c_str();
        request.m_Offset = offset;
        request.m_Size = size;
        request.m_Buffer = buffer;
    }

    // The order of these members matters: m_Digits is built from m_Folder, and since members are
    // destroyed in reverse, the manager goes away before the folder its files live in.
    TemporaryFolder m_Folder;
    const std::string m_Digits = m_Folder / "digits.bin";
    AsyncReadManagerThreaded m_Manager;
};
} // namespace AsyncReadManagerThreadedTests

using namespace AsyncReadManagerThreadedTests;

TEST_F(AsyncReadManagerThreadedTest, ReadsRegionWhenQueuedOrReadNow)
{
    for (const bool queued : {true, false})
    {
        SCOPED_TRACE(queued ? "queued" : "read now");
        // Zeroed and larger than the read, so the byte after the four that are read ends the
        // string for the comparison below.
        char buffer[8] = {};
        AsyncReadRequest request;
        // Offset 3 and size 4 cover the digits at positions 3 to 6, hence "3456".
        Prepare(request, m_Digits, 3, 4, buffer);
        if (queued)
        {
            m_Manager.Request(request);
            ASSERT_TRUE(WaitForStatus(request));
        }
        else
        {
            // No wait follows: ReadNow has to have set the final status by the time it returns.
            m_Manager.ReadNow(request);
        }
        EXPECT_EQ(request.m_Status.load(), AsyncReadStatus::Done);
        EXPECT_STREQ(buffer, "3456");
    }
}

TEST_F(AsyncReadManagerThreadedTest, FailsWithoutReadingWhenRegionRunsPastEnd)
{
    // A short read fails the request quietly: the file itself is fine.
    struct Case
    {
        uint64_t offset, size;
        AsyncReadStatus status;
    };
    // The file has 10 bytes, so a region passes while offset + size is at most 10: 0 + 10 and 10 +
    // 0 pass, 0 + 11 and 10 + 1 do not.
    const Case cases[] = {{0, 10, AsyncReadStatus::Done},   // exactly the file
                          {0, 11, AsyncReadStatus::Failed}, // one byte past the end
                          {10, 0, AsyncReadStatus::Done},   // nothing, at the end
                          {10, 1, AsyncReadStatus::Failed}, // at the end
                          {20, 4, AsyncReadStatus::Failed}};
    for (const Case& c : cases)
    {
        for (const bool queued : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "offset=" << c.offset << " size=" << c.size << " queued=" << queued);
            // Larger than the longest region asked for, 11 bytes, so even a read that went too far
            // by that much would stay inside the buffer.
            char buffer[16] = {};
            AsyncReadRequest request;
            Prepare(request, m_Digits, c.offset, c.size, buffer);
            // Set up before the request is issued, so that anything logged on the way is caught.
            LogCapture capture;
            if (queued)
            {
                m_Manager.Request(request);
                ASSERT_TRUE(WaitForStatus(request));
            }
            else
            {
                m_Manager.ReadNow(request);
            }
            EXPECT_EQ(request.m_Status.load(), c.status);
            EXPECT_TRUE(capture.GetEntries().empty());
        }
    }
}

TEST_F(AsyncReadManagerThreadedTest, FailsAndLogsWhenFileIsMissing)
{
    const std::string missing = m_Folder / "missing.bin";
    for (const bool queued : {true, false})
    {
        SCOPED_TRACE(queued ? "queued" : "read now");
        // Filled with a marker instead of zeros, so that any write to the buffer by the failing
        // request would show.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        AsyncReadRequest request;
        Prepare(request, missing, 0, 4, buffer);
        LogCapture capture;
        if (queued)
        {
            m_Manager.Request(request);
            ASSERT_TRUE(WaitForStatus(request));
        }
        else
        {
            m_Manager.ReadNow(request);
        }
        EXPECT_EQ(request.m_Status.load(), AsyncReadStatus::Failed);
        EXPECT_EQ(std::string(buffer, 4), "xxxx");
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        // Exactly one entry for each attempt, whether the open fails on the reader thread or in
        // the direct call. The text is the one OpenFileCache::Open formats.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(std::string(entries[0].message.c_str()), "Could not open file " + missing + " for read");
    }
}

TEST_F(AsyncReadManagerThreadedTest, ReadsCommandsInOrderAndStopsAtFirstShortRead)
{
    struct Case
    {
        const char* name;
        uint64_t firstOffset;
        AsyncReadStatus status;
        const char* first;
        const char* second;
    };
    // In the second case the first command asks for 4 bytes at offset 8, but only "89" is left.
    // Those two bytes are still delivered, the request fails, and the second command is not
    // carried out, so its buffer stays empty.
    const Case cases[] = {{"both full", 6, AsyncReadStatus::Done, "6789", "012"},
                          {"first short", 8, AsyncReadStatus::Failed, "89", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        char first[8] = {};
        char second[8] = {};
        // The commands and both buffers are locals of the loop body, which is why the wait below
        // has to succeed before the iteration may end.
        const AsyncReadCommand commands[] = {{first, c.firstOffset, 4}, {second, 0, 3}};
        AsyncReadRequest request;
        // The request's own region is left empty; the regions to read come from the command array
        // alone.
        Prepare(request, m_Digits, 0, 0, nullptr);
        request.m_ReadCommands = commands;
        request.m_ReadCommandCount = 2;
        m_Manager.Request(request);
        ASSERT_TRUE(WaitForStatus(request));
        EXPECT_EQ(request.m_Status.load(), c.status);
        EXPECT_STREQ(first, c.first);
        EXPECT_STREQ(second, c.second);
    }
}

TEST_F(AsyncReadManagerThreadedTest, ServesPriorityRequestsFirstWhenSeveralAreQueued)
{
    BlockingRequest blocker(m_Digits);
    m_Manager.Request(blocker);
    // Queueing starts only once the reader is known to be held. Otherwise it could serve some
    // normal requests before the priority ones arrive, and the order would depend on timing.
    ASSERT_TRUE(blocker.entered.WaitForSignal(10000));

    // Ten normal requests, then two priority ones, all queued while the reader is held.
    CompletionLog log;
    // Held by pointer because the manager refers to queued requests: growing the vector moves the
    // pointers, while the requests stay at their addresses.
    std::vector<std::unique_ptr<LoggedRequest>> requests;
    char buffers[12][2] = {};
    for (int id = 0; id < 12; ++id)
    {
        auto request = std::make_unique<LoggedRequest>();
        // Ids 10 and 11 wrap round to offsets 0 and 1, so each request reads one digit that
        // exists.
        Prepare(*request, m_Digits, id % 10, 1, buffers[id]);
        request->id = id;
        request->log = &log;
        request->m_Callback = &LogCompletion;
        // Only ids 10 and 11 have priority, and they are queued last, so they can come first only
        // by overtaking.
        request->m_Priority = id >= 10;
        m_Manager.Request(*request);
        requests.push_back(std::move(request));
    }
    blocker.release.Signal();
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 12; }));

    // The priority requests overtake the ten normal ones, and both groups keep their queueing
    // order. The log is read without its mutex here, as all 12 completions are already in.
    const std::vector<int> expected = {10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(log.ids, expected);
    for (int id = 0; id < 12; ++id)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(log.statuses[id], AsyncReadStatus::Done);
        EXPECT_EQ(buffers[id][0], kDigits[id % 10]);
        // The callback is the only report: the field keeps the queued status.
        EXPECT_EQ(requests[id]->m_Status.load(), AsyncReadStatus::InProgress);
    }
}

TEST_F(AsyncReadManagerThreadedTest, FailsWithoutReadingWhenRequestIsSkipped)
{
    const std::string missing = m_Folder / "missing.bin";
    struct Case
    {
        const char* name;
        std::string path;
        bool skipAfterQueueing; // cancel while the reader is held on an earlier request
        bool readNow;
    };
    // The missing file is there to tell a skipped request from a failed open: an attempt to open
    // it would leave a log entry.
    const Case cases[] = {{"skipped before queueing", m_Digits, false, false},
                          {"skipped while queued", m_Digits, true, false},
                          {"skipped missing file", missing, false, false},
                          {"skipped read now", m_Digits, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        char buffer[4] = {'x', 'x', 'x', 'x'};
        AsyncReadRequest request;
        Prepare(request, c.path, 0, 4, buffer);
        LogCapture capture;
        if (c.readNow)
        {
            request.m_Skip = true;
            m_Manager.ReadNow(request);
        }
        else if (c.skipAfterQueueing)
        {
            // Holding the reader makes sure that the flag is set while the request is still
            // waiting, not during or after its read.
            BlockingRequest blocker(m_Digits);
            m_Manager.Request(blocker);
            ASSERT_TRUE(blocker.entered.WaitForSignal(10000));
            m_Manager.Request(request);
            request.m_Skip = true;
            blocker.release.Signal();
            ASSERT_TRUE(WaitForStatus(request));
        }
        else
        {
            request.m_Skip = true;
            m_Manager.Request(request);
            ASSERT_TRUE(WaitForStatus(request));
        }
        // A skipped request ends as Failed, not Done, and still has its status set, so a waiting
        // caller is not left hanging.
        EXPECT_EQ(request.m_Status.load(), AsyncReadStatus::Failed);
        EXPECT_EQ(std::string(buffer, 4), "xxxx");
        EXPECT_TRUE(capture.GetEntries().empty()); // the file was not even opened
    }
}

TEST_F(AsyncReadManagerThreadedTest, KeepsFilesOpenUntilCachedFileIsClosed)
{
    // Each path has its own cache: both keep the file open after it is deleted from disk, and
    // CloseCachedFile releases both.
    char buffer[4] = {};
    AsyncReadRequest queued;
    Prepare(queued, m_Digits, 0, 2, buffer);
    AsyncReadRequest now;
    Prepare(now, m_Digits, 2, 2, buffer);
    // One read through each path opens the file in both caches before it is deleted.
    m_Manager.Request(queued);
    ASSERT_TRUE(WaitForStatus(queued));
    m_Manager.ReadNow(now);
    // Removing the name leaves the data reachable through descriptors that are already open, while
    // a new open by path fails. A read that succeeds from here on therefore proves that a handle
    // was kept.
    ASSERT_EQ(unlink(m_Digits.c_str()), 0);

    // The same request object is queued a second time. The wait below depends on Request putting
    // the status back to InProgress, or it would return at once with the old result.
    m_Manager.Request(queued);
    ASSERT_TRUE(WaitForStatus(queued));
    EXPECT_EQ(queued.m_Status.load(), AsyncReadStatus::Done);
    m_Manager.ReadNow(now);
    EXPECT_EQ(now.m_Status.load(), AsyncReadStatus::Done);

    m_Manager.CloseCachedFile(core::string(m_Digits.c_str()));
    LogCapture capture;
    m_Manager.Request(queued);
    ASSERT_TRUE(WaitForStatus(queued));
    EXPECT_EQ(queued.m_Status.load(), AsyncReadStatus::Failed);
    m_Manager.ReadNow(now);
    EXPECT_EQ(now.m_Status.load(), AsyncReadStatus::Failed);
    // One failed open for each path, which shows that neither cache still held the file.
    EXPECT_EQ(capture.GetEntries().size(), 2u);
}

namespace AsyncReadManagerThreadedTests
{
constexpr int kFileCount = 13; // more than a cache holds, so the callers' reads also evict
// With the four callers below this makes 160 requests on one manager.
constexpr int kRequestsPerCaller = 40;

// What one calling thread works with. The manager and the path list are shared by all callers, and
// the list is not changed while they run; the count of wrong results belongs to one caller.
struct Caller
{
    AsyncReadManagerThreaded* manager = nullptr;
    const std::vector<std::string>* paths = nullptr;
    int index = 0;
    std::atomic<int> wrong{0};
};

// Builds 64 letters starting at a different letter for each file: file 0 begins with "ABC", file
// 12 with "MNO". With 13 files and 26 letters, two files differ at every position, so data from
// the wrong file cannot pass as right.
std::string FileContents(int file)
{
    std::string contents;
    for (int i = 0; i < 64; ++i)
        contents += static_cast<char>('A' + (file + i) % 26);
    return contents;
}

// Thread entry: issues all its requests first and checks them afterwards, so that many are in
// flight at the same time. Failures are counted, not asserted, and the test thread judges the
// count.
void* CallerEntry(void* userData)
{
    Caller& caller = *static_cast<Caller*>(userData);
    std::vector<std::unique_ptr<AsyncReadRequest>> requests;
    std::vector<std::unique_ptr<char[]>> buffers;
    for (int i = 0; i < kRequestsPerCaller; ++i)
    {
        // Callers start 7 files apart and step through the list: caller 1 begins at file 7 and
        // reaches file 0 at i = 6, since (7 + 6) % 13 is 0.
        const int file = (caller.index * 7 + i) % kFileCount;
        auto request = std::make_unique<AsyncReadRequest>();
        buffers.push_back(std::make_unique<char[]>(8));
        request->m_Path = (*caller.paths)[file].c_str();
        // An offset of at most 55 plus 8 bytes stays within the 64 bytes of the file.
        request->m_Offset = i % 56;
        request->m_Size = 8;
        request->m_Buffer = buffers.back().get();
        request->m_Priority = i % 5 == 0;
        // Every third read runs on this thread, against the synchronous cache, meanwhile.
        if (i % 3 == 0)
            caller.manager->ReadNow(*request);
        else
            caller.manager->Request(*request);
        requests.push_back(std::move(request));
    }
    for (int i = 0; i < kRequestsPerCaller; ++i)
    {
        const int file = (caller.index * 7 + i) % kFileCount;
        const std::string expected = FileContents(file).substr(i % 56, 8);
        // The order matters: the buffer is compared only after the request has finished and
        // succeeded. The explicit length of 8 is needed because the buffer has no terminator.
        if (!WaitForStatus(*requests[i]) || requests[i]->m_Status.load() != AsyncReadStatus::Done ||
            std::string(buffers[i].get(), 8) != expected)
            ++caller.wrong;
    }
    return nullptr;
}
} // namespace AsyncReadManagerThreadedTests

TEST_F(AsyncReadManagerThreadedTest, CompletesEveryRequestWhenSeveralThreadsReadAtOnce)
{
    std::vector<std::string> paths;
    for (int file = 0; file < kFileCount; ++file)
    {
        paths.push_back(m_Folder / ("file" + std::to_string(file)).c_str());
        ASSERT_TRUE(WriteWholeFile(paths.back(), FileContents(file)));
    }
    constexpr int kCallerCount = 4;
    // The threads hold pointers into this array and to the path list, so both have to outlive the
    // joins below.
    Caller callers[kCallerCount];
    Thread threads[kCallerCount];
    for (int i = 0; i < kCallerCount; ++i)
    {
        callers[i].manager = &m_Manager;
        callers[i].paths = &paths;
        callers[i].index = i;
        threads[i].Run(&CallerEntry, &callers[i]);
    }
    for (int i = 0; i < kCallerCount; ++i)
    {
        // The join comes before the count is read, so the caller has finished all its checks by
        // then.
        threads[i].WaitForExit(false);
        EXPECT_EQ(callers[i].wrong.load(), 0) << "caller " << i;
    }
}

namespace AsyncReadManagerThreadedTests
{
// Looks through the threads of this process as Linux lists them under /proc, comparing each comm
// entry with the name. A thread that ends between the listing and the open yields no line and is
// passed over.
bool HasThreadNamed(const char* name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    bool found = false;
    while (dirent* task = readdir(tasks))
    {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            found = true;
    }
    closedir(tasks);
    return found;
}
} // namespace AsyncReadManagerThreadedTests

// Works without the fixture, whose set-up would already have started a manager of its own.
TEST(AsyncReadManagerThreaded, RunsNamedReaderThreadWhileGlobalManagerLives)
{
    // The system keeps 15 bytes of a thread name.
    const char* systemName = "Loading.AsyncRe";
    // The name has to be absent at first, or finding it later would prove nothing.
    ASSERT_FALSE(HasThreadNamed(systemName));

    TemporaryFolder folder;
    const std::string path = folder / "data.bin";
    ASSERT_TRUE(WriteWholeFile(path, "payload"));
    InitializeAsyncReadManager();
    EXPECT_TRUE(GetAsyncReadManager().IsStarted());
    // Polled, since the new thread may not carry its name yet when the initialization returns.
    EXPECT_TRUE(WaitUntil([&] { return HasThreadNamed(systemName); }));

    char buffer[8] = {};
    AsyncReadRequest request;
    request.m_Path = path.c_str();
    // Seven bytes are the whole file; the eighth byte of the zeroed buffer ends the string.
    request.m_Size = 7;
    request.m_Buffer = buffer;
    GetAsyncReadManager().Request(request);
    ASSERT_TRUE(WaitForStatus(request));
    EXPECT_STREQ(buffer, "payload");

    CleanupAsyncReadManager();
    // Checked once, without polling: the clean-up must not return before the reader thread is
    // gone.
    EXPECT_FALSE(HasThreadNamed(systemName));
    CleanupAsyncReadManager(); // a second clean-up finds nothing to do
}

TEST(AsyncReadManagerThreaded, LeavesRequestQueuedWhenThreadNeverStarted)
{
    // Declared outside the inner scope so that it outlives the manager and its status can be
    // checked after the manager is destroyed.
    AsyncReadRequest request;
    request.m_Path = "/nonexistent";
    {
        AsyncReadManagerThreaded manager;
        manager.Request(request);
        // Gives a reader thread, if one were running after all, time to touch the request.
        Thread::Sleep(0.01);
        EXPECT_EQ(request.m_Status.load(), AsyncReadStatus::InProgress);
    }
    // Destroying the manager with the request still queued neither completes nor fails it.
    EXPECT_EQ(request.m_Status.load(), AsyncReadStatus::InProgress);
}
