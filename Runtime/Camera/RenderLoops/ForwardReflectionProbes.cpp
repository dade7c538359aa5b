/*
 * Finds the reflection probes for a node and hands the sampled record to a cache that is created
 * on first use and kept for later nodes. Nodes without a scene or with probes turned off return
 * false before either step.
 */
#include "Runtime/Camera/RenderLoops/ForwardReflectionProbes.h"

#include "Runtime/Camera/Culling/PerObjectReflectionProbes.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SharedRendererScene.h"

// The scene's probe lists are used only if nodes is the scene's own queue; Set passes an empty set
// for other queues.
ForwardReflectionProbes::ForwardReflectionProbes(DrawBatcher& batcher, ShaderPassContext& passContext,
                                                 const SharedRendererScene* scene, const RenderNodeQueue& nodes)
    : m_Batcher(batcher), m_PassContext(passContext), m_Scene(scene), m_MainQueue(scene != nullptr && &nodes == &scene->queue)
{
}

bool ForwardReflectionProbes::Set(const RenderNode& node, size_t nodeIndex)
{
    if (m_Scene == nullptr || PerObjectReflectionProbes::UsageOf(node) == ReflectionProbeUsage::kOff)
        return false;
    if (!m_Cache)
        m_Cache.emplace(m_Batcher, m_PassContext);
    const SharedReflectionProbesCopy& probes = m_Scene->visibleReflectionProbes;
    static const PerObjectReflectionProbeLists kNoLists(kMemTempAlloc);
    ReflectionProbeRecord record;
    PerObjectReflectionProbes::SampleReflectionProbes(probes.defaultData, probes.visible,
                                                      m_MainQueue ? probes.lists : kNoLists, node, nodeIndex, record);
    return m_Cache->Set(record);
}
