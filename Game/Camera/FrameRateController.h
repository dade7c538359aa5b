#pragma once
// FrameRateController, least: the camera reports player activity to it; the frame-rate policy that would
// act on the report does not exist yet, so the report does nothing. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class FrameRateController final : public Ostrevan::Singleton<FrameRateController>
{
    SCRIPT_CLASS(FrameRateController, Ostrevan::Singleton<FrameRateController>)

public:
    void NotifyActivity(bool active) {}
};
} // namespace Brenvik
