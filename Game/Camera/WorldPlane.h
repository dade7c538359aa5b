#pragma once
// WorldPlane: the scene's game plane for screen-ray casts, facing the camera (normal (0, 0, -1)) through
// the singleton object's position, set when it wakes. The script API has no plane type, so the plane
// is kept as its normal and distance here, with the engine plane's ray cast. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
class WorldPlane final : public Ostrevan::Singleton<WorldPlane>
{
    SCRIPT_CLASS(WorldPlane, Ostrevan::Singleton<WorldPlane>)

public:
    void Awake() override;
    // The plane with that normal through the point.
    void SetPlane(QuarnEngine::Vector3 normal, QuarnEngine::Vector3 point);
    // Whether the ray meets the plane in front of its origin; distance along the ray, 0 for a ray
    // parallel to the plane and negative for a plane behind the origin.
    bool Raycast(QuarnEngine::Ray ray, float& distance) const;
    // origin + direction x distance, the hit flag ignored: a parallel ray gives its origin.
    QuarnEngine::Vector3 HitPoint(QuarnEngine::Ray ray) const;

    QuarnEngine::Vector3 planeNormal{0.0f, 0.0f, -1.0f};
    float planeDistance = 0.0f;
};
} // namespace Brenvik
