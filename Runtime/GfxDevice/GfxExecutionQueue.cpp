#include "Runtime/GfxDevice/GfxExecutionQueue.h"

#include <unordered_map>

namespace GfxExecutionQueueCpp
{
// Only devices switched away from the graphics queue have an entry, so a destroyed device leaves
// one behind only when its caller never switched back.
std::unordered_map<const GfxDevice*, int32_t>& Queues()
{
    static std::unordered_map<const GfxDevice*, int32_t> queues;
    return queues;
}
} // namespace GfxExecutionQueueCpp

void SetExecutionQueue(GfxDevice& device, int32_t queueType)
{
    auto& queues = GfxExecutionQueueCpp::Queues();
    if (queueType == kGfxExecutionQueueGraphics)
        queues.erase(&device);
    else
        queues[&device] = queueType;
}

int32_t GetExecutionQueue(const GfxDevice& device)
{
    const auto& queues = GfxExecutionQueueCpp::Queues();
    const auto found = queues.find(&device);
    return found != queues.end() ? found->second : kGfxExecutionQueueGraphics;
}
