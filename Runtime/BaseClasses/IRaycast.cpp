#include "Runtime/BaseClasses/IRaycast.h"

#include <atomic>

namespace IRaycastCpp
{
// Atomic: particle jobs may read the slot on workers while the main thread publishes.
std::atomic<IRaycast*> s_Raycast{nullptr};
} // namespace IRaycastCpp

IRaycast::~IRaycast() = default;

IRaycast* GetPhysXRaycast()
{
    return IRaycastCpp::s_Raycast.load(std::memory_order_acquire);
}

void SetPhysXRaycast(IRaycast* raycast)
{
    IRaycastCpp::s_Raycast.store(raycast, std::memory_order_release);
}
