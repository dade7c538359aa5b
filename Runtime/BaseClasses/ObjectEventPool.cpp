#include "Runtime/BaseClasses/ObjectEventPool.h"

#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <new>

static_assert(sizeof(ObjectEventNode) == 32, "the event pool hands out 32-byte blocks");

namespace ObjectEventPoolCpp
{
constexpr uint32_t kBlockSize = 32;
constexpr uint32_t kBubbleSize = 4096;
constexpr uint32_t kAlignment = 16;

// Event lists change on the main thread, but destruction (and so list release) may run on any
// thread; the pool itself is single-threaded, hence the lock.
class EventPool
{
public:
    explicit EventPool(MemLabelId label) : m_Pool(label, "EventManager", kBlockSize, kBubbleSize, kAlignment) {}

    void* Allocate()
    {
        SpinLock::AutoLock lock(m_Lock);
        return m_Pool.Allocate();
    }
    void Deallocate(void* block)
    {
        SpinLock::AutoLock lock(m_Lock);
        m_Pool.Deallocate(block);
    }

private:
    MemoryPool m_Pool;  // guarded by m_Lock
    SpinLock m_Lock;
};

RuntimeStatic<EventPool> s_EventPool(kMemManager);
} // namespace ObjectEventPoolCpp

ObjectEventNode* AllocateObjectEventNode()
{
    void* memory = ObjectEventPoolCpp::s_EventPool->Allocate();
    return new (memory) ObjectEventNode();
}

void FreeObjectEventNode(ObjectEventNode* node)
{
    node->~ObjectEventNode();
    ObjectEventPoolCpp::s_EventPool->Deallocate(node);
}

void RegisterObjectEventPool()
{
    ObjectEventPoolCpp::s_EventPool.SetAllocationNames("BaseObject", "EventManager");
    ObjectEventPoolCpp::s_EventPool.Register();
}
