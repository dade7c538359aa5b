#pragma once
// What the animation playable wrappers share: their handles as the natives take them, and the type
// check of a handle being wrapped. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Playables/PlayableGraph.h"
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "ScriptAPI/Core/Playables/PlayableOutputHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>

namespace QuarnEngine::Animations::PlayableHandleNatives
{
// The script values share the native handles' layout (checked where they are declared).
inline const ::PlayableGraphHandle* NativeGraph(const Playables::PlayableGraph& graph)
{
    return reinterpret_cast<const ::PlayableGraphHandle*>(&graph);
}
inline ::PlayableHandle* NativeHandle(Playables::PlayableHandle& handle)
{
    return reinterpret_cast<::PlayableHandle*>(&handle);
}
inline const ::PlayableHandle* NativeHandle(const Playables::PlayableHandle& handle)
{
    return reinterpret_cast<const ::PlayableHandle*>(&handle);
}
inline ::PlayableOutputHandle* NativeOutput(Playables::PlayableOutputHandle& handle)
{
    return reinterpret_cast<::PlayableOutputHandle*>(&handle);
}
inline const ::PlayableOutputHandle* NativeOutput(const Playables::PlayableOutputHandle& handle)
{
    return reinterpret_cast<const ::PlayableOutputHandle*>(&handle);
}

// The handle, after raising InvalidCastException when it is live and its playable is not a T; a dead
// or null handle passes unchecked.
template <class T> Playables::PlayableHandle CheckedHandle(Playables::PlayableHandle handle, const char* typeName)
{
    if (handle.IsValid() && handle.GetPlayableType().Get() != ScriptRuntime::TypeOf<T>().Get())
        ScriptRuntime::RaiseNew<System::InvalidCastException>(std::string("Can't set handle: the playable is not an ") +
                                                              typeName + ".");
    return handle;
}
} // namespace QuarnEngine::Animations::PlayableHandleNatives
