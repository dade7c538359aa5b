#include "Runtime/Director/Core/PlayableGraph.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"

namespace PlayableGraphCpp
{
dynamic_array<PlayableGraph*>& LiveGraphs()
{
    static dynamic_array<PlayableGraph*> s_Graphs(kMemDirector);
    return s_Graphs;
}

void Forget(PlayableGraph* graph)
{
    dynamic_array<PlayableGraph*>& graphs = LiveGraphs();
    for (size_t i = 0; i < graphs.size(); ++i)
    {
        if (graphs[i] == graph)
        {
            graphs.erase(graphs.begin() + i);
            return;
        }
    }
}
} // namespace PlayableGraphCpp

PlayableGraph::PlayableGraph(const char* name)
    : m_Name(name != nullptr ? name : "", kMemDirector), m_Playables(kMemDirector), m_PendingDestructions(kMemDirector),
      m_Outputs(kMemDirector)
{
}

PlayableGraph::~PlayableGraph()
{
    Teardown();
}

PlayableGraphHandle PlayableGraph::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = AcquireHandleNode(this);
    m_HandleNode->m_Target = this;
    return PlayableGraphHandle{m_HandleNode, m_HandleNode->m_Version};
}

Playable* PlayableGraph::CreatePlayable(int32_t kind)
{
    return AddPlayable(QUARN_NEW_ARGS(Playable, kMemDirector, *this, kind));
}

Playable* PlayableGraph::AddPlayable(Playable* playable)
{
    if (!playable->HasFlag(kPlayableThreadSafe))
        ClearThreadSafe();
    m_Playables.push_back(playable);
    ++m_PlayableCount;
    MarkChanged();
    return playable;
}

void PlayableGraph::DestroyPlayable(PlayableHandle handle)
{
    Playable* playable = static_cast<Playable*>(handle.GetTarget());
    // A handle of another graph's playable is not this graph's to destroy.
    if (playable == nullptr || &playable->GetGraph() != this || playable->IsDestroyed())
        return;
    playable->DisconnectAllInputs();
    playable->DisconnectAllOutputs();
    playable->SetFlag(kPlayableDestroyed, true);
    m_PendingDestructions.push_back(handle);
    MarkChanged();
}

void PlayableGraph::DestroySubgraph(PlayableHandle handle)
{
    Playable* playable = static_cast<Playable*>(handle.GetTarget());
    if (playable == nullptr || &playable->GetGraph() != this || playable->IsDestroyed())
        return;
    playable->DisconnectAllOutputs();
    // Inputs are read one at a time: destroying one disconnects it from this playable.
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
    {
        Playable* source = playable->GetInput(i).m_Source;
        if (source != nullptr && !source->IsDestroyed())
            DestroySubgraph(source->GetHandle());
    }
    DestroyPlayable(handle);
}

void PlayableGraph::FlushDestroyedPlayables()
{
    for (PlayableOutput* output : m_Outputs)
        output->ValidateSource();
    dynamic_array<PlayableHandle> pending(kMemDirector);
    pending.swap(m_PendingDestructions);
    for (const PlayableHandle& handle : pending)
    {
        Playable* playable = static_cast<Playable*>(handle.GetTarget());
        if (playable == nullptr)
            continue;
        playable->DestroyCleanup();
        for (size_t i = 0; i < m_Playables.size(); ++i)
        {
            if (m_Playables[i] == playable)
            {
                m_Playables.erase(m_Playables.begin() + i);
                break;
            }
        }
        --m_PlayableCount;
        QUARN_DELETE(playable, kMemDirector);
    }
}

bool PlayableGraph::Connect(Playable* source, int32_t sourcePort, Playable* destination, int32_t destinationPort)
{
    return Playable::Connect(source, sourcePort, destination, destinationPort);
}

ScriptPlayableOutput* PlayableGraph::CreateScriptOutput(const char*)
{
    ScriptPlayableOutput* output = QUARN_NEW_ARGS(ScriptPlayableOutput, kMemDirector, *this);
    m_Outputs.push_back(output);
    return output;
}

void PlayableGraph::Play()
{
    if (IsPlaying())
        return;
    for (const Playable* playable : m_Playables)
    {
        if (!playable->HasFlag(kPlayableThreadSafe))
        {
            ClearThreadSafe();
            break;
        }
    }
    m_Flags |= kGraphPlaying;
}

void PlayableGraph::Stop()
{
    ClearFlags(kGraphPlaying);
}

void PlayableGraph::SetTimeUpdateMode(int32_t mode)
{
    if (mode == kDirectorUpdateManual)
        Stop();
    m_TimeUpdateMode = mode;
}

void PlayableGraph::SetUpdatePhase(int32_t phase)
{
    if (!IsPlaying())
        m_UpdatePhase = phase;
}

void PlayableGraph::Teardown()
{
    for (Playable* playable : m_Playables)
    {
        if (!playable->IsDestroyed())
            DestroyPlayable(playable->GetHandle());
    }
    FlushDestroyedPlayables();
    for (PlayableOutput* output : m_Outputs)
    {
        output->Destroy();
        QUARN_DELETE(output, kMemDirector);
    }
    m_Outputs.clear();
    if (m_HandleNode != nullptr)
    {
        ReleaseHandleNode(m_HandleNode);
        m_HandleNode = nullptr;
    }
}

PlayableGraphHandle CreatePlayableGraph(const char* name)
{
    PlayableGraph* graph = QUARN_NEW_ARGS(PlayableGraph, kMemDirector, name);
    PlayableGraphCpp::LiveGraphs().push_back(graph);
    return graph->GetHandle();
}

void DestroyPlayableGraph(PlayableGraphHandle handle)
{
    PlayableGraph* graph = ResolvePlayableGraph(handle);
    if (graph == nullptr)
        return;
    PlayableGraphCpp::Forget(graph);
    QUARN_DELETE(graph, kMemDirector);
}

PlayableGraph* ResolvePlayableGraph(PlayableGraphHandle handle)
{
    return static_cast<PlayableGraph*>(handle.GetTarget());
}

Playable* ResolvePlayable(PlayableHandle handle)
{
    Playable* playable = static_cast<Playable*>(handle.GetTarget());
    return playable != nullptr && !playable->IsDestroyed() ? playable : nullptr;
}

PlayableOutput* ResolvePlayableOutput(PlayableOutputHandle handle)
{
    return static_cast<PlayableOutput*>(handle.GetTarget());
}

DirectorHandleCheck CheckPlayableGraphHandle(PlayableGraphHandle handle)
{
    if (handle.IsValid())
        return DirectorHandleCheck::kPasses;
    return handle.IsNull() ? DirectorHandleCheck::kNull : DirectorHandleCheck::kInvalid;
}

DirectorHandleCheck CheckPlayableOutputHandle(PlayableOutputHandle handle)
{
    if (handle.IsValid())
        return DirectorHandleCheck::kPasses;
    return handle.IsNull() ? DirectorHandleCheck::kNull : DirectorHandleCheck::kInvalid;
}

DirectorHandleCheck CheckPlayableHandle(PlayableHandle handle, bool nullAllowed)
{
    if (handle.IsValid())
        return DirectorHandleCheck::kPasses;
    if (handle.IsNull())
        return nullAllowed ? DirectorHandleCheck::kPasses : DirectorHandleCheck::kNull;
    return DirectorHandleCheck::kInvalid;
}

bool IsPlayableInGraph(const PlayableGraph& graph, PlayableHandle handle)
{
    const Playable* playable = static_cast<const Playable*>(handle.GetTarget());
    return playable != nullptr && &playable->GetGraph() == &graph;
}

uint32_t GetPlayableGraphCount()
{
    return static_cast<uint32_t>(PlayableGraphCpp::LiveGraphs().size());
}

void DestroyAllPlayableGraphs()
{
    dynamic_array<PlayableGraph*>& graphs = PlayableGraphCpp::LiveGraphs();
    while (!graphs.empty())
        DestroyPlayableGraph(graphs.back()->GetHandle());
    graphs.shrink_to_fit();
    FreeHandleNodePool();
}
