/*
 * Forwards a script-side graph value to the engine's graph natives. Each native is bound once at
 * file scope by its full script signature, and the methods pass the address of the graph itself as
 * the first argument, so the native reads node and version in place. Handles produced by a native
 * come back through a pointer to storage on this side. Apart from the null start value in
 * CreatePlayableHandle, no state is kept or checked here.
 */
#include "ScriptAPI/Core/Playables/PlayableGraph.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::Playables
{
namespace PlayableGraphNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

InternalCall<QuarnEngine_Playables_PlayableGraph__IsValid_Injected>
    s_GraphIsValid("QuarnEngine.Playables.PlayableGraph::IsValid_Injected(QuarnEngine.Playables.PlayableGraph&)");
InternalCall<QuarnEngine_Playables_PlayableGraph__GetPlayableCount_Injected> s_GraphGetPlayableCount(
    "QuarnEngine.Playables.PlayableGraph::GetPlayableCount_Injected(QuarnEngine.Playables.PlayableGraph&)");
// A struct parameter is spelled with a trailing & in the signature text and passed as a pointer in
// the call, so the text and the argument list have to change together.
InternalCall<QuarnEngine_Playables_PlayableGraph__CreatePlayableHandle_Injected> s_GraphCreatePlayableHandle(
    "QuarnEngine.Playables.PlayableGraph::CreatePlayableHandle_Injected(QuarnEngine.Playables.PlayableGraph&,"
    "QuarnEngine.Playables.PlayableHandle&)");
InternalCall<QuarnEngine_Playables_PlayableGraph__CreateScriptOutputInternal_Injected>
    s_GraphCreateScriptOutputInternal(
        "QuarnEngine.Playables.PlayableGraph::CreateScriptOutputInternal_Injected(QuarnEngine.Playables.PlayableGraph&,"
        "System.String,QuarnEngine.Playables.PlayableOutputHandle&)");
InternalCall<QuarnEngine_Playables_PlayableGraph__ConnectInternal_Injected> s_GraphConnectInternal(
    "QuarnEngine.Playables.PlayableGraph::ConnectInternal_Injected(QuarnEngine.Playables.PlayableGraph&,"
    "QuarnEngine.Playables.PlayableHandle&,System.Int32,QuarnEngine.Playables.PlayableHandle&,System.Int32)");

// The cast reinterprets the same 16 bytes without converting them. It holds only while the node
// stays at offset 0 and the version at offset 8, which the header's static_assert guards in part.
const ::PlayableGraphHandle* Native(const PlayableGraph* graph)
{
    return reinterpret_cast<const ::PlayableGraphHandle*>(graph);
}
} // namespace PlayableGraphNatives

using namespace PlayableGraphNatives;

bool PlayableGraph::IsValid() const
{
    return s_GraphIsValid(Native(this));
}

int32_t PlayableGraph::GetPlayableCount() const
{
    return s_GraphGetPlayableCount(Native(this));
}

PlayableHandle PlayableGraph::CreatePlayableHandle() const
{
    // The native fills this local, so starting from null is what gives the caller a null handle,
    // not stray bits, when nothing is written.
    PlayableHandle handle = PlayableHandle::get_Null();
    s_GraphCreatePlayableHandle(Native(this), reinterpret_cast<::PlayableHandle*>(&handle));
    return handle;
}

bool PlayableGraph::CreateScriptOutputInternal(ScriptRuntime::Ref<System::String> name,
                                               ScriptRuntime::Out<PlayableOutputHandle> handle) const
{
    // The native writes straight into the caller's variable. No null value is stored first, unlike
    // in CreatePlayableHandle, so callers must test the result before reading the handle.
    return s_GraphCreateScriptOutputInternal(Native(this), name.Get(),
                                             reinterpret_cast<::PlayableOutputHandle*>(&*handle));
}

bool PlayableGraph::Connect(PlayableHandle source, int32_t sourceOutputPort, PlayableHandle destination,
                            int32_t destinationInputPort) const
{
    return ConnectInternal(source, sourceOutputPort, destination, destinationInputPort);
}

bool PlayableGraph::ConnectInternal(PlayableHandle source, int32_t sourceOutputPort, PlayableHandle destination,
                                    int32_t destinationInputPort) const
{
    // Both handles are by-value parameters, so the pointers handed over are good only until this
    // call returns.
    return s_GraphConnectInternal(Native(this), reinterpret_cast<const ::PlayableHandle*>(&source), sourceOutputPort,
                                  reinterpret_cast<const ::PlayableHandle*>(&destination), destinationInputPort);
}
} // namespace QuarnEngine::Playables
