#include "ScriptAPI/Core/Playables/PlayableRecords.h"

namespace QuarnEngine::Playables
{
void PlayableHandleRef::Ctor(void* handle, uint32_t version)
{
    m_Handle = handle;
    m_Version = version;
}

// No native playable, version 0: never issued by a graph, so it names nothing.
PlayableHandleRef PlayableHandleRef::get_Null()
{
    return PlayableHandleRef{nullptr, 0};
}

PlayableHandle PlayableHandleRef::Create(PlayableGraph graph, int32_t inputCount)
{
    const PlayableHandle handle = graph.CreatePlayableHandle();
    handle.SetInputCount(inputCount);
    return handle;
}
} // namespace QuarnEngine::Playables
