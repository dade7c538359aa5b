// The main thread's side: events, update requests, clearing and the graph factory.
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <cstring>

void DSPGraph::PostNodeEvent(const DSPHandle& node, int64_t key, const void* data, size_t size)
{
    auto* block = static_cast<char*>(QUARN_MALLOC(kMemAudioTemp, sizeof(NodeEventHeader) + size));
    *reinterpret_cast<NodeEventHeader*>(block) = NodeEventHeader{node, key};
    if (size > 0)
        std::memcpy(block + sizeof(NodeEventHeader), data, size);
    AtomicNode* event = AllocateQueueNode();
    event->SetData(1, block);
    PostEvent(DSPEventKind::kNodeEvent, event);
}

void DSPGraph::DisposeJob(const DisposeJobEvent& event)
{
    JobAllocation* list = event.allocations;
    if (event.jobData != nullptr && event.reflection != nullptr)
    {
        const ScriptJobInstance job{event.jobData, event.reflection};
        RunAudioJob(&job, 1, &list, AudioJobSelector::kDisposeNode, &list);
    }
    QUARN_FREE(kMemAudio, event.jobData);
    const uint32_t leaked = FreeJobAllocations(list);
    if (leaked > 0)
        WarningString(Format("%u leaked DSP node allocations", leaked).c_str());
}

DSPHandle DSPGraph::AddUpdateRequest(std::function<void(const DSPHandle&)> callback)
{
    DSPHandle handle = m_Handles.Allocate();
    size_t entry = 0;
    while (entry < m_UpdateRequests.size() && m_UpdateRequests[entry].used)
        ++entry;
    if (entry == m_UpdateRequests.size())
        m_UpdateRequests.emplace_back();
    m_UpdateRequests[entry] = DSPNodeUpdateRequest{true, nullptr, std::move(callback), false};
    handle.slot->index.store(static_cast<int32_t>(entry), std::memory_order_release);
    return handle;
}

void DSPGraph::ReleaseUpdateRequest(const DSPHandle& request)
{
    const int32_t index = request.GetIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_UpdateRequests.size())
        return;
    QUARN_FREE(kMemNativeArray, m_UpdateRequests[index].result);
    m_UpdateRequests[index] = DSPNodeUpdateRequest{};
    m_Handles.Free(request);
}

const DSPNodeUpdateRequest* DSPGraph::GetUpdateRequest(const DSPHandle& request) const
{
    const int32_t index = request.GetIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_UpdateRequests.size())
        return nullptr;
    return &m_UpdateRequests[index];
}

void DSPGraph::CompleteUpdate(const UpdateCompletedEvent& event, bool clearing)
{
    const int32_t index = event.request.GetIndex();
    const bool known = index >= 0 && static_cast<size_t>(index) < m_UpdateRequests.size();
    if (clearing && known)
    {
        DSPNodeUpdateRequest& request = m_UpdateRequests[index];
        QUARN_FREE(kMemNativeArray, request.result);
        request = DSPNodeUpdateRequest{};
    }
    if (!known || !m_UpdateRequests[index].used)
    {
        QUARN_FREE(kMemNativeArray, event.updateData);
        return;
    }
    DSPNodeUpdateRequest& request = m_UpdateRequests[index];
    QUARN_FREE(kMemNativeArray, request.result);
    request.result = event.updateData;
    request.failed = event.failed != 0;
    if (request.callback)
        request.callback(event.request);
}

void DSPGraph::ProcessEvents(bool clearing)
{
    int32_t seen = 0;
    while (AtomicNode* event = m_Events->Dequeue())
    {
        const auto kind = static_cast<DSPEventKind>(reinterpret_cast<intptr_t>(event->GetData(0)));
        void* payload = event->GetData(1);
        bool isMessage = false;
        switch (kind)
        {
        case DSPEventKind::kDisposeJob:
            DisposeJob(*static_cast<DisposeJobEvent*>(payload));
            isMessage = true;
            break;
        case DSPEventKind::kClearRequested:
            if (!clearing)
            {
                ClearEventHandlers();
                SubmitClear();
            }
            break;
        case DSPEventKind::kNodeEvent:
        {
            ++seen;
            const auto* header = static_cast<const NodeEventHeader*>(payload);
            if (!clearing)
            {
                const auto range = m_Handlers.equal_range(header->key);
                for (auto it = range.first; it != range.second; ++it)
                    if (it->second)
                        it->second(header->node, header + 1);
            }
            QUARN_FREE(kMemAudioTemp, payload);
            break;
        }
        case DSPEventKind::kUpdateCompleted:
            ++seen;
            CompleteUpdate(*static_cast<UpdateCompletedEvent*>(payload), clearing);
            isMessage = true;
            break;
        default:
            break;
        }
        if (isMessage)
            RecycleMessage(event);
        else
        {
            event->SetNext(nullptr);
            for (int i = 0; i < AtomicNode::kDataWords; ++i)
                event->SetData(i, nullptr);
            m_NodePool->Enqueue(event);
        }
    }
    if (clearing && seen > 0)
        WarningString(Format("DSPGraph ignored %d node events while clearing.", seen).c_str());
}

void DSPGraph::Clear()
{
    ClearEventHandlers();
    SubmitClear();
    WaitForRootFence();
    ProcessEvents(true);
}

namespace
{
DSPGraphFactory* s_Factory = nullptr;
}

DSPGraphFactory& DSPGraphFactory::Get()
{
    if (s_Factory == nullptr)
        s_Factory = QUARN_NEW(DSPGraphFactory, kMemAudio);
    return *s_Factory;
}

DSPGraphFactory* DSPGraphFactory::GetIfExists()
{
    return s_Factory;
}

void DSPGraphFactory::Destroy()
{
    QUARN_DELETE(s_Factory, kMemAudio);
    s_Factory = nullptr;
}

DSPHandle DSPGraphFactory::CreateGraph()
{
    DSPHandle handle = m_Handles.Allocate();
    size_t entry = 0;
    while (entry < m_Graphs.size() && m_Graphs[entry] != nullptr)
        ++entry;
    if (entry == m_Graphs.size())
        m_Graphs.push_back(nullptr);
    m_Graphs[entry] = QUARN_NEW_ARGS(DSPGraph, kMemAudio, handle);
    handle.slot->index.store(static_cast<int32_t>(entry), std::memory_order_release);
    return handle;
}

DSPGraph* DSPGraphFactory::GetGraph(const DSPHandle& handle) const
{
    const int32_t index = handle.GetIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_Graphs.size())
        return nullptr;
    return m_Graphs[index];
}

void DSPGraphFactory::DestroyGraph(const DSPHandle& given)
{
    // A copy: the caller may pass the graph's own handle, which goes with the graph.
    const DSPHandle handle = given;
    DSPGraph* graph = GetGraph(handle);
    if (graph == nullptr)
        return;
    graph->Clear();
    m_Graphs[handle.GetIndex()] = nullptr;
    QUARN_DELETE(graph, kMemAudio);
    m_Handles.Free(handle);
}

void DSPGraphFactory::ForEachGraph(const std::function<void(DSPGraph&)>& visit)
{
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
            visit(*graph);
}

DSPGraphFactory::~DSPGraphFactory()
{
    bool any = false;
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
        {
            DestroyGraph(graph->GetHandle());
            any = true;
        }
    if (any)
        ErrorString("One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown");
}
