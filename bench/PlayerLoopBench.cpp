// One frame of the player loop: the default tree of 7 phases and 110 steps with every slot empty
// (the loop's own cost: frame start and end, the pending-loop check, the walk, the safe point), and
// the same with the player's step callbacks filled over a time manager, an input manager and the
// behaviour managers (no behaviours registered). The peer is the floor: an empty loop of the same
// step count, 110 direct calls through a flat array of empty functions. Goal: the empty default
// frame within 1.5x of the peer.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace PlayerLoopBench
{

void ClearSlots()
{
    for (PlayerLoopCallback& slot : GetPlayerLoopStepTable().callbacks)
        slot = nullptr;
}

template <class T> T* MakeManager(int32_t slot)
{
    T* manager = Object::Produce<T>(0, kMemBaseObject, ObjectCreationMode::Default);
    manager->Reset();
    manager->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(slot, manager);
    return manager;
}

void DestroyManager(Object* manager, int32_t slot)
{
    DestroySingleObject(manager);
    SetManagerInContext(slot, nullptr);
}

void Nothing()
{
    benchmark::ClobberMemory();
}

// The loop that ran is the default one: the root, 7 phases and their 110 steps.
void CheckDefaultLoopRan()
{
    const PlayerLoopNodes* loop = GetCurrentPlayerLoop();
    CheckResult(loop != nullptr && loop->size() == 1 + 7 + kPlayerLoopStepCount && !IsInsidePlayerLoop(),
                "the frames did not run the default loop of 7 phases and 110 steps");
}
} // namespace PlayerLoopBench

static void BM_EmptyDefaultLoopFrame(benchmark::State& state)
{
    using namespace PlayerLoopBench;
    ClearSlots();
    PlayerLoop(); // builds the default loop
    for (auto _ : state)
        PlayerLoop();
    CheckDefaultLoopRan();
    FreePlayerLoops();
}
BENCHMARK(BM_EmptyDefaultLoopFrame)->Unit(benchmark::kMicrosecond);

static void BM_PlayerCallbacksFrame(benchmark::State& state)
{
    using namespace PlayerLoopBench;
    ClearSlots();
    TimeManager* time = MakeManager<TimeManager>(kTimeManagerSlot);
    InputManager* input = MakeManager<InputManager>(kInputManagerSlot);
    RegisterPlayerCallbacks();
    PlayerLoop();
    const int32_t framesBefore = time->GetFrameCount();
    for (auto _ : state)
        PlayerLoop();
    CheckDefaultLoopRan();
    CheckResult(time->GetFrameCount() - framesBefore == static_cast<int32_t>(state.iterations()),
                "the time manager did not count every frame");
    FreePlayerLoops();
    ClearSlots();
    DestroyManager(input, kInputManagerSlot);
    DestroyManager(time, kTimeManagerSlot);
}
BENCHMARK(BM_PlayerCallbacksFrame)->Unit(benchmark::kMicrosecond);

static void BM_FlatCallbackArrayPeer(benchmark::State& state)
{
    PlayerLoopCallback calls[kPlayerLoopStepCount];
    for (PlayerLoopCallback& call : calls)
        call = PlayerLoopBench::Nothing;
    benchmark::DoNotOptimize(calls);
    for (auto _ : state)
        for (PlayerLoopCallback call : calls)
            call();
    for (PlayerLoopCallback call : calls)
        CheckResult(call == PlayerLoopBench::Nothing, "the peer's array no longer holds its 110 calls");
}
BENCHMARK(BM_FlatCallbackArrayPeer)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel, StartupOptions());
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_EmptyDefaultLoopFrame", "BM_FlatCallbackArrayPeer", 1.5},
                                 {"BM_PlayerCallbacksFrame", "BM_FlatCallbackArrayPeer"}});
}
