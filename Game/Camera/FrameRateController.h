#pragma once
// FrameRateController: the camera reports player activity to it; no frame-rate policy acts on the
// report, so it does nothing. Main thread.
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
