#pragma once
// Turns to a rotation mover's start angle. Main thread.
#include "Game/Timelines/ITimelineDuration.h"
#include "Game/Timelines/RotationMover.h"
#include "Game/Timelines/TimelineMover.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class RotationStartMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RotationStartMarker, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // The local rotation of startAngle about z.
    void OnRefresh() override;

    Ref<RotationMover> rotationMover;
};
} // namespace Brenvik
