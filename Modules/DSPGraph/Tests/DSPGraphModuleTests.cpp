// The module's entry: its initialisation makes the output hook manager, its clean-up destroys a graph
// still alive (reported) and then the manager; a repeated start or stop does nothing. While loaded,
// script code frees the running audio job's kernel memory through it, and nothing else.
#include "Modules/DSPGraph/DSPGraphModule.h"
#include "Modules/DSPGraph/Public/AudioOutputHookManager.h"
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/UnsafeUtility.h"

namespace
{
// Registers the entry only when the lookup finds none, so either test can run first or alone. The
// reference comes from a second lookup, after the registration.
const ModuleDescription& DSPGraphModuleEntry()
{
    if (FindModule("DSPGraph") == nullptr)
        RegisterModule_DSPGraph();
    return *FindModule("DSPGraph");
}
} // namespace

TEST(DSPGraphModule, ItsStartMakesTheHookManagerAndItsStopDestroysTheGraphsLeftThenTheManager)
{
    const ModuleDescription* module = &DSPGraphModuleEntry();
    ASSERT_FALSE(IsModuleLoaded_DSPGraph());
    module->initialize();
    AudioOutputHookManager* manager = GetAudioOutputHookManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(IsModuleLoaded_DSPGraph());
    module->initialize();
    EXPECT_EQ(GetAudioOutputHookManager(), manager) << "a second start does nothing";

    // The handle is dropped and the graph left alive on purpose: clean-up has to find it, report
    // it and take the factory down too.
    DSPGraphFactory::Get().CreateGraph();
    // The capture stays open over both clean-ups, so a count still at 1 after the second shows
    // that it logged nothing.
    LogCapture log;
    module->cleanup();
    EXPECT_EQ(DSPGraphFactory::GetIfExists(), nullptr);
    EXPECT_EQ(GetAudioOutputHookManager(), nullptr);
    EXPECT_FALSE(IsModuleLoaded_DSPGraph());
    EXPECT_EQ(LogMessages(log),
              std::vector<std::string>{
                  "One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown"});
    module->cleanup();
    EXPECT_EQ(LogMessages(log).size(), 1u) << "a second stop does nothing";
}

TEST(DSPGraphModule, WhileLoadedScriptCodeFreesOnlyTheRunningAudioJobsKernelMemory)
{
    using Quarn::Collections::Allocator;
    using Quarn::Collections::LowLevel::Unsafe::UnsafeUtility;
    const ModuleDescription& module = DSPGraphModuleEntry();
    module.initialize();
    // A refusal arrives as a script exception. Class and message are both compared, so another
    // InvalidOperationException does not pass for it.
    const auto refused = [](void* memory)
    {
        const ScriptAPIFixtures::Raised raised =
            ScriptAPIFixtures::RaisedBy([&] { UnsafeUtility::Free(memory, Allocator::AudioKernel); });
        return raised.className == "InvalidOperationException" &&
               raised.message == "Invalid context for freeing audio kernel memory";
    };

    // These list heads outlive the scopes that fill them, so the blocks left over can be counted
    // and freed at the end.
    JobAllocation* running = nullptr;
    JobAllocation* other = nullptr;
    void* otherJobs = nullptr;
    {
        JobAllocationListScope job(&other);
        otherJobs = AllocateAudioJobMemory(16);
    }
    {
        JobAllocationListScope job(&running);
        // This block stays in the list: two allocated and one freed leave the 1 counted below.
        AllocateAudioJobMemory(32);
        void* freed = AllocateAudioJobMemory(32);
        UnsafeUtility::Free(freed, Allocator::AudioKernel);
        EXPECT_TRUE(refused(otherJobs)) << "another job's memory";
    }
    EXPECT_EQ(GetJobAllocationList(), nullptr) << "the refusal left the running job's slot";
    // Allocated outside a scope, the block is in neither list, so the test has to free it
    // directly.
    void* untracked = AllocateAudioJobMemory(16);
    EXPECT_TRUE(refused(untracked)) << "no job runs here";
    FreeAudioJobMemory(untracked);
    EXPECT_EQ(FreeJobAllocations(running), 1u) << "only the freed block left the running job's list";
    EXPECT_EQ(FreeJobAllocations(other), 1u);

    module.cleanup();
    LogCapture log;
    // The address is no allocation, so the call has to end at the message without using the
    // memory.
    UnsafeUtility::Free(reinterpret_cast<void*>(0x10), Allocator::AudioKernel);
    EXPECT_EQ(LogMessages(log), std::vector<std::string>{"DSPGraph module is no longer loaded"});
}
