#include "Runtime/BaseClasses/IPhysics.h"

#include <atomic>

namespace IPhysicsCpp
{
// Atomic: particle jobs read the slot on workers while the main thread may publish.
std::atomic<IPhysics*> s_Module{nullptr};
} // namespace IPhysicsCpp

IPhysics::~IPhysics() = default;

IPhysics* GetPhysicsModule()
{
    return IPhysicsCpp::s_Module.load(std::memory_order_acquire);
}

void SetPhysicsModule(IPhysics* physics)
{
    IPhysicsCpp::s_Module.store(physics, std::memory_order_release);
}
