#include "Game/Camera/VisibleAreaCameraBounds.h"

#include "Game/Camera/WorldPlane.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Vector3 VisibleAreaCameraBounds::PlanePointAt(float x, float y)
{
    return WorldPlane::get_Instance()->HitPoint(projectionAdjuster->ScreenPointToRay(Vector3{x, y, 0.0f}));
}

void VisibleAreaCameraBounds::UpdateClampArea()
{
    clampArea = area;
    Ref<QuarnEngine::Camera> camera = gameCamera->targetCamera;
    const int32_t width = camera->get_pixelWidth();
    const int32_t height = camera->get_pixelHeight();
    const Vector3 p0 = PlanePointAt(0.0f, 0.0f);
    const Vector3 p1 = PlanePointAt(0.0f, static_cast<float>(height));
    const Vector3 p2 = PlanePointAt(static_cast<float>(width / 2), static_cast<float>(height / 2));
    const float k = gameCamera->get_transform()->get_position().x;
    const Vector2 viewCentre{k, p0.y + (p1.y - p0.y) * 0.5f};
    const Vector2 viewSize{(k - std::max(p0.x, p1.x)) * 2.0f, std::fabs(p1.y - p0.y)};
    viewRect = CentredRect(viewCentre, viewSize);
    const Vector2 room = Vector2::Max(Vector2{0.0f, 0.0f}, area.get_size() - viewSize);
    // The vertical shift between the point under the screen centre and the middle of the visible span.
    const float e = p2.y + area.get_center().y - viewCentre.y;
    clampArea = CentredRect(Vector2{area.get_center().x, e}, room);
}

Ref<System::Object> VisibleAreaCameraBounds::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(CameraBoundsController::OnInitialize(),
                                    ResolveComponent<OstrevanAudio::CameraProjectionController>(this, projectionAdjuster));
}
} // namespace Brenvik
