#pragma once
// RaycastHit: one hit of a ray cast, sweep or single-collider ray cast, 44 bytes laid out as scripts
// read it. Filled on the main thread.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>


struct RaycastHit
{
    Vector3f m_Point;
    Vector3f m_Normal;
    int32_t m_FaceID = -1; // -1 unless the hit shape is a triangle mesh
    float m_Distance = 0.0f;
    Vector2f m_UV;
    int32_t m_Collider = 0; // instance ID of the collider owning the hit shape, 0 for none
};
static_assert(sizeof(RaycastHit) == 44, "scripts read the hit record at fixed offsets");
static_assert(offsetof(RaycastHit, m_Collider) == 40, "scripts read the hit record at fixed offsets");
