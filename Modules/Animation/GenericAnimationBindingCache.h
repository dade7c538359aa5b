#pragma once
// What a clip's bindings name: transform curves by path hash and kind, and the animator's own
// curves, which the controller writes itself. Main thread.
#include "Modules/Animation/Public/AnimationClipBindings.h"

#include <cstdint>

// customType of the animator's 200 named curves.
inline constexpr uint8_t kAnimatorCurveCustomType = 8;

// The binding of a transform curve: the path's hash and the transform kind (1 position, 2
// rotation, 3 scale, 4 Euler rotation).
void CreateTransformBinding(const char* path, uint32_t kind, GenericBinding& binding);
// The animator's own curves: class Animator and customType 8.
bool IsAnimatorCurveBinding(const GenericBinding& binding);
