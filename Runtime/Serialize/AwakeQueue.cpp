#include "Runtime/Serialize/AwakeQueue.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

AwakeQueue::AwakeQueue(MemLabelId label) : m_Items(label) {}

void AwakeQueue::Add(Object& object)
{
    m_Items.push_back(Item{object.GetInstanceID(), &object});
}

void AwakeQueue::AwakeAll(AwakeFromLoadMode mode)
{
    // AwakeFromLoad may run code that destroys other queued objects; instance IDs are never
    // reused, so the registry tells whether the pointer still names the queued object.
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        const Item item = m_Items[i];
        if (item.instanceID != 0 && FindLiveObject(item.instanceID) != item.object)
            continue;
        item.object->AwakeFromLoad(mode);
    }
    m_Items.clear();
}
