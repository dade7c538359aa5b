/*
 * Finds a scene object by the name the derived class supplies and previews its animator's clips.
 * Start must succeed before PlayClip, which uses the animator it stores.
 */
#include "Game/Screens/ScenePreviews/AnimatorPreview.h"

#include "Game/SceneStates/SceneStateDirector.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
void AnimatorPreview::Start()
{
    Ref<QuarnEngine::GameObject> target = QuarnEngine::GameObject::Find(get_PreviewObjectName());
    // Stops here when no object has the name, before the animator is looked up.
    if (!target)
        ScriptRuntime::ThrowNullReference();
    previewAnimator = target->GetComponent<QuarnEngine::Animator>();
    Ref<System::Array<QuarnEngine::AnimationClip>> clips =
        previewAnimator->get_runtimeAnimatorController()->get_animationClips();
    // Sized to the clips, so index i names clip i; a controller without clips gives an empty
    // array.
    clipNames = System::Array<System::String>::New(clips->Length());
    for (int32_t i = 0; i < clips->Length(); ++i)
        (*clipNames)[i] = (*clips)[i]->get_name();
}

void AnimatorPreview::PlayClip(Ref<System::String> clipName)
{
    OstrevanAudio::AudioController::StopEntry(System::String::FromUtf8(SceneStateDirector::kPrimarySound), 0.0f);
    // The start time of 0 makes a repeated call with the same name begin again.
    previewAnimator->Play(clipName, -1, 0.0f);
}
} // namespace Brenvik
