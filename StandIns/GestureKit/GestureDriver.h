#pragma once
// The kit's frame driver, one per scene, early in the frame: reads the frame's touches once
// (Input.touchCount and Input.GetTouch; Input.touches would make an array every frame) and raises, in
// this order, the finger-up events, the finger-down events, the pinch move, then steps the recognizers
// in creation order. A touch that begins and ends within one frame raises its down before its up. With
// no touch down and a mouse present, the mouse's primary button is finger 0 for the recognizers only.
// While the plug-ins' touch contact bridge reports its capture active, the fingers come from the
// bridge instead (see Start and BridgeTouches). Main thread.
#include "Libraries/Plugins/Input/TouchContactBridge.h"
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <vector>

namespace GestureKit
{
using QuarnEngine::Vector2;

class SCRIPT_ATTR(DefaultExecutionOrder(-1000)) GestureDriver final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GestureDriver, QuarnEngine::MonoBehaviour)

public:
    // Asks whether the bridge's capture is active, switches its first two capture options and its
    // input logging on, and subscribes to both of its events.
    void Start();
    void Update();
    void OnDestroy();

    // Finger ids are the platform table's slots, 0 to 127.
    static constexpr int32_t kFingerSlots = 128;

private:
    // The bridge's events: records wait for the next frame.
    void OnContact(OstrevanPlugins::ContactPhase phase, int32_t contactId, Vector2 position);
    void OnContactValue(OstrevanPlugins::ContactPhase phase, Vector2 position, float value);

    SCRIPT_HIDDEN void RaiseFingerEvents(const QuarnEngine::Touch* touches, int32_t count, float now);
    // The frame's touches from the bridge: the contact records dispatched since the last frame give each
    // contact's end and beginning; the eight slots, polled, give the contacts that sent nothing (held
    // still, or down or up without a record).
    SCRIPT_HIDDEN std::vector<QuarnEngine::Touch> BridgeTouches();
    // Ended touches for every finger held down: when the source of fingers switches, the fingers the
    // old one held go up.
    SCRIPT_HIDDEN std::vector<QuarnEngine::Touch> EndHeldFingers() const;

    struct ContactReport
    {
        OstrevanPlugins::ContactPhase m_Phase;
        int32_t m_Contact;
        Vector2 m_Position;
    };
    SCRIPT_HIDDEN std::vector<ContactReport> m_Reports;
    // Whether the last frame's fingers came from the bridge.
    SCRIPT_HIDDEN bool m_FromBridge = false;
    SCRIPT_HIDDEN Vector2 m_LastPosition[kFingerSlots] = {};
    // A value record's Moved is a two-finger zoom the capture measured itself: the frame's values,
    // summed, raise the pinch move at the last record's position, as the change of distance.
    SCRIPT_HIDDEN float m_ZoomDelta = 0.0f;
    SCRIPT_HIDDEN Vector2 m_ZoomPosition{};

    SCRIPT_HIDDEN bool m_Down[kFingerSlots] = {};
    SCRIPT_HIDDEN float m_DownTime[kFingerSlots] = {};
    // The two fingers of the last frame's pinch and their distance; -1 without one.
    SCRIPT_HIDDEN int32_t m_PinchFingers[2] = {-1, -1};
    float m_PinchDistance = 0.0f;
};
} // namespace GestureKit
