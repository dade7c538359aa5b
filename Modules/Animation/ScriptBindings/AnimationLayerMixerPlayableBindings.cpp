// The native of the script struct QuarnEngine.Animations.AnimationLayerMixerPlayable that assigns an
// avatar mask to a layer. The script side passes only layer mixer handles; a null or dead handle, or
// one of another playable, raises into the script caller. A null mask changes nothing. Main thread.
#include "Modules/Animation/Assets/AvatarMask.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AnimationLayerMixerPlayableBindings
{
void SetLayerMaskFromAvatarMaskInternal(const PlayableHandle* handle, uint32_t layerIndex, ScriptingObjectPtr mask)
{
    auto* mixer = dynamic_cast<AnimationLayerMixerPlayable*>(&PlayableOrRaise(handle));
    if (mixer == nullptr)
        ScriptingRaiseInvalidOperationException("%s", "The Playable is not an AnimationLayerMixerPlayable.");
    AvatarMask* native = mask != nullptr ? ScriptingObjectWithIntPtrField<AvatarMask>(mask).GetPtr() : nullptr;
    if (native != nullptr)
        mixer->SetLayerMaskFromAvatarMask(static_cast<int32_t>(layerIndex), *native);
}
} // namespace AnimationLayerMixerPlayableBindings
