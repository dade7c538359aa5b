#pragma once
// VLD_RebuildQueues<T>: the layout and graphic queues of the update manager and the update registry,
// each a list in registration order with a map of the queued instance ids, so an element is queued at
// most once until its queue is cleared. Run reads each queue's count anew before every element, so one
// registering meanwhile joins the pass, and clears a queue (with its map) after it ran. Main thread.
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Veldtype
{
template <class T> class VLD_RebuildQueues
{
public:
    enum class Queue : uint8_t
    {
        Layout,
        Graphic,
    };

    bool Register(Queue which, const ScriptRuntime::Ref<T>& element)
    {
        const int32_t id = InstanceIdOf(element);
        std::unordered_map<int32_t, int32_t>& lookup = LookupOf(which);
        if (lookup.contains(id))
            return false;
        lookup.emplace(id, id);
        ListOf(which).push_back(element);
        return true;
    }
    // The graphic queue first, then the layout queue: the first occurrence and the id of each.
    void Unregister(const ScriptRuntime::Ref<T>& element)
    {
        const int32_t id = InstanceIdOf(element);
        for (Queue which : {Queue::Graphic, Queue::Layout})
        {
            std::vector<ScriptRuntime::Ref<T>>& list = ListOf(which);
            const auto found = std::find_if(list.begin(), list.end(),
                                            [&](const ScriptRuntime::Ref<T>& each) { return each.GetObject() == element.GetObject(); });
            if (found != list.end())
                list.erase(found);
            LookupOf(which).erase(id);
        }
    }
    // Every layout element at the pre-layout stage, then every graphic element at the pre-render stage.
    void Run()
    {
        RunQueue(Queue::Layout, QuarnEngine::UI::CanvasUpdate::Prelayout);
        RunQueue(Queue::Graphic, QuarnEngine::UI::CanvasUpdate::PreRender);
    }
    int32_t Count(Queue which) { return static_cast<int32_t>(ListOf(which).size()); }

private:
    static int32_t InstanceIdOf(const ScriptRuntime::Ref<T>& element)
    {
        ScriptRuntime::Ref<QuarnEngine::Object> engineObject = ScriptRuntime::As<QuarnEngine::Object>(element.GetObject());
        if (engineObject.IsNull())
            ScriptRuntime::ThrowNullReference();
        return engineObject->GetInstanceID();
    }
    void RunQueue(Queue which, QuarnEngine::UI::CanvasUpdate stage)
    {
        std::vector<ScriptRuntime::Ref<T>>& list = ListOf(which);
        for (size_t i = 0; i < list.size(); ++i)
        {
            ScriptRuntime::Ref<T> element = list[i];
            element->Rebuild(stage);
        }
        if (!list.empty())
        {
            list.clear();
            LookupOf(which).clear();
        }
    }
    std::vector<ScriptRuntime::Ref<T>>& ListOf(Queue which) { return which == Queue::Layout ? m_layoutQueue : m_graphicQueue; }
    std::unordered_map<int32_t, int32_t>& LookupOf(Queue which)
    {
        return which == Queue::Layout ? m_layoutQueueLookup : m_graphicQueueLookup;
    }

    std::vector<ScriptRuntime::Ref<T>> m_layoutQueue;
    std::unordered_map<int32_t, int32_t> m_layoutQueueLookup;
    std::vector<ScriptRuntime::Ref<T>> m_graphicQueue;
    std::unordered_map<int32_t, int32_t> m_graphicQueueLookup;
};
} // namespace Veldtype
