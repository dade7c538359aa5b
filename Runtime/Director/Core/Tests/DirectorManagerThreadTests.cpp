// Graphs made, played and destroyed on another thread while the main thread runs the director's
// steps: everything posted is carried out on the main thread, no command is lost or run twice, and
// nothing is left behind. Connection blocks taken, grown and released by four threads while the main
// thread's time-sampling step refills the pool: no block is handed out twice and every count adds up.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/ConnectionBlock.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace DirectorManagerThreadTests
{
class MainThreadPlayable : public Playable
{
public:
    MainThreadPlayable(PlayableGraph& graph, std::thread::id main) : Playable(graph, kPlayableKindAny), m_Main(main) {}
    void PrepareFrame(const PlayableVisitContext&) override
    {
        if (std::this_thread::get_id() != m_Main)
            s_OffMainThread.fetch_add(1);
        s_Prepared.fetch_add(1);
    }
    static inline std::atomic<int32_t> s_OffMainThread{0};
    static inline std::atomic<int32_t> s_Prepared{0};

private:
    std::thread::id m_Main;
};

// A graph of one playable the main thread must evaluate (not thread-safe), playing in game time.
PlayableGraphHandle MakePlayingGraph(std::thread::id main)
{
    const PlayableGraphHandle handle = GetDirectorManager().CreateGraph("threads");
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    graph.SetTimeUpdateMode(kDirectorUpdateGameTime);
    Playable* playable = graph.AddPlayable(QUARN_NEW_ARGS(MainThreadPlayable, kMemDirector, graph, main));
    playable->SetFlag(kPlayableThreadSafe, false);
    graph.ClearThreadSafe();
    graph.CreateScriptOutput("out")->SetSourcePlayable(playable);
    // Played by command only: the graph's own flags belong to the thread that made it.
    GetDirectorManager().PostCommand(handle, GraphCommand::kPlay);
    return handle;
}

void Frame()
{
    DirectorManager& manager = GetDirectorManager();
    manager.SampleTime(DirectorFrameTimes{0.01f, 0.01f, 0.02f});
    manager.RunPhase(DirectorPhase::kUpdate);
    manager.DeferredEvaluate();
    manager.RunPhase(DirectorPhase::kLateUpdate);
}

TEST(DirectorManagerThreads, CarriesOutGraphsMadePlayedAndDestroyedOnTwoThreadsOnTheMainThread)
{
    const std::thread::id main = std::this_thread::get_id();
    MainThreadPlayable::s_OffMainThread = 0;
    MainThreadPlayable::s_Prepared = 0;
    GetDirectorManager();
    constexpr int kRounds = 200;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            const PlayableGraphHandle handle = MakePlayingGraph(main);
            GetDirectorManager().PostCommand(handle, GraphCommand::kStop);
            GetDirectorManager().PostCommand(handle, GraphCommand::kPlay);
            GetDirectorManager().DestroyGraph(handle);
        }
        done = true;
    });
    std::vector<PlayableGraphHandle> mine;
    // However fast the worker is, the main thread plays graphs of its own for some frames.
    for (int frame = 0; frame < 50 || !done.load(); ++frame)
    {
        mine.push_back(MakePlayingGraph(main));
        Frame();
        if (mine.size() > 4)
        {
            GetDirectorManager().DestroyGraph(mine.front());
            mine.erase(mine.begin());
        }
    }
    worker.join();
    for (const PlayableGraphHandle& handle : mine)
        GetDirectorManager().DestroyGraph(handle);
    Frame();
    EXPECT_EQ(MainThreadPlayable::s_OffMainThread.load(), 0);
    EXPECT_GT(MainThreadPlayable::s_Prepared.load(), 0);
    EXPECT_EQ(GetDirectorManager().GetPlayingGraphCount(), 0u);
    EXPECT_EQ(GetPlayableGraphCount(), 0u) << "every destroy command ran";
    DestroyAllPlayableGraphs();
}

TEST(DirectorManagerThreads, HandsEachConnectionBlockToOneThreadAtATimeWhileTheStepRefillsThePool)
{
    DestroyAllPlayableGraphs();
    GetDirectorManager();
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::atomic<int> running{kThreads};
    std::atomic<int> overwritten{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Each thread marks the blocks it holds with its own weight; another thread holding one of
            // them at the same time would change the mark.
            const float mark = static_cast<float>(t + 1);
            std::vector<ConnectionBlock*> held;
            for (int round = 0; round < kRounds; ++round)
            {
                ConnectionBlock* block = AcquireConnectionBlock(round % kConnectionBlockSizeClasses);
                const size_t inputs = static_cast<size_t>(round % 70);
                block = GrowConnectionBlock(block, inputs);
                block->m_Inputs.resize_initialized(inputs, PlayableInput{nullptr, mark, t});
                held.push_back(block);
                if (held.size() > 6)
                {
                    ConnectionBlock* oldest = held.front();
                    held.erase(held.begin());
                    for (const PlayableInput& input : oldest->m_Inputs)
                        if (input.m_Weight != mark || input.m_SourcePort != t)
                            overwritten.fetch_add(1);
                    ReleaseConnectionBlock(oldest);
                }
            }
            for (ConnectionBlock* block : held)
                ReleaseConnectionBlock(block);
            running.fetch_sub(1);
        });
    }
    // The main thread samples time for as long as the workers run, and at least a few frames.
    for (int frame = 0; frame < 20 || running.load() > 0; ++frame)
        GetDirectorManager().SampleTime(DirectorFrameTimes{0.01f, 0.01f, 0.02f});
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(overwritten.load(), 0);
    for (int32_t sizeClass = 0; sizeClass < kConnectionBlockSizeClasses; ++sizeClass)
    {
        const ConnectionBlockPoolCounts counts = GetConnectionBlockPoolCounts(sizeClass);
        EXPECT_EQ(counts.m_InUse, 0u) << sizeClass;
        EXPECT_EQ(counts.m_Pooled, counts.m_Allocated) << sizeClass;
    }
    DestroyAllPlayableGraphs();
    for (int32_t sizeClass = 0; sizeClass < kConnectionBlockSizeClasses; ++sizeClass)
        EXPECT_EQ(GetConnectionBlockPoolCounts(sizeClass).m_Allocated, 0u) << "freed at shutdown";
}
} // namespace DirectorManagerThreadTests
