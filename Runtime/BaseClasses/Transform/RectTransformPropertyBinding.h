#pragma once
// The animation binding of rectangle transforms: animation clips address "m_LocalPosition.z" and
// the x and y of the anchored position, anchors, size delta and pivot by name, and write them
// through the layout setters. One binding per process, from the class's initialisation to its
// clean-up, registered with the animation module under binding kind 28 (none without a module).
//
// Threads: main thread.
#include "Runtime/BaseClasses/AnimationBinding.h"

#include <cstdint>

namespace RectTransformPropertyBinding
{
constexpr int32_t kBindingKind = 28;
constexpr int kPropertyCapacity = 16;
using Binding = GenericPropertyBinding<kPropertyCapacity>;

// A binding with the eleven properties, owned by the caller (under the animation label).
Binding* CreateBinding();
void DestroyBinding(Binding* binding);

// With an animation module: creates the process's binding and registers it. Without: nothing.
void Create();
void Destroy();
// The process's binding, or null.
Binding* Get();
} // namespace RectTransformPropertyBinding
