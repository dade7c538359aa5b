#include "Game/Screens/SceneStateDebugKeys.h"

#include "Game/SceneStates/StateAnimatedObject.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"

namespace Brenvik
{
Ref<System::Object> SceneStateDebugKeys::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SceneStateDebugKeys::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<SceneStateDirector>(this, director));
    currentIndex = -1;
}

void SceneStateDebugKeys::Apply(int32_t index)
{
    currentIndex = index;
    director->ApplyRequest((*debugRequests)[index]);
}

void SceneStateDebugKeys::Update()
{
    using QuarnEngine::KeyCode;
    if (QuarnEngine::Input::GetKeyDownInt(static_cast<KeyCode>(kFirstKey)))
        Apply(currentIndex != 0 ? 0 : 1);
    if (QuarnEngine::Input::GetKeyDownInt(static_cast<KeyCode>(kSecondKey)))
        Apply(currentIndex == 2 ? 3 : 2);
}

void AnimatorPreview::Start()
{
    Ref<QuarnEngine::GameObject> target = QuarnEngine::GameObject::Find(get_PreviewObjectName());
    if (!target)
        ScriptRuntime::ThrowNullReference();
    previewAnimator = target->GetComponent<QuarnEngine::Animator>();
    Ref<System::Array<QuarnEngine::AnimationClip>> clips =
        previewAnimator->get_runtimeAnimatorController()->get_animationClips();
    clipNames = System::Array<System::String>::New(clips->Length());
    for (int32_t i = 0; i < clips->Length(); ++i)
        (*clipNames)[i] = (*clips)[i]->get_name();
}

void AnimatorPreview::PlayClip(Ref<System::String> clipName)
{
    OstrevanAudio::AudioController::StopEntry(System::String::FromUtf8(SceneStateDirector::kPrimarySound), 0.0f);
    previewAnimator->Play(clipName, -1, 0.0f);
}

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
