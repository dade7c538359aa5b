/*
 * Passes an index error to a replaceable handler held in one atomic pointer, or logs it when none
 * is set.
 */
#include "Runtime/Math/IndexOutOfRangeHook.h"

#include "Runtime/Logging/LogAssert.h"

#include <atomic>
#include "Runtime/Core/Containers/String.h"

namespace IndexOutOfRangeHook
{
std::atomic<IndexOutOfRangeRaiser> s_Raiser{nullptr};
} // namespace IndexOutOfRangeHook

void SetIndexOutOfRangeRaiser(IndexOutOfRangeRaiser raiser)
{
    IndexOutOfRangeHook::s_Raiser.store(raiser, std::memory_order_release);
}

void RaiseIndexOutOfRange(const char* message)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it in between.
    const IndexOutOfRangeRaiser raiser = IndexOutOfRangeHook::s_Raiser.load(std::memory_order_acquire);
    if (raiser != nullptr)
    {
        raiser(message);
        return;
    }
    core::string text("IndexOutOfRangeException: ", kMemString);
    text += message;
    ErrorString(text.c_str());
}
