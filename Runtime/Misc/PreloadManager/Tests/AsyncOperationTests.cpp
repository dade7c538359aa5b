// Asynchronous operations: reference counting, status against progress, priority, and the
// completion step with its coroutine callback, clean-up and script object.
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"

#include <gtest/gtest.h>

namespace AsyncOperationTestsCpp
{
// These counters are shared by the tests in this file and reset by the fixture before each one, so
// the expected values can be absolute.
int32_t g_Destroyed = 0;
int32_t g_Resumed = 0;
int32_t g_CleanedUp = 0;
Object* g_ResumedOwner = nullptr;

// The work step is empty because these tests set status and progress by hand and never queue the
// operation. The destructor is protected, so a test cannot delete an operation and has to go
// through Release.
class TestOperation final : public PreloadManagerOperation
{
public:
    TestOperation() : PreloadManagerOperation(kMemTest) {}
    void Perform() override {}

protected:
    ~TestOperation() override { ++g_Destroyed; }
};

// The new operation carries one reference, which belongs to the test and must be released at its
// end.
TestOperation* MakeOperation()
{
    return QUARN_NEW(TestOperation, kMemTest);
}

// Recording the owner as well as the count lets a test prove that the callback received the object
// it was registered with.
void Resume(Object* owner, void* userData)
{
    ++g_Resumed;
    g_ResumedOwner = owner;
}

void Cleanup(void*)
{
    ++g_CleanedUp;
}

// The script runtime is started by the first test that finds it missing and is left running for
// those that follow.
class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Destroyed = g_Resumed = g_CleanedUp = 0;
        g_ResumedOwner = nullptr;
        if (!ScriptRuntime::IsInitialized())
            ScriptRuntime::Initialize();
    }
};
} // namespace AsyncOperationTestsCpp

using namespace AsyncOperationTestsCpp;

// Creation gives one reference and the two Retain calls raise it to three. Two releases bring it
// down to one, with nothing destroyed yet, and the third destroys it. The count alone matters, not
// which holder lets go first.
TEST_F(AsyncOperationTest, LastOfCreatorQueueAndScriptReferencesDestroysIt)
{
    TestOperation* operation = MakeOperation();
    operation->Retain(); // the preload manager's queue
    operation->Retain(); // the script binding
    operation->Release(); // the script finaliser while still queued
    operation->Release(); // the creator
    EXPECT_EQ(g_Destroyed, 0);
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release(); // the queue after completion
    EXPECT_EQ(g_Destroyed, 1);
}

TEST_F(AsyncOperationTest, StatusNotProgressDecidesDoneAndPriorityIsKept)
{
    TestOperation* operation = MakeOperation();
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_EQ(operation->GetProgress(), 0.0f);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->SetPriority(7);
    EXPECT_EQ(operation->GetPriority(), 7);
    // Full progress comes first to show that it does not imply completion. The finished thread
    // work that follows is not enough either, and only the last status is.
    operation->SetProgress(1.0f);
    EXPECT_FALSE(operation->IsDone());
    operation->SetStatus(PreloadManagerOperation::kThreadWorkDone);
    EXPECT_FALSE(operation->IsDone());
    operation->SetStatus(PreloadManagerOperation::kDone);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(AsyncOperationTest, CompletionResumesTheLivingOwnerOnceAndCleansUpOnce)
{
    LoopTestBehaviour* owner = Object::Produce<LoopTestBehaviour>();
    TestOperation* operation = MakeOperation();
    // The callback data is a local's address, so the operation has to complete before this test
    // returns.
    int userData = 0;
    operation->SetCoroutineCallback(Resume, owner, &userData, Cleanup);
    operation->SetStatus(PreloadManagerOperation::kDone);
    operation->InvokeCoroutine();
    operation->InvokeCoroutine(); // the callback was cleared by the first completion
    EXPECT_EQ(g_Resumed, 1);
    EXPECT_EQ(g_ResumedOwner, owner);
    EXPECT_EQ(g_CleanedUp, 1);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->Release();
    DestroySingleObject(owner);
}

// In both cases the resume callback is skipped but the clean-up still runs once, because the
// callback's data has to be given back whether or not the coroutine goes on.
TEST_F(AsyncOperationTest, CompletionSkipsTheCallbackWhenTheOwnerIsGoneOrStopped)
{
    struct Case
    {
        const char* name;
        bool destroyOwner;
        bool stopCoroutine;
    };
    const Case cases[] = {{"owner destroyed", true, false}, {"coroutine stopped", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture's reset runs once per test and not once per case, so the counts of the first
        // case would otherwise carry over into the second.
        g_Resumed = g_CleanedUp = 0;
        LoopTestBehaviour* owner = Object::Produce<LoopTestBehaviour>();
        TestOperation* operation = MakeOperation();
        operation->SetCoroutineCallback(Resume, owner, nullptr, Cleanup);
        // The owner dies after registration, so its absence has to be noticed at completion.
        if (c.destroyOwner)
            DestroySingleObject(owner);
        if (c.stopCoroutine)
            operation->ClearCoroutineOwner();
        operation->InvokeCoroutine();
        EXPECT_EQ(g_Resumed, 0);
        EXPECT_EQ(g_CleanedUp, 1);
        operation->Release();
        if (!c.destroyOwner)
            DestroySingleObject(owner);
    }
}

// Two ways to drop a callback with different duties. Overwriting it with nulls runs no clean-up,
// so that count stays at 0, while the shutdown cancel runs the clean-up once without resuming, so
// it ends at 1.
TEST_F(AsyncOperationTest, ClearedCoroutineFieldsAndShutdownCancelResumeNothing)
{
    LoopTestBehaviour* owner = Object::Produce<LoopTestBehaviour>();
    TestOperation* cleared = MakeOperation();
    cleared->SetCoroutineCallback(Resume, owner, nullptr, Cleanup);
    cleared->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr); // the waiting coroutine was freed
    cleared->InvokeCoroutine();
    EXPECT_EQ(g_Resumed, 0);
    EXPECT_EQ(g_CleanedUp, 0);
    cleared->Release();

    TestOperation* cancelled = MakeOperation();
    cancelled->SetCoroutineCallback(Resume, owner, nullptr, Cleanup);
    cancelled->CancelCoroutineAtShutdown();
    cancelled->CancelCoroutineAtShutdown(); // nothing left to clean up
    EXPECT_EQ(g_Resumed, 0);
    EXPECT_EQ(g_CleanedUp, 1);
    EXPECT_FALSE(cancelled->HasCoroutineCallback());
    cancelled->Release();
    DestroySingleObject(owner);
}

// An operation with no script object and one whose weakly held object has been collected both have
// to complete silently, which the empty log proves.
TEST_F(AsyncOperationTest, CompletionWithoutOrWithCollectedScriptObjectInvokesNothing)
{
    LogCapture log;
    TestOperation* bare = MakeOperation();
    bare->InvokeCoroutine();
    bare->Release();

    TestOperation* weak = MakeOperation();
    // The second argument is the length in bytes, 4 for "gone". The new string is held only
    // weakly, so it does not survive the drain below.
    weak->SetWeakScriptObject(ScriptRuntime::NewStringFromUtf8("gone", 4));
    ScriptRuntime::DrainDeferredReleases(); // nothing else holds it: collected
    weak->InvokeCoroutine();
    weak->Release();
    EXPECT_TRUE(log.GetEntries().empty());
}

// A strong script object would stay alive as long as the operation held it, so completion must
// drop it even when invoking its event fails.
TEST_F(AsyncOperationTest, CompletionLetsTheStrongScriptObjectGo)
{
    LogCapture log;
    TestOperation* operation = MakeOperation();
    operation->SetScriptObject(ScriptRuntime::NewStringFromUtf8("bound", 5));
    EXPECT_TRUE(operation->HasScriptObject());
    operation->InvokeCoroutine(); // a string has no completion event: logged, then released
    EXPECT_FALSE(operation->HasScriptObject());
    operation->Release();
    // Finishes the deferred releases here, so the string does not linger into a later test.
    ScriptRuntime::DrainDeferredReleases();
}
