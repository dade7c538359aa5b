/*
 * Drives the upload manager by hand: a test queues commands whose Client records what the
 * callbacks saw, lets TestReader complete the reads, and runs updates against a recording device,
 * checking counts and ring capacity between the steps. Reads wait for the test, so a state such as
 * "read but not yet uploaded" can be held and examined. No read is issued before a first update
 * has supplied the settings, so tests usually begin with one. The two tests at the top use the
 * ring allocator alone, and the last fixture replaces the process-wide manager and runs the player
 * loop's step instead of calling the update directly.
 */
#include "Runtime/Graphics/AsyncUploadManager.h"

#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <thread>
#include <string>
#include <vector>

// The ring the manager makes on demand keeps its first-in, first-out reuse.
TEST(AsyncUploadManager, ReusesTheRingWhenUploadsFinishInOrder)
{
    // Many more uploads than the ring holds at once: each waits for the oldest to finish.
    QueueAllocator uploads(1024, kMemGfxDevice);
    std::deque<void*> running;
    int started = 0;
    int waits = 0;
    // Only a successful allocation advances started. A refused one releases the oldest block and
    // tries the same upload again, so the loop ends after exactly 100 uploads however often it had
    // to wait.
    while (started < 100)
    {
        void* staging = uploads.Allocate(200);
        if (staging == nullptr)
        {
            // Guards the front() below, which must not be called on an empty deque. It also stops
            // the test if the ring refuses a block with nothing left to release.
            ASSERT_FALSE(running.empty()) << "an empty ring must take a 200-byte upload";
            uploads.Release(running.front());
            running.pop_front();
            ++waits;
            continue;
        }
        // Writes the whole block, so its full 200 bytes are used while the older blocks are still
        // held.
        memset(staging, started, 200);
        running.push_back(staging);
        ++started;
    }
    EXPECT_GT(waits, 0);
    // 208 is the 200 bytes asked for plus an 8-byte header. 1024 / 208 rounds down to 4, so at
    // most four uploads are running at once.
    EXPECT_LE(running.size(), 1024u / 208u);
    // The loop ends right after a push, so at least one block is still held here.
    EXPECT_FALSE(uploads.IsEmpty());
    while (!running.empty())
    {
        uploads.Release(running.front());
        running.pop_front();
    }
    EXPECT_TRUE(uploads.IsEmpty());
}

TEST(AsyncUploadManager, RefusesAnUploadWhenItExceedsTheRing)
{
    QueueAllocator uploads(256, kMemGfxDevice);
    EXPECT_EQ(uploads.Allocate(256), nullptr); // the header needs room too
    // 248 bytes and the 8-byte header fill the 256-byte ring exactly, which makes this the largest
    // block it can give.
    EXPECT_NE(uploads.Allocate(248), nullptr);
    EXPECT_EQ(uploads.GetCapacity(), 256u);
}

namespace AsyncUploadManagerTestsCpp
{
// Files in memory; reads wait until the test completes them.
class TestReader final : public AsyncUploadReader
{
public:
    // Keeps only the request's address. The request and its buffer must therefore stay valid until
    // CompleteOne has run the callback.
    void Request(AsyncReadRequest& request) override
    {
        request.m_Status.store(AsyncReadStatus::InProgress);
        pending.push_back(&request);
        // Counts the requests ever made and does not fall when one completes, so tests can tell a
        // read that was never issued from one already served.
        ++requests;
    }
    void CloseCachedFile(const core::string& path) override { closed.push_back(path.c_str()); }

    // Completes the oldest read; false when none waits.
    bool CompleteOne()
    {
        if (pending.empty())
            return false;
        AsyncReadRequest* request = pending.front();
        // Removed before the callback runs, so a Request made from inside the callback finds the
        // queue in order and is simply added at the end.
        pending.pop_front();
        // Stays Failed unless the file exists and holds the whole range. There are no partial
        // reads: offset 4000 with size 200 ends at 4200, past a 4096-byte file, and copies
        // nothing.
        AsyncReadStatus status = AsyncReadStatus::Failed;
        auto file = files.find(request->m_Path.c_str());
        if (file != files.end() && request->m_Offset + request->m_Size <= file->second.size())
        {
            memcpy(request->m_Buffer, file->second.data() + request->m_Offset, request->m_Size);
            status = AsyncReadStatus::Done;
        }
        // The last use of the request here, since its command may be finished and taken again once
        // the callback has run.
        request->m_Callback(*request, status);
        // True means that a read was completed, even if it completed as Failed.
        return true;
    }
    void CompleteAll()
    {
        // Also serves reads that are issued by the callbacks while the loop runs, because the
        // queue is looked at afresh each time.
        while (CompleteOne())
        {
        }
    }

    std::map<std::string, std::vector<uint8_t>> files;
    std::deque<AsyncReadRequest*> pending;
    std::vector<std::string> closed;
    int requests = 0;
};

// What a command's callbacks saw; answers scripted per upload call.
struct Client
{
    int reads = 0;
    int failedReads = 0;
    int uploads = 0;
    std::vector<int32_t> answers; // by call; kAsyncUploadFinished after the last
    // A copy of what was read. Tests compare it after the upload, when the ring block it came from
    // may have been released along with the ring.
    std::vector<uint8_t> bytes;
    // Shared by several clients to show the order of calls between them, which the counters of
    // each client cannot.
    std::vector<const Client*>* calls = nullptr; // when given, each upload call adds its client

    // Static because the callbacks are plain function pointers; the client comes back through
    // userData. The default fence is returned because no job was started.
    static JobFence Read(bool success, const AsyncUploadCallbackData& data)
    {
        Client& client = *static_cast<Client*>(data.userData);
        ++(success ? client.reads : client.failedReads);
        // With a read size of zero there is nothing to copy, so bytes stays as it was.
        if (success && data.readSize != 0)
            client.bytes.assign(data.buffer, data.buffer + data.readSize);
        return JobFence();
    }
    static int32_t Upload(GfxDevice&, const AsyncUploadCallbackData& data)
    {
        Client& client = *static_cast<Client*>(data.userData);
        // The count before the increment is the index of this call. With two scripted answers,
        // calls 0 and 1 take them and call 2 finishes the command, so a client is called once more
        // than it has answers.
        const size_t call = static_cast<size_t>(client.uploads++);
        if (client.calls != nullptr)
            client.calls->push_back(&client);
        return call < client.answers.size() ? client.answers[call] : kAsyncUploadFinished;
    }
    // Hands out the address of this client, so it must neither move nor go away before its command
    // has finished.
    AsyncUploadCallbacks Callbacks() { return AsyncUploadCallbacks{&Read, &Upload, this}; }
};

constexpr int32_t kLongSlice = 60000; // never the limit of a test's update
} // namespace AsyncUploadManagerTestsCpp

using namespace AsyncUploadManagerTestsCpp;

class AsyncUploadManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pattern makes a wrong offset visible: 7 is odd, so the byte values repeat only after
        // 256 bytes. Byte 16, for example, is 112.
        std::vector<uint8_t> data(4096);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7);
        m_Reader.files["a.bundle"] = data;
        m_Reader.files["b.bundle"] = data;
        // At 3 MiB it can satisfy a 2 MiB read, which does not fit the 1 MiB ring that Update asks
        // for by default.
        m_Reader.files["big.bundle"] = std::vector<uint8_t>(3 * 1024 * 1024, 0x5A);
    }
    // Runs one update on the calling thread. The settings go in with every call, and the long
    // default slice keeps time from deciding how many callbacks run.
    void Update(int32_t bufferMegabytes = 1, bool persistent = true, int32_t slice = kLongSlice)
    {
        AsyncUploadSettings settings;
        settings.bufferSizeMegabytes = bufferMegabytes;
        settings.persistentBuffer = persistent;
        m_Manager.AsyncUploadTimeSlicedUpdate(m_Device, slice, settings);
    }
    AsyncUploadRequestHandle Queue(Client& client, const char* path, uint32_t offset, uint32_t size, uint32_t extra = 0)
    {
        return m_Manager.QueueUploadCommand(path, offset, size, extra, client.Callbacks());
    }

    TestReader m_Reader;
    RecordingGfxDevice m_Device;
    // Declared after the reader it points to, so it is destroyed first and its reader outlives it.
    AsyncUploadManager m_Manager{&m_Reader};
};

TEST_F(AsyncUploadManagerTest, ReadsNothingBeforeTheFirstUpdateWhenQueued)
{
    Client client;
    const AsyncUploadRequestHandle handle = Queue(client, "a.bundle", 16, 64);
    EXPECT_EQ(m_Reader.requests, 0);
    EXPECT_EQ(m_Manager.GetBufferSizeMegabytes(), AsyncUploadManager::kBufferSizeUnset);
    EXPECT_EQ(m_Manager.GetPendingCount(), 1);
    Update();
    EXPECT_EQ(m_Reader.requests, 1) << "the first update's settings let the read start";
    m_Reader.CompleteAll();
    EXPECT_EQ(client.reads, 1);
    // A completed read is not enough: the handle is done only when the upload callback has
    // answered that it is finished, which takes another update.
    EXPECT_FALSE(AsyncUploadManager::IsDone(handle));
    Update();
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    EXPECT_EQ(client.uploads, 1);
    ASSERT_EQ(client.bytes.size(), 64u);
    // Byte 0 of the read is byte 16 of the file, so the value 112 shows that the offset was
    // honoured.
    EXPECT_EQ(client.bytes[0], static_cast<uint8_t>(16 * 7));
    EXPECT_EQ(m_Manager.GetPendingCount(), 0);
}

// The frame step asks the device for an update while this count is above 0: a command whose read
// finished is no longer pending but still waits for its upload callback.
TEST_F(AsyncUploadManagerTest, CountsACommandUnfinishedUntilItsUploadRanWhenItsReadIsDone)
{
    // Supplies the settings, so that the commands queued below issue their reads at once instead
    // of waiting for an update.
    Update();
    Client client;
    Client failing;
    const AsyncUploadRequestHandle handle = Queue(client, "a.bundle", 0, 64);
    Queue(failing, "missing.bundle", 0, 64);
    EXPECT_EQ(m_Manager.GetUnfinishedCount(), 2);
    m_Reader.CompleteAll();
    EXPECT_EQ(m_Manager.GetPendingCount(), 0);
    EXPECT_EQ(m_Manager.GetUnfinishedCount(), 1) << "read, its upload still to run; the failed read is finished";
    Update();
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    EXPECT_EQ(m_Manager.GetUnfinishedCount(), 0);
}

TEST_F(AsyncUploadManagerTest, SkipsTheReadWhenTheReadSizeIsZero)
{
    Update();
    Client client;
    const AsyncUploadRequestHandle handle = Queue(client, "a.bundle", 0, 0, 32);
    EXPECT_EQ(m_Reader.requests, 0);
    EXPECT_EQ(client.reads, 1) << "the read callback runs at once, from the issue loop";
    // With no read to wait for, the command stops being pending during the queue call, although
    // its upload still needs the update below.
    EXPECT_EQ(m_Manager.GetPendingCount(), 0);
    Update();
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    EXPECT_EQ(client.uploads, 1);
}

TEST_F(AsyncUploadManagerTest, RunsUploadCallbacksByTheirAnswerWhenNotFinished)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> answers;
        // Running totals, not calls per update. For "next update, then again now", update 1 makes
        // call 0; update 2 makes call 1, which asks for another at once, and call 2, which
        // finishes; update 3 adds none, giving 1, 3, 3. The last entry in each row shows that a
        // finished command is not called again.
        std::vector<int> callsAfterEachUpdate;
    };
    const Case cases[] = {
        {"finished at once", {}, {1, 1}},
        {"again now, twice: all in one update", {kAsyncUploadAgainNow, kAsyncUploadAgainNow}, {3, 3}},
        {"next update, twice: one call per update",
         {kAsyncUploadAtNextUpdate, kAsyncUploadAtNextUpdate},
         {1, 2, 3, 3}},
        {"next update, then again now", {kAsyncUploadAtNextUpdate, kAsyncUploadAgainNow}, {1, 3, 3}},
    };
    Update();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new client for each case starts its counters at zero, while the manager is shared and
        // carries on from the case before.
        Client client;
        client.answers = c.answers;
        const AsyncUploadRequestHandle handle = Queue(client, "a.bundle", 0, 128);
        m_Reader.CompleteAll();
        for (size_t u = 0; u < c.callsAfterEachUpdate.size(); ++u)
        {
            Update();
            EXPECT_EQ(client.uploads, c.callsAfterEachUpdate[u]) << "after update " << u + 1;
        }
        EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    }
}

TEST_F(AsyncUploadManagerTest, CallsACommandAskingAgainNowBeforeTheNextReadyOneWhenTheSliceAllows)
{
    // A texture's parts finish before the next texture starts, so the ring block comes back first.
    Update();
    std::vector<const Client*> calls;
    Client first;
    Client second;
    // Two scripted answers make three calls for the first client, and all of them must come before
    // the single call of the second, though both reads are ready when the update begins.
    first.answers = {kAsyncUploadAgainNow, kAsyncUploadAgainNow};
    first.calls = second.calls = &calls;
    const AsyncUploadRequestHandle a = Queue(first, "a.bundle", 0, 128);
    const AsyncUploadRequestHandle b = Queue(second, "b.bundle", 0, 128);
    m_Reader.CompleteAll();
    Update();
    EXPECT_EQ(calls, (std::vector<const Client*>{&first, &first, &first, &second}));
    EXPECT_TRUE(AsyncUploadManager::IsDone(a));
    EXPECT_TRUE(AsyncUploadManager::IsDone(b));
}

TEST_F(AsyncUploadManagerTest, ReleasesOrKeepsTheEmptyRingByThePersistentSetting)
{
    struct Case
    {
        const char* name;
        bool persistent;
        uint32_t readSize;
        // Both ring fields are capacities in bytes. A small read gets a ring of the configured 1
        // MiB. A 2 MiB read cannot fit in that, so its ring is the read plus the 8-byte header,
        // and a ring of that size is not kept even when the setting is persistent.
        uint32_t ringWhileReading;
        uint32_t ringAfterwards;
    };
    constexpr uint32_t kMiB = 1024 * 1024;
    const Case cases[] = {
        {"persistent: kept at the configured size", true, 1024, kMiB, kMiB},
        {"not persistent: released when empty", false, 1024, kMiB, 0},
        {"persistent but enlarged: released when empty", true, 2 * kMiB, 2 * kMiB + 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a manager of its own, because a ring kept by the persistent case would
        // break the check below that none exists yet.
        AsyncUploadManager manager(&m_Reader);
        AsyncUploadSettings settings;
        settings.bufferSizeMegabytes = 1;
        settings.persistentBuffer = c.persistent;
        manager.AsyncUploadTimeSlicedUpdate(m_Device, kLongSlice, settings);
        EXPECT_EQ(manager.GetRingCapacity(), 0u) << "made on demand";
        Client client;
        const AsyncUploadRequestHandle handle = manager.QueueUploadCommand("big.bundle", 0, c.readSize, 0, client.Callbacks());
        // The ring is made inside the queue call, since the update above has already supplied the
        // settings.
        EXPECT_EQ(manager.GetRingCapacity(), c.ringWhileReading);
        m_Reader.CompleteAll();
        manager.AsyncUploadTimeSlicedUpdate(m_Device, kLongSlice, settings);
        EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
        EXPECT_EQ(manager.GetRingCapacity(), c.ringAfterwards);
    }
}

TEST_F(AsyncUploadManagerTest, KeepsAHandleDoneWhenItsCommandIsRecycled)
{
    Update();
    Client first;
    const AsyncUploadRequestHandle old = Queue(first, "a.bundle", 0, 64);
    m_Reader.CompleteAll();
    Update();
    ASSERT_TRUE(AsyncUploadManager::IsDone(old));
    Client second;
    const AsyncUploadRequestHandle recycled = Queue(second, "a.bundle", 64, 64);
    // The same command now stands behind two handles, and only the version in the handle tells
    // them apart. That is why the old handle must still read as done while the command is busy
    // with new work.
    EXPECT_EQ(recycled.command, old.command) << "the finished command is taken again";
    EXPECT_TRUE(AsyncUploadManager::IsDone(old));
    EXPECT_FALSE(AsyncUploadManager::IsDone(recycled));
    m_Reader.CompleteAll();
    Update();
    EXPECT_TRUE(AsyncUploadManager::IsDone(recycled));
    EXPECT_TRUE(AsyncUploadManager::IsDone(AsyncUploadRequestHandle{})) << "an empty handle has nothing to wait for";
}

TEST_F(AsyncUploadManagerTest, RefusesToCloseAFileWhenOneOfItsReadsIsInFlight)
{
    Update();
    Client client;
    const AsyncUploadRequestHandle handle = Queue(client, "a.bundle", 0, 64);
    // Set up before the call, so that the message logged by the refused close is captured.
    LogCapture log;
    m_Manager.CloseFile("a.bundle");
    EXPECT_TRUE(log.HasEntryContaining("AsyncUploadManager: Failed to close file a.bundle. Ensure all async operations "
                                       "are complete before unloading bundles."));
    EXPECT_TRUE(m_Reader.closed.empty()) << "the file stays open";
    m_Manager.CloseFile("b.bundle");
    ASSERT_EQ(m_Reader.closed.size(), 1u) << "a read of another path does not block closing";
    EXPECT_EQ(m_Reader.closed[0], "b.bundle");
    m_Reader.CompleteAll();
    Update();
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    // The refusal is not remembered: once the command is done, the same path can be closed. The
    // count of 2 is this close and the one for b.bundle.
    m_Manager.CloseFile("a.bundle");
    EXPECT_EQ(m_Reader.closed.size(), 2u);
}

TEST_F(AsyncUploadManagerTest, FinishesCleanlyWhenTheReadFailsOrTheCommandOutgrowsTheRing)
{
    Update();
    struct Case
    {
        const char* name;
        const char* path;
        uint32_t offset;
        uint32_t size;
    };
    const Case failures[] = {
        {"a read beyond the end of the file", "a.bundle", 4000, 200},
        {"a missing file", "missing.bundle", 0, 16},
    };
    for (const Case& c : failures)
    {
        SCOPED_TRACE(c.name);
        Client client;
        const AsyncUploadRequestHandle handle = Queue(client, c.path, c.offset, c.size);
        m_Reader.CompleteAll();
        // Checked before any update: a failed read finishes the command by itself, because no
        // upload has to follow.
        EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
        EXPECT_EQ(client.failedReads, 1);
        EXPECT_EQ(client.reads, 0);
        Update();
        EXPECT_EQ(client.uploads, 0) << "no upload after a failed read";
        EXPECT_EQ(m_Manager.GetPendingCount(), 0);
    }

    // Larger than the 1 MiB ring while another command holds it: it waits, then gets a ring of its own size.
    Client small;
    Client big;
    const AsyncUploadRequestHandle smallHandle = Queue(small, "a.bundle", 0, 1024);
    const AsyncUploadRequestHandle bigHandle = Queue(big, "big.bundle", 0, 2 * 1024 * 1024);
    // Three are the two failed reads above and the small one. The big command has made no request,
    // because its block needs a ring that the small command still prevents from being replaced.
    EXPECT_EQ(m_Reader.requests, 3) << "the big command waits for the ring to empty";
    m_Reader.CompleteAll();
    // One update does three things in order: it uploads the small command, replaces the ring that
    // this empties, and issues the big read into the new one.
    Update();
    EXPECT_TRUE(AsyncUploadManager::IsDone(smallHandle));
    EXPECT_EQ(m_Reader.requests, 4) << "the emptied ring is replaced by a larger one";
    // Room for the 2 MiB read and its 8-byte header, although the configured size is still 1 MiB.
    EXPECT_GE(m_Manager.GetRingCapacity(), 2u * 1024 * 1024 + 8);
    m_Reader.CompleteAll();
    Update();
    EXPECT_TRUE(AsyncUploadManager::IsDone(bigHandle));
    ASSERT_EQ(big.bytes.size(), 2u * 1024 * 1024);
    EXPECT_EQ(big.bytes.back(), 0x5A);
}

TEST_F(AsyncUploadManagerTest, WaitsForAHandleWhenTheReaderCompletesOnAnotherThread)
{
    Update();
    Client client;
    const AsyncUploadRequestHandle handle = Queue(client, "a.bundle", 0, 64);
    std::thread reader([this] { m_Reader.CompleteAll(); });
    // Joined before the wait, so the read has completed and its effects are visible to this
    // thread.
    reader.join();
    AsyncUploadSettings settings;
    settings.bufferSizeMegabytes = 1;
    // No Update follows the read, so the one upload counted below was run by the wait itself.
    m_Manager.WaitForUpload(m_Device, handle, settings);
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    EXPECT_EQ(client.uploads, 1);
}

// The process-wide manager hears of the graphics worker: its wake-up callback is registered while
// the worker lives, and the device's upload operations reach the manager through the hook record.
TEST(AsyncUploadManagerGlobal, RegistersTheWorkersWakeUpCallbackWhileTheWorkerLives)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    ASSERT_NE(manager, nullptr) << "started with the runtime statics";
    ASSERT_NE(GetAsyncUploadHooks(), nullptr);
    // Compared against a starting count, because other callbacks may already be registered with
    // the process-wide manager.
    const uint32_t before = manager->GetWakeUpCallbackCount();
    {
        // The inner scope ends the worker's life before the last check, which expects its callback
        // to be gone again.
        GfxDeviceWorker worker(nullptr);
        EXPECT_EQ(manager->GetWakeUpCallbackCount(), before + 1);
    }
    EXPECT_EQ(manager->GetWakeUpCallbackCount(), before);
}

namespace AsyncUploadManagerTestsCpp
{
// The device's update calls as the frame step makes them.
class CountingDevice final : public RecordingGfxDevice
{
public:
    // Records the arguments and then passes the call on, since the uploads would not run if it
    // were only counted.
    void ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings) override
    {
        ++processCalls;
        lastSlice = timeSliceMilliseconds;
        lastSettings = settings;
        RecordingGfxDevice::ProcessAsyncUploads(timeSliceMilliseconds, settings);
    }
    int processCalls = 0;
    int32_t lastSlice = 0;
    AsyncUploadSettings lastSettings;
};
} // namespace AsyncUploadManagerTestsCpp

// The player's frames drive uploads with nothing else asked: the process-wide manager over a reader the
// test completes, the main-thread device, the current quality level, and the Initialization step run
// as the player loop runs it.
class AsyncUploadFrameStepTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Reader.files["level.resS"] = std::vector<uint8_t>(8192, 0x3C);
        // The existing process-wide manager has to go first, so that the new one is built over
        // this test's reader.
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager(&m_Reader);
        SetGfxDevice(&m_Device);
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        levels.push_back(MakeBuiltinQualityLevel(0));
        // The frame step passes no settings of its own choice, so the test looks for these three
        // values in what the device receives.
        levels[0].asyncUploadTimeSlice = 3;
        levels[0].asyncUploadBufferSize = 2;
        levels[0].asyncUploadPersistentBuffer = false;
        m_Quality->SetLevels(levels);
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
    }
    void TearDown() override
    {
        // The slot is cleared before the object is destroyed, so the context does not keep a
        // pointer to a dead object. The device and the manager are likewise detached here, before
        // the members they point to are destroyed.
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        DestroySingleObject(m_Quality);
        SetGfxDevice(nullptr);
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager(); // the runtime statics' manager, as the other tests expect it
    }
    // Runs the one step and not a whole player loop. A failed assertion leaves only this function,
    // so the calling test goes on.
    static void Frame()
    {
        PlayerLoopCallback step = GetPlayerLoopStepTable().callbacks[kInitializationAsyncUploadTimeSlicedUpdate];
        ASSERT_NE(step, nullptr) << "the manager installs its step";
        step();
    }

    TestReader m_Reader;
    CountingDevice m_Device;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(AsyncUploadFrameStepTest, FramesReadAndUploadEachCommandWithTheCurrentLevelsSettingsAndThenAskNothing)
{
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    Frame();
    EXPECT_EQ(m_Device.processCalls, 0) << "no command: the frame asks nothing of the device";

    Client first;
    Client second;
    second.answers = {kAsyncUploadAtNextUpdate}; // its upload runs again in the frame after
    const AsyncUploadRequestHandle a = manager.QueueUploadCommand("level.resS", 0, 4096, 0, first.Callbacks());
    const AsyncUploadRequestHandle b = manager.QueueUploadCommand("level.resS", 4096, 4096, 0, second.Callbacks());
    EXPECT_EQ(m_Reader.requests, 0) << "nothing is read before a frame";

    Frame();
    EXPECT_EQ(m_Device.processCalls, 1);
    EXPECT_EQ(m_Device.lastSlice, 3) << "the current level's time slice";
    EXPECT_EQ(m_Device.lastSettings.bufferSizeMegabytes, 2);
    EXPECT_FALSE(m_Device.lastSettings.persistentBuffer);
    // Both reads start in the same frame, because two blocks of 4096 bytes and their headers fit
    // easily in the 2 MiB ring.
    EXPECT_EQ(m_Reader.requests, 2) << "the frame's update issues the reads";
    EXPECT_EQ(manager.GetRingCapacity(), 2u * 1024 * 1024) << "the ring of the level's size";

    // Completes only the oldest read, which is the first command's. The second is left in flight
    // to show that it does not hold back the first.
    ASSERT_TRUE(m_Reader.CompleteOne());
    Frame();
    EXPECT_TRUE(AsyncUploadManager::IsDone(a)) << "read between two frames, uploaded in the second";
    EXPECT_EQ(first.uploads, 1);
    EXPECT_FALSE(AsyncUploadManager::IsDone(b));

    ASSERT_TRUE(m_Reader.CompleteOne());
    Frame();
    EXPECT_EQ(second.uploads, 1);
    EXPECT_FALSE(AsyncUploadManager::IsDone(b)) << "its callback asked for the next frame";
    Frame();
    EXPECT_EQ(second.uploads, 2);
    EXPECT_TRUE(AsyncUploadManager::IsDone(b));
    // The second command covers bytes 4096 to 8191, the last half of the 8192-byte file, so a full
    // result shows that a read may end exactly at the end of the file.
    EXPECT_EQ(second.bytes, std::vector<uint8_t>(4096, 0x3C));
    EXPECT_EQ(manager.GetUnfinishedCount(), 0);
    EXPECT_EQ(manager.GetRingCapacity(), 0u) << "an empty ring that is not persistent is released";

    // The count is taken after the last command finished, so any later increase would come from a
    // frame that had no work.
    const int callsBefore = m_Device.processCalls;
    Frame();
    Frame();
    EXPECT_EQ(m_Device.processCalls, callsBefore) << "everything finished: the frames ask nothing again";
}
