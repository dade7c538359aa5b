#pragma once
// Helpers of the draw-batcher and state-cache tests: a node queue of quads whose draw callbacks
// record every submission (the nodes it drew together, and the world matrix set for single draws),
// over a recording device.
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <vector>

struct BatcherSubmission
{
    std::vector<uint32_t> nodes;
    bool batched = false;
    bool instanced = false;             // the run came with an instancing batcher
    std::vector<InstanceUnit> units;    // its instance units
    bool instancingKeyword = false;     // "INSTANCING_ON" was on when it was drawn
};
// The pass context the submissions' keywords are read from (null: not read).
inline const ShaderPassContext*& BatcherKeywordSource()
{
    static const ShaderPassContext* s_Context = nullptr;
    return s_Context;
}

inline std::vector<BatcherSubmission>& BatcherSubmissions()
{
    static std::vector<BatcherSubmission> s_Submissions;
    return s_Submissions;
}

inline bool InstancingKeywordOn()
{
    const ShaderPassContext* context = BatcherKeywordSource();
    return context != nullptr && context->keywords.IsEnabled(kKeywordInstancingOn);
}

inline void RecordSingleDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    BatcherSubmission submission;
    submission.nodes = {nodeIndex};
    submission.instancingKeyword = InstancingKeywordOn();
    BatcherSubmissions().push_back(submission);
}

inline void RecordBatchDraw(const RenderNodeQueue&, const RenderNodeRunEntry* entries, uint32_t count, uint32_t,
                            const RenderNodeRunContext& context)
{
    BatcherSubmission submission;
    submission.batched = true;
    for (uint32_t i = 0; i < count; ++i)
        submission.nodes.push_back(entries[i].nodeIndex);
    submission.instanced = context.instancing != nullptr;
    submission.units.assign(context.instanceUnits, context.instanceUnits + context.instanceUnitCount);
    submission.instancingKeyword = InstancingKeywordOn();
    BatcherSubmissions().push_back(submission);
}

inline void OtherSingleDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    RecordSingleDraw(queue, nodeIndex, channels, subMesh);
}

class DrawBatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        BatcherSubmissions().clear();
        BatcherKeywordSource() = nullptr;
    }

    // count batchable nodes with the recording callbacks, no lightmap, not in a static batch.
    void AddQuads(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            RenderNode node{};
            node.localToWorld = Matrix4x4f::Identity;
            node.localToWorld.m_Data[12] = static_cast<float>(m_Nodes.GetNodeCount());
            node.lightmapIndex = kNoLightmapIndex;
            node.realtimeLightmapIndex = kNoLightmapIndex;
            node.lightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
            node.realtimeLightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
            node.drawCallback = &RecordSingleDraw;
            node.batchedDrawCallback = &RecordBatchDraw;
            node.drawFlags = RenderNodeBatchFlags::kBatchable;
            m_Nodes.GetNodeArray().push_back(node);
        }
    }
    static BatchPassFacts BatchingPass()
    {
        BatchPassFacts facts;
        facts.shaderChannels = 0x3;
        facts.dynamicBatchingCapable = true;
        return facts;
    }
    uint32_t Flushes(BatchFlushReason reason) const
    {
        return m_Device.GetStats().batchFlushes[static_cast<size_t>(reason)];
    }

    RecordingGfxDevice m_Device;
    RenderNodeQueue m_Nodes{kMemTempAlloc};
    ShaderPassContext m_PassContext;
};
