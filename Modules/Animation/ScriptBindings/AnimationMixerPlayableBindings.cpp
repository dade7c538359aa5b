// The native of the script struct QuarnEngine.Animations.AnimationMixerPlayable: making a mixer in a
// graph. A null or dead graph handle raises into the script caller; main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"

namespace AnimationMixerPlayableBindings
{
// The weights are used as they are: normalizeWeights changes nothing.
bool CreateHandleInternal_Injected(const PlayableGraphHandle* graph, bool normalizeWeights, PlayableHandle* handle)
{
    static_cast<void>(normalizeWeights);
    *handle = PlayableHandle();
    PlayableGraph& target = PlayableGraphOrRaise(graph);
    *handle = AnimationMixerPlayable::Create(target)->GetHandle();
    return true;
}
} // namespace AnimationMixerPlayableBindings
