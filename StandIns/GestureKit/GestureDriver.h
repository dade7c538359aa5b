#pragma once
// The kit's frame driver, one per scene, early in the frame: reads the frame's touches once
// (Input.touchCount and Input.GetTouch; Input.touches would make an array every frame) and raises, in
// this order, the finger-up events, the finger-down events, the pinch move, then steps the recognizers
// in creation order. A touch that begins and ends within one frame raises its down before its up. With
// no touch down and a mouse present, the mouse's primary button is finger 0 for the recognizers only.
// Main thread.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace GestureKit
{
using QuarnEngine::Vector2;

class SCRIPT_ATTR(DefaultExecutionOrder(-1000)) GestureDriver final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GestureDriver, QuarnEngine::MonoBehaviour)

public:
    void Update();

    // Finger ids are the platform table's slots, 0 to 127.
    static constexpr int32_t kFingerSlots = 128;

private:
    SCRIPT_HIDDEN void RaiseFingerEvents(const QuarnEngine::Touch* touches, int32_t count, float now);

    SCRIPT_HIDDEN bool m_Down[kFingerSlots] = {};
    SCRIPT_HIDDEN float m_DownTime[kFingerSlots] = {};
    // The two fingers of the last frame's pinch and their distance; -1 without one.
    SCRIPT_HIDDEN int32_t m_PinchFingers[2] = {-1, -1};
    float m_PinchDistance = 0.0f;
};
} // namespace GestureKit
