#pragma once
// The views of a cube's six faces (+X, -X, +Y, -Y, +Z, -Z) from a point: each looks down its -z along
// the face's axis, as the engine renders cube maps.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

// The world-to-view matrix of the face seen from the position.
Matrix4x4f GetCubeFaceWorldToView(int32_t face, const Vector3f& position);
