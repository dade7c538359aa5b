/*
 * Forwards script calls on a DSP command block to the engine, one native call per command, with
 * the graph handle and the block handle as the first two arguments. Commands that name a node or
 * connection first compare the graph kept inside it with the block's graph, so a mismatch raises
 * before the native is reached. Creating a node or connection runs the other way: the native fills
 * in the new handle, then the block's graph is copied beside it, and later checks read that copy.
 * The methods change nothing in the block struct itself; the state of the block lives behind its
 * handle.
 */
#include "ScriptAPI/Audio/DSPCommandBlock.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <string>

namespace QuarnEngine::Experimental::Audio
{
namespace DSPCommandBlockCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// One name makes three things here: the signature type, the s_ variable and the binding string.
// The string always opens with the graph and block handles, and parameters is glued on by literal
// concatenation, so it must be a string literal that is empty or starts with a comma. Signature
// and string describe the same native and have to change together.
#define QUARN_DSP_BLOCK_CALL(name, parameters)                                                                         \
    constinit InternalCall<QuarnEngine_Experimental_Audio_DSPCommandBlock__##name> s_##name(                           \
        "QuarnEngine.Experimental.Audio.DSPCommandBlock::" #name "(QuarnEngine.Experimental.Audio.DSPHandle&,"         \
        "QuarnEngine.Experimental.Audio.DSPHandle&" parameters ")")
#define QUARN_DSP_HANDLE ",QuarnEngine.Experimental.Audio.DSPHandle&"

// The two pointer and Int32 pairs are the parameter descriptions and the provider arrays, each
// with its count; the closing handle receives the new node.
QUARN_DSP_BLOCK_CALL(Internal_CreateNode, ",System.IntPtr,System.IntPtr,System.IntPtr,System.Int32,System.IntPtr,"
                                          "System.Int32" QUARN_DSP_HANDLE);
// The Boolean is true for an input port and false for an output port.
QUARN_DSP_BLOCK_CALL(Internal_AddPort, QUARN_DSP_HANDLE ",System.UInt32,System.UInt32,System.Boolean");
QUARN_DSP_BLOCK_CALL(Internal_SetParameter,
                     QUARN_DSP_HANDLE ",System.IntPtr,System.UInt32,System.Single,System.UInt32");
// The Boolean marks a sustain key, for which the Single carries no meaning.
QUARN_DSP_BLOCK_CALL(Internal_AddParameterKey,
                     QUARN_DSP_HANDLE ",System.IntPtr,System.UInt32,System.UInt64,System.Single,System.Boolean");
QUARN_DSP_BLOCK_CALL(Internal_UpdateJob,
                     QUARN_DSP_HANDLE ",System.IntPtr,System.IntPtr,System.IntPtr" QUARN_DSP_HANDLE);
// Handles in order: output node, input node, then the new connection, which the native writes.
QUARN_DSP_BLOCK_CALL(Internal_Connect,
                     QUARN_DSP_HANDLE ",System.UInt32" QUARN_DSP_HANDLE ",System.UInt32" QUARN_DSP_HANDLE);
QUARN_DSP_BLOCK_CALL(Internal_Disconnect, QUARN_DSP_HANDLE);
QUARN_DSP_BLOCK_CALL(Internal_DisconnectNodes, QUARN_DSP_HANDLE ",System.UInt32" QUARN_DSP_HANDLE ",System.UInt32");
QUARN_DSP_BLOCK_CALL(Internal_SetAttenuation, QUARN_DSP_HANDLE ",QuarnEngine.Vector4&,System.UInt32");
QUARN_DSP_BLOCK_CALL(Internal_AddAttenuationKey, QUARN_DSP_HANDLE ",System.UInt64,QuarnEngine.Vector4&,System.Boolean");
QUARN_DSP_BLOCK_CALL(Internal_DestroyNode, QUARN_DSP_HANDLE);
// UInt32 is the provider id, the two Int32 are array index and index, and the Boolean chooses
// insert over set.
QUARN_DSP_BLOCK_CALL(Internal_SetSampleProvider,
                     QUARN_DSP_HANDLE ",System.UInt32,System.Int32,System.Int32,System.Boolean");
QUARN_DSP_BLOCK_CALL(Internal_RemoveSampleProvider, QUARN_DSP_HANDLE ",System.Int32,System.Int32");
// The last three take only the graph and the block, hence the empty literal.
QUARN_DSP_BLOCK_CALL(Internal_RequestClear, "");
QUARN_DSP_BLOCK_CALL(Internal_Complete, "");
QUARN_DSP_BLOCK_CALL(Internal_Cancel, "");

#undef QUARN_DSP_HANDLE
#undef QUARN_DSP_BLOCK_CALL

// The script handle and the native one have one layout: a slot pointer and its version.
const ::DSPHandle* Native(const DSPHandle& handle)
{
    // Only the pointer type changes, with no copy made, so the native reads the caller's struct in
    // place. A field added or moved in one handle type has to be matched in the other.
    return reinterpret_cast<const ::DSPHandle*>(&handle);
}
::DSPHandle* Native(DSPHandle& handle)
{
    // Overload for handles the native fills in, such as node.m_Handle in CreateNode. By-value
    // parameters pick it too, but there the pointer leads only to the local copy.
    return reinterpret_cast<::DSPHandle*>(&handle);
}

// Slot and version must both match: the same slot with version 1 and version 2 counts as two
// different handles.
bool SameHandle(const DSPHandle& a, const DSPHandle& b)
{
    return a.m_Slot == b.m_Slot && a.m_Version == b.m_Version;
}

// A node or connection names its graph's handle table: one of another graph would address a
// stranger's entry there.
void RaiseUnlessOfGraph(const DSPHandle& graph, const DSPHandle& owner, const char* what)
{
    // This compares values only and does not ask whether the graph is still alive. Callers run
    // straight on to the native call after it, so they depend on the raise leaving the method.
    // With "DSPNode" the message begins "The DSPNode does not belong to".
    if (!SameHandle(graph, owner))
        ScriptRuntime::RaiseNew<System::ArgumentException>(std::string("The ") + what +
                                                           " does not belong to the DSPGraph of this DSPCommandBlock.");
}
} // namespace DSPCommandBlockCpp

using namespace DSPCommandBlockCpp;

// Needs no graph check, as the job names no existing node.
DSPNode DSPCommandBlock::CreateNode(DSPNodeJob job) const
{
    DSPNode node{};
    s_Internal_CreateNode(Native(m_Graph), Native(m_Handle), job.m_JobReflectionData, job.m_JobData,
                          job.m_ParameterDescriptions, job.m_ParameterCount, job.m_ProviderArrayDescriptions,
                          job.m_ProviderArrayCount, Native(node.m_Handle));
    // Without this copy the node would hold a default graph handle, and the next command given it,
    // such as AddInputPort, would raise.
    node.m_Graph = m_Graph;
    return node;
}

void DSPCommandBlock::AddInputPort(DSPNode node, uint32_t channels, uint32_t format) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_AddPort(Native(m_Graph), Native(m_Handle), Native(node.m_Handle), channels, format, true);
}

void DSPCommandBlock::AddOutputPort(DSPNode node, uint32_t channels, uint32_t format) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_AddPort(Native(m_Graph), Native(m_Handle), Native(node.m_Handle), channels, format, false);
}

void DSPCommandBlock::SetParameter(DSPNode node, void* jobReflectionData, uint32_t parameter, float value,
                                   uint32_t interpolationLength) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_SetParameter(Native(m_Graph), Native(m_Handle), Native(node.m_Handle), jobReflectionData, parameter,
                            value, interpolationLength);
}

// Passes false for the sustain flag, so value is a real key at dspClock.
void DSPCommandBlock::AddParameterKey(DSPNode node, void* jobReflectionData, uint32_t parameter, uint64_t dspClock,
                                      float value) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_AddParameterKey(Native(m_Graph), Native(m_Handle), Native(node.m_Handle), jobReflectionData, parameter,
                               dspClock, value, false);
}

void DSPCommandBlock::SustainParameter(DSPNode node, void* jobReflectionData, uint32_t parameter,
                                       uint64_t dspClock) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    // Shares the native of AddParameterKey. The true flag makes this a sustain, and 0.0f only
    // fills the argument place.
    s_Internal_AddParameterKey(Native(m_Graph), Native(m_Handle), Native(node.m_Handle), jobReflectionData, parameter,
                               dspClock, 0.0f, true);
}

// Only the node is checked against the graph here. The request's handle goes to the native as it
// stands, so a default request arrives as an all-zero handle.
void DSPCommandBlock::UpdateJob(DSPNode node, void* nodeJobReflectionData, void* updateJobReflectionData,
                                void* updateJobData, DSPNodeUpdateRequest request) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_UpdateJob(Native(m_Graph), Native(m_Handle), Native(node.m_Handle), nodeJobReflectionData,
                         updateJobReflectionData, updateJobData, Native(request.m_Handle));
}

// Both ends are checked before the native call, so a foreign node at either end leaves no
// connection made.
DSPConnection DSPCommandBlock::Connect(DSPNode output, uint32_t outputPort, DSPNode input, uint32_t inputPort) const
{
    RaiseUnlessOfGraph(m_Graph, output.m_Graph, "DSPNode");
    RaiseUnlessOfGraph(m_Graph, input.m_Graph, "DSPNode");
    DSPConnection connection{};
    s_Internal_Connect(Native(m_Graph), Native(m_Handle), Native(output.m_Handle), outputPort, Native(input.m_Handle),
                       inputPort, Native(connection.m_Handle));
    // Disconnect and the attenuation commands compare this copy with their block's graph.
    connection.m_Graph = m_Graph;
    return connection;
}

void DSPCommandBlock::Disconnect(DSPConnection connection) const
{
    RaiseUnlessOfGraph(m_Graph, connection.m_Graph, "DSPConnection");
    s_Internal_Disconnect(Native(m_Graph), Native(m_Handle), Native(connection.m_Handle));
}

// Finds the connection by its two ends, for callers that did not keep the DSPConnection; both
// nodes must be of this graph.
void DSPCommandBlock::DisconnectNodes(DSPNode output, uint32_t outputPort, DSPNode input, uint32_t inputPort) const
{
    RaiseUnlessOfGraph(m_Graph, output.m_Graph, "DSPNode");
    RaiseUnlessOfGraph(m_Graph, input.m_Graph, "DSPNode");
    s_Internal_DisconnectNodes(Native(m_Graph), Native(m_Handle), Native(output.m_Handle), outputPort,
                               Native(input.m_Handle), inputPort);
}

// The native gets the address of this call's own copy of value, read as a Vector4f, so both vector
// types must keep the same layout. That address is good only until the method returns.
void DSPCommandBlock::SetAttenuation(DSPConnection connection, Vector4 value, uint32_t interpolationLength) const
{
    RaiseUnlessOfGraph(m_Graph, connection.m_Graph, "DSPConnection");
    s_Internal_SetAttenuation(Native(m_Graph), Native(m_Handle), Native(connection.m_Handle),
                              reinterpret_cast<const Vector4f*>(&value), interpolationLength);
}

void DSPCommandBlock::AddAttenuationKey(DSPConnection connection, uint64_t dspClock, Vector4 value) const
{
    RaiseUnlessOfGraph(m_Graph, connection.m_Graph, "DSPConnection");
    s_Internal_AddAttenuationKey(Native(m_Graph), Native(m_Handle), Native(connection.m_Handle), dspClock,
                                 reinterpret_cast<const Vector4f*>(&value), false);
}

void DSPCommandBlock::SustainAttenuation(DSPConnection connection, uint64_t dspClock) const
{
    RaiseUnlessOfGraph(m_Graph, connection.m_Graph, "DSPConnection");
    // The native takes a pointer to a vector even for a sustain, so a zero vector is supplied to
    // point at.
    const Vector4 unused{};
    s_Internal_AddAttenuationKey(Native(m_Graph), Native(m_Handle), Native(connection.m_Handle), dspClock,
                                 reinterpret_cast<const Vector4f*>(&unused), true);
}

void DSPCommandBlock::DestroyNode(DSPNode node) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_DestroyNode(Native(m_Graph), Native(m_Handle), Native(node.m_Handle));
}

// The provider crosses to the native as its id, not as an object. Null becomes id 0, and the test
// also keeps get_id from being called on a null reference.
void DSPCommandBlock::SetSampleProvider(DSPNode node, ScriptRuntime::Ref<AudioSampleProvider> provider,
                                        int32_t arrayIndex, int32_t index) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_SetSampleProvider(Native(m_Graph), Native(m_Handle), Native(node.m_Handle),
                                 provider != nullptr ? provider->get_id() : 0u, arrayIndex, index, false);
}

// Differs from SetSampleProvider only in the final true, which asks the native to insert at index
// instead of setting the slot there.
void DSPCommandBlock::InsertSampleProvider(DSPNode node, ScriptRuntime::Ref<AudioSampleProvider> provider,
                                           int32_t arrayIndex, int32_t index) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_SetSampleProvider(Native(m_Graph), Native(m_Handle), Native(node.m_Handle),
                                 provider != nullptr ? provider->get_id() : 0u, arrayIndex, index, true);
}

// Both indices are passed on unchecked, so the special index -1 reaches the native as it is.
void DSPCommandBlock::RemoveSampleProvider(DSPNode node, int32_t arrayIndex, int32_t index) const
{
    RaiseUnlessOfGraph(m_Graph, node.m_Graph, "DSPNode");
    s_Internal_RemoveSampleProvider(Native(m_Graph), Native(m_Handle), Native(node.m_Handle), arrayIndex, index);
}

void DSPCommandBlock::RequestClear() const
{
    s_Internal_RequestClear(Native(m_Graph), Native(m_Handle));
}

// The struct keeps its handle values afterwards, as do any copies of it, so refusing further
// commands on a completed block is up to the native.
void DSPCommandBlock::Complete() const
{
    s_Internal_Complete(Native(m_Graph), Native(m_Handle));
}

void DSPCommandBlock::Cancel() const
{
    s_Internal_Cancel(Native(m_Graph), Native(m_Handle));
}
} // namespace QuarnEngine::Experimental::Audio
