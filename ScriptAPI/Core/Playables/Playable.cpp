/*
 * Builds and compares the typed playable values, each a thin wrapper around one handle. Null
 * values are made by running Ctor on the null handle, and equality is left to the handle's
 * CompareVersion. Script outputs are the strict case: creation and construction from a handle both
 * pass through a Ctor that checks the output's kind.
 */
#include "ScriptAPI/Core/Playables/Playable.h"

namespace QuarnEngine::Playables
{
Playable Playable::get_Null()
{
    Playable playable{};
    playable.Ctor(PlayableHandle::get_Null());
    return playable;
}

ScriptRuntime::Ref<System::Type> Playable::GetPlayableType() const
{
    const PlayableHandle handle = m_Handle;
    return handle.GetPlayableType();
}

bool Playable::Equals(Playable other) const
{
    return PlayableHandle::CompareVersion(m_Handle, other.m_Handle);
}

PlayableOutput PlayableOutput::get_Null()
{
    PlayableOutput output{};
    output.Ctor(PlayableOutputHandle::get_Null());
    return output;
}

bool PlayableOutput::Equals(PlayableOutput other) const
{
    return PlayableOutputHandle::CompareVersion(m_Handle, other.m_Handle);
}

ScriptPlayableOutput ScriptPlayableOutput::Create(PlayableGraph graph, ScriptRuntime::Ref<System::String> name)
{
    PlayableOutputHandle handle = PlayableOutputHandle::get_Null();
    // The graph fills the handle through the out parameter; on failure the handle is ignored and
    // the null output returned.
    if (!graph.CreateScriptOutputInternal(name, ScriptRuntime::Out<PlayableOutputHandle>(handle)))
        return get_Null();
    ScriptPlayableOutput output{};
    output.Ctor(handle);
    return output;
}

void ScriptPlayableOutput::Ctor(PlayableOutputHandle handle)
{
    // IsValid() has to come first, so that only a live handle is asked for its type. The check
    // also precedes the assignment, so a mismatch raises with m_Handle unchanged.
    if (handle.IsValid() && handle.GetPlayableOutputType().Get() != ScriptRuntime::TypeOf<ScriptPlayableOutput>().Get())
        ScriptRuntime::RaiseNew<System::InvalidCastException>(
            "Can't set handle: the playable output is not a ScriptPlayableOutput.");
    m_Handle = handle;
}

ScriptPlayableOutput ScriptPlayableOutput::get_Null()
{
    ScriptPlayableOutput output{};
    output.Ctor(PlayableOutputHandle::get_Null());
    return output;
}

PlayableOutput ScriptPlayableOutput::op_Implicit(ScriptPlayableOutput output)
{
    // Widening needs no kind check, as PlayableOutput accepts any handle.
    PlayableOutput converted{};
    converted.Ctor(output.m_Handle);
    return converted;
}
} // namespace QuarnEngine::Playables
