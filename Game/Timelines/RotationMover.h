#pragma once
// RotationMover: turns the bodies of its children from startAngle by angle degrees (either sign) at speed degrees a
// second, from the mover's time plus startOffset plus each child's phase, and holds them at the end; before the
// start, and always with angle 0, they stay at startAngle. A body without its physics body, or on an inactive
// object, is turned through its transform. Its duration is one full move. Main thread.
#include "Game/Timelines/ITimelineDuration.h"
#include "Game/Timelines/TimelineMover.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <cstdint>

namespace Brenvik
{
class RotationMover final : public TimelineMover, public ITimelineDuration
{
    SCRIPT_CLASS(RotationMover, TimelineMover)

public:
    void Ctor();

    void Evaluate(float time) override;
    float GetDuration() override;
    float Duration() { return GetDuration(); }
    // Takes a z rotation given to the own transform as startAngle (rounded, 0 to 359) and resets the
    // transform, so that the bodies carry the rotation.
    void CaptureStartAngle();

    int32_t startAngle = 0;
    int32_t angle = 90;
    uint32_t speed = 180;
};
} // namespace Brenvik
