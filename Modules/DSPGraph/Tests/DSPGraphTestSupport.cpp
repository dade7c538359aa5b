/*
 * Builds native graphs for the tests and supplies the jobs they mix. The helpers allocate a
 * handle, queue commands in a block, submit it and apply it at once, so a node or connection is in
 * place when they return. Jobs are plain functions stored in reflection records, and the graph
 * calls them with an AudioJobCall that says what to do. OpenGraph has to run before the other
 * builder calls, which work on its graph.
 */
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"

// The caller owns the record while a node gets only a raw pointer to it, so keep it until the node
// is destroyed.
std::unique_ptr<JobReflectionData> MakeAudioJobRecord(CompiledScriptJob1 function, int32_t structSize)
{
    auto record = std::make_unique<JobReflectionData>();
    record->structSize = structSize;
    record->executeMethods[0].compiledFunction.store(reinterpret_cast<void*>(function));
    return record;
}

// For update jobs, whose function takes one more pointer. The cast to void* drops the signature,
// so nothing later can tell that the wrong maker was used.
std::unique_ptr<JobReflectionData> MakeAudioJobRecord2(CompiledScriptJob2 function, int32_t structSize)
{
    auto record = std::make_unique<JobReflectionData>();
    record->structSize = structSize;
    record->executeMethods[0].compiledFunction.store(reinterpret_cast<void*>(function));
    return record;
}

void RunSine(void* job, void* additional, void*, void*, int32_t)
{
    auto* call = static_cast<AudioJobCall*>(additional);
    if (call->selector != AudioJobSelector::kExecuteNode)
        return;
    auto* sine = static_cast<SineJob*>(job);
    auto* context = static_cast<DSPNodeMixContext*>(call->context);
    // The phase is kept in the job data, so the wave runs on from one block to the next without a
    // jump.
    for (uint32_t f = 0; f < context->frames; ++f, ++sine->phase)
    {
        // One period is four frames: 0, 1, 0, -1. These values are exact as floats, which lets
        // tests compare samples for equality.
        const float value = (sine->phase % 4 == 1) ? 1.0f : ((sine->phase % 4 == 3) ? -1.0f : 0.0f);
        for (uint32_t ch = 0; ch < context->channels; ++ch)
            context->output[f * context->channels + ch] = value;
    }
}

void RunGain(void*, void* additional, void*, void*, int32_t)
{
    auto* call = static_cast<AudioJobCall*>(additional);
    if (call->selector != AudioJobSelector::kExecuteNode)
        return;
    auto* context = static_cast<DSPNodeMixContext*>(call->context);
    for (uint32_t f = 0; f < context->frames; ++f)
        for (uint32_t ch = 0; ch < context->channels; ++ch)
        {
            // Samples are interleaved, and one index serves input and output: frame 3, channel 1
            // of 2 is 3 * 2 + 1 = 7.
            const uint32_t i = f * context->channels + ch;
            // Parameter 0 has a value for each frame, so a node running this job must be created
            // with at least one parameter.
            context->output[i] = context->input[i] * context->parameters[0][f];
        }
}

std::vector<std::string> LogMessages(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : log.GetEntries())
        messages.emplace_back(entry.message.c_str());
    return messages;
}

void DSPGraphBuilder::OpenGraph(const DSPHandle& handle)
{
    m_GraphHandle = handle;
    m_Graph = DSPGraphFactory::Get().GetGraph(m_GraphHandle);
    // The root is a node with one stereo input and no output. It comes last because CreateNode
    // works on m_Graph.
    m_Root = CreateNode({2}, {});
}

void DSPGraphBuilder::CloseGraph()
{
    // The handle is empty when the graph has been destroyed elsewhere. The factory goes in either
    // case, so the next test starts with a new one.
    if (m_GraphHandle.IsValid())
        DSPGraphFactory::Get().DestroyGraph(m_GraphHandle);
    DSPGraphFactory::Destroy();
}

void DSPGraphFixture::SetUp()
{
    OpenGraph(DSPGraphFactory::Get().CreateGraph());
}

void DSPGraphFixture::TearDown()
{
    CloseGraph();
}

DSPHandle DSPGraphBuilder::CreateNode(const std::vector<uint32_t>& inputChannels,
                                      const std::vector<uint32_t>& outputChannels, const JobReflectionData* reflection,
                                      void* jobData, const std::vector<DSPParameterDescription>* parameters)
{
    const DSPHandle node = m_Graph->AllocateHandle();
    CreateNodeCommand create{node,
                             reflection,
                             jobData,
                             parameters != nullptr ? parameters->data() : nullptr,
                             parameters != nullptr ? static_cast<int32_t>(parameters->size()) : 0,
                             nullptr,
                             0,
                             nullptr};
    const DSPHandle block = m_Graph->BeginCommandBlock();
    // The node's creation precedes its ports in the block because they refer to it by handle. A
    // last value of 1 makes an input port, 0 an output port.
    m_Graph->AddCommand(block, DSPCommandKind::kCreateNode, create);
    for (uint32_t channels : inputChannels)
        m_Graph->AddCommand(block, DSPCommandKind::kAddPort, AddPortCommand{node, {channels, 0}, 1});
    for (uint32_t channels : outputChannels)
        m_Graph->AddCommand(block, DSPCommandKind::kAddPort, AddPortCommand{node, {channels, 0}, 0});
    m_Graph->SubmitCommandBlock(block);
    m_Graph->ApplyCommands();
    return node;
}

DSPHandle DSPGraphBuilder::Connect(const DSPHandle& output, uint32_t outputPort, const DSPHandle& input,
                                   uint32_t inputPort)
{
    // Allocated here so the caller gets a handle it can use in later commands, such as attenuation
    // keys.
    const DSPHandle connection = m_Graph->AllocateHandle();
    Apply(DSPCommandKind::kConnect, ConnectCommand{connection, output, outputPort, input, inputPort});
    return connection;
}

uint32_t DSPGraphBuilder::CountLinks(uint32_t node, bool incoming) const
{
    const auto& nodes = m_Graph->GetNodes();
    const auto& connections = m_Graph->GetConnections();
    uint32_t count = 0;
    // Connections form linked lists by index, one for each direction. A chain 4, 2, kNoDSPIndex
    // counts 2, and a node without links counts 0.
    for (uint32_t c = incoming ? nodes[node].firstIncoming : nodes[node].firstOutgoing; c != kNoDSPIndex;
         c = incoming ? connections[c].nextIncoming : connections[c].nextOutgoing)
        ++count;
    return count;
}
