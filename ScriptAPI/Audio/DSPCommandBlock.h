#pragma once
// QuarnEngine.Experimental.Audio.DSPCommandBlock: the commands script code gives a DSP graph, recorded
// in order and handed to the mixing side whole at Complete, which applies them before its next mix.
// A command the mixing side cannot apply (a node or connection destroyed meanwhile, ports that do not
// fit, a key in the past) is logged there and skipped; the later ones still apply. Refused at once
// with an exception: a block completed or cancelled (ArgumentException), a disposed graph
// (ArgumentException), a node or connection of another graph (ArgumentException), any thread but the
// main thread (InvalidOperationException). Main thread.
#include "ScriptAPI/Audio/AudioSampleProvider.h"
#include "ScriptAPI/Audio/DSPGraph.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace QuarnEngine::Experimental::Audio
{
struct DSPCommandBlock
{
    SCRIPT_STRUCT(DSPCommandBlock)
    DSPHandle m_Handle;
    DSPHandle m_Graph;

    // The first node a graph gets is its root, which mixes into the graph's output.
    DSPNode CreateNode(DSPNodeJob job) const;
    void AddInputPort(DSPNode node, uint32_t channels, uint32_t format) const;
    void AddOutputPort(DSPNode node, uint32_t channels, uint32_t format) const;
    // jobReflectionData names the node's job type: a node of another type refuses the change.
    // The value moves to its target over interpolationLength DSP clock ticks (0: at once).
    void SetParameter(DSPNode node, void* jobReflectionData, uint32_t parameter, float value,
                      uint32_t interpolationLength) const;
    // The value reached at dspClock; keys go in increasing clock order, none before the graph's clock.
    void AddParameterKey(DSPNode node, void* jobReflectionData, uint32_t parameter, uint64_t dspClock,
                         float value) const;
    // Holds the value of the last key until dspClock.
    void SustainParameter(DSPNode node, void* jobReflectionData, uint32_t parameter, uint64_t dspClock) const;
    // Runs the update job (its struct copied) with the node's job on the mixing side; the request (may
    // be the default, none) gets the update struct as its result.
    void UpdateJob(DSPNode node, void* nodeJobReflectionData, void* updateJobReflectionData, void* updateJobData,
                   DSPNodeUpdateRequest request) const;
    DSPConnection Connect(DSPNode output, uint32_t outputPort, DSPNode input, uint32_t inputPort) const;
    void Disconnect(DSPConnection connection) const;
    void DisconnectNodes(DSPNode output, uint32_t outputPort, DSPNode input, uint32_t inputPort) const;
    void SetAttenuation(DSPConnection connection, Vector4 value, uint32_t interpolationLength) const;
    void AddAttenuationKey(DSPConnection connection, uint64_t dspClock, Vector4 value) const;
    void SustainAttenuation(DSPConnection connection, uint64_t dspClock) const;
    // The node's job is disposed on the main thread at a later DSPGraph.Update.
    void DestroyNode(DSPNode node) const;
    // A null provider empties the slot.
    void SetSampleProvider(DSPNode node, ScriptRuntime::Ref<AudioSampleProvider> provider, int32_t arrayIndex,
                           int32_t index) const;
    void InsertSampleProvider(DSPNode node, ScriptRuntime::Ref<AudioSampleProvider> provider, int32_t arrayIndex,
                              int32_t index) const;
    // index -1 empties the whole array.
    void RemoveSampleProvider(DSPNode node, int32_t arrayIndex, int32_t index) const;
    // The mixing side asks back for a clear: the graph's handlers go and every node but the root.
    void RequestClear() const;
    void Complete() const;
    // Drops the block's commands unapplied.
    void Cancel() const;
};
} // namespace QuarnEngine::Experimental::Audio
