#pragma once
// QuarnEngine.Playables.PlayableGraph: the script-side name of one playable graph, a plain 16-byte
// value {node, version}. Graphs are made and destroyed by their owners (the director, the animation
// system); through a graph script code counts and creates playables and script outputs and connects
// playables. Main thread.
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "ScriptAPI/Core/Playables/PlayableOutputHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine::Playables
{
struct PlayableGraph
{
    SCRIPT_STRUCT(PlayableGraph)
    void* m_Node;
    uint32_t m_Version;

    bool IsValid() const;
    int32_t GetPlayableCount() const;
    // A new playable of the script kind, no inputs; the null handle when the graph check fails.
    PlayableHandle CreatePlayableHandle() const;
    // False, leaving handle untouched, when the graph makes no output.
    bool CreateScriptOutputInternal(ScriptRuntime::Ref<System::String> name,
                                    ScriptRuntime::Out<PlayableOutputHandle> handle) const;
    // The source (or the null handle for none) at its output port into the destination's input port.
    bool Connect(PlayableHandle source, int32_t sourceOutputPort, PlayableHandle destination,
                 int32_t destinationInputPort) const;

private:
    bool ConnectInternal(PlayableHandle source, int32_t sourceOutputPort, PlayableHandle destination,
                         int32_t destinationInputPort) const;
};

static_assert(sizeof(PlayableGraph) == 16 && offsetof(PlayableGraph, m_Version) == 8,
              "native code reads the graph as a node pointer and a 32-bit version");
} // namespace QuarnEngine::Playables
