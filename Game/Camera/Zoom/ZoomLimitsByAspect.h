#pragma once
// ZoomLimitsByAspect: on every level-state entry writes the zoom's half-height limits for that state and
// the screen's shape (narrow screens get a larger maximum than wide ones; the stopped state its own fixed
// range) and re-applies the current zoom factor, which pulls it into the new range at once. The screen's
// shape is the zoom camera's pixel size. Main thread only.
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class ZoomLimitsByAspect final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ZoomLimitsByAspect, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // The state-entry handler (previous, new state).
    void OnStateEntered(LevelState previous, LevelState state);
    // The maximum's scale for the screen's width over height.
    float ScaleForAspect(float aspect) const;

    float narrowAspect = 1.33f;
    float wideAspect = 1.77f;
    float wideScale = 1.0f;
    float narrowScale = 1.25f;
    float minZoom = 20.0f;
    float maxZoom = 120.0f;
    Ref<CameraViewController> zoomTarget;
    Ref<StateBroadcaster> stateBroadcaster;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    Ref<StateChange> m_Handler;
};
} // namespace Brenvik
