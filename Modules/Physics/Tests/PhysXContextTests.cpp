// The kit adapters: kit messages into log entries, the allocator's label, the dispatcher's worker
// count without a job queue, and the completion task of a step that is done before the wait.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <string>

namespace PhysicsTests
{
// Each case pairs a kit code with the log types it must leave, in order. An empty list means the
// message leaves no entry at all, and a debug info must leave two: a Log entry followed by an
// Error entry.
TEST_F(PhysicsTest, ErrorStreamLogsEachKitCodeAsItsEntriesWhenReported)
{
    struct Case
    {
        physx::PxErrorCode::Enum code;
        std::vector<LogType> types;
    };
    const Case cases[] = {
        {physx::PxErrorCode::eDEBUG_INFO, {LogType::Log, LogType::Error}},
        {physx::PxErrorCode::eDEBUG_WARNING, {}},
        {physx::PxErrorCode::eINVALID_PARAMETER, {LogType::Error}},
        {physx::PxErrorCode::eINVALID_OPERATION, {LogType::Error}},
        {physx::PxErrorCode::eOUT_OF_MEMORY, {LogType::Error}},
        {physx::PxErrorCode::ePERF_WARNING, {}},
    };
    ErrorStream& stream = GetPhysXContext().m_ErrorStream;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.code));
        // Without this, the entries of the previous case would still be counted in this one's size
        // check.
        m_Log.Clear();
        stream.reportError(c.code, "bad shape", "kit/Shape.cpp", 77);
        const dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
        // The size check has to end the test when it fails, because the loop below indexes the
        // expected types by the entry's position.
        ASSERT_EQ(entries.size(), c.types.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].type, c.types[i]);
            EXPECT_STREQ(entries[i].message.c_str(), "[Physics.PhysX] bad shape");
        }
        // With no entries, size() - 1 would wrap around and index far outside the array.
        if (entries.empty())
            continue;
        // The error entry carries the kit's place; a debug info's Log entry the manager's source.
        const CapturedLogEntry& error = entries[entries.size() - 1];
        EXPECT_STREQ(error.file.c_str(), "kit/Shape.cpp");
        EXPECT_EQ(error.line, 77);
        EXPECT_EQ(error.column, -1);
        if (entries.size() == 2)
        {
            EXPECT_STREQ(entries[0].file.c_str(), kPhysicsManagerSourceFile);
        }
    }
}

TEST_F(PhysicsTest, ErrorStreamCutsTheTextWhenTheMessageIsLongerThanItsBuffer)
{
    // The text is meant to outgrow the stream's buffer. The logged length must be one less than
    // kBufferSize, with the prefix counted in it, so the cut comes off the end of the text.
    const std::string message(20000, 'x');
    GetPhysXContext().m_ErrorStream.reportError(physx::PxErrorCode::eINVALID_OPERATION, message.c_str(), "kit.cpp", 1);
    const dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message.size(), ErrorStream::kBufferSize - 1);
    // Searching backwards from position 0 can match at the start only, which makes this a test of
    // the prefix.
    EXPECT_EQ(std::string(entries[0].message.c_str()).rfind("[Physics.PhysX] xxx", 0), 0u);
}

TEST_F(PhysicsTest, KitMessagesFromTheFoundationReachTheLogUnlessTheErrorLevelDropsThem)
{
    physx::PxFoundation& foundation = *GetPhysXContext().m_Foundation;
    foundation.error(physx::PxErrorCode::eDEBUG_WARNING, "kit.cpp", 3, "dropped by the level");
    // The foundation fills in the format before it calls the stream, so 9 takes the place of %d
    // and the entry reads "value 9 refused" after the prefix.
    foundation.error(physx::PxErrorCode::eINVALID_PARAMETER, "kit.cpp", 4, "value %d refused", 9);
    EXPECT_EQ(CountEntries("dropped by the level"), 0);
    EXPECT_EQ(CountEntries("[Physics.PhysX] value 9 refused"), 1);
}

TEST_F(PhysicsTest, AllocatorServesTheKitFromThePhysicsLabelWhenAsked)
{
    NovodexAllocator& allocator = GetPhysXContext().m_Allocator;
    void* block = allocator.allocate(4096, "PxTest", "kit.cpp", 12);
    ASSERT_NE(block, nullptr);
    // The kit requires 16-byte alignment from its allocator callback.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    MemoryManager& memory = GetMemoryManager();
    // The owner is looked up by address, so the block must still be allocated here and is given
    // back afterwards.
    EXPECT_EQ(memory.GetAllocatorContaining(block), memory.GetAllocator(kMemPhysics));
    allocator.deallocate(block);
}

TEST_F(PhysicsTest, DispatcherCountsTheWaitingThreadWhenThereIsNoJobQueue)
{
    // No workers plus the one thread that waits.
    EXPECT_EQ(GetPhysXContext().m_JobDispatcher.getWorkerCount(), 1u);
}

TEST_F(PhysicsTest, WaitReturnsAtOnceWhenTheStepsTasksFinishedBeforeIt)
{
    // Without a job queue the kit's tasks run as they are submitted.
    PhysicsScene& scene = *GetPhysicsStatics().m_SceneTable[GetPhysicsStatics().m_DefaultSceneHandle];
    CompletionTask& completion = GetPhysicsStatics().m_CompletionTask;
    // Arming leaves one reference, which belongs to the caller. It keeps the task from completing
    // inside simulate, even though the step's own tasks have already run by the time that returns.
    completion.Arm(*scene.GetKitScene());
    EXPECT_EQ(completion.getReference(), 1);
    EXPECT_FALSE(completion.IsDone());
    ASSERT_TRUE(scene.GetKitScene()->simulate(0.02f, &completion));
    EXPECT_FALSE(completion.IsDone()); // the caller's reference holds it
    // This drops the last reference, so the completion task runs within the call, and the wait
    // below finds it done.
    completion.removeReference();
    EXPECT_TRUE(completion.IsDone());
    EXPECT_TRUE(completion.Wait());
    // The step stays open until its results are fetched; the scene could not be simulated again
    // before that.
    EXPECT_TRUE(scene.GetKitScene()->fetchResults(true));
    EXPECT_STREQ(completion.getName(), "Completion Task");
}
} // namespace PhysicsTests
