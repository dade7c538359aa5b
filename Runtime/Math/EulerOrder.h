#pragma once
// The six rotation orders. The letters name the axes in the order in which their rotations act on
// a vector, first letter first. The numbers are stored in curves and data files: never renumber.
#include <cstdint>

enum class EulerOrder : int32_t
{
    XYZ = 0,  // q = qz * qy * qx
    XZY = 1,  // q = qy * qz * qx
    YZX = 2,  // q = qx * qz * qy
    YXZ = 3,  // q = qz * qx * qy
    ZXY = 4,  // q = qy * qx * qz
    ZYX = 5,  // q = qx * qy * qz
};

constexpr int32_t kEulerOrderCount = 6;
// The engine default: curves default to it and the script API's Euler conversions always use it.
constexpr EulerOrder kDefaultEulerOrder = EulerOrder::ZXY;
