// The main thread's side: events, update requests, clearing and the graph factory.
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <cstring>

// Copies the header and the data into one block, so the caller may reuse its buffer as soon as
// this returns. ProcessEvents frees the block after dispatch.
void DSPGraph::PostNodeEvent(const DSPHandle& node, int64_t key, const void* data, size_t size)
{
    auto* block = static_cast<char*>(QUARN_MALLOC(kMemAudioTemp, sizeof(NodeEventHeader) + size));
    *reinterpret_cast<NodeEventHeader*>(block) = NodeEventHeader{node, key};
    // An event without data may pass a null pointer, which memcpy must not be given.
    if (size > 0)
        std::memcpy(block + sizeof(NodeEventHeader), data, size);
    AtomicNode* event = AllocateQueueNode();
    event->SetData(1, block);
    PostEvent(DSPEventKind::kNodeEvent, event);
}

// Runs the job's dispose step, then frees the job data, which must outlive that step. Without job
// data or reflection the step is skipped, but the allocations are still released.
void DSPGraph::DisposeJob(const DisposeJobEvent& event)
{
    // The event is const and the dispose step may change the head of the list, so it works on a
    // local copy of the pointer.
    JobAllocation* list = event.allocations;
    if (event.jobData != nullptr && event.reflection != nullptr)
    {
        const ScriptJobInstance job{event.jobData, event.reflection};
        RunAudioJob(&job, 1, &list, AudioJobSelector::kDisposeNode, &list);
    }
    QUARN_FREE(kMemAudio, event.jobData);
    // Whatever is still on the list now was not freed by the job itself, so it is released here
    // and counted as leaked.
    const uint32_t leaked = FreeJobAllocations(list);
    if (leaked > 0)
        WarningString(Format("%u leaked DSP node allocations", leaked).c_str());
}

int64_t DSPGraph::AddEventHandler(int64_t key, NodeEventHandler handler)
{
    // Incrementing first makes the first ID 1. Native and script handlers share the counter, so an
    // ID names one handler of either sort.
    const int64_t id = ++m_LastHandlerID;
    // A multimap places equal keys in insertion order, which is what makes handlers run in the
    // order they were added.
    m_Handlers.emplace(key, HandlerEntry{id, std::move(handler), ScriptingGCHandle()});
    return id;
}

int64_t DSPGraph::AddScriptEventHandler(int64_t key, ScriptingObjectPtr handler)
{
    const int64_t id = ++m_LastHandlerID;
    HandlerEntry entry{id, NodeEventHandler(), ScriptingGCHandle()};
    entry.script.AcquireStrong(handler);
    m_Handlers.emplace(key, std::move(entry));
    return id;
}

bool DSPGraph::RemoveEventHandler(int64_t id)
{
    // The map is sorted by event key, not by ID, so this has to look through all entries.
    for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
        if (it->second.id == id)
        {
            it->second.script.Release();
            m_Handlers.erase(it);
            return true;
        }
    return false;
}

void DSPGraph::ClearEventHandlers()
{
    for (auto& [key, entry] : m_Handlers)
        entry.script.Release();
    m_Handlers.clear();
}

void DSPGraph::DispatchNodeEvent(const NodeEventHeader& header)
{
    // By ID: a handler may add or remove handlers, which would leave an iterator dangling.
    std::vector<int64_t> ids;
    // The IDs are gathered before any handler runs, so one added during dispatch first sees the
    // next event.
    const auto range = m_Handlers.equal_range(header.key);
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.id);
    // The data starts right behind the header, as PostNodeEvent laid it out. It is freed after
    // dispatch, so a handler must copy what it wants to keep.
    const void* data = &header + 1;
    for (const int64_t id : ids)
    {
        // Looks the handler up afresh for each ID. If handlers 3, 4 and 5 share the key and 3
        // removes 4, the search for 4 leaves the key's range, 4 is skipped and 5 still runs.
        auto it = m_Handlers.lower_bound(header.key);
        while (it != m_Handlers.end() && it->first == header.key && it->second.id != id)
            ++it;
        if (it == m_Handlers.end() || it->first != header.key)
            continue; // removed by an earlier handler
        if (it->second.native)
        {
            // Calls a copy, because a handler that removes itself would otherwise destroy the
            // function object while it is running.
            const NodeEventHandler handler = it->second.native;
            handler(header.node, data);
            continue;
        }
        ScriptingObjectPtr target = it->second.script.Resolve();
        if (target == nullptr)
            continue;
        DSPNodeReference node{header.node, m_Handle};
        ScriptingInvocation invocation(target, "Invoke");
        invocation.AddStruct(&node);
        invocation.AddStruct(const_cast<void*>(data));
        // A delegate of another shape is not called (its missing arguments would be read as null);
        // a throw is logged and the next handler runs.
        if (invocation.CheckMethodAndArguments())
            invocation.Invoke(nullptr);
    }
}

// Frees the result and resets the entry to unused, so its state reads kInvalid. The entry is not
// yet open to a new request; that takes a null slot, which ReleaseUpdateRequest sets.
void DSPGraph::ReleaseRequest(DSPNodeUpdateRequest& request)
{
    QUARN_FREE(kMemNativeArray, request.result);
    request.scriptCallback.Release();
    // The slot stays until the handle is freed, so that a request released by a clear can still be.
    HandleSlot* slot = request.slot;
    request = DSPNodeUpdateRequest{};
    request.slot = slot;
}

DSPHandle DSPGraph::AddScriptUpdateRequest(ScriptingObjectPtr callback)
{
    // The native callback stays empty, which is what sends CompleteUpdate on to the script
    // delegate.
    const DSPHandle handle = AddUpdateRequest(nullptr);
    m_UpdateRequests[handle.GetIndex()].scriptCallback.AcquireStrong(callback);
    return handle;
}

DSPHandle DSPGraph::AddUpdateRequest(std::function<void(const DSPHandle&)> callback)
{
    DSPHandle handle = m_Handles.Allocate();
    size_t entry = 0;
    // A null slot marks a free entry, not used being false: a request released by a clear is
    // unused but still belongs to its handle.
    while (entry < m_UpdateRequests.size() && m_UpdateRequests[entry].slot != nullptr)
        ++entry;
    if (entry == m_UpdateRequests.size())
        m_UpdateRequests.emplace_back();
    m_UpdateRequests[entry] = DSPNodeUpdateRequest{};
    m_UpdateRequests[entry].used = true;
    m_UpdateRequests[entry].slot = handle.slot;
    m_UpdateRequests[entry].callback = std::move(callback);
    // The index is stored last, once the entry is filled in, since it is what FindRequest goes by.
    handle.slot->index.store(static_cast<int32_t>(entry), std::memory_order_release);
    return handle;
}

void DSPGraph::ReleaseUpdateRequest(const DSPHandle& request)
{
    DSPNodeUpdateRequest* entry = FindRequest(request);
    if (entry == nullptr)
        return;
    ReleaseRequest(*entry);
    entry->slot = nullptr;
    m_Handles.Free(request);
}

// An index alone is not proof: a node's handle may also hold index 3. Comparing the slot rejects
// it, as each entry remembers the slot it was made for.
DSPNodeUpdateRequest* DSPGraph::FindRequest(const DSPHandle& request)
{
    const int32_t index = request.GetIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_UpdateRequests.size())
        return nullptr;
    DSPNodeUpdateRequest& entry = m_UpdateRequests[index];
    return entry.slot == request.slot ? &entry : nullptr;
}

const DSPNodeUpdateRequest* DSPGraph::GetUpdateRequest(const DSPHandle& request) const
{
    // The cast is only for sharing the lookup; FindRequest changes nothing.
    return const_cast<DSPGraph*>(this)->FindRequest(request);
}

DSPNodeUpdateState DSPGraph::GetUpdateRequestState(const DSPHandle& request) const
{
    const DSPNodeUpdateRequest* entry = GetUpdateRequest(request);
    if (entry == nullptr || !entry->used)
        return DSPNodeUpdateState::kInvalid;
    if (!entry->completed)
        return DSPNodeUpdateState::kPending;
    return entry->failed ? DSPNodeUpdateState::kFailed : DSPNodeUpdateState::kCompleted;
}

// Hands the update data to the request as its result, or frees it when no request is there to take
// it. A failed update stores its data too, and the callback runs either way, so it should check
// the state.
void DSPGraph::CompleteUpdate(const UpdateCompletedEvent& event, bool clearing)
{
    DSPNodeUpdateRequest* request = FindRequest(event.request);
    // Releasing the request marks it unused, so the next test frees the data and returns without
    // running a callback.
    if (clearing && request != nullptr)
        ReleaseRequest(*request);
    if (request == nullptr || !request->used)
    {
        QUARN_FREE(kMemNativeArray, event.updateData);
        return;
    }
    // A request can be completed more than once; the earlier result is freed before it is
    // replaced.
    QUARN_FREE(kMemNativeArray, request->result);
    request->result = event.updateData;
    request->failed = event.failed != 0;
    request->completed = true;
    // A native callback takes precedence over a script one. Either may release the request or add
    // others, which can move the vector, so request is not touched after the call.
    if (request->callback)
    {
        const auto callback = request->callback; // the callback may release its own request
        callback(event.request);
    }
    else if (ScriptingObjectPtr target = request->scriptCallback.Resolve())
    {
        DSPHandle handle = event.request;
        ScriptingInvocation invocation(target, "Invoke");
        invocation.AddStruct(&handle);
        if (invocation.CheckMethodAndArguments()) // a throw is logged
            invocation.Invoke(nullptr);
    }
}

// Drains the queue until it is empty, including events that arrive meanwhile. When clearing, jobs
// are still disposed of and memory is freed, but no handler or callback runs.
void DSPGraph::ProcessEvents(bool clearing)
{
    struct Processing
    {
        bool& flag;
        // The earlier value is restored instead of false, so a nested call does not clear the flag
        // while the outer one is still running.
        bool outer;
        explicit Processing(bool& f) : flag(f), outer(f) { flag = true; }
        ~Processing() { flag = outer; } // also when a handler's exception escapes
    } processing(m_ProcessingEvents);
    int32_t seen = 0;
    while (AtomicNode* event = m_Events->Dequeue())
    {
        // Word 0 of the queue node holds the event kind itself, stored as a pointer, and word 1
        // the payload.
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
            // The handlers go at once, so node events later in this same drain find none of them.
            // During a clear there is nothing to do, because Clear has already done both steps.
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
                DispatchNodeEvent(*header);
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
        // Events carrying a message go back through RecycleMessage. The others used a bare queue
        // node, whose words are wiped before it returns to the pool so that no stale pointer is
        // left in it.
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
    // Update results are counted along with node events: two node events and one update result log
    // 3. Disposals are not counted, as they are carried out even while clearing.
    if (clearing && seen > 0)
        WarningString(Format("DSPGraph ignored %d node events while clearing.", seen).c_str());
}

// The wait comes before the drain so that events posted by a mix still under way are already
// queued when the drain starts.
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
    // The pointer stays set while the destructor runs, so Get called during the teardown returns
    // this factory and does not create another. Clearing it afterwards lets a later Get start
    // afresh.
    QUARN_DELETE(s_Factory, kMemAudio);
    s_Factory = nullptr;
}

DSPHandle DSPGraphFactory::CreateGraph()
{
    DSPHandle handle = m_Handles.Allocate();
    size_t entry = 0;
    // Entries of destroyed graphs are null and are reused, so the indices of the other graphs
    // never shift.
    while (entry < m_Graphs.size() && m_Graphs[entry] != nullptr)
        ++entry;
    if (entry == m_Graphs.size())
        m_Graphs.push_back(nullptr);
    m_Graphs[entry] = QUARN_NEW_ARGS(DSPGraph, kMemAudio, handle);
    // The graph is constructed before its index is published, so the handle leads to it only once
    // it is complete.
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
    // Clear runs while the graph can still be found by its handle. The entry is then emptied
    // before the delete, and the handle is freed last because its index is still needed until
    // then.
    graph->Clear();
    m_Graphs[handle.GetIndex()] = nullptr;
    QUARN_DELETE(graph, kMemAudio);
    m_Handles.Free(handle);
}

void DSPGraphFactory::ForEachGraph(const std::function<void(DSPGraph&)>& visit)
{
    // The visitor must not create graphs, since a growing vector would invalidate this loop.
    // Destroying one only sets its entry to null.
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
            visit(*graph);
}

DSPGraphFactory::~DSPGraphFactory()
{
    bool any = false;
    // DestroyGraph empties the entry but never shrinks the vector, so the loop stays valid while
    // graphs are destroyed. The error is logged once, however many were left.
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
        {
            DestroyGraph(graph->GetHandle());
            any = true;
        }
    if (any)
        ErrorString("One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown");
}
