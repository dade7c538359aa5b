#pragma once
// Recognizes a drag of exactly fingersRequired fingers (1 or 2; the position is their centre): once the
// centre has moved more than startDistance pixels from where the fingers went down, Dragged is raised
// in that frame (Started, the move since the fingers went down) and in every later frame the centre
// moves (InProgress, the move since the last frame); when the finger count changes it is raised once
// more (Recognized, no move). Main thread.
#include "StandIns/GestureKit/GestureRecognizer.h"

namespace GestureKit
{
class DragRecognizer;
using DragHandler = System::Action<DragRecognizer*>;

class DragRecognizer final : public GestureRecognizer
{
    SCRIPT_CLASS(DragRecognizer, GestureRecognizer)

public:
    Vector2 get_MoveDelta() const { return MoveDelta; }

    SCRIPT_HIDDEN void Step(const FingerSample* fingers, int32_t count, float now) override;

    int32_t fingersRequired = 1;
    float startDistance = 5.0f;
    Vector2 MoveDelta{};
    SCRIPT_EVENT(Dragged, DragHandler)

private:
    void Raise(GestureState state, Vector2 delta);

    bool m_Tracking = false;
    Vector2 m_StartPosition{};
};
} // namespace GestureKit
