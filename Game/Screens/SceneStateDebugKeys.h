#pragma once
// Developer tools over the scene states. SceneStateDebugKeys applies the scene's requests by key: digit 1
// toggles between requests 0 and 1 (0 first), digit 2 between requests 2 and 3 (2 first); both in one
// frame run in that order. debugRequests must hold four requests. The previews take the animator of one
// named scene object at start, list its controller's clip names in the controller's order and play a
// clip by name from its start, with the director's ambience stopped at once; AnimationPreview also
// clears its object's spawned effects, raises its active flag and can start the director's transition
// to state 4. The named object needs an animator with a controller. Main thread.
#include "Game/SceneStates/SceneStateDirector.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneStateDebugKeys final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneStateDebugKeys, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kFirstKey = 49;  // digit 1
    SCRIPT_HIDDEN static constexpr int32_t kSecondKey = 50; // digit 2

    Ref<System::Object> OnInitialize() override;
    void Update();

    Ref<SceneStateDirector> director;
    Ref<System::Array<SceneStateRequest>> debugRequests;
    int32_t currentIndex = -1;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void Apply(int32_t index);
};

class AnimatorPreview : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AnimatorPreview, QuarnEngine::MonoBehaviour)

public:
    void Start();
    virtual void PlayClip(Ref<System::String> clipName);
    virtual Ref<System::String> get_PreviewObjectName() = 0;

    Ref<QuarnEngine::Animator> previewAnimator;
    Ref<System::Array<System::String>> clipNames;
};

class AnimationPreview final : public AnimatorPreview
{
    SCRIPT_CLASS(AnimationPreview, AnimatorPreview)

public:
    SCRIPT_HIDDEN static constexpr const char* kPreviewObjectName = "PreviewCharacter";
    SCRIPT_HIDDEN static constexpr int32_t kPreviewState = 4;

    void PlayClip(Ref<System::String> clipName) override;
    void StartPreviewTransition();
    Ref<System::String> get_PreviewObjectName() override { return System::String::FromUtf8(kPreviewObjectName); }
};

class SequencePreview final : public AnimatorPreview
{
    SCRIPT_CLASS(SequencePreview, AnimatorPreview)

public:
    SCRIPT_HIDDEN static constexpr const char* kSequencePreviewObjectName = "PreviewSequence";

    Ref<System::String> get_PreviewObjectName() override
    {
        return System::String::FromUtf8(kSequencePreviewObjectName);
    }
};
} // namespace Brenvik
