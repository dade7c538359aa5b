#pragma once
// Helpers of the draw-batcher and state-cache tests: a node queue of quads whose draw callbacks
// record every submission (the nodes it drew together, and the world matrix set for single draws),
// over a recording device.
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

struct BatcherSubmission
{
    std::vector<uint32_t> nodes;
    bool batched = false;
};

inline std::vector<BatcherSubmission>& BatcherSubmissions()
{
    static std::vector<BatcherSubmission> s_Submissions;
    return s_Submissions;
}

inline void RecordSingleDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    BatcherSubmissions().push_back(BatcherSubmission{{nodeIndex}, false});
}

inline void RecordBatchDraw(const RenderNodeQueue&, const RenderNodeRunEntry* entries, uint32_t count, uint32_t,
                            const RenderNodeRunContext&)
{
    BatcherSubmission submission{{}, true};
    for (uint32_t i = 0; i < count; ++i)
        submission.nodes.push_back(entries[i].nodeIndex);
    BatcherSubmissions().push_back(submission);
}

inline void OtherSingleDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    RecordSingleDraw(queue, nodeIndex, channels, subMesh);
}

class DrawBatcherTest : public testing::Test
{
protected:
    void SetUp() override { BatcherSubmissions().clear(); }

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
