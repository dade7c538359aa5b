/*
 * Ties the 2D physics manager to the module registry and to the settings' hooks. The hook
 * functions look the manager up at each call and do nothing when there is none, so the hook table
 * holds no pointer to it. Start publishes the manager before installing the hooks, and stop takes
 * both away in the reverse order.
 */
#include "Modules/Physics2D/Physics2DModule.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace Physics2DModuleDetail
{
bool s_Loaded = false;

void InitializeManager()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->Initialize();
}

void CleanupManager()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->Cleanup();
}

void SetManagerGravity(const Vector2f& gravity)
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->SetGravity(gravity);
}

void ApplyManagerSolverTunables(const Physics2DSolverTunables& tunables)
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->ApplySolverTunables(tunables);
}

const Physics2DManagerHooks kManagerHooks{&InitializeManager, &CleanupManager, &SetManagerGravity,
                                          &ApplyManagerSolverTunables};
} // namespace Physics2DModuleDetail

void StartPhysics2DModule()
{
    using namespace Physics2DModuleDetail;
    if (s_Loaded)
        return;
    s_Loaded = true;
    SetPhysicsManager2DModule(QUARN_NEW_ARGS(PhysicsManager2D, kMemPhysics2D, kMemPhysics2D));
    SetPhysics2DManagerHooks(&kManagerHooks);
}

void StopPhysics2DModule()
{
    using namespace Physics2DModuleDetail;
    if (!s_Loaded)
        return;
    s_Loaded = false;
    SetPhysics2DManagerHooks(nullptr);
    // The pointer is fetched before the next line clears the published one, or there would be
    // nothing left to delete. Deleting comes last, so neither the hooks nor the interface leads to
    // a manager that is being destroyed.
    PhysicsManager2D* manager = GetPhysicsManager2D();
    SetPhysicsManager2DModule(nullptr);
    QUARN_DELETE(manager, kMemPhysics2D);
}

void RegisterModule_Physics2D()
{
    ModuleDescription module;
    module.name = "Physics2D";
    module.initialize = &StartPhysics2DModule;
    module.cleanup = &StopPhysics2DModule;
    RegisterModule(module);
}
