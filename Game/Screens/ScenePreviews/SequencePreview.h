#pragma once
// The scene states' sequence preview: an animator preview of the object named PreviewSequence.
// The named scene object needs an animator with a controller. Main thread.
#include "Game/Screens/ScenePreviews/AnimatorPreview.h"

namespace Brenvik
{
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
