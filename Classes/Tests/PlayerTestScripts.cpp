#include "Classes/Tests/PlayerTestScripts.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"

namespace PlayerTestScripts
{
using PlayableHandleCasts::AsEngine;
using PlayableHandleCasts::AsScript;

void SceneGraphOwner::Awake()
{
    const PlayableGraphHandle graph = GetDirectorManager().CreateGraph("Scene Graph Owner");
    PlayableGraph* engineGraph = ResolvePlayableGraph(graph);
    engineGraph->SetTimeUpdateMode(kDirectorUpdateGameTime);
    Build(AsScript<QuarnEngine::Playables::PlayableGraph>(graph));
    engineGraph->Play();
}

void SceneGraphOwner::OnDestroy()
{
    GetDirectorManager().DestroyGraph(AsEngine<PlayableGraphHandle>(m_Graph));
}
} // namespace PlayerTestScripts
