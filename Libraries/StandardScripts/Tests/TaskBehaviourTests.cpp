// The task behaviour: runs asked for before its initialisation completed, status changes with one
// callback each, stopping, aborting, failing bodies and a failed initialisation.
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Tests/RefreshTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::InitializationBatch;
using Strings = std::vector<std::string>;

// Two different numbers are checked in these tests. get_Status() tells how far the component's
// initialisation has come (1 while initialising, 3 after a failure), while the Status field is the
// task's own state, the one announced as "status <n>".
class TaskBehaviourTest : public StandardScriptsFixture
{
protected:
    // A task on a new object, its status changes recorded as "status <n>".
    Ref<TestTask> MakeTask(int32_t body, bool failInitialization = false)
    {
        // The object is made inactive so that the body kind, the failure flag and the listener are
        // in place before SetActive(true) starts the initialisation. Set later, the flag would
        // miss the initialisation it is meant to fail.
        Ref<QuarnEngine::GameObject> go = Make("Task", {}, false);
        Ref<TestTask> task = go->AddComponent<TestTask>();
        task->m_BodyKind = body;
        task->m_FailInitialization = failInitialization;
        task->add_StatusChanged(Ostrevan::TaskStatusCallback::FromLambda(
            [](int32_t status) { LifeRecorder::Record("status " + std::to_string(status)); }));
        go->SetActive(true);
        return task;
    }
};

TEST_F(TaskBehaviourTest, ARunAskedForBeforeInitialisationCompletedStartsThenWithTheLastRequest)
{
    Ref<TestTask> task;
    {
        // The open batch keeps the initialisation from completing, so both Run calls below arrive
        // too early. The inner block ends the batch, and the waiting run starts there without a
        // frame.
        InitializationBatch::Scope batch = InitializationBatch::Begin();
        task = MakeTask(TestTask::kEndsAtOnce);
        EXPECT_EQ(task->get_Status(), 1) << "initialising";
        task->Run(7, {});
        task->Run(8, {});
        EXPECT_EQ(TakeEvents(), Strings{});
    }
    // Request 8 replaced request 7 while waiting, so one body runs, with 8, and 7 leaves no event.
    EXPECT_EQ(TakeEvents(), (Strings{"status 1", "task body 8", "status 2"}));
    EXPECT_EQ(task->Status, 2);
}

TEST_F(TaskBehaviourTest, ARunAskedForWhileTheInitialisationFailsIsDropped)
{
    Ref<TestTask> task = MakeTask(TestTask::kEndsAtOnce, true);
    task->Run(5, {});
    RunFrame();
    EXPECT_EQ(task->get_Status(), 3) << "the initialisation failed";
    // Status stays 0 because the run was dropped, not failed: no "status 3" is announced. The
    // Run(6) below shows that a later request is dropped as well.
    EXPECT_EQ(task->Status, 0);
    EXPECT_EQ(TakeEvents(), Strings{});
    task->Run(6, {});
    EXPECT_EQ(TakeEvents(), Strings{});
}

TEST_F(TaskBehaviourTest, StatusChangesAreAnnouncedOnceEach)
{
    struct Case
    {
        const char* what;
        int32_t body;
        // A plain function pointer, so the lambdas in the table cannot capture; the fixture and
        // the task are handed in as arguments instead.
        void (*act)(TaskBehaviourTest&, TestTask&);
        Strings events;
        int32_t status;
    };
    const Case cases[] = {
        {"a body that ends at once: running, then completed", TestTask::kEndsAtOnce,
         [](TaskBehaviourTest&, TestTask& task) { task.Run(1, {}); }, {"status 1", "task body 1", "status 2"}, 2},
        {"a body of one frame completes at the next frame", TestTask::kOneFrame,
         [](TaskBehaviourTest& test, TestTask& task) {
             task.Run(1, {});
             test.RunFrame();
             // The second frame would show a completion announced twice.
             test.RunFrame();
         },
         {"status 1", "task body 1", "status 2"}, 2},
        {"a body that raises fails the task", TestTask::kRaises,
         [](TaskBehaviourTest&, TestTask& task) { task.Run(1, {}); }, {"status 1", "task body 1", "status 3"}, 3},
        {"Stop on an idle task announces nothing", TestTask::kEndsAtOnce,
         [](TaskBehaviourTest&, TestTask& task) { task.Stop(); }, {}, 0},
        {"Abort on an idle task announces 3 once", TestTask::kEndsAtOnce,
         [](TaskBehaviourTest&, TestTask& task) {
             task.Abort();
             // The task is at 3 already, so this call changes nothing and adds no event.
             task.Abort();
         },
         {"status 3"}, 3},
        {"a second Run while running is refused; Stop ends the body", TestTask::kEndless,
         [](TaskBehaviourTest& test, TestTask& task) {
             task.Run(1, {});
             task.Run(2, {});
             // The handle is taken before Stop so that the end of the body itself can be checked
             // afterwards, apart from the task's return to 0.
             Ref<Ostrevan::RoutineHandle> body = task.m_Body;
             task.Stop();
             test.RunFrame();
             EXPECT_EQ(body->get_Status(), 2);
             EXPECT_TRUE(task.m_Driver.IsNull());
         },
         {"status 1", "task body 1", "status 0"}, 0},
        {"a completed task runs again", TestTask::kEndsAtOnce,
         [](TaskBehaviourTest&, TestTask& task) {
             task.Run(1, {});
             task.Run(2, {});
         },
         {"status 1", "task body 1", "status 2", "status 1", "task body 2", "status 2"}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<TestTask> task = MakeTask(c.body);
        // Drops what the creation recorded, so that the events compared below come from the case's
        // action alone.
        TakeEvents();
        c.act(*this, *task);
        EXPECT_EQ(TakeEvents(), c.events);
        EXPECT_EQ(task->Status, c.status);
    }
    // Counted over the whole table: the refused second Run is the one case that logs this. The
    // completed task that runs again must not add to it.
    EXPECT_EQ(CountLogged("running already"), 1);
}
} // namespace StandardScriptsTests
