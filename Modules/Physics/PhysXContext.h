#pragma once
// What the physics kit asks of the engine, in one process-wide object: the kit's allocator
// (`NovodexAllocator`: engine memory under kMemPhysics, 16-byte aligned), its error sink (`ErrorStream`:
// kit messages as log entries prefixed "[Physics.PhysX] ") and its CPU dispatcher (`PhysxJobDispatcher`:
// each kit task one engine job), then the kit objects the physics manager makes at start-up. Beside it
// the physics statics: the `CompletionTask` every step hands the kit as its continuation and waits
// for, and the scene table. The allocator, the error sink and the dispatcher are called from any
// thread the kit runs on; everything else is main-thread state.
#include "Modules/Physics/Public/Collider.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "StandIns/PhysicsKit/PxPhysicsAPI.h"

#include <atomic>
#include <cstdint>

class PhysicsScene;

class PhysxJobDispatcher final : public physx::PxCpuDispatcher
{
public:
    // One engine job, ready at once; its fence is not kept. The job runs the task, then releases it.
    void submitTask(physx::PxBaseTask& task) override;
    // The engine's job workers plus the thread that waits for the step.
    physx::PxU32 getWorkerCount() const override;
};

class ErrorStream final : public physx::PxErrorCallback
{
public:
    // Longest logged text, the terminating zero aside.
    static constexpr size_t kBufferSize = 10240;
    // Debug and performance warnings are dropped. A debug info is logged as a Log entry first; every
    // code kept then logs an error entry with the kit's file and line.
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

class NovodexAllocator final : public physx::PxAllocatorCallback
{
public:
    // Attributed to the physics manager's source, not to the kit's file and line.
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;
};

struct PhysXContext
{
    PhysxJobDispatcher m_JobDispatcher;
    ErrorStream m_ErrorStream;
    NovodexAllocator m_Allocator;
    physx::PxFoundation* m_Foundation = nullptr;
    physx::PxPhysics* m_Physics = nullptr;
    physx::PxCooking* m_Cooking = nullptr;
    physx::PxPvdTransport* m_PvdTransport = nullptr;
    physx::PxPvd* m_Pvd = nullptr;
};

// The task the physics step hands to the kit's simulate: the step is over when it has run.
class CompletionTask final : public physx::PxLightCpuTask
{
public:
    ~CompletionTask() override { mTm = nullptr; }
    void run() override { m_Ran = true; }
    const char* getName() const override { return "Completion Task"; }
    // The light task's release, then the done flag: the waiting thread may arm the task again as
    // soon as it sees the flag, so the worker must be through with the task by then.
    void release() override;

    // Ready for one step of the scene: the scene's task manager, one reference (the caller's), no
    // continuation, not done.
    void Arm(physx::PxScene& scene);
    // Runs queued engine jobs on this thread until the task has run (a yield hint when none is
    // queued). Returns true.
    bool Wait();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    physx::PxScene* GetScene() const { return m_Scene; }

private:
    bool m_Ran = false; // written by the worker that runs the task, read by it in release
    std::atomic<bool> m_Done{false};
    physx::PxScene* m_Scene = nullptr;
};

struct PhysicsStatics
{
    explicit PhysicsStatics(MemLabelId label) : m_ColliderInterestCounts(label), m_SceneTable(label) {}

    CompletionTask m_CompletionTask;
    ControllerHitReport m_ControllerHitReport;
    // Game-object instance ID -> colliders that asked for its transform changes.
    core::hash_map<int32_t, int32_t> m_ColliderInterestCounts;
    core::hash_map<int32_t, PhysicsScene*> m_SceneTable;
    int32_t m_DefaultSceneHandle = -1;
    int32_t m_NextSceneHandle = 0;
    bool m_Initialized = false;
    // The transform change systems colliders and bodies follow (-1 while not registered).
    int32_t m_ColliderChangeHandleS = -1;
    int32_t m_ColliderChangeHandleTR = -1;
    int32_t m_BodyChangeHandleT = -1;
    int32_t m_BodyChangeHandleR = -1;
    int32_t m_BodyAnimationHandle = -1;
    int32_t m_ColliderHierarchyHandle = -1;
    int32_t m_RigidbodyHierarchyHandle = -1;
    // With "m_ReuseCollisionCallbacks": the one script Collision and ContactPoint array every
    // collision message gets; released before the script domain unloads and at the kit's end.
    ScriptingGCHandle m_ReusedCollision;
    ScriptingGCHandle m_ReusedContacts;
};

PhysXContext& GetPhysXContext();
PhysicsStatics& GetPhysicsStatics();
// Enters both statics into the init/clean-up registry (the module's registration does it).
void RegisterPhysicsStatics();
