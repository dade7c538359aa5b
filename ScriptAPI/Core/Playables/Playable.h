#pragma once
// The typed playable values above the raw handles: Playable and PlayableOutput each wrap one handle;
// ScriptPlayableOutput is the output kind script code creates, checked against the output's kind
// when made from a handle. None owns anything: a value kept past its graph is a dead handle. Main
// thread.
#include "ScriptAPI/Core/Playables/PlayableGraph.h"
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "ScriptAPI/Core/Playables/PlayableOutputHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Playables
{
struct Playable
{
    SCRIPT_STRUCT(Playable)
    PlayableHandle m_Handle;

    void Ctor(PlayableHandle handle) { m_Handle = handle; }
    // The playable of the null handle.
    static Playable get_Null();
    PlayableHandle GetHandle() const { return m_Handle; }
    ScriptRuntime::Ref<System::Type> GetPlayableType() const;
    bool Equals(Playable other) const;
};

struct PlayableOutput
{
    SCRIPT_STRUCT(PlayableOutput)
    PlayableOutputHandle m_Handle;

    // Stored as given, unchecked.
    void Ctor(PlayableOutputHandle handle) { m_Handle = handle; }
    static PlayableOutput get_Null();
    PlayableOutputHandle GetHandle() const { return m_Handle; }
    bool Equals(PlayableOutput other) const;
};

struct ScriptPlayableOutput
{
    SCRIPT_STRUCT(ScriptPlayableOutput)
    PlayableOutputHandle m_Handle;

    // The graph's new script output; the null output when the graph makes none.
    static ScriptPlayableOutput Create(PlayableGraph graph, ScriptRuntime::Ref<System::String> name);
    // Raises InvalidCastException for a live handle of another output kind; a dead or null handle is
    // kept without a check.
    void Ctor(PlayableOutputHandle handle);
    static ScriptPlayableOutput get_Null();
    PlayableOutputHandle GetHandle() const { return m_Handle; }
    static PlayableOutput op_Implicit(ScriptPlayableOutput output);
};
} // namespace QuarnEngine::Playables
