// The memory of routines: those that yield routine sets every frame allocate no script object per frame
// once warmed up (the sets come from their pool, the flattening's stack from its own, the handle's
// resumption callback is made once; the nested routines here are pooled sets too, so every object a frame
// made would be the library's), and a handle whose routine ended is freed with its last reference, not
// left in a cycle for the collector.
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <functional>

namespace StandardScriptsTests
{
using Ostrevan::RoutineHandle;
using Ostrevan::RoutineSet;
using Ostrevan::Signal;
using Ostrevan::Trigger;
using Routine = Ref<System::Collections::IEnumerator>;

namespace RoutineMemoryTestsCpp
{
constexpr int kWarmUpFrames = 4;
constexpr int kCountedFrames = 50;

// A nested routine that allocates nothing after warm-up: a pooled set of one step needing no waiting.
Ref<System::Object> PooledStep()
{
    Ref<RoutineSet> step = RoutineSet::Rent();
    step->Add(Ref<System::Object>(Signal::get_Done()));
    return step;
}

Ref<System::Object> SetOfThree(Ref<System::Object> middle)
{
    return RoutineSet::Of3(PooledStep(), middle, PooledStep());
}

// Frames alternate between two triggers: a trigger yielded again while it fires would pass at once. Each
// routine counts the sets it finished.
Routine WaitAfterTheSet(Ref<Trigger> even, Ref<Trigger> odd, int* sets)
{
    for (;;)
    {
        co_yield SetOfThree(PooledStep());
        ++*sets;
        co_yield Ref<System::Object>(even);
        co_yield SetOfThree(PooledStep());
        ++*sets;
        co_yield Ref<System::Object>(odd);
    }
}

// The wait sits inside the set, so the flattening keeps a suspended routine across the frame.
Routine WaitInsideTheSet(Ref<Trigger> even, Ref<Trigger> odd, int* sets)
{
    for (;;)
    {
        co_yield SetOfThree(Ref<System::Object>(even));
        ++*sets;
        co_yield SetOfThree(Ref<System::Object>(odd));
        ++*sets;
    }
}

Routine YieldingOnce(Ref<System::Object> value)
{
    co_yield value;
}

int64_t AllocatedScriptObjects()
{
    return ScriptRuntime::GetHeapStatistics().allocatedObjects;
}

class RoutineMemoryTest : public StandardScriptsFixture
{
};

TEST_F(RoutineMemoryTest, NothingIsAllocatedPerFrameWhenARoutineYieldsRoutineSetsEveryFrame)
{
    struct Case
    {
        const char* what;
        std::function<Routine(Ref<Trigger>, Ref<Trigger>, int*)> routine;
    };
    const Case cases[] = {
        {"waiting for the frame after each set", WaitAfterTheSet},
        {"waiting for the frame inside each set", WaitInsideTheSet},
    };
    Ref<RoutineHost> host = Make("Host")->AddComponent<RoutineHost>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Trigger> frames[2] = {ScriptRuntime::New<Trigger>(), ScriptRuntime::New<Trigger>()};
        int sets = 0;
        Ref<RoutineHandle> handle = RoutineHandle::Start(
            Ref<QuarnEngine::Object>(host), Ref<System::Object>(c.routine(frames[0], frames[1], &sets)), {});
        int frame = 0;
        for (; frame < kWarmUpFrames; ++frame)
            frames[frame & 1]->Fire();
        int64_t allocatedBefore = AllocatedScriptObjects();
        int setsBefore = sets;
        for (; frame < kWarmUpFrames + kCountedFrames; ++frame)
            frames[frame & 1]->Fire();
        EXPECT_EQ(AllocatedScriptObjects() - allocatedBefore, 0);
        EXPECT_EQ(sets - setsBefore, kCountedFrames); // one set finished in every frame
        handle->Finish();
    }
}

TEST_F(RoutineMemoryTest, HandleIsFreedWithItsLastReferenceWhenItsRoutineEnded)
{
    Ref<RoutineHost> host = Make("Host")->AddComponent<RoutineHost>();
    struct Case
    {
        const char* what;
        std::function<void(Ref<RoutineHandle>&)> run; // starts the routine and brings it to its end
    };
    const Case cases[] = {
        {"ended without waiting",
         [&](Ref<RoutineHandle>& handle) {
             handle = RoutineHandle::Start(Ref<QuarnEngine::Object>(host),
                                           Ref<System::Object>(YieldingOnce(Ref<System::Object>(Signal::get_Done()))), {});
         }},
        {"ended after waiting on a signal",
         [&](Ref<RoutineHandle>& handle) {
             Ref<Signal> gate = ScriptRuntime::New<Signal>();
             handle = RoutineHandle::Start(Ref<QuarnEngine::Object>(host),
                                           Ref<System::Object>(YieldingOnce(Ref<System::Object>(gate))), {});
             gate->Complete();
         }},
        {"finished while waiting, the signal completing later",
         [&](Ref<RoutineHandle>& handle) {
             Ref<Signal> gate = ScriptRuntime::New<Signal>();
             handle = RoutineHandle::Start(Ref<QuarnEngine::Object>(host),
                                           Ref<System::Object>(YieldingOnce(Ref<System::Object>(gate))), {});
             handle->Finish();
             gate->Complete();
         }},
        {"ended after the engine waited a frame",
         [&](Ref<RoutineHandle>& handle) {
             handle = RoutineHandle::Start(Ref<QuarnEngine::Object>(host),
                                           Ref<System::Object>(YieldingOnce(Ref<System::Object>())), {});
             RunFrame();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<RoutineHandle> handle;
        c.run(handle);
        ASSERT_EQ(handle->get_Status(), Ostrevan::kStatusCompleted);
        ScriptRuntime::GCHandleNumber weak = ScriptRuntime::NewWeakHandle(handle.GetObject());
        handle = Ref<RoutineHandle>();
        ScriptRuntime::DrainDeferredReleases();
        EXPECT_EQ(ScriptRuntime::GetHandleTarget(weak), nullptr);
        ScriptRuntime::FreeHandle(weak);
    }
}

} // namespace RoutineMemoryTestsCpp

} // namespace StandardScriptsTests
