/*
 * Keeps one process-wide hook in an atomic pointer; the release store that installs it pairs with
 * the acquire loads in the functions that read it.
 */
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"

#include <atomic>

namespace EndOfFrameRetirementLocal
{
std::atomic<RetirementHook> s_Hook{nullptr};
} // namespace EndOfFrameRetirementLocal

void SetEndOfFrameRetirementHook(RetirementHook hook)
{
    EndOfFrameRetirementLocal::s_Hook.store(hook, std::memory_order_release);
}

RetirementHook GetEndOfFrameRetirementHook()
{
    return EndOfFrameRetirementLocal::s_Hook.load(std::memory_order_acquire);
}

bool HasEndOfFrameRetirementHook()
{
    return EndOfFrameRetirementLocal::s_Hook.load(std::memory_order_acquire) != nullptr;
}

bool RetireAtEndOfNextFrame(RetireFunction run, void* userData)
{
    // Loaded once into a local, so the null test and the call use the same hook.
    const RetirementHook hook = EndOfFrameRetirementLocal::s_Hook.load(std::memory_order_acquire);
    return hook != nullptr && hook(run, userData);
}
