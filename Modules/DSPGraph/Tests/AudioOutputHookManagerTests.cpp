/*
 * Drives an audio output hook manager through its command queue and checks the handles, log
 * messages and job calls that result. Adds and removes wait in the queue until ProcessCommands
 * runs them in order, and a removed job still needs DisposeRemovedJobs before its dispose call and
 * leak report can be checked. The job function RunOutputJob notes each selector in the global
 * g_Calls and allocates two blocks, so a test can see both the order of calls and how much the
 * dispose freed.
 */
#include "Modules/DSPGraph/Public/AudioOutputHookManager.h"
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
struct OutputJob
{
    int32_t leave; // allocations the dispose operation leaves behind
    int32_t initialised;
    void* kept[2];
};
std::vector<AudioJobSelector> g_Calls;

// Initialising allocates both kept blocks, and disposing frees them from index leave upwards. With
// leave 2 the loop frees nothing and two allocations are reported; with leave 0 it frees both and
// the log stays empty. The index is not checked, so leave must not be negative.
void RunOutputJob(void* data, void* additional, void*, void*, int32_t)
{
    auto* job = static_cast<OutputJob*>(data);
    auto* call = static_cast<AudioJobCall*>(additional);
    g_Calls.push_back(call->selector);
    if (call->selector == AudioJobSelector::kInitialiseOutput)
    {
        job->initialised = 1;
        job->kept[0] = AllocateAudioJobMemory(16);
        job->kept[1] = AllocateAudioJobMemory(16);
    }
    if (call->selector == AudioJobSelector::kDisposeOutput)
        for (int32_t i = job->leave; i < 2; ++i)
            FreeAudioJobMemory(job->kept[i]);
}
} // namespace

// Outside the unnamed namespace: the tests derive from it, and a unity build of them is one file.
class AudioOutputHooks : public testing::Test
{
public:
    void SetUp() override
    {
        g_Calls.clear();
        m_Record = MakeAudioJobRecord(RunOutputJob, sizeof(OutputJob));
    }
    DSPHandle Add(int32_t leave)
    {
        const DSPHandle handle = m_Manager.AllocateHandle();
        m_Manager.QueueAdd(handle, m_Record.get(), NewAudioJobData(OutputJob{leave, 0, {nullptr, nullptr}}));
        m_Manager.ProcessCommands();
        return handle;
    }
    // Free entries stay in the table with a null reflection, so the count goes by that pointer and
    // not by the table's size.
    size_t LiveJobs() const
    {
        size_t live = 0;
        for (const OutputJobEntry& job : m_Manager.GetJobs())
            live += job.reflection != nullptr ? 1 : 0;
        return live;
    }

    AudioOutputHookManager m_Manager;
    std::unique_ptr<JobReflectionData> m_Record;
};

TEST_F(AudioOutputHooks, LeakReportsByWhatTheDisposeLeaves)
{
    struct Case
    {
        int32_t leave;
        int32_t entry; // the table grows by four and then hands out its highest free entry
        std::vector<std::string> log;
    };
    // The first Add gets entry 0 and leaves 1 to 3 free, so the second gets 3. The order of the
    // cases therefore matters.
    const Case cases[] = {{2, 0, {"2 leaked output job allocations"}}, {0, 3, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.leave);
        g_Calls.clear();
        const DSPHandle handle = Add(c.leave);
        EXPECT_EQ(handle.GetIndex(), c.entry);
        LogCapture log;
        m_Manager.QueueRemove(handle);
        m_Manager.ProcessCommands();
        m_Manager.DisposeRemovedJobs();
        EXPECT_EQ(LogMessages(log), c.log);
        EXPECT_EQ(g_Calls, (std::vector<AudioJobSelector>{AudioJobSelector::kInitialiseOutput,
                                                          AudioJobSelector::kDisposeOutput}));
    }
}

TEST_F(AudioOutputHooks, StaleHandlesAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioOutputHooks&)> run;
        std::string error;
    };
    const Case cases[] = {
        {"removing a job twice",
         [](AudioOutputHooks& f)
         {
             const DSPHandle handle = f.Add(0);
             f.m_Manager.QueueRemove(handle);
             f.m_Manager.QueueRemove(handle);
             f.m_Manager.ProcessCommands();
         },
         "Invalid handle passed to AudioOutputHookManager::RemoveJobInternal"},
        {"adding with a freed handle",
         [](AudioOutputHooks& f)
         {
             const DSPHandle handle = f.Add(0);
             f.m_Manager.QueueRemove(handle);
             // Both commands run in the one ProcessCommands below, the remove first, so the handle
             // is already freed when the add is reached.
             f.m_Manager.QueueAdd(handle, f.m_Record.get(), nullptr);
             f.m_Manager.ProcessCommands();
         },
         "Invalid handle passed to AudioOutputHookManager::AddJobInternal"},
        {"an unknown command",
         [](AudioOutputHooks& f)
         {
             f.m_Manager.QueueCommand(9, nullptr);
             f.m_Manager.ProcessCommands();
         },
         "Unknown job command 9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.run(*this);
        EXPECT_EQ(LogMessages(log), std::vector<std::string>{c.error});
        EXPECT_EQ(LiveJobs(), 0u);
        // The cases share one manager, so the job removed here is disposed before the next case
        // starts.
        m_Manager.DisposeRemovedJobs();
    }
}

TEST_F(AudioOutputHooks, RemoveAllInvalidatesEveryHandleAndReusesTheSlots)
{
    std::vector<DSPHandle> handles;
    // Five jobs are one more than a single growth of four entries holds, so the handles span two
    // growths.
    for (int i = 0; i < 5; ++i)
        handles.push_back(Add(0));
    EXPECT_EQ(LiveJobs(), 5u);
    m_Manager.RemoveAllJobsAndWait();
    for (const DSPHandle& handle : handles)
        EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(LiveJobs(), 0u);
    m_Manager.DisposeRemovedJobs();
    const DSPHandle again = m_Manager.AllocateHandle();
    bool reused = false;
    // Comparing slot pointers shows that the new handle took over a freed slot, although the old
    // handles to it stay invalid.
    for (const DSPHandle& handle : handles)
        reused = reused || handle.slot == again.slot;
    EXPECT_TRUE(reused);
    m_Manager.QueueAdd(again, m_Record.get(), NewAudioJobData(OutputJob{0, 0, {nullptr, nullptr}}));
    m_Manager.ProcessCommands();
    EXPECT_TRUE(again.IsPlaced());
    m_Manager.OnTeardown();
    EXPECT_FALSE(again.IsValid());
}

TEST_F(AudioOutputHooks, TeardownWithNothingDoesNothingVisible)
{
    CreateAudioOutputHookManager();
    LogCapture log;
    // The manager has no jobs, so the cleanup callback must neither log nor call a job.
    GetGlobalCallbacks().objectsCleanupStarting.Invoke();
    EXPECT_TRUE(LogMessages(log).empty());
    EXPECT_TRUE(g_Calls.empty());
    DestroyAudioOutputHookManager();
}
