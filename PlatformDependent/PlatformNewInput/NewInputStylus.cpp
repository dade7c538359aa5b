#include "PlatformDependent/PlatformNewInput/NewInput.h"

#include "Runtime/Logging/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace iphone::NewInput
{
void NewInputBackend::ProcessStylusTouch(const PlatformTouch& touch)
{
    PenState& pen = m_PenStateEvent.state;
    switch (touch.phase)
    {
    case TouchPhase::Began:
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        pen.buttons |= kPenButtonTip;
        break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        pen.buttons &= uint16_t(~kPenButtonTip);
        break;
    default:
    {
        // The rest of the state is still current, so the event goes out with the buttons as they were.
        char message[64];
        snprintf(message, sizeof(message), "Unknown stylus event: %d", static_cast<int>(touch.phase));
        ErrorString(message);
        break;
    }
    }
    ConvertViewPointToScreen(touch.locationX, touch.locationY, pen.positionX, pen.positionY);
    const float altitude = touch.altitudeAngle;
    const float azimuth = touch.azimuthAngle;
    pen.tiltX = std::cos(altitude) * std::cos(azimuth);
    pen.tiltY = std::cos(altitude) * std::sin(azimuth);
    // A touch that reports no maximum force has no force scale: no pressure rather than a division by 0.
    pen.pressure = touch.maximumPossibleForce > 0.0f ? touch.force / touch.maximumPossibleForce : 0.0f;
    m_PenStateEvent.header.time = ConvertEventTimestamp(touch.timestamp);
    // Without a registered pen the kept event has no type and no size, and the module refuses it.
    m_Module.QueueInputEvent(&m_PenStateEvent);
}
} // namespace iphone::NewInput
