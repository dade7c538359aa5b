/*
 * Keeps the manager singletons in namespace-level pointers that are null until
 * CreateBehaviourManagers fills them and null again after DestroyBehaviourManagers. The getters
 * return the current pointer and never create a manager, so callers must run inside that span or
 * test for null.
 */
#include "Runtime/BaseClasses/BehaviourManagers.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/UpdateManager.h"

namespace BehaviourManagersCpp
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;

// Takes the pointer by reference so that the test and the assignment act on the global itself; a
// second call allocates nothing.
template <class T> void Create(T*& manager)
{
    if (manager == nullptr)
        manager = QUARN_NEW(T, kMemManager);
}

template <class T> void Destroy(T*& manager)
{
    // The label has to match the one Create allocates with.
    QUARN_DELETE(manager, kMemManager);
    // Without the reset, a later Create would see a non-null pointer and keep the deleted manager.
    manager = nullptr;
}
} // namespace BehaviourManagersCpp

void CreateBehaviourManagers()
{
    using namespace BehaviourManagersCpp;
    Create(s_BehaviourManager);
    Create(s_FixedBehaviourManager);
    Create(s_LateBehaviourManager);
    Create(s_UpdateManager);
}

void DestroyBehaviourManagers()
{
    using namespace BehaviourManagersCpp;
    Destroy(s_BehaviourManager);
    Destroy(s_FixedBehaviourManager);
    Destroy(s_LateBehaviourManager);
    Destroy(s_UpdateManager);
}

BehaviourManager* GetBehaviourManager()
{
    return BehaviourManagersCpp::s_BehaviourManager;
}

FixedBehaviourManager* GetFixedBehaviourManager()
{
    return BehaviourManagersCpp::s_FixedBehaviourManager;
}

LateBehaviourManager* GetLateBehaviourManager()
{
    return BehaviourManagersCpp::s_LateBehaviourManager;
}
