#pragma once
// What one camera's cull keeps of its reflection probes: the candidates, the indices the culling
// planes kept and the visible list (ReflectionProbeCulling.h fills them). The camera layer's cull
// results hold one record by value.
//
// Threads: written by one cull's jobs behind its probe fences; read on the main thread after them.
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// One candidate of a camera's visible probe list, in candidate order.
struct VisibleReflectionProbe
{
    ReflectionProbeData data;
    ReflectionProbeBounds bounds;
    uint64_t probeIndex = 0; // into the ReflectionProbes arrays
    uint8_t frustumVisible = 0;
};

// What one cull keeps of its probes: the candidates, the indices the planes kept, the list.
struct ReflectionProbeCullResults
{
    ReflectionProbeCullResults() : candidates(kMemRenderer), culled(kMemRenderer), visible(kMemRenderer) {}
    void Clear()
    {
        candidates.clear();
        culled.clear();
        culledCount = 0;
        visible.clear();
    }

    dynamic_array<uint64_t> candidates;
    dynamic_array<uint64_t> culled;
    size_t culledCount = 0;
    dynamic_array<VisibleReflectionProbe> visible;
};
