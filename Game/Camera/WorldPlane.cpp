#include "Game/Camera/WorldPlane.h"

#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector3;

namespace
{
float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

void WorldPlane::Awake()
{
    Ostrevan::Singleton<WorldPlane>::Awake();
    SetPlane(Vector3{0.0f, 0.0f, -1.0f}, get_transform()->get_position());
}

void WorldPlane::SetPlane(Vector3 normal, Vector3 point)
{
    planeNormal = normal;
    planeDistance = -Dot(normal, point);
}

bool WorldPlane::Raycast(QuarnEngine::Ray ray, float& distance) const
{
    const float facing = Dot(ray.get_direction(), planeNormal);
    const float along = -Dot(ray.get_origin(), planeNormal) - planeDistance;
    if (std::fabs(facing) < 1e-6f)
    {
        distance = 0.0f;
        return false;
    }
    distance = along / facing;
    return distance > 0.0f;
}

Vector3 WorldPlane::HitPoint(QuarnEngine::Ray ray) const
{
    float distance = 0.0f;
    Raycast(ray, distance);
    const Vector3 o = ray.get_origin();
    const Vector3 d = ray.get_direction();
    return Vector3{o.x + d.x * distance, o.y + d.y * distance, o.z + d.z * distance};
}
} // namespace Brenvik
