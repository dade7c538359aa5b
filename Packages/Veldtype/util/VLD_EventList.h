#pragma once
// VLD_EventList<A...>: a list of callbacks (script delegates), each present at most once, called from
// the first subscribed to the last. The lookup finds a subscriber's node without walking the list;
// delegates compare by target and method, so a second Add of an equal delegate changes nothing.
// Main thread.
#include "ScriptAPI/UI/Utility/ListBackedSet.h"
#include "StandIns/ScriptRuntime/Delegate.h"

#include <iterator>
#include <list>
#include <unordered_map>
#include <vector>

namespace Veldtype
{
template <class... A> class VLD_EventList
{
public:
    using Callback = ScriptRuntime::Ref<System::Action<A...>>;

    void Add(const Callback& callback)
    {
        if (callback.IsNull() || m_lookup.contains(callback))
            return;
        m_delegates.push_back(callback);
        m_lookup.emplace(callback, std::prev(m_delegates.end()));
    }
    void Remove(const Callback& callback)
    {
        const auto found = m_lookup.find(callback);
        if (found == m_lookup.end())
            return;
        m_delegates.erase(found->second);
        m_lookup.erase(found);
    }
    // The subscribers present when the call starts: one that leaves meanwhile is still called once.
    void Call(A... args)
    {
        const std::vector<Callback> callbacks(m_delegates.begin(), m_delegates.end());
        for (const Callback& callback : callbacks)
            callback->Invoke(args...);
    }
    int32_t Count() const { return static_cast<int32_t>(m_delegates.size()); }

private:
    std::list<Callback> m_delegates;
    std::unordered_map<Callback, typename std::list<Callback>::iterator, QuarnEngine::UI::ListBackedSetDetail::Hash<Callback>,
                       QuarnEngine::UI::ListBackedSetDetail::Equal<Callback>>
        m_lookup;
};
} // namespace Veldtype
