#pragma once
// Shows a rotation mover's range as a radial fill. Main thread.
#include "Game/Timelines/ITimelineDuration.h"
#include "Game/Timelines/RotationMover.h"
#include "Game/Timelines/TimelineMover.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class RotationRangeFill final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RotationRangeFill, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // A fill of |angle| / 360, clockwise exactly for a negative angle.
    void OnRefresh() override;

    Ref<RotationMover> rotationMover;
    Ref<QuarnEngine::UI::Image> image;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
