#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"

PlayableOutput::PlayableOutput(PlayableGraph& graph, int32_t kind) : m_Graph(graph), m_Kind(kind) {}

PlayableOutput::~PlayableOutput()
{
    if (m_HandleNode != nullptr)
        ReleaseHandleNode(m_HandleNode);
}

PlayableOutputHandle PlayableOutput::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = AcquireHandleNode(this);
    m_HandleNode->m_Target = this;
    return PlayableOutputHandle{m_HandleNode, m_HandleNode->m_Version};
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable != nullptr && playable->GetKind() != kPlayableKindAny && playable->GetKind() != m_Kind)
        return false;
    const PlayableHandle source = playable != nullptr ? playable->GetHandle() : PlayableHandle();
    if (source == m_Source)
        return true;
    m_Source = source;
    m_SourceChanged = true;
    m_Graph.MarkChanged();
    return true;
}

Playable* PlayableOutput::GetValidSource() const
{
    return ResolvePlayable(m_Source);
}

PlayableHandle PlayableOutput::GetSourcePlayableHandle() const
{
    return GetValidSource() != nullptr ? m_Source : PlayableHandle();
}

void PlayableOutput::ValidateSource()
{
    if (GetValidSource() == nullptr)
        SetSourcePlayable(nullptr);
}

void PlayableOutput::FinishEvaluation()
{
    if (!m_SourceChanged)
        return;
    OnSourceChanged();
    m_SourceChanged = false;
}

void PlayableOutput::Destroy()
{
    OnDestroy();
    if (m_HandleNode != nullptr)
    {
        ReleaseHandleNode(m_HandleNode);
        m_HandleNode = nullptr;
    }
}
