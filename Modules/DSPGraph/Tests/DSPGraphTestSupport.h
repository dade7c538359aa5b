#pragma once
// Test audio jobs run through compiled-function records, and a fixture that builds graph nodes.
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/ScriptJobs/JobReflectionData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A record whose first execute slot is function.
std::unique_ptr<JobReflectionData> MakeAudioJobRecord(CompiledScriptJob1 function, int32_t structSize);
std::unique_ptr<JobReflectionData> MakeAudioJobRecord2(CompiledScriptJob2 function, int32_t structSize);

// Job data under the audio label, as the graph and the hooks own it.
template <typename T> T* NewAudioJobData(const T& value)
{
    T* data = static_cast<T*>(QUARN_MALLOC(kMemAudio, sizeof(T)));
    *data = value;
    return data;
}

std::vector<std::string> LogMessages(const LogCapture& log);

// A square-ish test tone (0, 1, 0, -1 per frame) and a gain by parameter 0: nodes with kExecuteNode.
struct SineJob
{
    float frequency;
    float sampleRate;
    uint64_t phase;
};
struct GainJob
{
    float unused;
};
void RunSine(void* job, void* additional, void*, void*, int32_t);
void RunGain(void* job, void* additional, void*, void*, int32_t);

// A graph's nodes and connections built and applied at once, for the fixtures below and beside.
class DSPGraphBuilder
{
public:
    // Creates (and applies) a node with the given ports and parameters; job may be null.
    DSPHandle CreateNode(const std::vector<uint32_t>& inputChannels, const std::vector<uint32_t>& outputChannels,
                         const JobReflectionData* reflection = nullptr, void* jobData = nullptr,
                         const std::vector<DSPParameterDescription>* parameters = nullptr);
    // Submits one command in its own block and applies it.
    template <typename Command> void Apply(DSPCommandKind kind, const Command& command)
    {
        const DSPHandle block = m_Graph->BeginCommandBlock();
        m_Graph->AddCommand(block, kind, command);
        m_Graph->SubmitCommandBlock(block);
        m_Graph->ApplyCommands();
    }
    DSPHandle Connect(const DSPHandle& output, uint32_t outputPort, const DSPHandle& input, uint32_t inputPort);
    uint32_t CountLinks(uint32_t node, bool incoming) const;

    // Takes the graph of handle and gives it a two-channel root.
    void OpenGraph(const DSPHandle& handle);
    // Destroys the graph unless the test did, then the factory.
    void CloseGraph();

    DSPHandle m_GraphHandle;
    DSPGraph* m_Graph = nullptr;
    DSPHandle m_Root;
};

class DSPGraphFixture : public testing::Test, public DSPGraphBuilder
{
public:
    void SetUp() override;
    void TearDown() override;
};
