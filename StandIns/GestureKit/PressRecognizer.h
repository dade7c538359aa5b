#pragma once
// Recognizes one finger held still: once a single finger has stayed within moveTolerance pixels of
// where it went down for holdTime seconds, Pressed is raised once for that hold (Recognized, at the
// finger's position); moving past the tolerance first fails the hold until the finger lifts. Main thread.
#include "StandIns/GestureKit/GestureRecognizer.h"

namespace GestureKit
{
class PressRecognizer;
using PressHandler = System::Action<PressRecognizer*>;

class PressRecognizer final : public GestureRecognizer
{
    SCRIPT_CLASS(PressRecognizer, GestureRecognizer)

public:

    SCRIPT_HIDDEN void Step(const FingerSample* fingers, int32_t count, float now) override;

    float holdTime = 0.3f;
    float moveTolerance = 10.0f;
    SCRIPT_EVENT(Pressed, PressHandler)

private:
    bool m_Tracking = false;
    Vector2 m_StartPosition{};
    float m_StartTime = 0.0f;
};
} // namespace GestureKit
