#include "Game/Camera/Zoom/ZoomLimitsByAspect.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"

namespace Brenvik
{
namespace ZoomLimitsValues
{
// The stopped state's range: fixed numbers, not settings.
constexpr float kStoppedMin = 10.0f;
constexpr float kStoppedMax = 105.0f;
} // namespace ZoomLimitsValues

Ref<System::Object> ZoomLimitsByAspect::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> ZoomLimitsByAspect::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<CameraViewController>(this, zoomTarget),
                                       ResolveComponent<StateBroadcaster>(this, stateBroadcaster));
    if (!stateBroadcaster)
        co_return;
    m_Handler = StateChange::Bind<&ZoomLimitsByAspect::OnStateEntered>(this);
    stateBroadcaster->add_Event2(m_Handler);
}

void ZoomLimitsByAspect::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    if (stateBroadcaster && m_Handler)
        stateBroadcaster->remove_Event2(m_Handler);
}

float ZoomLimitsByAspect::ScaleForAspect(float aspect) const
{
    const float t = QuarnEngine::Mathf::Clamp01(QuarnEngine::Mathf::InverseLerp(wideAspect, narrowAspect, aspect));
    return QuarnEngine::Mathf::Lerp(wideScale, narrowScale, t);
}

void ZoomLimitsByAspect::OnStateEntered(LevelState previous, LevelState state)
{
    Ref<QuarnEngine::Camera> camera = zoomTarget->viewCamera;
    const float scale = ScaleForAspect(static_cast<float>(camera->get_pixelWidth()) / static_cast<float>(camera->get_pixelHeight()));
    const bool stopped = state == LevelState::kStopped;
    zoomTarget->minHalfHeight = stopped ? ZoomLimitsValues::kStoppedMin : minZoom;
    zoomTarget->maxHalfHeight = (stopped ? ZoomLimitsValues::kStoppedMax : maxZoom) * scale;
    zoomTarget->SetZoom(zoomTarget->get_Zoom());
}
} // namespace Brenvik
