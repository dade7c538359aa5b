#pragma once
// The camera's animation binding: the values an animation clip may drive that are not plain floats in
// memory (a camera recomputes its projection), a table of named properties written through the
// camera's own setters. Registered with the animation module from the camera class's start to its
// clean-up (nothing without a module).
//
// Threads: main thread.
#include "Runtime/BaseClasses/AnimationBinding.h"

#include <cstdint>

namespace CameraAnimationBinding
{
constexpr int32_t kBindingKind = 37;

using Binding = GenericPropertyBinding<16>;

// The camera's "field of view" (read-only, derived from sensor and lens, in physical mode) and
// "m_FocalLength".
Binding* CreateBinding();

void Create();
void Destroy();
} // namespace CameraAnimationBinding
