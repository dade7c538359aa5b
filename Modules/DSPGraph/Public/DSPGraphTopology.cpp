// Connections with their cycle check, node destruction and the mix in dependency order.
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

namespace
{
// The connection table grows by this many free entries at once, so one resize serves many
// connections.
constexpr size_t kConnectionGrowth = 128;

const char* Plural(uint32_t count)
{
    return count == 1 ? "" : "s";
}
} // namespace

// Adds an edge that carries sound from outputNode to inputNode and returns its table entry. All
// checks come before the first write, so a refused call returns kNoDSPIndex and leaves the table,
// the lists and the handle as they were. Both node indexes are used directly and must be entries
// of m_Nodes.
uint32_t DSPGraph::Connect(uint32_t inputNode, uint32_t inputPort, uint32_t outputNode, uint32_t outputPort,
                           const DSPHandle& connection)
{
    const DSPNode& output = m_Nodes[outputNode];
    const DSPNode& input = m_Nodes[inputNode];
    QUARN_FAIL_RETURN_IF(outputPort >= output.outputs.size(), kNoDSPIndex,
                         Format("Invalid output port %u on node %u", outputPort, outputNode).c_str());
    QUARN_FAIL_RETURN_IF(inputPort >= input.inputs.size(), kNoDSPIndex,
                         Format("Invalid input port %u on node %u", inputPort, inputNode).c_str());
    const DSPPortDescription& in = input.inputs[inputPort];
    const DSPPortDescription& out = output.outputs[outputPort];
    QUARN_FAIL_RETURN_IF(!(in == out), kNoDSPIndex,
                         Format("Trying to connect incompatible DSP ports together, aborting!\n\nInput: %d channel%s, "
                                "format=%d.\nOutput: %d channel%s, format=%d.\n",
                                in.channels, Plural(in.channels), in.format, out.channels, Plural(out.channels),
                                out.format)
                             .c_str());
    QUARN_FAIL_RETURN_IF(FindConnection(inputNode, inputPort, outputNode, outputPort) != kNoDSPIndex, kNoDSPIndex,
                         "Trying to make DSPNode connection that already exists, aborting!");
    // The new edge runs from outputNode to inputNode, so it closes a cycle exactly when outputNode
    // can already be reached from inputNode. With 1 feeding 2 and 2 feeding 3, connecting 3 to 1
    // is refused because the walk from 1 arrives at 3. Connecting a node to itself is refused too.
    QUARN_FAIL_RETURN_IF(IsReachable(inputNode, outputNode), kNoDSPIndex,
                         "Trying to connect two nodes that would result in a DSP cycle, aborting!");
    size_t entry = 0;
    while (entry < m_Connections.size() && m_Connections[entry].IsLive())
        ++entry;
    if (entry == m_Connections.size())
        m_Connections.resize(m_Connections.size() + kConnectionGrowth);
    // Until this store the handle is valid but has index -1, so IsPlaced is false for it.
    if (connection.IsValid())
        connection.slot->index.store(static_cast<int32_t>(entry), std::memory_order_release);
    // Taken only after the resize above, which can move the entries.
    DSPConnection& made = m_Connections[entry];
    made.slot = connection.slot != nullptr ? connection.slot : GetEmptyHandleSlot();
    made.slotVersion = connection.version;
    made.outputNode = outputNode;
    made.outputPort = outputPort;
    made.inputNode = inputNode;
    made.inputPort = inputPort;
    // The entry goes to the head of two lists threaded through the table, the incoming list of the
    // receiving node and the outgoing list of the feeding node. Disconnect has to take it out of
    // both.
    made.nextIncoming = m_Nodes[inputNode].firstIncoming;
    m_Nodes[inputNode].firstIncoming = static_cast<uint32_t>(entry);
    made.nextOutgoing = m_Nodes[outputNode].firstOutgoing;
    m_Nodes[outputNode].firstOutgoing = static_cast<uint32_t>(entry);
    return static_cast<uint32_t>(entry);
}

// Follows outgoing connections depth first. The recursion ends because Connect refuses each edge
// that would close a cycle.
bool DSPGraph::IsReachable(uint32_t from, uint32_t to) const
{
    if (from == to)
        return true;
    for (uint32_t c = m_Nodes[from].firstOutgoing; c != kNoDSPIndex; c = m_Connections[c].nextOutgoing)
        if (IsReachable(m_Connections[c].inputNode, to))
            return true;
    return false;
}

uint32_t DSPGraph::FindConnection(uint32_t inputNode, uint32_t inputPort, uint32_t outputNode,
                                  uint32_t outputPort) const
{
    // A connection is in the outgoing list of its feeding node, so searching that one list is
    // enough.
    for (uint32_t c = m_Nodes[outputNode].firstOutgoing; c != kNoDSPIndex; c = m_Connections[c].nextOutgoing)
    {
        const DSPConnection& connection = m_Connections[c];
        if (connection.outputNode == outputNode && connection.inputNode == inputNode &&
            connection.inputPort == inputPort && connection.outputPort == outputPort)
            return c;
    }
    return kNoDSPIndex;
}

void DSPGraph::Disconnect(uint32_t index)
{
    if (index == kNoDSPIndex || index >= m_Connections.size())
        return;
    DSPConnection& connection = m_Connections[index];
    // link points at the field that holds an index, so the head of the list and an inner entry are
    // unlinked in the same way. With the list 5, 3, 1, removing 3 writes 1 into nextIncoming of
    // entry 5.
    for (uint32_t* link = &m_Nodes[connection.inputNode].firstIncoming; *link != kNoDSPIndex;
         link = &m_Connections[*link].nextIncoming)
        if (*link == index)
        {
            *link = connection.nextIncoming;
            break;
        }
    for (uint32_t* link = &m_Nodes[connection.outputNode].firstOutgoing; *link != kNoDSPIndex;
         link = &m_Connections[*link].nextOutgoing)
        if (*link == index)
        {
            *link = connection.nextOutgoing;
            break;
        }
    // The handle and the attenuation keys are released while the entry still holds them. Resetting
    // it first would lose the slot and the first key, and the pool entries would stay marked as
    // used.
    m_Handles.Free(DSPHandle{connection.slot, connection.slotVersion});
    connection.attenuation.DropAllKeys(m_KeyPool);
    connection = DSPConnection{};
}

void DSPGraph::DestroyNode(uint32_t index)
{
    DSPNode& node = m_Nodes[index];
    // Disconnect moves the head of the list on, so each loop reads the head anew until the list is
    // empty.
    while (node.firstOutgoing != kNoDSPIndex)
        Disconnect(node.firstOutgoing);
    while (node.firstIncoming != kNoDSPIndex)
        Disconnect(node.firstIncoming);
    for (DSPParameter& parameter : node.parameters)
        parameter.DropAllKeys(m_KeyPool);
    if (node.providers)
        node.providers->RemoveAll(m_ProviderIDs);
    // Copied out because the reset on the next line clears the slot and version that Free needs.
    const DSPHandle handle = node.GetHandle();
    node = DSPNode{};
    m_Handles.Free(handle);
}

void DSPGraph::DestroyAllNodes()
{
    // Entry 0 is the root, which this method leaves alone, so a table with fewer than two entries
    // has nothing to destroy.
    if (m_Nodes.size() < 2)
        return;
    int32_t destroyed = 0;
    for (uint32_t i = 1; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].IsLive())
        {
            // Their jobs get no dispose event; the job data and its allocations go with them.
            FreeJobAllocations(m_Nodes[i].allocations);
            // Must come before DestroyNode, which resets the entry and with it this pointer.
            QUARN_FREE(kMemAudio, m_Nodes[i].jobData);
            DestroyNode(i);
            ++destroyed;
        }
    if (destroyed > 0)
    {
        WarningString(
            Format("Destroyed %d DSPNodes that were not cleaned up. Memory leak may result.", destroyed).c_str());
        // The cached order may still name destroyed entries; once it is empty, the next Mix builds
        // a new one.
        m_TraversalCache = {};
    }
}

void DSPGraph::FillTraversalCache()
{
    // Depth first from the root along the incoming connections; a node joins once all its inputs
    // have, so the cache is a dependency order (connections never close a cycle).
    std::vector<uint8_t> state(m_Nodes.size(), 0); // 0 unseen, 1 on the path, 2 placed
    // An explicit stack in place of recursion: each element is a node and the next incoming
    // connection to follow from it.
    std::vector<std::pair<uint32_t, uint32_t>> path{{0u, m_Nodes[0].firstIncoming}};
    state[0] = 1;
    while (!path.empty())
    {
        // These references point into path, and the emplace_back below can move its elements, so
        // next is advanced before that call and neither reference is used after it.
        auto& [index, next] = path.back();
        if (next == kNoDSPIndex)
        {
            state[index] = 2;
            m_TraversalCache.push_back(index);
            path.pop_back();
            continue;
        }
        const DSPConnection& connection = m_Connections[next];
        next = connection.nextIncoming;
        // A node that feeds several others is placed once. If A feeds B and C, and both feed the
        // root with B first in its list, the order is A, B, C, root. Nodes with no route to the
        // root are not placed, so Mix does not run them.
        if (state[connection.outputNode] == 0)
        {
            state[connection.outputNode] = 1;
            path.emplace_back(connection.outputNode, m_Nodes[connection.outputNode].firstIncoming);
        }
    }
}

// Sums the node's inputs and fills its buffer. The buffers of the feeding nodes must already hold
// this block with the same frames and channels, which the traversal order ensures.
void DSPGraph::MixNode(uint32_t index, uint32_t frames, uint32_t channels)
{
    DSPNode& node = m_Nodes[index];
    const size_t samples = static_cast<size_t>(frames) * channels;
    std::vector<float> input(samples, 0.0f);
    for (uint32_t c = node.firstIncoming; c != kNoDSPIndex; c = m_Connections[c].nextIncoming)
    {
        DSPConnection& connection = m_Connections[c];
        const std::vector<float>& source = m_Nodes[connection.outputNode].buffer;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            // Step consumes keys and moves the value, so it runs once per frame, outside the
            // channel loop. Its first lane is the gain for all channels of that frame.
            const float gain = connection.attenuation.Step(m_KeyPool, m_DSPClock + frame).lanes[0];
            for (uint32_t ch = 0; ch < channels; ++ch)
                input[frame * channels + ch] += source[frame * channels + ch] * gain;
        }
    }
    // One row per parameter with a value for each frame. The rows are sized here and not resized
    // later, so the pointers collected below stay good.
    std::vector<std::vector<float>> values(node.parameters.size(), std::vector<float>(frames));
    std::vector<const float*> pointers;
    for (size_t p = 0; p < node.parameters.size(); ++p)
    {
        for (uint32_t frame = 0; frame < frames; ++frame)
            values[p][frame] = node.parameters[p].Step(m_KeyPool, m_DSPClock + frame).lanes[0];
        pointers.push_back(values[p].data());
    }
    node.buffer.assign(samples, 0.0f);
    if (node.reflection == nullptr || node.jobData == nullptr)
    {
        // A node without a job (the usual root) passes its inputs on.
        node.buffer = input;
        return;
    }
    DSPNodeMixContext context{input.data(),    node.buffer.data(),  frames, channels, m_DSPClock,
                              pointers.data(), node.providers.get()};
    const ScriptJobInstance job{node.jobData, node.reflection};
    RunAudioJob(&job, 1, &context, AudioJobSelector::kExecuteNode, &node.allocations);
}

JobFence DSPGraph::GetRootFence() const
{
    std::lock_guard<std::mutex> lock(m_RootFenceMutex);
    return m_RootFence;
}

// Waits on a copy of the fence with the mutex released, so Mix can still publish its next fence
// while a thread waits here.
void DSPGraph::WaitForRootFence() const
{
    const JobFence fence = GetRootFence();
    if (fence.HasJob())
        WaitForFence(fence);
}

// Renders one block. The fence is published before any node is mixed and completed after the clock
// has advanced, so a thread in WaitForRootFence resumes with the block finished. Without a live
// root the output is silence, but the clock still moves on.
void DSPGraph::Mix(float* output, uint32_t frames, uint32_t channels)
{
    JobFence fence = CreateManualJobFence();
    {
        std::lock_guard<std::mutex> lock(m_RootFenceMutex);
        m_RootFence = fence;
    }
    const size_t samples = static_cast<size_t>(frames) * channels;
    std::fill(output, output + samples, 0.0f);
    if (!m_Nodes.empty() && m_Nodes[0].IsLive())
    {
        // The order lasts until a command changes the topology (which empties the cache).
        if (m_TraversalCache.empty())
            FillTraversalCache();
        for (const uint32_t index : m_TraversalCache)
            MixNode(index, frames, channels);
        // The root is placed last in the order, so its buffer now holds the sum of everything that
        // feeds it.
        std::copy(m_Nodes[0].buffer.begin(), m_Nodes[0].buffer.end(), output);
    }
    // Advanced only after all nodes are mixed, as they count their ticks from it. A block of 512
    // frames at clock 1024 covers ticks 1024 to 1535, and the next one starts at 1536.
    m_DSPClock += frames;
    if (fence.HasJob())
        CompleteManualJobFence(fence);
}
