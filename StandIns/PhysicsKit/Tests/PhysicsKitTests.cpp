// The kit stand-in over Bullet: the foundation's checks and error level, where memory comes from, the
// material table, shapes and actors, the step as tasks on the dispatcher with the completion task
// last, a released scene's collision pools taken by the next, the filter shader's say over pairs,
// triggers, the broad-phase regions, and cooked meshes.
#include "StandIns/PhysicsKit/PxPhysicsAPI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace physx;

namespace PhysicsKitTests
{
// Counts what the foundation takes from the host. `live` goes up and down with the blocks and has
// to be back at 0 when the fixture is torn down; `total` only rises, so the difference between two
// readings is the number of allocations made between them.
struct CountingAllocator final : PxAllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // Plain integers are enough because the dispatchers in these tests run their tasks on the
        // thread of the test. A dispatcher with worker threads would need atomic counts here.
        ++live;
        ++total;
        // The size is rounded up to a multiple of the alignment, as `aligned_alloc` asks: 20
        // becomes 35 & ~15 = 32, while 16 stays 16.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override
    {
        // A null block was never counted, so it has to leave before the decrement; otherwise
        // `live` would go below 0 and the check in TearDown would fail.
        if (block == nullptr)
            return;
        --live;
        std::free(block);
    }
    int live = 0;
    int total = 0;
};

// Keeps what was reported for the tests to compare. Both vectors grow by one entry per report, so
// the same index in each belongs to the same error.
struct RecordingErrors final : PxErrorCallback
{
    void reportError(PxErrorCode::Enum code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        // Stored as a std::string, so the text is a copy and stays readable after the reporting
        // call has returned.
        messages.push_back(message);
    }
    std::vector<PxErrorCode::Enum> codes;
    std::vector<std::string> messages;
};

// Runs each task at once on the calling thread, recording their names in order.
struct InlineDispatcher final : PxCpuDispatcher
{
    // Calls nest: `release` may drop the last reference of a continuation, whose task manager then
    // submits it here before the outer call returns. A whole step has therefore run by the time
    // `simulate` comes back.
    void submitTask(PxBaseTask& task) override
    {
        // Recorded before `run`, so the names stand in the order in which the tasks started, even
        // when one is submitted from inside another.
        names.push_back(task.getName());
        task.run();
        task.release();
    }
    PxU32 getWorkerCount() const override { return 1; }
    std::vector<std::string> names;
};

// Keeps the tasks until the test runs them.
struct HoldingDispatcher final : PxCpuDispatcher
{
    // Keeps the address alone, so a held task has to stay alive until RunAll has released it.
    void submitTask(PxBaseTask& task) override { held.push_back(&task); }
    PxU32 getWorkerCount() const override { return 1; }
    // Runs the held tasks first in, first out, on the calling thread. It lets a test look at the
    // scene between `simulate` and the end of its tasks.
    void RunAll()
    {
        // The emptiness test is repeated each round because releasing a task can submit its
        // continuation, which lands in `held` while this loop is under way.
        while (!held.empty())
        {
            PxBaseTask* task = held.front();
            // The entry goes before the task runs. A submission during `run` or `release` may make
            // the vector reallocate, which is also why the pointer was copied out first.
            held.erase(held.begin());
            task->run();
            task->release();
        }
    }
    std::vector<PxBaseTask*> held;
};

// A completion task that shows whether it ran. Its reference counting is that of the light task,
// so it runs when its count falls to zero and a dispatcher takes it.
struct DoneTask final : PxLightCpuTask
{
    void run() override { done = true; }
    const char* getName() const override { return "Done"; }
    bool done = false;
};

// The default shader of MakeScene: it looks at neither filter data nor attributes, and lets each
// pair it is asked about collide and be solved.
PxFilterFlags CollideAll(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                         PxPairFlags& flags, const void*, PxU32)
{
    // The pair flags go back through the reference parameter, while the return value only says
    // whether the pair is dropped. eCONTACT_DEFAULT asks for no touch notification, so scenes with
    // this shader report no contacts.
    flags = PxPairFlags(static_cast<PxU16>(PxPairFlag::eCONTACT_DEFAULT));
    return PxFilterFlags();
}

// Pairs whose word0 differ are killed.
PxFilterFlags SameWordOnly(PxFilterObjectAttributes, PxFilterData a, PxFilterObjectAttributes, PxFilterData b,
                           PxPairFlags& flags, const void*, PxU32)
{
    flags = PxPairFlags(static_cast<PxU16>(PxPairFlag::eCONTACT_DEFAULT));
    // The empty flags equal eDEFAULT and keep the pair. Words 1 and 1 collide; 1 and 2 give eKILL
    // and the bodies pass through each other.
    return a.word0 == b.word0 ? PxFilterFlags() : PxFilterFlags(PxFilterFlag::eKILL);
}


// Builds a foundation, a physics object and one material for each test, and takes them down again.
// A scene is made on request with MakeScene, and one at a time, since a single pointer holds it. A
// test that releases the scene or the actors itself has to null `m_Scene` or clear `m_Actors`, or
// TearDown would release them a second time.
class PhysicsKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The foundation has to come first, because the physics object is created on it and both
        // report through the error callback passed here.
        m_Foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = PxCreatePhysics(PX_PHYSICS_VERSION, *m_Foundation, PxTolerancesScale(), false, nullptr);
        ASSERT_NE(m_Physics, nullptr);
        // Restitution 0 keeps bodies from bouncing, so they settle within the few seconds the
        // tests simulate. This material takes index 1; the physics object's own has index 0.
        m_Material = m_Physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override
    {
        // Release runs against the order of creation: actors, scene, material, physics,
        // foundation. The null checks let this run after a SetUp that failed half way and after
        // tests that released a part themselves.
        for (PxRigidActor* actor : m_Actors)
            actor->release();
        if (m_Scene != nullptr)
            m_Scene->release();
        if (m_Material != nullptr)
            m_Material->release();
        if (m_Physics != nullptr)
            m_Physics->release();
        if (m_Foundation != nullptr)
            m_Foundation->release();
        // Checked after the foundation is gone, so it also covers memory kept from one scene for
        // the next. A reference leaked anywhere in a test that keeps a block alive shows up here.
        EXPECT_EQ(m_Allocator.live, 0);
    }

    // Overwrites `m_Scene` without releasing what it held, so an earlier scene must have been
    // released before the call.
    PxScene& MakeScene(PxCpuDispatcher& dispatcher, PxSimulationFilterShader shader = &CollideAll,
                       PxBroadPhaseType::Enum broadPhase = PxBroadPhaseType::eSAP)
    {
        PxSceneDesc desc(m_Physics->getTolerancesScale());
        // Gravity of 10 along -y keeps the expected values round: a mass of 2 weighs 20, and a
        // fall of one second covers about 5.
        desc.gravity = PxVec3(0.0f, -10.0f, 0.0f);
        desc.filterShader = shader;
        desc.cpuDispatcher = &dispatcher;
        desc.broadPhaseType = broadPhase;
        m_Scene = m_Physics->createScene(desc);
        return *m_Scene;
    }
    // Makes an actor with one shape and puts it in the scene, so MakeScene must have been called
    // before. The template returns the concrete actor type, which spares the tests a cast. The
    // fixture releases the actor later.
    template <class Actor> Actor& Add(Actor* actor, const PxGeometry& geometry, PxFilterData data = PxFilterData(),
                                      bool trigger = false)
    {
        PxShape* shape = m_Physics->createShape(geometry, *m_Material, true);
        // Set before the actor joins the scene, so the filter shader finds the words in place from
        // the first step on.
        shape->setSimulationFilterData(data);
        if (trigger)
        {
            // The simulation flag has to go first: a shape refuses the trigger flag while it is
            // still simulated, and with the two lines swapped it would stay an ordinary solid
            // shape.
            shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
            shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
        }
        actor->attachShape(*shape);
        // Drops the reference that came from creating the shape. The actor holds its own since
        // attachShape, so the shape now lives as long as the actor keeps it.
        shape->release();
        m_Scene->addActor(*actor);
        m_Actors.push_back(actor);
        return *actor;
    }
    // Takes an InlineDispatcher, unused inside, to show which kind of scene it expects: one whose
    // tasks run inside `simulate`. With a HoldingDispatcher nobody would run the tasks, and the
    // blocking fetch below would wait for ever.
    void Step(InlineDispatcher&, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // Each step is 0.02 s, so 50 steps make a second. A failed ASSERT leaves this helper
            // but not the test that called it.
            ASSERT_TRUE(m_Scene->simulate(0.02f));
            ASSERT_TRUE(m_Scene->fetchResults(true));
        }
    }

    // A value member, so it outlives the foundation that allocates from it and can still be read
    // at the end of TearDown.
    CountingAllocator m_Allocator;
    RecordingErrors m_Errors;
    PxFoundation* m_Foundation = nullptr;
    PxPhysics* m_Physics = nullptr;
    PxMaterial* m_Material = nullptr;
    PxScene* m_Scene = nullptr;
    // Actors that TearDown releases, once each. Actors made without Add have to be pushed here or
    // be released by their test.
    std::vector<PxRigidActor*> m_Actors;
};

TEST_F(PhysicsKitTest, CreationIsRefusedWhenTheVersionIsWrongOrTheObjectExists)
{
    // A separate allocator and error list, so what the refused calls do is not mixed with the
    // fixture's own objects.
    CountingAllocator allocator;
    RecordingErrors errors;
    EXPECT_EQ(PxCreateFoundation(0x01000001, allocator, errors), nullptr);
    // The version is right this time; the refusal comes from the fixture's foundation, which
    // already exists.
    EXPECT_EQ(PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors), nullptr);
    // Refused foundations report to the callback handed to the call, since there is no new
    // foundation to report through. Refused physics objects report through the existing
    // foundation, hence the fixture's list below.
    EXPECT_EQ(errors.codes.size(), 2u);
    EXPECT_EQ(PxCreatePhysics(0x03040100, *m_Foundation, PxTolerancesScale(), false, nullptr), nullptr);
    EXPECT_EQ(PxCreatePhysics(PX_PHYSICS_VERSION, *m_Foundation, PxTolerancesScale(), false, nullptr), nullptr);
    EXPECT_EQ(m_Errors.codes.size(), 2u);
    // The refusals come before anything is allocated, so a failed creation leaves nothing to give
    // back.
    EXPECT_EQ(allocator.total, 0);
}

TEST_F(PhysicsKitTest, ErrorLevelKeepsMaskedCodesFromTheCallbackWhenSet)
{
    // The level is a bit mask of the codes let through. 0x82 is 0x80 + 0x02, the bits of
    // ePERF_WARNING and eDEBUG_WARNING, so its complement silences these two and passes the rest.
    m_Foundation->setErrorLevel(static_cast<PxErrorCode::Enum>(~0x82));
    const PxErrorCode::Enum codes[] = {PxErrorCode::eDEBUG_INFO, PxErrorCode::eDEBUG_WARNING,
                                       PxErrorCode::eINVALID_OPERATION, PxErrorCode::ePERF_WARNING};
    for (PxErrorCode::Enum code : codes)
        m_Foundation->error(code, "kit.cpp", 7, "code %d", static_cast<int>(code));
    EXPECT_EQ(m_Errors.codes, (std::vector<PxErrorCode::Enum>{PxErrorCode::eDEBUG_INFO, PxErrorCode::eINVALID_OPERATION}));
    // The texts show that the format string was filled in before the callback saw it: codes 1 and
    // 8 arrive, 2 and 128 do not.
    EXPECT_EQ(m_Errors.messages, (std::vector<std::string>{"code 1", "code 8"}));
}

TEST_F(PhysicsKitTest, BulletMemoryComesFromTheHostAllocatorWhileTheFoundationLives)
{
    InlineDispatcher dispatcher;
    // Read after SetUp, so allocations of the foundation, the physics object and the material do
    // not count towards the scene.
    const int before = m_Allocator.total;
    MakeScene(dispatcher);
    // The world, its dispatcher, broad phase, solver and pools are Bullet's own objects.
    EXPECT_GT(m_Allocator.total - before, 8);
    m_Scene->release();
    m_Scene = nullptr;
}

TEST_F(PhysicsKitTest, MaterialTableAnswersFromTheStartWhenAsked)
{
    // The physics object's own first material, then the fixture's.
    PxMaterial* second = m_Physics->createMaterial(1.0f, 1.0f, 0.01f);
    // Starts as nulls, so an entry that getMaterials did not write cannot pass for a material.
    PxMaterial* buffer[3] = {};
    // The arguments are buffer, capacity and start index: room for one, starting at 0, gives the
    // first material out of three.
    ASSERT_EQ(m_Physics->getMaterials(buffer, 1, 0), 1u);
    EXPECT_EQ(buffer[0]->getIndex(), 0);
    // The friction of 0.6 tells the physics object's own material from the fixture's, which was
    // made with 0.5.
    EXPECT_FLOAT_EQ(buffer[0]->getDynamicFriction(), 0.6f);
    // There is room for three, but from start 1 only two are left, so the count returned is what
    // was written and not the capacity.
    ASSERT_EQ(m_Physics->getMaterials(buffer, 3, 1), 2u);
    EXPECT_EQ(buffer[0], m_Material);
    EXPECT_EQ(buffer[1], second);
    EXPECT_EQ(second->getIndex(), 2);
    EXPECT_EQ(m_Physics->getNbMaterials(), 3u);
    m_Material->release();
    m_Material = nullptr;
    EXPECT_EQ(m_Physics->getNbMaterials(), 2u);
    // A freed slot is taken again.
    m_Material = m_Physics->createMaterial(0, 0, 0);
    // Index 1 was the fixture's first material. The new one takes the gap instead of index 3, and
    // the other materials keep their indices.
    EXPECT_EQ(m_Material->getIndex(), 1);
    // Released by hand, since the fixture knows only `m_Material`.
    second->release();
}

TEST_F(PhysicsKitTest, MaterialIsRefusedWhenTheTableHoldsItsMaximum)
{
    std::vector<PxMaterial*> made;
    // The loop ends on the null that createMaterial returns once the table is full, so the number
    // of slots is not written into the loop.
    while (PxMaterial* material = m_Physics->createMaterial(0.1f, 0.1f, 0.1f))
        made.push_back(material);
    // The physics object's first material and the fixture's take two of the slots.
    EXPECT_EQ(made.size(), PxPhysics::kMaxMaterials - 2);
    // One error in all: the last, refused call reported it, and the successful ones before it
    // reported nothing.
    EXPECT_EQ(m_Errors.codes, (std::vector<PxErrorCode::Enum>{PxErrorCode::eOUT_OF_MEMORY}));
    made.back()->release();
    made.pop_back();
    PxMaterial* again = m_Physics->createMaterial(0, 0, 0);
    ASSERT_NE(again, nullptr);
    // The material just released was the last one made and sat in the highest slot, so with the
    // others still taken this is the single index left.
    EXPECT_EQ(again->getIndex(), PxPhysics::kMaxMaterials - 1);
    again->release();
    for (PxMaterial* material : made)
        material->release();
}

TEST_F(PhysicsKitTest, StepRunsAsTasksWithTheCompletionTaskLastWhenSimulated)
{
    InlineDispatcher dispatcher;
    PxScene& scene = MakeScene(dispatcher);
    DoneTask done;
    // Gives the task its task manager and a first reference, with no continuation after it.
    // Without the manager the count could not lead to a submission.
    done.setContinuation(*scene.getTaskManager(), nullptr);
    // `simulate` takes a second reference on the completion task and the finished step drops it
    // again, so the count goes 1, 2, 1 and the task is still waiting when this returns.
    ASSERT_TRUE(scene.simulate(0.02f, &done));
    // The caller's own reference holds the completion task back until it lets go.
    EXPECT_EQ(dispatcher.names, (std::vector<std::string>{"PxScene.step", "PxScene.finish"}));
    EXPECT_FALSE(done.done);
    // Takes the count from 1 to 0, which submits the task to the inline dispatcher, so it has
    // already run on the next line.
    done.removeReference();
    EXPECT_EQ(dispatcher.names, (std::vector<std::string>{"PxScene.step", "PxScene.finish", "Done"}));
    EXPECT_TRUE(done.done);
    // No blocking is needed, because the inline dispatcher finished the step's tasks inside
    // `simulate`.
    EXPECT_TRUE(scene.fetchResults(false));
    EXPECT_EQ(scene.getTimestamp(), 1u);
}

TEST_F(PhysicsKitTest, FetchWaitsForTheTasksWhenTheyHaveNotRun)
{
    HoldingDispatcher dispatcher;
    PxScene& scene = MakeScene(dispatcher);
    ASSERT_TRUE(scene.simulate(0.02f));
    // The tasks are still in the dispatcher's list. With block set to true this would wait for
    // ever, since this same thread has to run them.
    EXPECT_FALSE(scene.fetchResults(false));
    EXPECT_FALSE(scene.simulate(0.02f)); // the running step was not fetched
    EXPECT_EQ(m_Errors.codes.back(), PxErrorCode::eINVALID_OPERATION);
    dispatcher.RunAll();
    // The failed fetch above did not end the step, so it can still be fetched once the tasks have
    // run.
    EXPECT_TRUE(scene.fetchResults(false));
    EXPECT_FALSE(scene.fetchResults(false)); // nothing left to fetch
}

TEST_F(PhysicsKitTest, SceneMadeAfterAReleasedOneTakesItsCollisionPoolsAndStepsAlike)
{
    InlineDispatcher dispatcher;
    int allocations[2] = {};
    PxVec3 rest[2];
    for (int round = 0; round < 2; ++round)
    {
        // Read again each round, so each round counts just its own scene.
        const int before = m_Allocator.total;
        MakeScene(dispatcher);
        // Taken before the actors are added: the figure covers the making of the scene alone,
        // where the second round should need fewer blocks than the first.
        allocations[round] = m_Allocator.total - before;
        Add(m_Physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0))), PxBoxGeometry(PxVec3(10, 0.5f, 10)));
        PxRigidDynamic& box =
            Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(0.1f, 2, 0))), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)));
        // 80 steps are 1.6 s. The box falls 1.5 to the floor in about sqrt(2 * 1.5 / 10) = 0.55 s
        // and has roughly a second left to settle.
        Step(dispatcher, 80);
        rest[round] = box.getGlobalPose().p;
        // Each round has to clean up after itself, because the next MakeScene replaces the scene
        // pointer. Clearing the list and nulling the scene keep TearDown from releasing them
        // again.
        for (PxRigidActor* actor : m_Actors)
            actor->release();
        m_Actors.clear();
        m_Scene->release();
        m_Scene = nullptr;
    }
    // The configuration (its pools of pairs and contacts) is the first scene's.
    EXPECT_LT(allocations[1], allocations[0]);
    // Compared exactly and not with a tolerance: pools reused from an earlier scene must not
    // change the simulation by a single bit.
    EXPECT_EQ(rest[0].x, rest[1].x);
    EXPECT_EQ(rest[0].y, rest[1].y);
    EXPECT_EQ(rest[0].z, rest[1].z);
    // The floor's top is at -0.5 + 0.5 = 0, so a box with half edge 0.5 rests with its centre at
    // 0.5.
    EXPECT_NEAR(rest[1].y, 0.5f, 0.05f);
}

TEST_F(PhysicsKitTest, DynamicActorFallsAndRestsOnAStaticOneWhenStepped)
{
    InlineDispatcher dispatcher;
    MakeScene(dispatcher);
    Add(m_Physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0))), PxBoxGeometry(PxVec3(10, 0.5f, 10)));
    PxRigidDynamic& ball = Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(0, 2, 0))), PxSphereGeometry(0.5f));
    // Three seconds, several times what the fall of 1.5 takes, so the pose is read at rest.
    Step(dispatcher, 150);
    EXPECT_NEAR(ball.getGlobalPose().p.y, 0.5f, 0.05f);
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC), 1u);
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC), 1u);
    // The type flags combine as a union: one dynamic and one static actor count as 2.
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeFlags(PxActorTypeFlag::eRIGID_STATIC) | PxActorTypeFlag::eRIGID_DYNAMIC),
              2u);
}

TEST_F(PhysicsKitTest, BodyPassesThroughWhenTheFilterShaderKillsThePairOrTheFloorIsATrigger)
{
    // `floorWord` is the floor's word0, which the shader compares with the body's 1; `falls` is
    // the expected outcome.
    struct Case
    {
        const char* name;
        PxU32 floorWord;
        bool floorIsTrigger;
        bool falls;
    };
    const Case cases[] = {
        {"same word", 1, false, false},
        {"other word", 2, false, true},
        {"trigger floor", 1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InlineDispatcher dispatcher;
        // The same shader serves the three cases, so the trigger case shows that equal words do
        // not make a trigger solid.
        MakeScene(dispatcher, &SameWordOnly);
        Add(m_Physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0))), PxBoxGeometry(PxVec3(10, 0.5f, 10)),
            PxFilterData(c.floorWord, 0, 0, 0), c.floorIsTrigger);
        PxRigidDynamic& box = Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(0, 1, 0))),
                                  PxCapsuleGeometry(0.25f, 0.5f), PxFilterData(1, 0, 0, 0));
        // Two seconds of free fall cover about 20, so a body that is not stopped ends far below
        // the limit of -1 tested next.
        Step(dispatcher, 100);
        // A capsule stopped by the floor lies with its centre near its radius, 0.25, so -1
        // separates the two outcomes clearly. The height is printed when the comparison fails.
        EXPECT_EQ(box.getGlobalPose().p.y < -1.0f, c.falls) << box.getGlobalPose().p.y;
        for (PxRigidActor* actor : m_Actors)
            actor->release();
        m_Actors.clear();
        m_Scene->release();
        m_Scene = nullptr;
    }
}

// Stores each trigger event with the step it came in. The test sets `step` before each `simulate`;
// the scene calls onTrigger from fetchResults, so the stamp belongs to the step being fetched.
struct TriggerRecorder final : PxSimulationEventCallback
{
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
            events.push_back({step, pairs[i].triggerActor, pairs[i].otherActor, pairs[i].status});
    }
    struct Event
    {
        int step;
        PxRigidActor* trigger;
        PxRigidActor* other;
        PxPairFlag::Enum status;
    };
    int step = 0;
    std::vector<Event> events;
};

TEST_F(PhysicsKitTest, TriggerReportsTheOverlapOnceWhenABodyEntersAndOnceWhenItLeaves)
{
    InlineDispatcher dispatcher;
    PxScene& scene = MakeScene(dispatcher);
    TriggerRecorder recorder;
    scene.setSimulationEventCallback(&recorder);
    // A zone from -0.5 to 0.5 in height. The ball, of radius 0.25, overlaps it while its centre is
    // between about 0.75 and -0.75.
    PxRigidStatic& zone =
        Add(m_Physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0))), PxBoxGeometry(PxVec3(2, 0.5f, 2)),
            PxFilterData(), true);
    PxRigidDynamic& ball = Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(0, 2, 0))), PxSphereGeometry(0.25f));
    // Loops here instead of calling Step, because the recorder's own counter has to advance with
    // each step.
    for (recorder.step = 0; recorder.step < 100; ++recorder.step)
    {
        ASSERT_TRUE(scene.simulate(0.02f));
        ASSERT_TRUE(scene.fetchResults(true));
    }
    // Two events for the whole fall: the steps in between, in which the overlap merely goes on,
    // must stay silent.
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].status, PxPairFlag::eNOTIFY_TOUCH_FOUND);
    EXPECT_EQ(recorder.events[1].status, PxPairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_LT(recorder.events[0].step, recorder.events[1].step);
    for (const TriggerRecorder::Event& event : recorder.events)
    {
        EXPECT_EQ(event.trigger, &zone);
        EXPECT_EQ(event.other, &ball);
    }
    EXPECT_LT(ball.getGlobalPose().p.y, -0.5f); // passed through the trigger
    // The ball has left, so the count the last step kept must be back at zero as well.
    EXPECT_EQ(scene.getNbTriggerOverlaps(), 0u);
}

TEST_F(PhysicsKitTest, ShapeRefusesToBeASimulatedTriggerWhenFlagged)
{
    PxShape* shape = m_Physics->createShape(PxBoxGeometry(PxVec3(1, 1, 1)), *m_Material);
    // A new shape is simulated by default, so asking for the trigger flag on top contradicts it.
    // The call reports an error and leaves the flags as they were.
    shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
    EXPECT_FALSE(shape->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE));
    EXPECT_EQ(m_Errors.codes.back(), PxErrorCode::eINVALID_PARAMETER);
    // A sphere without a radius is not a valid geometry, and the answer is null, so there is no
    // shape to release.
    EXPECT_EQ(m_Physics->createShape(PxSphereGeometry(0.0f), *m_Material), nullptr);
    // No actor ever held this shape, so the test has to drop the reference itself.
    shape->release();
}

TEST_F(PhysicsKitTest, RegionsSplitTheWorldAcrossTheGroundWhenCreatedFromBounds)
{
    PxBounds3 regions[4];
    const PxBounds3 world = PxBounds3::centerExtents(PxVec3(0, 0, 0), PxVec3(250, 250, 250));
    // Two subdivisions on each of the axes x and z, with y as the up axis, make 2 x 2 = 4 boxes,
    // so the array must have room for the square of the subdivision count.
    ASSERT_EQ(PxBroadPhaseExt::createRegionsFromWorldBounds(regions, world, 2, 1), 4u);
    EXPECT_EQ(regions[0].minimum, PxVec3(-250, -250, -250));
    // Each box is 500 / 2 = 250 wide in x and z and keeps the full height from -250 to 250. The
    // first lies at the low end of both axes, the last at the high end.
    EXPECT_EQ(regions[0].maximum, PxVec3(0, 250, 0));
    EXPECT_EQ(regions[3].minimum, PxVec3(0, -250, 0));
    EXPECT_EQ(regions[3].maximum, PxVec3(250, 250, 250));

    InlineDispatcher dispatcher;
    // Regions exist in the multi-box broad phase alone, so the type has to be asked for here.
    PxScene& scene = MakeScene(dispatcher, &CollideAll, PxBroadPhaseType::eMBP);
    PxBroadPhaseRegion region;
    region.bounds = regions[1];
    EXPECT_EQ(scene.addBroadPhaseRegion(region), 0u);
    // The same bounds are accepted a second time and get a handle of their own.
    EXPECT_EQ(scene.addBroadPhaseRegion(region), 1u);
    EXPECT_TRUE(scene.removeBroadPhaseRegion(0));
    // Removing handle 0 leaves the other region in place; the count covers live regions and not
    // handles given out.
    EXPECT_EQ(scene.getNbBroadPhaseRegions(), 1u);
    scene.release();
    InlineDispatcher other;
    PxScene& sap = MakeScene(other);
    // This scene uses the default sweep-and-prune type, where the call gives the invalid handle
    // instead of a region.
    EXPECT_EQ(sap.addBroadPhaseRegion(region), PxScene::kInvalidRegion);
}
TEST_F(PhysicsKitTest, RayHitsEachGeometryAtItsSurfaceAndAtZeroFromInside)
{
    struct Case
    {
        const char* name;
        const PxGeometry* geometry;
        PxVec3 origin;
        PxVec3 direction;
        bool hit;
        PxReal distance;
        PxVec3 normal;
    };
    // These are half extents, so the faces lie at x = 1, y = 2 and z = 3 on either side of the
    // centre.
    const PxBoxGeometry box(PxVec3(1.0f, 2.0f, 3.0f));
    const PxSphereGeometry sphere(1.0f);
    // Radius 0.5 and half height 2 along the x axis: the capsule ends at x = 2.5 and its side is
    // 0.5 away from the axis.
    const PxCapsuleGeometry capsule(0.5f, 2.0f);
    // Distances run from the origin to the surface: -5 to -1 is 4 for the box face, 6 to 2.5 is
    // 3.5 for the capsule's end, 4 to 0.5 is 3.5 for its side. The ray that starts inside the box
    // gets 0 with the reversed direction as its normal.
    const Case cases[] = {
        {"box face", &box, PxVec3(-5, 0, 0), PxVec3(1, 0, 0), true, 4.0f, PxVec3(-1, 0, 0)},
        {"box top", &box, PxVec3(0, 10, 0), PxVec3(0, -1, 0), true, 8.0f, PxVec3(0, 1, 0)},
        {"box missed", &box, PxVec3(-5, 2.5f, 0), PxVec3(1, 0, 0), false, 0.0f, PxVec3()},
        {"box inside", &box, PxVec3(0, 0, 0), PxVec3(1, 0, 0), true, 0.0f, PxVec3(-1, 0, 0)},
        {"sphere", &sphere, PxVec3(0, 0, -3), PxVec3(0, 0, 1), true, 2.0f, PxVec3(0, 0, -1)},
        {"sphere behind", &sphere, PxVec3(0, 0, 3), PxVec3(0, 0, 1), false, 0.0f, PxVec3()},
        {"capsule side", &capsule, PxVec3(1, 4, 0), PxVec3(0, -1, 0), true, 3.5f, PxVec3(0, 1, 0)},
        {"capsule end", &capsule, PxVec3(6, 0, 0), PxVec3(-1, 0, 0), true, 3.5f, PxVec3(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxRaycastHit hit;
        // The shape stands at the identity pose, so world and local coordinates agree. There is
        // room for one hit, which caps the count at 1.
        const PxU32 count = PxGeometryQuery::raycast(c.origin, c.direction, *c.geometry, PxTransform(), 100.0f,
                                                     PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT)), 1, &hit);
        ASSERT_EQ(count, c.hit ? 1u : 0u);
        // After a miss there is no hit to compare, so the distance and normal in that row are only
        // placeholders.
        if (!c.hit)
            continue;
        EXPECT_FLOAT_EQ(hit.distance, c.distance);
        EXPECT_FLOAT_EQ(hit.normal.x, c.normal.x);
        EXPECT_FLOAT_EQ(hit.normal.y, c.normal.y);
        EXPECT_FLOAT_EQ(hit.normal.z, c.normal.z);
    }
    PxRaycastHit hit;
    // The face is 4 away, just past the limit of 3.9, so the limit has to cut the ray.
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(-5, 0, 0), PxVec3(1, 0, 0), box, PxTransform(), 3.9f,
                                       PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT)), 1, &hit),
              0u)
        << "beyond the maximum distance";
}

TEST_F(PhysicsKitTest, WorldBoundsFollowThePoseOfEachGeometry)
{
    // A quarter turn about z: the sine and cosine of half the angle, 45 degrees, are both 0.7071.
    const PxQuat quarterTurnZ(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    const PxBounds3 box =
        PxGeometryQuery::getWorldBounds(PxBoxGeometry(PxVec3(1, 2, 3)), PxTransform(PxVec3(10, 0, 0), quarterTurnZ), 1.0f);
    // The turn swaps the extents in x and y, so (1, 2, 3) becomes (2, 1, 3), and the box ends at
    // 10 + 2 = 12 in x.
    EXPECT_NEAR(box.maximum.x, 12.0f, 1e-5f);
    EXPECT_NEAR(box.maximum.y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.maximum.z, 3.0f, 1e-5f);
    const PxBounds3 capsule =
        PxGeometryQuery::getWorldBounds(PxCapsuleGeometry(0.5f, 2.0f), PxTransform(PxVec3(), quarterTurnZ), 2.0f);
    // The last argument scales the extents. Turned upright, the capsule reaches 2 + 0.5 = 2.5 in y
    // and 0.5 in x; times 2 that is 5 and 1.
    EXPECT_NEAR(capsule.maximum.x, 1.0f, 1e-5f);
    EXPECT_NEAR(capsule.maximum.y, 5.0f, 1e-5f);
}

TEST_F(PhysicsKitTest, MassFromShapesPutsTheCentreBetweenThemAndKeepsTheActorsPose)
{
    InlineDispatcher dispatcher;
    MakeScene(dispatcher);
    PxRigidDynamic* body = m_Physics->createRigidDynamic(PxTransform(PxVec3(0, 5, 0)));
    // Registered by hand because Add attaches a single shape and puts the actor in the scene at
    // once, while this body needs two shapes and its mass first.
    m_Actors.push_back(body);
    PxMaterial* materials[] = {m_Material};
    const PxShapeFlags solid(static_cast<PxU8>(PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE));
    // The shape is made on the actor, which keeps it, so the test has no reference of its own to
    // release.
    PxShape* left = body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), materials, 1, solid);
    PxShape* right = body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), materials, 1, solid);
    ASSERT_TRUE(left != nullptr && right != nullptr);
    left->setLocalPose(PxTransform(PxVec3(-1, 0, 0)));
    right->setLocalPose(PxTransform(PxVec3(3, 0, 0)));
    // The mass given is the total for the body and is shared out by volume: two equal cubes get 1
    // each.
    EXPECT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 2.0f));
    EXPECT_FLOAT_EQ(body->getMass(), 2.0f);
    // Equal masses at x = -1 and x = 3 balance at (-1 + 3) / 2 = 1.
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 1.0f, 1e-6f);
    // Two unit cubes of mass 1 each, 2 from the centre: 1/6 + 1/6 about x; (1/6 + 4) twice across.
    const PxVec3 inertia = body->getMassSpaceInertiaTensor();
    EXPECT_NEAR(inertia.x, 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(inertia.y, 2.0f * (1.0f / 6.0f + 4.0f), 1e-4f);
    EXPECT_NEAR(inertia.z, 2.0f * (1.0f / 6.0f + 4.0f), 1e-4f);
    // Only the centre of mass within the body moved. The pose is the actor's own frame and must
    // not jump when the mass changes.
    EXPECT_EQ(body->getGlobalPose().p, PxVec3(0, 5, 0));
    // A trigger shape does not count.
    right->setFlags(PxShapeFlags(static_cast<PxU8>(PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE)));
    // With the right cube now a trigger, the left one alone carries the mass, and the centre goes
    // back to its position at -1.
    PxRigidBodyExt::setMassAndUpdateInertia(*body, 2.0f);
    EXPECT_NEAR(body->getCMassLocalPose().p.x, -1.0f, 1e-6f);
    m_Scene->addActor(*body);
}

TEST_F(PhysicsKitTest, KinematicBodyMovesToItsTargetAndGravityCanBeSwitchedOff)
{
    InlineDispatcher dispatcher;
    MakeScene(dispatcher);
    PxRigidDynamic& mover = Add(m_Physics->createRigidDynamic(PxTransform()), PxSphereGeometry(0.5f));
    PxRigidDynamic& floating = Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(5, 0, 0))), PxSphereGeometry(0.5f));
    // Switched while the body is already in the scene, so the change has to reach the Bullet
    // world, not just the actor.
    mover.setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    floating.setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    mover.setKinematicTarget(PxTransform(PxVec3(0, 3, 0)));
    PxTransform target;
    // The target waits in the body until a step consumes it, so it can be read back before the
    // step and not after.
    EXPECT_TRUE(mover.getKinematicTarget(target));
    Step(dispatcher, 1);
    // Compared exactly: a kinematic body is put on its target and not driven towards it by forces.
    EXPECT_EQ(mover.getGlobalPose().p, PxVec3(0, 3, 0));
    EXPECT_FALSE(mover.getKinematicTarget(target)) << "taken by the step";
    EXPECT_EQ(floating.getGlobalPose().p, PxVec3(5, 0, 0));
    floating.setActorFlag(PxActorFlag::eDISABLE_GRAVITY, false);
    Step(dispatcher, 1);
    // With gravity back, one step gives a speed of 0.2 and a drop of about 0.004, so the test asks
    // for a sign and not for a height.
    EXPECT_LT(floating.getGlobalPose().p.y, 0.0f);
    // Emptied so that the count below covers the one refused call.
    m_Errors.codes.clear();
    floating.setKinematicTarget(PxTransform());
    EXPECT_EQ(m_Errors.codes.size(), 1u) << "a body that is not kinematic has no target";
}

TEST_F(PhysicsKitTest, ShapeGeometryChangesKeepItsTypeAndReachTheActor)
{
    PxShape* shape = m_Physics->createShape(PxSphereGeometry(1.0f), *m_Material, true);
    shape->setGeometry(PxSphereGeometry(2.5f));
    PxSphereGeometry sphere;
    ASSERT_TRUE(shape->getSphereGeometry(sphere));
    EXPECT_FLOAT_EQ(sphere.radius, 2.5f);
    m_Errors.codes.clear();
    // A shape keeps the geometry type it was made with, so the box is refused; the sphere after it
    // has the right type but a negative radius. Each reports once.
    shape->setGeometry(PxBoxGeometry(PxVec3(1, 1, 1)));
    shape->setGeometry(PxSphereGeometry(-1.0f));
    EXPECT_EQ(m_Errors.codes.size(), 2u);
    ASSERT_TRUE(shape->getSphereGeometry(sphere));
    // Neither refused call may leave a half-made change, so the radius is still that of the last
    // valid call.
    EXPECT_FLOAT_EQ(sphere.radius, 2.5f);
    shape->release();
}

TEST_F(PhysicsKitTest, CookedMeshesLiveWhileTheirShapesHoldThemAndBodiesRestOnThem)
{
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *m_Foundation, PxCookingParams(PxTolerancesScale()));
    ASSERT_NE(cooking, nullptr);
    const PxVec3 floor[] = {PxVec3(-5, 0, -5), PxVec3(5, 0, -5), PxVec3(-5, 0, 5), PxVec3(5, 0, 5)};
    // The third triangle names vertex 0 twice and so has no area; cleaning has to remove it. The
    // winding of the other two makes their front face +y, which the rays further down rely on.
    const PxU32 floorTriangles[] = {0, 2, 1, 1, 2, 3, 0, 0, 1};
    PxTriangleMeshDesc triangles;
    // Given as count, stride and data, so the points are read straight from the array.
    triangles.points = {4, sizeof(PxVec3), floor};
    triangles.triangles = {3, 3 * sizeof(PxU32), floorTriangles};
    PxTriangleMesh* ground = cooking->createTriangleMesh(triangles, m_Physics->getPhysicsInsertionCallback());
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getNbTriangles(), 2u) << "cleaning drops the degenerate triangle";
    // The remap leads from a cooked triangle back to its place in the source. Just the last
    // triangle was dropped, so the second keeps index 1.
    EXPECT_EQ(ground->getTrianglesRemap()[1], 1u);

    PxConvexMeshCookingResult::Enum result = PxConvexMeshCookingResult::eSUCCESS;
    PxConvexMeshDesc flat;
    flat.points = {4, sizeof(PxVec3), floor};
    flat.flags = PxConvexFlags(PxConvexFlag::eCOMPUTE_CONVEX);
    // Four points in one plane enclose no volume, so no hull can be made. The answer is null and
    // the reason comes back through the result parameter.
    EXPECT_EQ(cooking->createConvexMesh(flat, m_Physics->getPhysicsInsertionCallback(), &result), nullptr);
    EXPECT_EQ(result, PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED);
    std::vector<PxVec3> corners;
    // The three low bits of i choose the signs of x, y and z, which gives the eight corners of a
    // unit cube: i = 5 is binary 101 and gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        corners.push_back(PxVec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    corners.push_back(PxVec3(0.1f, 0.2f, 0.0f)); // inside: not on the hull
    PxConvexMeshDesc box;
    box.points = {static_cast<PxU32>(corners.size()), sizeof(PxVec3), corners.data()};
    box.flags = PxConvexFlags(PxConvexFlag::eCOMPUTE_CONVEX);
    PxConvexMesh* hull = cooking->createConvexMesh(box, m_Physics->getPhysicsInsertionCallback(), &result);
    ASSERT_NE(hull, nullptr);
    // Nine points went in, and the inner one must not become a vertex.
    EXPECT_EQ(hull->getNbVertices(), 8u);
    EXPECT_LT(hull->distanceFromHull(PxVec3(0, 0, 0)), 0.0f);
    // The cube's top is at 0.5, so a point at 1.5 is 1 above it. Points inside have a negative
    // distance, as the line before shows.
    EXPECT_NEAR(hull->distanceFromHull(PxVec3(0, 1.5f, 0)), 1.0f, 1e-5f);

    // The description still holds four points, so vertex 9 does not exist. The mesh must be
    // refused with a message naming the index, not read past the array.
    const PxU32 outside[] = {0, 1, 9};
    triangles.triangles = {1, 3 * sizeof(PxU32), outside};
    EXPECT_EQ(cooking->createTriangleMesh(triangles, m_Physics->getPhysicsInsertionCallback()), nullptr);
    ASSERT_FALSE(m_Errors.messages.empty());
    EXPECT_NE(m_Errors.messages.back().find("names vertex 9 of 4"), std::string::npos);

    InlineDispatcher dispatcher;
    MakeScene(dispatcher);
    // The scale belongs to the geometry and not to the mesh: the floor reaches from -10 to 10 in x
    // and z, while the mesh still holds its 5.
    PxRigidStatic& floorActor =
        Add(m_Physics->createRigidStatic(PxTransform()), PxTriangleMeshGeometry(ground, PxMeshScale(PxVec3(2, 1, 2))));
    // Stretched to twice its height, the unit cube has a half height of 1.
    PxRigidDynamic& crate = Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(1, 2, 0))),
                                PxConvexMeshGeometry(hull, PxMeshScale(PxVec3(1, 2, 1))));
    EXPECT_EQ(ground->getReferenceCount(), 2u) << "the maker's and the shape's";
    // The maker's references go while the shapes are in use. From here on the shapes alone keep
    // both meshes alive, through the stepping and the rays below.
    ground->release();
    hull->release();
    PxShape* shape = nullptr;
    crate.getShapes(&shape, 1);
    PxConvexMeshGeometry held;
    ASSERT_TRUE(shape->getConvexMeshGeometry(held));
    EXPECT_EQ(held.convexMesh->getReferenceCount(), 1u) << "the shape alone keeps the hull";
    EXPECT_EQ(PxGeometryHolder(held).getType(), PxGeometryType::eCONVEXMESH);
    Step(dispatcher, 150);
    // The floor lies at y = 0 and the half height is 1, so the centre rests at 1. An unscaled hull
    // would rest at 0.5 instead.
    EXPECT_NEAR(crate.getGlobalPose().p.y, 1.0f, 0.05f) << "the crate, 2 high, rests on the scaled floor";
    EXPECT_NEAR(crate.getGlobalPose().p.x, 1.0f, 0.05f);

    PxShape* floorShape = nullptr;
    floorActor.getShapes(&floorShape, 1);
    PxTriangleMeshGeometry floorGeometry;
    ASSERT_TRUE(floorShape->getTriangleMeshGeometry(floorGeometry));
    PxRaycastHit hit;
    // x = 9 lies outside the unscaled floor, which ends at 5, so this hit depends on the ray test
    // applying the geometry's scale.
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(9, 5, 0), PxVec3(0, -1, 0), floorGeometry, PxTransform(), 10.0f,
                                       PxHitFlags(PxHitFlag::eDEFAULT), 1, &hit),
              1u);
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    EXPECT_FLOAT_EQ(hit.normal.y, 1.0f);
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(11, 5, 0), PxVec3(0, -1, 0), floorGeometry, PxTransform(), 10.0f,
                                       PxHitFlags(PxHitFlag::eDEFAULT), 1, &hit),
              0u)
        << "beyond the scaled floor";
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(0, -5, 0), PxVec3(0, 1, 0), floorGeometry, PxTransform(), 10.0f,
                                       PxHitFlags(PxHitFlag::eDEFAULT), 1, &hit),
              0u)
        << "the back of a one-sided triangle";
    cooking->release();
}

TEST_F(PhysicsKitTest, HeightFieldsStandAtTheirSamplesForRaysSweepsOverlapsAndBodies)
{
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *m_Foundation, PxCookingParams(PxTolerancesScale()));
    ASSERT_NE(cooking, nullptr);
    // 3 rows by 4 columns rising along the rows: row r stands at height 2r (before the height scale).
    PxHeightFieldSample samples[12];
    // Samples are stored row after row, with the column running fastest: row 2, column 3 is entry
    // 2 * 4 + 3 = 11, the last of the twelve.
    for (PxU32 row = 0; row < 3; ++row)
        for (PxU32 column = 0; column < 4; ++column)
            samples[row * 4 + column].height = static_cast<PxI16>(2 * row);
    PxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 4;
    desc.samples = {sizeof(PxHeightFieldSample), samples};
    PxHeightFieldDesc tooFew = desc;
    // A single column has no cell between samples, so there is no surface to build and the
    // description is refused.
    tooFew.nbColumns = 1;
    EXPECT_EQ(cooking->createHeightField(tooFew, m_Physics->getPhysicsInsertionCallback()), nullptr);
    ASSERT_FALSE(m_Errors.messages.empty());
    EXPECT_NE(m_Errors.messages.back().find("createHeightField"), std::string::npos);
    PxHeightField* field = cooking->createHeightField(desc, m_Physics->getPhysicsInsertionCallback());
    ASSERT_NE(field, nullptr);
    cooking->release();
    EXPECT_EQ(field->getConcreteType(), PxConcreteType::eHEIGHTFIELD);
    EXPECT_EQ(field->getNbRows(), 3u);
    EXPECT_EQ(field->getNbColumns(), 4u);
    // Heights are asked by row and column and come back as stored: row 2 gives 4, before any
    // geometry scales it.
    EXPECT_FLOAT_EQ(field->getHeight(2, 3), 4.0f);
    EXPECT_FLOAT_EQ(field->getHeight(3, 0), 0.0f) << "outside the grid";

    // Rows 2 apart, columns 1 apart, heights halved: the surface is the plane y = x / 2 over
    // x in [0, 4], z in [0, 3].
    const PxHeightFieldGeometry geometry(field, PxHeightFieldFlags(), 0.5f, 2.0f, 1.0f);
    // A height scale of zero would flatten the field, so such a geometry does not count as valid.
    EXPECT_FALSE(PxHeightFieldGeometry(field, PxHeightFieldFlags(), 0.0f).isValid());
    // The field starts at its pose and grows from there, rather than being centred on it: two row
    // steps of 2 make x run from 10 to 14, three column steps of 1 make z end at 3, and the
    // highest sample gives 4 * 0.5 = 2.
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, PxTransform(PxVec3(10, 0, 0)), 1.0f);
    EXPECT_FLOAT_EQ(bounds.minimum.x, 10.0f);
    EXPECT_FLOAT_EQ(bounds.maximum.x, 14.0f);
    EXPECT_FLOAT_EQ(bounds.maximum.y, 2.0f);
    EXPECT_FLOAT_EQ(bounds.maximum.z, 3.0f);
    struct RayCase
    {
        PxVec3 origin;
        PxVec3 direction;
        bool hits;
        PxReal distance;
    };
    // On the plane y = x / 2 the ray at x = 0.5 meets the height 0.25, so from 5 it travels 4.75.
    // The one from below goes from -3 up to 1 and hits as well, unlike a ray at the back of the
    // triangle mesh.
    const RayCase rays[] = {
        {PxVec3(2, 5, 1.5f), PxVec3(0, -1, 0), true, 4.0f},  // over the middle: the surface at 1
        {PxVec3(0.5f, 5, 0.5f), PxVec3(0, -1, 0), true, 4.75f},
        {PxVec3(2, -3, 1.5f), PxVec3(0, 1, 0), true, 4.0f},  // from below
        {PxVec3(5, 5, 1.5f), PxVec3(0, -1, 0), false, 0.0f}, // beyond the last row
    };
    for (const RayCase& c : rays)
    {
        PxRaycastHit hit;
        const PxU32 count = PxGeometryQuery::raycast(c.origin, c.direction, geometry, PxTransform(), 100.0f,
                                                     PxHitFlags(PxHitFlag::eDEFAULT), 1, &hit);
        ASSERT_EQ(count, c.hits ? 1u : 0u) << c.origin.x << " " << c.origin.y;
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // The field can be hit from both sides, so the normal has to be turned against the ray; a
        // negative dot product shows it for either case.
        EXPECT_LT(hit.normal.dot(c.direction), 0.0f) << "the normal faces the ray";
        // Height field hits carry this value in place of a face index, so code that looks up a
        // face must check for it first.
        EXPECT_EQ(hit.faceIndex, 0xFFFFFFFFu);
    }

    InlineDispatcher dispatcher;
    MakeScene(dispatcher);
    Add(m_Physics->createRigidStatic(PxTransform()), geometry);
    EXPECT_EQ(field->getReferenceCount(), 2u) << "the maker's and the shape's";
    // From here on the shape's reference keeps the field alive for the scene queries below.
    field->release();
    PxRaycastBuffer down;
    ASSERT_TRUE(m_Scene->raycast(PxVec3(3, 10, 1), PxVec3(0, -1, 0), 100.0f, down));
    // At x = 3 the surface is at 1.5, so the ray from 10 travels 8.5.
    EXPECT_NEAR(down.block.distance, 8.5f, 1e-4f);
    PxSweepBuffer swept;
    ASSERT_TRUE(m_Scene->sweep(PxSphereGeometry(0.25f), PxTransform(PxVec3(2, 5, 1.5f)), PxVec3(0, -1, 0), 10.0f,
                               swept));
    EXPECT_GT(swept.block.distance, 3.4f);
    // On level ground at height 1 the sphere would stop after 5 - 1 - 0.25 = 3.75. The slope rises
    // towards +x and meets the sphere on its side earlier, after about 3.72.
    EXPECT_LT(swept.block.distance, 3.75f) << "the sphere stops on the slope above 1";
    PxOverlapBuffer above;
    // The box reaches down to 1.8, while the surface under it climbs to no more than 2.2 / 2 =
    // 1.1. Moved down to y = 1 in the next query, it straddles the surface.
    EXPECT_FALSE(m_Scene->overlap(PxBoxGeometry(PxVec3(0.2f, 0.2f, 0.2f)), PxTransform(PxVec3(2, 2, 1.5f)), above));
    PxOverlapBuffer across;
    EXPECT_TRUE(m_Scene->overlap(PxBoxGeometry(PxVec3(0.2f, 0.2f, 0.2f)), PxTransform(PxVec3(2, 1, 1.5f)), across));

    PxRigidDynamic& ball =
        Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(2, 3, 1.5f))), PxSphereGeometry(0.25f));
    ball.setLinearDamping(5.0f);
    Step(dispatcher, 20);
    EXPECT_GT(ball.getGlobalPose().p.y, 0.9f) << "the ball lands on the field, not through it";
}

// Contact pairs report what their word0 asks for (the pair flags are the shader's).
PxFilterFlags ReportAsAsked(PxFilterObjectAttributes, PxFilterData a, PxFilterObjectAttributes, PxFilterData b,
                            PxPairFlags& flags, const void*, PxU32)
{
    // The words of both shapes are merged into the flags, so it is enough for one side to ask. The
    // contact default stays in, so the bodies collide whatever is asked.
    flags = PxPairFlags(static_cast<PxU16>(PxPairFlag::eCONTACT_DEFAULT | a.word0 | b.word0));
    return PxFilterFlags();
}

// Records contact events and broken joints for two of the tests. As with the trigger recorder, the
// test sets `step` before the step runs.
struct ContactRecorder final : PxSimulationEventCallback
{
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            PxContactPairPoint points[16];
            // extractContacts copies at most the 16 points the local buffer holds and returns how
            // many it copied, so the event records 0 for a pair that did not ask for points.
            events.push_back({step, pairs[i].events.bits(), pairs[i].extractContacts(points, 16)});
            // Without this check a pair with no points would overwrite the height with that of a
            // default point.
            if (pairs[i].contactCount > 0)
                lowestPoint = points[0].position.y;
        }
        (void)header;
    }
    void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
            broken.push_back(static_cast<PxJoint*>(constraints[i].externalReference));
    }
    struct Event
    {
        int step;
        PxU16 events;
        PxU32 points;
    };
    int step = 0;
    std::vector<Event> events;
    std::vector<PxJoint*> broken;
    // Holds the height of the first point in the latest pair that had any, not a minimum over all
    // of them. It starts at 1 so that the check near 0 fails if no point ever arrives.
    float lowestPoint = 1.0f;
};

TEST_F(PhysicsKitTest, ContactPairsReportFoundPersistsAndLostAsTheirFlagsAsk)
{
    // `asked` goes into the floor's word0, from where the shader moves it into the pair flags; the
    // booleans say which events should then be seen.
    struct Case
    {
        const char* name;
        PxU32 asked;
        bool expectFound, expectPersists, expectLost, expectPoints;
    };
    const Case cases[] = {
        {"nothing asked", 0, false, false, false, false},
        {"found and lost", PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST, true, false, true, false},
        {"all with points",
         PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST |
             PxPairFlag::eNOTIFY_CONTACT_POINTS,
         true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InlineDispatcher dispatcher;
        PxScene& scene = MakeScene(dispatcher, &ReportAsAsked);
        ContactRecorder recorder;
        scene.setSimulationEventCallback(&recorder);
        Add(m_Physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0))), PxBoxGeometry(PxVec3(2, 0.5f, 2)),
            PxFilterData(c.asked, 0, 0, 0));
        PxRigidDynamic& box = Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(0, 1, 0))), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)));
        for (recorder.step = 0; recorder.step < 60; ++recorder.step)
        {
            // By step 40 the box has rested for a while: its fall of 0.5 takes about 0.32 s, or 16
            // steps. At a speed of 100 it moves 2 per step and is off the floor, which ends at x =
            // 2, almost at once, so the touch is lost.
            if (recorder.step == 40)
                box.setLinearVelocity(PxVec3(100, 0, 0));
            ASSERT_TRUE(scene.simulate(0.02f));
            ASSERT_TRUE(scene.fetchResults(true));
        }
        int found = 0, persists = 0, lost = 0;
        bool points = false;
        for (const ContactRecorder::Event& event : recorder.events)
        {
            // The events are a bit set, so each kind is tested on its own bit; one event may count
            // under several.
            found += (event.events & PxPairFlag::eNOTIFY_TOUCH_FOUND) != 0 ? 1 : 0;
            persists += (event.events & PxPairFlag::eNOTIFY_TOUCH_PERSISTS) != 0 ? 1 : 0;
            lost += (event.events & PxPairFlag::eNOTIFY_TOUCH_LOST) != 0 ? 1 : 0;
            points = points || event.points > 0;
        }
        // Found and lost are expected exactly once, so the resting contact must not flicker
        // between touching and not touching.
        EXPECT_EQ(found, c.expectFound ? 1 : 0);
        EXPECT_EQ(lost, c.expectLost ? 1 : 0);
        // The box rests for some two dozen steps, so more than 10 persists shows a report per step
        // without fixing the exact number.
        EXPECT_EQ(persists > 10, c.expectPersists);
        EXPECT_EQ(points, c.expectPoints);
        if (c.expectPoints)
            EXPECT_NEAR(recorder.lowestPoint, 0.0f, 0.05f);
        for (PxRigidActor* actor : m_Actors)
            actor->release();
        m_Actors.clear();
        // The same object that `m_Scene` points to, so the pointer has to be nulled right after.
        scene.release();
        m_Scene = nullptr;
    }
}

TEST_F(PhysicsKitTest, AFixedJointHoldsItsBodyUntilTheForceExceedsItsBreakForceAndIsReportedOnce)
{
    InlineDispatcher dispatcher;
    PxScene& scene = MakeScene(dispatcher);
    ContactRecorder recorder;
    scene.setSimulationEventCallback(&recorder);
    PxRigidDynamic& held = Add(m_Physics->createRigidDynamic(PxTransform(PxVec3(0, 5, 0))), PxSphereGeometry(0.5f));
    held.setMass(2.0f);
    // A null second actor fixes the joint to the world, and its local pose is then a world pose.
    // Passing the body's current pose means the joint starts without any error to correct.
    PxJoint* joint = PxFixedJointCreate(*m_Physics, &held, PxTransform(), nullptr, held.getGlobalPose());
    ASSERT_NE(joint, nullptr);
    PxSimulationStatistics statistics;
    scene.getSimulationStatistics(statistics);
    EXPECT_EQ(statistics.nbDynamicBodies, 1u);
    EXPECT_EQ(statistics.nbActiveConstraints, 1u);
    Step(dispatcher, 10);
    EXPECT_NEAR(held.getGlobalPose().p.y, 5.0f, 0.01f);
    PxVec3 linear, angular;
    // Reads the force the solver applied in the last step, so at least one step must have run
    // before.
    joint->getConstraint()->getForce(linear, angular);
    // Holding two units of mass against 10 of gravity.
    EXPECT_NEAR(std::sqrt(linear.magnitudeSquared()), 20.0f, 1.0f);
    EXPECT_TRUE(recorder.broken.empty());
    // The limit of 10 is below the 20 the joint carries, so the next step breaks it. The torque
    // limit is far too high to play a part.
    joint->setBreakForce(10.0f, 1e9f);
    Step(dispatcher, 10);
    // Ten steps ran after the limit was set, and one entry shows that a joint, once broken, is not
    // reported again.
    EXPECT_EQ(recorder.broken, std::vector<PxJoint*>{joint});
    EXPECT_TRUE(joint->getConstraint()->isBroken());
    EXPECT_LT(held.getGlobalPose().p.y, 4.9f);
    // The fixture does not know about joints, so the test releases it, while the actor it holds is
    // still alive.
    joint->release();
    // A joint needs its actors in one scene.
    PxRigidDynamic* outside = m_Physics->createRigidDynamic(PxTransform());
    // `held` is in the scene and `outside` in none, so no world could solve the joint: the answer
    // is null with an error.
    EXPECT_EQ(PxFixedJointCreate(*m_Physics, &held, PxTransform(), outside, PxTransform()), nullptr);
    outside->release();
    EXPECT_FALSE(m_Errors.codes.empty());
}

} // namespace PhysicsKitTests

namespace PhysicsKitTests
{
// Touches handed over in batches of the buffer's size; its answer can end the query.
struct BatchRecorder final : PxRaycastCallback
{
    // The base is built before the `buffer` member, but it merely stores the address, so handing
    // it over this early is fine. The capacity of 4 must match the array's size.
    explicit BatchRecorder(bool stopAfterFirstBatch) : PxRaycastCallback(buffer, 4), stop(stopAfterFirstBatch) {}
    bool processTouches(const PxRaycastHit* hits, PxU32 count) override
    {
        // The batch sizes show when the buffer was handed over, and the distances show what was in
        // it; the query reuses the buffer afterwards, so the values are copied.
        batches.push_back(count);
        for (PxU32 i = 0; i < count; ++i)
            distances.push_back(hits[i].distance);
        // False tells the query to stop, so no further touches are gathered.
        return !stop;
    }
    // Counted rather than flagged, so the test can tell one call from two.
    void finalizeQuery() override { ++finalized; }
    PxRaycastHit buffer[4];
    bool stop;
    std::vector<PxU32> batches;
    std::vector<PxReal> distances;
    int finalized = 0;
};

// Answers one hit type for every shape, blocking from the given distance on (post filter).
struct TypeFilter final : PxQueryFilterCallback
{
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*, PxHitFlags&) override
    {
        ++preFiltered;
        // Decides by the shape's own simulation filter data and not by the data passed with the
        // query: word 1 drops the shape, any other word makes it a touch.
        return shape->getSimulationFilterData().word0 == 1 ? PxQueryHitType::eNONE : PxQueryHitType::eTOUCH;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        // The cast holds for ray and sweep hits, which carry a distance. An overlap hit has none,
        // so this filter may be given to an overlap only without ePOSTFILTER.
        return static_cast<const PxLocationHit&>(hit).distance >= blockFrom ? PxQueryHitType::eBLOCK
                                                                             : PxQueryHitType::eTOUCH;
    }
    // The largest float, so by default no hit is far enough to block and a test has to lower it to
    // get one.
    PxReal blockFrom = PX_MAX_F32;
    int preFiltered = 0;
};

TEST_F(PhysicsKitTest, SceneQueriesKeepTheNearestBlockAndHandTouchesOverInBatches)
{
    InlineDispatcher dispatcher;
    MakeScene(dispatcher);
    // Ten boxes along +x at 2, 4, .. 20; the one at 8 is filtered out.
    for (int i = 1; i <= 10; ++i)
        Add(m_Physics->createRigidStatic(PxTransform(PxVec3(2.0f * i, 0, 0))), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)),
            PxFilterData(i == 4 ? 1u : 0u, 0, 0, 0));
    const PxVec3 origin(0, 0, 0);
    const PxVec3 right(1, 0, 0);
    TypeFilter filter;
    // Asks for static actors and the pre-filter but not the post-filter, so `blockFrom` has no say
    // in the queries that use it.
    const PxQueryFilterData touches(PxQueryFlags(static_cast<PxU16>(PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER)));

    BatchRecorder all(false);
    EXPECT_TRUE(m_Scene->raycast(origin, right, 100.0f, all, PxHitFlags(PxHitFlag::eDEFAULT), touches, &filter));
    // Nine of the ten boxes pass the filter, so a buffer of 4 is handed over twice when full and
    // once with the last one.
    EXPECT_EQ(all.batches, (std::vector<PxU32>{4, 4, 1})) << "full buffers, then the rest at the end";
    EXPECT_EQ(all.distances.size(), 9u);
    EXPECT_EQ(all.finalized, 1);
    EXPECT_FALSE(all.hasBlock);

    BatchRecorder first(true);
    m_Scene->raycast(origin, right, 100.0f, first, PxHitFlags(PxHitFlag::eDEFAULT), touches, &filter);
    EXPECT_EQ(first.batches, (std::vector<PxU32>{4})) << "a false answer ends the query";

    // Blocks from 9.5 on: the nearest block is kept and touches beyond it are dropped.
    filter.blockFrom = 9.5f;
    // The box at 10 has its near face at 9.5, which the post-filter's >= already turns into a
    // block. Those behind it block too, but farther away, so 9.5 has to win whatever order they
    // are visited in.
    BatchRecorder blocked(false);
    const PxQueryFilterData withPost(PxQueryFlags(
        static_cast<PxU16>(PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER)));
    EXPECT_TRUE(m_Scene->raycast(origin, right, 100.0f, blocked, PxHitFlags(PxHitFlag::eDEFAULT), withPost, &filter));
    ASSERT_TRUE(blocked.hasBlock);
    EXPECT_FLOAT_EQ(blocked.block.distance, 9.5f);
    // Only the limit is checked and not the order, because touches arrive in the scene's
    // broad-phase order and not by distance.
    for (PxReal d : blocked.distances)
        EXPECT_LE(d, 9.5f);
    EXPECT_EQ(blocked.distances.size(), 3u) << "the boxes at 2, 4 and 6 (8 filtered out)";

    PxRaycastBuffer none;
    const PxQueryFilterData dynamicOnly(PxQueryFlags(static_cast<PxU16>(PxQueryFlag::eDYNAMIC)));
    // The boxes are all static, so a query for dynamic actors finds nothing, although the ray runs
    // through them.
    EXPECT_FALSE(m_Scene->raycast(origin, right, 100.0f, none, PxHitFlags(PxHitFlag::eDEFAULT), dynamicOnly));
    PxRaycastBuffer closest;
    EXPECT_TRUE(m_Scene->raycast(origin, right, 100.0f, closest));
    // The nearest box is at 2 with a half edge of 0.5, so its face is 1.5 away.
    EXPECT_FLOAT_EQ(closest.block.distance, 1.5f) << "without a filter every shape blocks";

    PxOverlapHit touch[16];
    PxOverlapBuffer overlaps(touch, 16);
    // The sphere reaches from 6.9 to 13.1 along x. The box at 6 ends at 6.5 and the one at 14
    // begins at 13.5, so both stay just outside.
    m_Scene->overlap(PxSphereGeometry(3.1f), PxTransform(PxVec3(10, 0, 0)), overlaps, touches, &filter);
    EXPECT_EQ(overlaps.nbTouches, 2u) << "the boxes at 10 and 12 (8 filtered out; 6 and 14 out of reach)";

    PxSweepHit sweepHit;
    // The sphere's centre stops one radius before the face at 1.5, so the distance is 1.5 - 0.25 =
    // 1.25.
    EXPECT_TRUE(PxGeometryQuery::sweep(right, 10.0f, PxSphereGeometry(0.25f), PxTransform(origin),
                                       PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), PxTransform(PxVec3(2, 0, 0)), sweepHit));
    EXPECT_NEAR(sweepHit.distance, 1.25f, 1e-2f);
    // This sphere starts inside the box, and eMTD asks for the depth instead of a plain 0. The
    // nearest way out is the top face at 0.5: 0.1 up to it plus the radius 0.25 makes 0.35, given
    // as a negative distance.
    EXPECT_TRUE(PxGeometryQuery::sweep(right, 10.0f, PxSphereGeometry(0.25f), PxTransform(PxVec3(2, 0.4f, 0)),
                                       PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), PxTransform(PxVec3(2, 0, 0)), sweepHit,
                                       PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT | PxHitFlag::eMTD))));
    EXPECT_NEAR(sweepHit.distance, -0.35f, 1e-3f) << "the depth of a start inside";
    EXPECT_NEAR(sweepHit.normal.y, 1.0f, 1e-3f) << "the way out";
}
} // namespace PhysicsKitTests
