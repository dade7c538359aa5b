/*
 * Extends the clip preview with the scene object's own effects and active flag. PlayClip uses the
 * animator found by the base class's Start, whose object must also carry a StateAnimatedObject.
 */
#include "Game/Screens/ScenePreviews/AnimationPreview.h"

#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/StateAnimatedObject.h"

namespace Brenvik
{
void AnimationPreview::PlayClip(Ref<System::String> clipName)
{
    AnimatorPreview::PlayClip(clipName);
    Ref<StateAnimatedObject> animated = previewAnimator->GetComponent<StateAnimatedObject>();
    animated->ClearSpawnedEffects();
    animated->SetActiveFlag(true);
}

void AnimationPreview::StartPreviewTransition()
{
    SceneStateDirector::get_Instance()->BeginTransition(kPreviewState, true, false);
}
} // namespace Brenvik
