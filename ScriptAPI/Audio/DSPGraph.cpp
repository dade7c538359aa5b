/*
 * Implements the script object that owns a DSP graph, by passing its handle to the engine's
 * natives. Create has the native fill the handle in, the other methods hand it over on each call,
 * and Dispose resets it to zero. Command blocks leave here carrying a copy of that handle, which
 * their own graph checks compare against. Event handlers and update requests are likewise made
 * through the graph and later named to it again, by id or by handle.
 */
#include "ScriptAPI/Audio/DSPGraph.h"

#include "ScriptAPI/Audio/DSPCommandBlock.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::Experimental::Audio
{
namespace DSPGraphCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Each string spells out the full native name and parameter types and must agree with the
// signature type in the template argument. constinit makes these objects ready at load time, so
// they do not depend on the order of static initialisation.
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_CreateGraph> s_CreateGraph(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_CreateGraph(QuarnEngine.Experimental.Audio.DSPHandle&)");
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_DisposeGraph> s_DisposeGraph(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_DisposeGraph(QuarnEngine.Experimental.Audio.DSPHandle&)");
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_Update> s_Update(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_Update(QuarnEngine.Experimental.Audio.DSPHandle&)");
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_AddNodeEventHandler> s_AddNodeEventHandler(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_AddNodeEventHandler(QuarnEngine.Experimental.Audio.DSPHandle&,"
    "System.Int64,System.Object)");
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_RemoveNodeEventHandler> s_RemoveNodeEventHandler(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_RemoveNodeEventHandler(QuarnEngine.Experimental.Audio.DSPHandle&,"
    "System.Int64)");
// The Object is the callback; the second handle is written by the native with the new request.
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_CreateUpdateRequest> s_CreateUpdateRequest(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_CreateUpdateRequest(QuarnEngine.Experimental.Audio.DSPHandle&,"
    "System.Object,QuarnEngine.Experimental.Audio.DSPHandle&)");
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_DisposeUpdateRequest> s_DisposeUpdateRequest(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_DisposeUpdateRequest(QuarnEngine.Experimental.Audio.DSPHandle&,"
    "QuarnEngine.Experimental.Audio.DSPHandle&)");
constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_GetUpdateRequestState> s_GetUpdateRequestState(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_GetUpdateRequestState(QuarnEngine.Experimental.Audio.DSPHandle&,"
    "QuarnEngine.Experimental.Audio.DSPHandle&)");

constinit InternalCall<QuarnEngine_Experimental_Audio_DSPGraph__Internal_CreateCommandBlock> s_CreateCommandBlock(
    "QuarnEngine.Experimental.Audio.DSPGraph::Internal_CreateCommandBlock(QuarnEngine.Experimental.Audio.DSPHandle&,"
    "QuarnEngine.Experimental.Audio.DSPHandle&)");

// The script handle and the native one have one layout: a slot pointer and its version.
::DSPHandle* Native(DSPHandle& handle)
{
    // Guards the cast below: a third field in the script struct, or a wider one, stops the build.
    // On a 64-bit target the size must be 16 bytes. The order of the fields is not covered by it.
    static_assert(sizeof(DSPHandle) == 2 * sizeof(intptr_t));
    return reinterpret_cast<::DSPHandle*>(&handle);
}
const ::DSPHandle* Native(const DSPHandle& handle)
{
    return reinterpret_cast<const ::DSPHandle*>(&handle);
}
} // namespace DSPGraphCpp

// Turns a type name into an event key with the 64-bit FNV-1a hash: xor in a byte, then multiply,
// wrapping at 64 bits. The same name gives the same key on every run, with no table to keep. The
// name must be non-null and end in a zero byte.
int64_t NodeEventKeyOf(const char* typeFullName)
{
    uint64_t hash = 14695981039346656037ull;
    // The cast to unsigned char matters for bytes above 127. Where char is signed, byte 0xC3 would
    // otherwise widen to 0xFFFFFFFFFFFFFFC3 and alter the upper bits, giving platforms different
    // keys.
    for (const char* c = typeFullName; *c != '\0'; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    // Keeps all 64 bits; a hash with the top bit set becomes a negative key, which is as valid as
    // a positive one.
    return static_cast<int64_t>(hash);
}

ScriptRuntime::Ref<DSPGraph> DSPGraph::Create()
{
    // The object has to exist first, since the native writes the handle straight into its field.
    ScriptRuntime::Ref<DSPGraph> graph = ScriptRuntime::New<DSPGraph>();
    DSPGraphCpp::s_CreateGraph(DSPGraphCpp::Native(graph->m_Handle));
    return graph;
}

void DSPGraph::Dispose()
{
    // A zero slot means there is no graph to destroy, which makes a second Dispose do nothing.
    if (m_Handle.m_Slot == 0)
        return;
    // Forgotten only once destroyed: a refused disposal leaves the graph to a later one.
    DSPGraphCpp::s_DisposeGraph(DSPGraphCpp::Native(m_Handle));
    m_Handle = DSPHandle{};
}

DSPCommandBlock DSPGraph::CreateCommandBlock()
{
    DSPCommandBlock block{};
    DSPGraphCpp::s_CreateCommandBlock(DSPGraphCpp::Native(m_Handle), DSPGraphCpp::Native(block.m_Handle));
    // A copy, so it stays in the block even after Dispose has zeroed the graph's own handle.
    block.m_Graph = m_Handle;
    return block;
}

void DSPGraph::Update()
{
    DSPGraphCpp::s_Update(DSPGraphCpp::Native(m_Handle));
}

// The result is the handler's id, and RemoveNodeEventHandler takes that id, not the event key.
int64_t DSPGraph::AddNodeEventHandlerForKey(int64_t eventKey, ScriptRuntime::Ref<System::Delegate> handler)
{
    return DSPGraphCpp::s_AddNodeEventHandler(DSPGraphCpp::Native(m_Handle), eventKey, handler.Get());
}

bool DSPGraph::RemoveNodeEventHandler(int64_t handlerId)
{
    return DSPGraphCpp::s_RemoveNodeEventHandler(DSPGraphCpp::Native(m_Handle), handlerId);
}

DSPNodeUpdateRequest DSPGraph::CreateUpdateRequest(ScriptRuntime::Ref<UpdateRequestCallback> callback)
{
    DSPNodeUpdateRequest request{};
    DSPGraphCpp::s_CreateUpdateRequest(DSPGraphCpp::Native(m_Handle), callback.Get(),
                                       DSPGraphCpp::Native(request.m_Handle));
    return request;
}

// The native's integer is cast unchecked, so the enum's values have to match the native's state
// numbers.
DSPNodeUpdateRequestState DSPGraph::GetUpdateRequestState(DSPNodeUpdateRequest request)
{
    return static_cast<DSPNodeUpdateRequestState>(
        DSPGraphCpp::s_GetUpdateRequestState(DSPGraphCpp::Native(m_Handle), DSPGraphCpp::Native(request.m_Handle)));
}

// The request comes by value, so the caller's own copy still holds its handle afterwards.
void DSPGraph::DisposeUpdateRequest(DSPNodeUpdateRequest request)
{
    DSPGraphCpp::s_DisposeUpdateRequest(DSPGraphCpp::Native(m_Handle), DSPGraphCpp::Native(request.m_Handle));
}
} // namespace QuarnEngine::Experimental::Audio
