#pragma once
// A first-in first-out collection that keeps only the newest items, up to a fixed count (histories,
// recent events): each Add beyond the count drops the oldest. Enumerates oldest first. Main thread.
#include "StandIns/ScriptRuntime/Queue.h"

#include <cstdint>

namespace Ostrevan
{
template <class T> class BoundedQueue : public System::Object, public System::Collections::Generic::IEnumerable<T>
{
    SCRIPT_CLASS(BoundedQueue, System::Object)

public:
    using Item = ScriptRuntime::StorageOf<T>;
    using Items = System::Collections::Generic::Queue<T>;

    // A count of 0 or less raises ArgumentOutOfRangeException.
    void Ctor(int32_t maxCount)
    {
        Object::Ctor();
        if (maxCount <= 0)
            ScriptRuntime::ThrowArgumentOutOfRange("maxCount");
        m_Items = ScriptRuntime::New<Items>();
        m_MaxCount = maxCount;
    }

    int32_t get_Count() const { return m_Items->get_Count(); }
    void Add(Item item)
    {
        m_Items->Enqueue(item);
        if (m_Items->get_Count() > m_MaxCount)
            m_Items->Dequeue();
    }
    ScriptRuntime::Ref<System::Collections::Generic::IEnumerator<T>> GetTypedEnumerator() override
    {
        return m_Items->GetTypedEnumerator();
    }

private:
    ScriptRuntime::Ref<Items> m_Items;
    int32_t m_MaxCount = 0;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Collections/BoundedQueue.h"
