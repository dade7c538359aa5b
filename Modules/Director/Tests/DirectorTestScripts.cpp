/*
 * Builds the test asset's playable in the given graph, then lets the hook add outputs for it; a
 * null answer returns before both and leaves an earlier call's behaviour in place.
 */
#include "Modules/Director/Tests/DirectorTestScripts.h"

namespace DirectorTests
{
QuarnEngine::Playables::Playable CountingAsset::CreatePlayable(QuarnEngine::Playables::PlayableGraph graph,
                                                               ScriptRuntime::Ref<QuarnEngine::GameObject> owner)
{
    // Counted first, so a null answer counts too.
    ++m_Created;
    m_Owner = owner;
    if (m_ReturnNull)
        return QuarnEngine::Playables::Playable::get_Null();
    QuarnEngine::Playables::ScriptPlayable<CountingBehaviour> playable =
        QuarnEngine::Playables::ScriptPlayable<CountingBehaviour>::Create(graph, 0);
    m_Behaviour = playable.GetBehaviour();
    QuarnEngine::Playables::Playable root = playable;
    if (Hooks::s_MakeOutputs != nullptr)
        Hooks::s_MakeOutputs(graph, root);
    return root;
}
} // namespace DirectorTests
