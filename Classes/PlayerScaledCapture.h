#pragma once
// The player's "-capture" run (PlayerFrameOptions.h): once the sample's main camera exists, a render
// scaler at native resolution (quality mode 0) goes onto it; before the requested frame it is asked for
// the capture, which that frame's rendering writes. Nothing is added without a request, so a run without
// the option draws as it always did. A run whose main camera never appears by the requested frame logs
// one error and fails.
//
// Threads: main thread, between player-loop frames.
#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include <cstdint>
#include <optional>

class PlayerScaledCapture
{
public:
    void SetRequest(const std::optional<ScaledCaptureRequest>& request);
    // Before frame `frame` (counted from 1) runs.
    void BeforeFrame(int64_t frame);
    bool HasFailed() const { return m_Failed; }

private:
    std::optional<ScaledCaptureRequest> m_Request;
    bool m_Attached = false;
    bool m_Failed = false;
};
