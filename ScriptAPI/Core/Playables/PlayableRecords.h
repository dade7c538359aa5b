#pragma once
// Small records of QuarnEngine.Playables that carry native handles or a few values across the binding
// boundary: the handle record PlayableHandleRef and the per-frame record PlayableFrameData, whose
// layout native code shares. Any thread.
#include "ScriptAPI/Core/Playables/PlayableGraph.h"
#include "ScriptAPI/Core/Playables/PlayableOutputHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine::Playables
{
// A native playable handle and its version (kept in a 64-bit slot, as native code lays it out).
struct PlayableHandleRef
{
    SCRIPT_STRUCT(PlayableHandleRef)
    void* m_Handle;
    uint64_t m_Version;

    void Ctor(void* handle, uint32_t version);
    static PlayableHandleRef get_Null();
    // A new playable of the graph's script kind with that many empty inputs.
    static PlayableHandle Create(PlayableGraph graph, int32_t inputCount);
};

// What a playable sees of the frame being evaluated. Native code fills it; the bytes no member here
// reads are kept as opaque words in their places.
struct PlayableFrameData
{
    SCRIPT_STRUCT(PlayableFrameData)
    uint64_t m_Reserved0;
    double m_TimeStep;
    uint64_t m_Reserved16;
    uint64_t m_Reserved24;
    uint32_t m_Reserved32;
    float m_Rate;
    int32_t m_Flags;
    uint32_t m_Padding44;
    PlayableOutputHandle m_Output;

    float get_timeStep() const { return static_cast<float>(m_TimeStep); }
    float get_rate() const { return m_Rate; }
    // 1 (evaluating) while flag bit 0 is clear, else 0 (playing).
    int32_t get_evaluationKind() const { return (m_Flags & 1) == 0 ? 1 : 0; }
    bool get_flagBit2() const { return (m_Flags & 4) != 0; }
    PlayableOutputHandle get_output() const { return m_Output; }
};

static_assert(offsetof(PlayableFrameData, m_TimeStep) == 8 && offsetof(PlayableFrameData, m_Rate) == 36 &&
                  offsetof(PlayableFrameData, m_Flags) == 40 && offsetof(PlayableFrameData, m_Output) == 48 &&
                  sizeof(PlayableOutputHandle) == 16,
              "native code writes the frame record at these offsets");
} // namespace QuarnEngine::Playables
