#pragma once
// The scene states' character preview: an animator preview that also clears its object's spawned
// effects, raises its active flag and can start the director's transition to state 4.
// The named scene object needs an animator with a controller. Main thread.
#include "Game/Screens/ScenePreviews/AnimatorPreview.h"

#include <cstdint>

namespace Brenvik
{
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
} // namespace Brenvik
