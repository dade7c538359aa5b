#pragma once
// QuarnEngine.Experimental.Audio.DSPGraph: a graph of audio jobs as script code holds it, by handle.
// Script code registers the handlers of the events its node jobs post (keyed by the event's type) and
// the update requests whose completion callbacks the graph runs; both run on the main thread in Update,
// which takes in what the mixing side sent back since the last one. A handler that throws is logged and
// the next one runs. Dispose destroys the graph; a disposed graph's members raise ArgumentException.
// Main thread.
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Experimental::Audio
{
// A graph, node, connection or request: a slot of the owner's handle table and the version it had.
struct DSPHandle
{
    SCRIPT_STRUCT(DSPHandle)
    intptr_t m_Slot;
    int32_t m_Version;
};

// A node of a graph, as node-event handlers receive it.
struct DSPNode
{
    SCRIPT_STRUCT(DSPNode)
    DSPHandle m_Handle;
    DSPHandle m_Graph;
};

// A connection of a graph, as Connect gives it.
struct DSPConnection
{
    SCRIPT_STRUCT(DSPConnection)
    DSPHandle m_Handle;
    DSPHandle m_Graph;
};

// A node's job as CreateNode takes it, in the engine's layouts: the job type's record (from
// JobsUtility.CreateJobReflectionData), the job struct (its record's size, copied into the node),
// m_ParameterCount parameter descriptions {float, float, float initial value} and m_ProviderArrayCount
// provider-array descriptions {byte isArray, int size}; the descriptions are copied as well.
struct DSPNodeJob
{
    SCRIPT_STRUCT(DSPNodeJob)
    void* m_JobReflectionData;
    void* m_JobData;
    void* m_ParameterDescriptions;
    int32_t m_ParameterCount;
    void* m_ProviderArrayDescriptions;
    int32_t m_ProviderArrayCount;
};

// An update request, as its completion callback receives it.
struct DSPNodeUpdateRequest
{
    SCRIPT_STRUCT(DSPNodeUpdateRequest)
    DSPHandle m_Handle;
};

enum class DSPNodeUpdateRequestState : int32_t
{
    Pending = 0,
    Completed = 1,
    Failed = 2,
    Invalid = 3, // disposed, or no request of the graph
};

// The key of a node event type: FNV-1a of the type's full name, so that a node job's events and the
// handlers of their type meet without a table.
int64_t NodeEventKeyOf(const char* typeFullName);

struct DSPCommandBlock;

class DSPGraph final : public System::Object
{
    SCRIPT_CLASS(DSPGraph, System::Object)

public:
    using UpdateRequestCallback = System::Action<DSPNodeUpdateRequest>;

    static ScriptRuntime::Ref<DSPGraph> Create();
    // A second call does nothing. From the graph's own handlers or callbacks it raises
    // InvalidOperationException and the graph stays.
    void Dispose();
    // Runs the handlers of the node events and the callbacks of the updates the mixing side finished.
    void Update();
    DSPHandle get_Handle() const { return m_Handle; }
    // A block of commands that reaches the mixing side whole at its Complete.
    DSPCommandBlock CreateCommandBlock();

    // The key a node job posts its events of type TNodeEvent under.
    template <class TNodeEvent> static int64_t GetNodeEventKey()
    {
        return NodeEventKeyOf(ScriptRuntime::ClassOf<TNodeEvent>()->GetFullName());
    }
    // The handler hears every event of that type, in the order posted, after the handlers added
    // before it; returns the ID RemoveNodeEventHandler takes. A null handler raises ArgumentException.
    template <class TNodeEvent>
    int64_t AddNodeEventHandler(ScriptRuntime::Ref<System::Action<DSPNode, TNodeEvent>> handler)
    {
        return AddNodeEventHandlerForKey(GetNodeEventKey<TNodeEvent>(), handler.Get());
    }
    int64_t AddNodeEventHandlerForKey(int64_t eventKey, ScriptRuntime::Ref<System::Delegate> handler);
    // False when no handler has that ID.
    bool RemoveNodeEventHandler(int64_t handlerId);

    // A request an update job names; the callback (may be null) runs once per completed update.
    DSPNodeUpdateRequest CreateUpdateRequest(ScriptRuntime::Ref<UpdateRequestCallback> callback);
    DSPNodeUpdateRequestState GetUpdateRequestState(DSPNodeUpdateRequest request);
    void DisposeUpdateRequest(DSPNodeUpdateRequest request);

private:
    DSPHandle m_Handle{};
};
} // namespace QuarnEngine::Experimental::Audio

SCRIPT_ENUM(QuarnEngine::Experimental::Audio::DSPNodeUpdateRequestState)
