/*
 * Answers which script class stands for a native animation playable or output. Registering hands
 * the address of one constant query, a pair of functions, to the playable type lookup;
 * unregistering takes the same address back. Each function tests the object's dynamic type and
 * returns the matching slot of the scripting class table, or null when the object is not one of
 * its types.
 */
#include "Modules/Animation/Director/AnimationPlayableScriptTypes.h"

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationRootPlayables.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Generated/AnimationScriptingClasses.h"
#include "Runtime/Director/Core/PlayableScriptTypes.h"

namespace AnimationPlayableScriptTypesCpp
{
// The table's slot of the playable's script class (null when its lookup found nothing); the table is
// built at the first query, which comes after the script assemblies are loaded.
ScriptingClassPtr PlayableClass(const Playable& playable)
{
    // The tests run in order and the first match wins, so a class derived from a tested one gets
    // its base's script class unless its own test stands earlier.
    const AnimationScriptingClasses& table = *GetAnimationScriptingClasses();
    // The blend tree and state machine mixers are mixers to script code.
    if (dynamic_cast<const AnimationMixerPlayable*>(&playable) != nullptr)
        return table.animationMixerPlayable;
    if (dynamic_cast<const AnimationClipPlayable*>(&playable) != nullptr)
        return table.animationClipPlayable;
    if (dynamic_cast<const AnimationLayerMixerPlayable*>(&playable) != nullptr)
        return table.animationLayerMixerPlayable;
    if (dynamic_cast<const AnimationOffsetPlayable*>(&playable) != nullptr)
        return table.animationOffsetPlayable;
    if (dynamic_cast<const AnimationRemoveScalePlayable*>(&playable) != nullptr)
        return table.animationRemoveScalePlayable;
    if (dynamic_cast<const AnimationMotionXToDeltaPlayable*>(&playable) != nullptr)
        return table.animationMotionXToDeltaPlayable;
    if (dynamic_cast<const AnimationPosePlayable*>(&playable) != nullptr)
        return table.animationPosePlayable;
    if (dynamic_cast<const AnimatorControllerPlayable*>(&playable) != nullptr)
        return table.animatorControllerPlayable;
    // A playable of another type has no answer here, just as one whose slot is null.
    return nullptr;
}

ScriptingClassPtr OutputClass(const PlayableOutput& output)
{
    // The type is tested before the table is fetched, so asking about another kind of output does
    // not build the table.
    if (dynamic_cast<const AnimationPlayableOutput*>(&output) == nullptr)
        return nullptr;
    return GetAnimationScriptingClasses()->animationPlayableOutput;
}

// Static storage keeps this address valid from registration to removal, and both calls must pass
// the same one.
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
