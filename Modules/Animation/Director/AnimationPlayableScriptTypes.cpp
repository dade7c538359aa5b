#include "Modules/Animation/Director/AnimationPlayableScriptTypes.h"

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationRootPlayables.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Director/Core/PlayableScriptTypes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace AnimationPlayableScriptTypesCpp
{
constexpr const char* kImage = "QuarnEngine.AnimationModule.dll";
constexpr const char* kNamespace = "QuarnEngine.Animations";

// Looked up per query: the image may be loaded after the module, and the query is rare.
const char* ClassNameOf(const Playable& playable)
{
    // The blend tree and state machine mixers are mixers to script code.
    if (dynamic_cast<const AnimationMixerPlayable*>(&playable) != nullptr)
        return "AnimationMixerPlayable";
    if (dynamic_cast<const AnimationClipPlayable*>(&playable) != nullptr)
        return "AnimationClipPlayable";
    if (dynamic_cast<const AnimationLayerMixerPlayable*>(&playable) != nullptr)
        return "AnimationLayerMixerPlayable";
    if (dynamic_cast<const AnimationOffsetPlayable*>(&playable) != nullptr)
        return "AnimationOffsetPlayable";
    if (dynamic_cast<const AnimationRemoveScalePlayable*>(&playable) != nullptr)
        return "AnimationRemoveScalePlayable";
    if (dynamic_cast<const AnimationMotionXToDeltaPlayable*>(&playable) != nullptr)
        return "AnimationMotionXToDeltaPlayable";
    if (dynamic_cast<const AnimationPosePlayable*>(&playable) != nullptr)
        return "AnimationPosePlayable";
    if (dynamic_cast<const AnimatorControllerPlayable*>(&playable) != nullptr)
        return "AnimatorControllerPlayable";
    return nullptr;
}

ScriptingClassPtr PlayableClass(const Playable& playable)
{
    const char* name = ClassNameOf(playable);
    return name != nullptr ? GetOptionalScriptingClass(kImage, kNamespace, name) : nullptr;
}

ScriptingClassPtr OutputClass(const PlayableOutput& output)
{
    if (dynamic_cast<const AnimationPlayableOutput*>(&output) == nullptr)
        return nullptr;
    return GetOptionalScriptingClass(kImage, kNamespace, "AnimationPlayableOutput");
}

constexpr PlayableScriptTypeQuery kQuery{&PlayableClass, &OutputClass};
} // namespace AnimationPlayableScriptTypesCpp

void RegisterAnimationPlayableScriptTypes()
{
    AddPlayableScriptTypeQuery(&AnimationPlayableScriptTypesCpp::kQuery);
}

void UnregisterAnimationPlayableScriptTypes()
{
    RemovePlayableScriptTypeQuery(&AnimationPlayableScriptTypesCpp::kQuery);
}
