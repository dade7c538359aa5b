#pragma once
// The playable tests' view of one handle from both sides: script code reaches graphs, playables and
// outputs the engine made as 16-byte values of the same bits.
#include <cstring>

namespace PlayableHandleCasts
{
template <class ScriptHandle, class EngineHandle> ScriptHandle AsScript(EngineHandle handle)
{
    static_assert(sizeof(ScriptHandle) == sizeof(EngineHandle));
    ScriptHandle value;
    std::memcpy(static_cast<void*>(&value), static_cast<const void*>(&handle), sizeof value);
    return value;
}
template <class EngineHandle, class ScriptHandle> EngineHandle AsEngine(ScriptHandle handle)
{
    static_assert(sizeof(ScriptHandle) == sizeof(EngineHandle));
    EngineHandle value;
    std::memcpy(static_cast<void*>(&value), static_cast<const void*>(&handle), sizeof value);
    return value;
}
} // namespace PlayableHandleCasts
