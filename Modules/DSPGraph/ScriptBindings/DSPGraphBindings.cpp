// The natives of QuarnEngine.Experimental.Audio.DSPGraph: graphs made and destroyed by handle, the
// main thread's update that runs what the mixing side sent back, and the script delegates that hear
// node events and update results. A handle that names no live graph raises ArgumentException. Main
// thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace DSPGraphBindingsCpp
{
DSPGraph& GraphOrRaise(const DSPHandle* handle)
{
    DSPGraphFactory* factory = DSPGraphFactory::GetIfExists();
    DSPGraph* graph = factory != nullptr && handle != nullptr ? factory->GetGraph(*handle) : nullptr;
    if (graph == nullptr)
        ScriptingRaiseArgumentException("The DSPGraph is invalid. It has either been disposed or was never created.");
    return *graph;
}

void RaiseIfNull(ScriptingObjectPtr delegate, const char* what)
{
    if (delegate == nullptr)
        ScriptingRaiseArgumentException("%s must not be null.", what);
}
} // namespace DSPGraphBindingsCpp

namespace DSPGraphBindings
{
using namespace DSPGraphBindingsCpp;

void Internal_CreateGraph(DSPHandle* graph)
{
    *graph = DSPGraphFactory::Get().CreateGraph();
}

void Internal_DisposeGraph(const DSPHandle* graph)
{
    if (GraphOrRaise(graph).IsProcessingEvents())
        ScriptingRaiseInvalidOperationException("A DSPGraph cannot be disposed by its own event handlers or callbacks.");
    DSPGraphFactory::Get().DestroyGraph(*graph);
}

void Internal_Update(const DSPHandle* graph)
{
    GraphOrRaise(graph).ProcessEvents(false);
}

int64_t Internal_AddNodeEventHandler(const DSPHandle* graph, int64_t eventKey, ScriptingObjectPtr handler)
{
    DSPGraph& target = GraphOrRaise(graph);
    RaiseIfNull(handler, "The node event handler");
    return target.AddScriptEventHandler(eventKey, handler);
}

bool Internal_RemoveNodeEventHandler(const DSPHandle* graph, int64_t handlerId)
{
    return GraphOrRaise(graph).RemoveEventHandler(handlerId);
}

void Internal_CreateUpdateRequest(const DSPHandle* graph, ScriptingObjectPtr callback, DSPHandle* request)
{
    *request = GraphOrRaise(graph).AddScriptUpdateRequest(callback);
}

void Internal_DisposeUpdateRequest(const DSPHandle* graph, const DSPHandle* request)
{
    GraphOrRaise(graph).ReleaseUpdateRequest(*request);
}

int32_t Internal_GetUpdateRequestState(const DSPHandle* graph, const DSPHandle* request)
{
    return static_cast<int32_t>(GraphOrRaise(graph).GetUpdateRequestState(*request));
}
} // namespace DSPGraphBindings
