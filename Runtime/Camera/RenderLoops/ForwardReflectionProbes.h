#pragma once
// The forward loop's reflection probes: each drawn node's two probe slots and blend factor from the
// snapshot's per-object candidate lists, written through the reflection-probe state cache. The cache
// starts with the first node that uses probes, so a frame whose renderers use none writes no probe
// state at all.
//
// Threads: the thread that draws the nodes; the snapshot's lists are final by then.
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"

#include <cstddef>
#include <optional>

class DrawBatcher;
class RenderNodeQueue;
struct ShaderPassContext;
class SharedRendererScene;
struct RenderNode;

class ForwardReflectionProbes
{
public:
    // scene null, or nodes other than its main queue: every node samples the default reflection.
    // The probe textures go to the pass context the loop draws with.
    ForwardReflectionProbes(DrawBatcher& batcher, ShaderPassContext& passContext, const SharedRendererScene* scene,
                            const RenderNodeQueue& nodes);
    // True when the probe textures changed, so the pass must be applied again.
    bool Set(const RenderNode& node, size_t nodeIndex);

private:
    DrawBatcher& m_Batcher;
    ShaderPassContext& m_PassContext;
    const SharedRendererScene* m_Scene;
    bool m_MainQueue;
    std::optional<ReflectionProbeStateCache> m_Cache;
};
