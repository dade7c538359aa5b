/*
 * Mixes on a second thread while the test's thread submits commands, waits on the root fence or
 * processes events. The job functions report back through pointers in their job data to locals of
 * the test, so a test joins its threads and destroys the nodes or the graph before those locals
 * go. Progress is awaited on counts and stages, never on time.
 */
#include "Modules/DSPGraph/Tests/DSPGraphScriptTestSupport.h"
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
// Posts its sequence number as a node event the first time the graph mixes it.
struct AnnouncingJob
{
    DSPGraph* graph;
    std::vector<int32_t>* posted; // the mixing side's record, read after it stopped
    // Slot and version together are the node's own handle. They can be stored before the node
    // exists because the handle is allocated first.
    HandleSlot* slot;
    int32_t version;
    int32_t sequence;
    // Starts at 0 and becomes 1 after the first mix, which limits each node to one event.
    int32_t announced;
};

void RunAnnouncing(void* data, void* additional, void*, void*, int32_t)
{
    auto* job = static_cast<AnnouncingJob*>(data);
    if (static_cast<AudioJobCall*>(additional)->selector != AudioJobSelector::kExecuteNode || job->announced != 0)
        return;
    job->announced = 1;
    // The record and the event are written in one go on the mixing thread, so both lists have the
    // same order and can be compared directly.
    job->posted->push_back(job->sequence);
    job->graph->PostNodeEvent(DSPHandle{job->slot, job->version}, 1, &job->sequence, sizeof(job->sequence));
}

// Holds the first mix inside the node's job until the test lets it go: stage 1 inside, 2 let go,
// 3 done.
struct HoldingJob
{
    std::atomic<int32_t>* stage;
};

void RunHolding(void* data, void* additional, void*, void*, int32_t)
{
    if (static_cast<AudioJobCall*>(additional)->selector != AudioJobSelector::kExecuteNode)
        return;
    std::atomic<int32_t>& stage = *static_cast<HoldingJob*>(data)->stage;
    // Later mixes find the stage at 3 and pass straight through, which lets the test mix once more
    // at its end.
    if (stage.load() != 0)
        return; // only the first mix is held
    stage.store(1);
    while (stage.load() != 2)
        std::this_thread::yield();
    // The last act of the held job: whoever reads 3 knows that the job had been let go and had
    // finished.
    stage.store(3);
}
} // namespace

class DSPGraphThreads : public DSPGraphFixture
{
};

// One thread is held inside a mix while a second waits for the root's fence. The stage that the
// second reads after its wait shows whether it really waited.
TEST_F(DSPGraphThreads, TheRootsFenceIsHeldByTheMixUnderWayAndTheWaitForItEndsAfterThatMix)
{
    CreateJobQueue("DSPGraph", "Worker", 1);
    auto record = MakeAudioJobRecord(RunHolding, sizeof(HoldingJob));
    std::atomic<int32_t> stage{0};
    const DSPHandle node = CreateNode({}, {2}, record.get(), NewAudioJobData(HoldingJob{&stage}));
    Connect(node, 0, m_Root, 0);
    std::thread mixer([&] {
        std::vector<float> block(2 * 32);
        m_Graph->Mix(block.data(), 32, 2);
    });
    // Once the stage is 1 the mixer is inside the job, so the fence must already be in place for
    // the checks below.
    while (stage.load() != 1)
        std::this_thread::yield();
    EXPECT_TRUE(m_Graph->GetRootFence().HasJob());
    EXPECT_FALSE(IsFenceDone(m_Graph->GetRootFence())) << "the mix is under way";
    std::atomic<int32_t> seen{-1};
    std::thread waiter([&] {
        m_Graph->WaitForRootFence();
        seen.store(stage.load());
    });
    // The waiter may not have reached its wait yet. Either order must give 3: it waits for the mix
    // to end, or it arrives when the mix is already over.
    stage.store(2);
    waiter.join();
    mixer.join();
    EXPECT_EQ(seen.load(), 3) << "the wait ended only once the mix had";
    EXPECT_TRUE(IsFenceDone(m_Graph->GetRootFence()));
    DestroyJobQueue();
    // Without a queue a mix holds no fence, so nothing is left of the queue's groups.
    std::vector<float> block(2 * 32);
    // This mix replaces the fence left from the time of the queue, so it comes after
    // DestroyJobQueue.
    m_Graph->Mix(block.data(), 32, 2);
    EXPECT_FALSE(m_Graph->GetRootFence().HasJob());
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
}

TEST_F(DSPGraphThreads, CommandsSubmittedWhileTheMixerAppliesAndMixesAreAllAppliedAndEventsArriveInOrder)
{
    constexpr int32_t kNodes = 200;
    auto record = MakeAudioJobRecord(RunAnnouncing, sizeof(AnnouncingJob));
    // Only the mixer touches posted until it is joined, and only the test's thread touches
    // received, so neither needs a lock.
    std::vector<int32_t> posted;
    std::vector<int32_t> received;
    m_Graph->AddEventHandler(1, [&](const DSPHandle&, const void* data)
                             { received.push_back(*static_cast<const int32_t*>(data)); });

    // The mixer stops once every node announced itself: no time limit, no sleeping.
    std::thread mixer(
        [&]
        {
            std::vector<float> block(2 * 32);
            // A node announces itself only once it is created, connected and mixed, so reaching
            // 200 entries proves that all blocks were applied.
            while (posted.size() < static_cast<size_t>(kNodes))
            {
                m_Graph->ApplyCommands();
                m_Graph->Mix(block.data(), 32, 2);
            }
        });
    for (int32_t i = 0; i < kNodes; ++i)
    {
        const DSPHandle node = m_Graph->AllocateHandle();
        AnnouncingJob job{m_Graph, &posted, node.slot, node.version, i, 0};
        // The three commands go in one block and in this order, because the port and the
        // connection refer to the node that the first command creates.
        const DSPHandle block = m_Graph->BeginCommandBlock();
        m_Graph->AddCommand(
            block, DSPCommandKind::kCreateNode,
            CreateNodeCommand{node, record.get(), NewAudioJobData(job), nullptr, 0, nullptr, 0, nullptr});
        m_Graph->AddCommand(block, DSPCommandKind::kAddPort, AddPortCommand{node, {2, 0}, 0});
        m_Graph->AddCommand(block, DSPCommandKind::kConnect,
                            ConnectCommand{m_Graph->AllocateHandle(), node, 0, m_Root, 0});
        m_Graph->SubmitCommandBlock(block);
        // Processing inside the loop makes event delivery overlap with the mixer's posting, and
        // not only follow it.
        m_Graph->ProcessEvents(false);
    }
    mixer.join();
    // Takes the events posted after the last call in the loop. The mixer has ended, so no more can
    // come.
    m_Graph->ProcessEvents(false);

    // This checks the order. The sorted copy then checks that each number from 0 to 199 came
    // exactly once, since nodes need not be mixed in the order of their numbers.
    EXPECT_EQ(received, posted);
    std::vector<int32_t> sorted = received;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), static_cast<size_t>(kNodes));
    for (int32_t i = 0; i < kNodes; ++i)
        EXPECT_EQ(sorted[i], i);
    m_Graph->ApplyCommands();
    size_t live = 0;
    for (const DSPNode& node : m_Graph->GetNodes())
        live += node.IsLive() ? 1 : 0;
    // The extra one is the root.
    EXPECT_EQ(live, static_cast<size_t>(kNodes) + 1);
    // The teardown's clear destroys them (with its leak warning).
    LogCapture quiet;
    // Done here and not in TearDown, because the record and posted are locals that the nodes still
    // refer to. Clearing the handle tells CloseGraph that the graph is already gone.
    DSPGraphFactory::Get().DestroyGraph(m_GraphHandle);
    m_GraphHandle = DSPHandle{};
}

class DSPGraphThreadsScript : public DSPGraphScriptTests::DSPGraphScriptFixture
{
};

TEST_F(DSPGraphThreadsScript, HandlersOnTheMainThreadHearEveryEventOfTheMixerInOrder)
{
    using namespace DSPGraphScriptTests;
    constexpr int32_t kEvents = 400;
    const int64_t key = ScriptGraph::GetNodeEventKey<int32_t>();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int32_t> heard;
    bool offMainThread = false;
    m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda(
        [&](ScriptNode, int32_t number)
        {
            // Once true it stays true, so a single call on the wrong thread is enough to fail the
            // test.
            offMainThread |= std::this_thread::get_id() != mainThread;
            heard.push_back(number);
        }));
    CreatePostingNode(key, 2);

    std::atomic<bool> stop{false};
    std::thread mixer(
        [&]
        {
            std::vector<float> block(2 * 16);
            while (!stop.load())
            {
                m_Graph->ApplyCommands();
                m_Graph->Mix(block.data(), 16, 2);
            }
        });
    // The main thread's updates meet the mixer's events as they come: no time limit, no sleeping.
    while (heard.size() < static_cast<size_t>(kEvents))
        m_Script->Update();
    stop.store(true);
    mixer.join();
    // Collects what the mixer posted between the last update and its stop.
    m_Script->Update();

    EXPECT_FALSE(offMainThread);
    // The mixer goes on posting until it sees the flag, so more than 400 events may arrive.
    ASSERT_GE(heard.size(), static_cast<size_t>(kEvents));
    // The numbers count up from 0, so a lost, doubled or swapped event fails at the first index it
    // disturbs.
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], static_cast<int32_t>(i)) << "events in the order posted, none lost";
}
