#include "Classes/Tests/PlayerTestScripts.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"

namespace PlayerTestScripts
{
using PlayableHandleCasts::AsEngine;
using PlayableHandleCasts::AsScript;
namespace Script = QuarnEngine::Playables;

void GraphOwningComponent::Awake()
{
    const PlayableGraphHandle graph = GetDirectorManager().CreateGraph("Graph Owner");
    m_Graph = AsScript<Script::PlayableGraph>(graph);
    Script::ScriptPlayable<FrameCountingBehaviour> playable = Script::ScriptPlayable<FrameCountingBehaviour>::Create(m_Graph, 0);
    m_Counter = playable.GetBehaviour();
    m_Playable = playable.GetHandle();
    Script::ScriptPlayableOutput::Create(m_Graph, SCRIPT_STR("Graph Owner")).GetHandle().SetSourcePlayable(m_Playable);
    PlayableGraph* engineGraph = ResolvePlayableGraph(graph);
    engineGraph->SetTimeUpdateMode(kDirectorUpdateGameTime);
    engineGraph->Play();
}

void GraphOwningComponent::OnDestroy()
{
    GetDirectorManager().DestroyGraph(AsEngine<PlayableGraphHandle>(m_Graph));
}
} // namespace PlayerTestScripts
