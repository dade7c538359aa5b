// The mixing side's application of each command kind.
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicQueue.h"

namespace
{
// Number of entries added when every node entry is live. With 64 live nodes the search in
// CreateNode stops at 64, the vector grows to 128 and the new node takes entry 64.
constexpr size_t kNodeGrowth = 64;

// Nothing here checks the type: the kind passed to ApplyCommand is the only record of what the
// payload holds. Each case must therefore name the same struct that was given to AddCommand with
// that kind.
template <typename Command> const Command& As(void* payload)
{
    return *static_cast<const Command*>(payload);
}
} // namespace

// Applies one command at the current DSP clock. A command whose node handle does not resolve is
// dropped and nothing is returned to the caller, so the commands after it still run. Order
// matters: a handle leads to its node only once kCreateNode has stored the index in its slot, so
// commands naming a node must come after the one that creates it.
void DSPGraph::ApplyCommand(DSPCommandKind kind, void* payload)
{
    switch (kind)
    {
    case DSPCommandKind::kCreateNode:
        CreateNode(As<CreateNodeCommand>(payload));
        break;
    case DSPCommandKind::kSetParameter:
    {
        const auto& command = As<SetParameterCommand>(payload);
        // FindParameter has already logged the reason when it returns null, so the command is just
        // skipped.
        if (DSPParameter* parameter = FindParameter(command.node, command.expected, command.parameter))
            parameter->SetValue(m_KeyPool, DSPValue::Scalar(command.value), command.length, m_DSPClock);
        break;
    }
    case DSPCommandKind::kAddParameterKey:
    {
        const auto& command = As<AddParameterKeyCommand>(payload);
        if (DSPParameter* parameter = FindParameter(command.node, command.expected, command.parameter))
            parameter->AddKey(m_KeyPool, command.clock, DSPValue::Scalar(command.value), command.sustain != 0,
                              m_DSPClock);
        break;
    }
    case DSPCommandKind::kUpdateJob:
        UpdateJob(As<UpdateJobCommand>(payload));
        break;
    case DSPCommandKind::kConnect:
    {
        const auto& command = As<ConnectCommand>(payload);
        const uint32_t output = ResolveNode(command.outputNode);
        const uint32_t input = ResolveNode(command.inputNode);
        // This one size test also covers handles that did not resolve, since kNoDSPIndex
        // (0xFFFFFFFF) lies beyond the node count. The cached order follows the connections, so it
        // is emptied whenever they may have changed.
        if (output < m_Nodes.size() && input < m_Nodes.size())
        {
            Connect(input, command.inputPort, output, command.outputPort, command.connection);
            m_TraversalCache = {};
        }
        break;
    }
    case DSPCommandKind::kDisconnect:
    {
        const auto& command = As<DisconnectCommand>(payload);
        // A handle that was never placed has no index to disconnect, so the command then only
        // empties the cache.
        if (command.connection.IsPlaced())
            Disconnect(static_cast<uint32_t>(command.connection.GetIndex()));
        m_TraversalCache = {};
        break;
    }
    case DSPCommandKind::kDisconnectNodes:
    {
        const auto& command = As<DisconnectNodesCommand>(payload);
        const uint32_t output = ResolveNode(command.outputNode);
        const uint32_t input = ResolveNode(command.inputNode);
        uint32_t found = kNoDSPIndex;
        // Both ends must resolve before the search. Otherwise found keeps kNoDSPIndex and the
        // error below covers a bad node as well as a missing connection.
        if (output != kNoDSPIndex && input != kNoDSPIndex)
            found = FindConnection(input, command.inputPort, output, command.outputPort);
        if (found != kNoDSPIndex)
            Disconnect(found);
        else
            ErrorString("DisconnectNodes failed to do disconnection");
        m_TraversalCache = {};
        break;
    }
    case DSPCommandKind::kSetAttenuation:
    {
        const auto& command = As<SetAttenuationCommand>(payload);
        if (DSPConnection* connection =
                FindLiveConnection(command.connection, "Invalid DSP connection handle when updating attenuation"))
            connection->attenuation.SetValue(m_KeyPool, command.value, command.length, m_DSPClock);
        break;
    }
    case DSPCommandKind::kAddAttenuationKey:
    {
        const auto& command = As<AddAttenuationKeyCommand>(payload);
        if (DSPConnection* connection =
                FindLiveConnection(command.connection, "Invalid DSP connection handle when updating attenuation keys"))
            connection->attenuation.AddKey(m_KeyPool, command.clock, command.value, command.sustain != 0, m_DSPClock);
        break;
    }
    case DSPCommandKind::kDestroyNode:
    {
        const uint32_t index = ResolveNode(As<DestroyNodeCommand>(payload).node);
        if (index == kNoDSPIndex)
        {
            ErrorString("Invalid DSP node handle when trying to destroy it");
            break;
        }
        // This reference holds only while m_Nodes does not grow. Nothing between here and
        // DestroyNode adds a node.
        DSPNode& node = m_Nodes[index];
        // The job is not disposed of here: its data, reflection and allocation list travel in an
        // event, and DisposeJob runs the job's dispose step on the main thread. The event must be
        // filled before DestroyNode, while the node still holds these pointers.
        AtomicNode* event = AllocateMessage();
        *static_cast<DisposeJobEvent*>(event->GetData(1)) =
            DisposeJobEvent{node.jobData, node.reflection, node.allocations};
        // The event now owns the allocation list. Clearing the node's pointer leaves the list with
        // one owner before the node is destroyed.
        node.allocations = nullptr;
        PostEvent(DSPEventKind::kDisposeJob, event);
        DestroyNode(index);
        m_TraversalCache = {};
        break;
    }
    case DSPCommandKind::kAddPort:
    {
        const auto& command = As<AddPortCommand>(payload);
        const uint32_t index = ResolveNode(command.node);
        if (index == kNoDSPIndex)
        {
            ErrorString("Invalid DSP node handle trying to add ports");
            break;
        }
        // Ports are numbered by the order in which they are added. An output port also gets a
        // zeroed word in outputPortWords at the same step, so the two vectors grow together.
        if (command.isInput != 0)
            m_Nodes[index].inputs.push_back(command.port);
        else
        {
            m_Nodes[index].outputs.push_back(command.port);
            m_Nodes[index].outputPortWords.push_back(0);
        }
        break;
    }
    case DSPCommandKind::kSetSampleProvider:
    {
        const auto& command = As<SetSampleProviderCommand>(payload);
        const uint32_t index = ResolveNode(command.node);
        if (index == kNoDSPIndex)
        {
            ErrorString("Invalid DSP node handle when adding sample provider");
            break;
        }
        DSPSampleProviders& providers = *m_Nodes[index].providers;
        // Insert and Set take the same arguments; the command's flag chooses between adding an
        // item to the array and replacing the one at itemIndex.
        if (command.insert != 0)
            providers.Insert(static_cast<int32_t>(command.arrayIndex), command.itemIndex, command.provider);
        else
            providers.Set(static_cast<int32_t>(command.arrayIndex), command.itemIndex, command.provider);
        // A null provider is a valid argument for emptying a slot, but it has no ID to record,
        // hence the second test.
        if (command.trackID != 0 && command.provider != nullptr)
            m_ProviderIDs.insert(command.provider->GetID());
        break;
    }
    case DSPCommandKind::kRemoveSampleProvider:
    {
        const auto& command = As<RemoveSampleProviderCommand>(payload);
        const uint32_t index = ResolveNode(command.node);
        if (index == kNoDSPIndex)
        {
            ErrorString("Invalid DSP sample provider handle when trying to destroy it");
            break;
        }
        // The set of tracked IDs is handed over so that the removal can update it together with
        // the array.
        m_Nodes[index].providers->Remove(command.arrayIndex, command.itemIndex, m_ProviderIDs);
        break;
    }
    case DSPCommandKind::kClearNodes:
        DestroyAllNodes();
        break;
    case DSPCommandKind::kRequestClear:
        // This event carries no payload, so a bare queue node is enough. ProcessEvents returns it
        // to the node pool instead of recycling it as a message.
        PostEvent(DSPEventKind::kClearRequested, AllocateQueueNode());
        break;
    default:
        break;
    }
}

// Fills the first entry that is not live, growing the vector if there is none. Growth can move
// every DSPNode, so no reference or pointer to a node may be kept across this call.
void DSPGraph::CreateNode(const CreateNodeCommand& command)
{
    size_t entry = 0;
    while (entry < m_Nodes.size() && m_Nodes[entry].IsLive())
        ++entry;
    if (entry == m_Nodes.size())
        m_Nodes.resize(m_Nodes.size() + kNodeGrowth);
    // Storing the index is what lets later commands find the node through its handle. The slot and
    // version copied below tie the entry to that handle in return.
    if (command.node.IsValid())
        command.node.slot->index.store(static_cast<int32_t>(entry), std::memory_order_release);
    DSPNode& node = m_Nodes[entry];
    node.slot = command.node.slot != nullptr ? command.node.slot : GetEmptyHandleSlot();
    node.slotVersion = command.node.version;
    node.reflection = command.reflection;
    node.jobData = command.jobData;
    node.parameterDescriptions = command.parameters;
    node.parameterCount = command.parameterCount;
    // An entry may have served an earlier node, so its old parameters go first. Each parameter
    // starts at its described initial value with no keys.
    node.parameters.clear();
    for (int32_t i = 0; i < command.parameterCount; ++i)
        node.parameters.push_back(DSPParameter{DSPValue::Scalar(command.parameters[i].initial), kNoDSPKey});
    node.providers = std::make_unique<DSPSampleProviders>(0u);
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < command.providerArrayCount; ++i)
    {
        const DSPProviderArrayDescription& description = command.providerArrays[i];
        // A single provider counts as an array of one, and a negative size as empty. For example,
        // a single provider, an array of size 3 and an array of size -1 give sizes 1, 3 and 0.
        sizes.push_back(description.isArray == 0 ? 1 : (description.size > 0 ? description.size : 0));
    }
    node.providers = std::make_unique<DSPSampleProviders>(static_cast<uint32_t>(sizes.size()));
    // Every slot is created up front holding a null provider, so the arrays have their described
    // lengths before any provider command arrives.
    for (size_t i = 0; i < sizes.size(); ++i)
        for (int32_t slot = 0; slot < sizes[i]; ++slot)
            node.providers->Insert(static_cast<int32_t>(i), -1, nullptr);
    node.allocations = command.allocations;
}

// Checks the handle, then the job type, then the index, and logs the first that fails. The result
// points into the node's parameter vector, so use it at once and do not keep it across other
// commands.
DSPParameter* DSPGraph::FindParameter(const DSPHandle& handle, const JobReflectionData* expected, uint32_t index)
{
    const uint32_t node = ResolveNode(handle);
    QUARN_FAIL_RETURN_IF(node == kNoDSPIndex, nullptr, "Invalid DSP node handle when updating DSPNode parameter keys");
    // A parameter index has meaning only for the job type it was recorded for, so a node running
    // another job is refused before the index is looked at.
    QUARN_FAIL_RETURN_IF(m_Nodes[node].reflection != expected, nullptr,
                         "Using incorrect DSPNode for given IAudioJob implementation.");
    QUARN_FAIL_RETURN_IF(index >= m_Nodes[node].parameters.size(), nullptr,
                         Format("Invalid DSPNode parameter index %u", index).c_str());
    return &m_Nodes[node].parameters[index];
}

DSPConnection* DSPGraph::FindLiveConnection(const DSPHandle& handle, const char* error)
{
    QUARN_FAIL_RETURN_IF(!handle.IsPlaced() || static_cast<size_t>(handle.GetIndex()) >= m_Connections.size(), nullptr,
                         error);
    return &m_Connections[handle.GetIndex()];
}

// Runs the update job against the node's own job, then settles who owns the update data. The data
// leaves this method by one of two ways, whether or not the job ran: in the completion event when
// there is a request, or freed here.
void DSPGraph::UpdateJob(const UpdateJobCommand& command)
{
    bool ran = false;
    const uint32_t index = ResolveNode(command.node);
    if (index == kNoDSPIndex)
        ErrorString("Invalid DSP node handle when updating DSPNode job");
    else if (m_Nodes[index].reflection != command.expected)
        ErrorString("DSPNode passed to UpdateAudioJob does not match generic signature of method");
    else
    {
        DSPNode& node = m_Nodes[index];
        // The order is fixed: the update job comes first and the node's job, which it works on,
        // second.
        const ScriptJobInstance jobs[2] = {{command.updateData, command.updateReflection},
                                           {node.jobData, node.reflection}};
        RunAudioJob(jobs, 2, &node, AudioJobSelector::kUpdate, &node.allocations);
        ran = true;
    }
    // A failed update is reported too, with failed set to 1; otherwise its request would stay
    // pending. The event takes over updateData, which CompleteUpdate stores as the request's
    // result or frees.
    if (command.request.IsValid())
    {
        AtomicNode* event = AllocateMessage();
        *static_cast<UpdateCompletedEvent*>(event->GetData(1)) =
            UpdateCompletedEvent{command.request, command.updateData, static_cast<uint8_t>(ran ? 0 : 1)};
        PostEvent(DSPEventKind::kUpdateCompleted, event);
    }
    else
        QUARN_FREE(kMemAudioTemp, command.updateData);
}
