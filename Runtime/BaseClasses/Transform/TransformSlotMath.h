#pragma once
// Conversions between world space and the local space of one slot of a TransformHierarchy, for
// systems that hold a TransformAccess rather than a Transform (the setters of Transform use them too).
// Each walks from the root down to the slot; scale components below 1e-9 in magnitude give 0 where
// they would be divided by.
//
// Threads: main thread, or a job that holds the hierarchy's fence.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"

#include <cstdint>

struct TransformHierarchy;

// A world point in the local space of the slot (its own position, rotation and scale included).
Vector3f InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point);
// The inverse of the world rotation rule: a world rotation relative to the slot.
Quaternionf InverseTransformRotation(const TransformAccess& access, const Quaternionf& rotation);
// A world direction in the slot's space: inverse rotations from the root down, the ancestors' scale
// signs undone, the slot's own only with `mirror`.
Vector3f InverseTransformDirection(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& direction,
                                   bool mirror);
// Both conversions at once, in place.
void WorldToLocalPositionAndRotation(const TransformAccess& access, Vector3f& position, Quaternionf& rotation);
// Product, from the slot up to the root, of each level's inverse.
Matrix4x4f ComputeWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t slot);
