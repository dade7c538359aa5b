#pragma once
// The light's animation binding: the values an animation clip may drive that are not plain floats in
// memory (a light keeps its settings in a shared record copied before a change), a table of named
// properties written through the light's own setters, so its clamps and change notifications apply to
// animated values too. Registered with the animation module from the camera class's start to its
// clean-up (Runtime/Camera/LightHooks.h; nothing without a module).
//
// Threads: main thread.
#include "Runtime/BaseClasses/AnimationBinding.h"

#include <cstdint>

namespace LightAnimationBinding
{
constexpr int32_t kBindingKind = 25;

using Binding = GenericPropertyBinding<16>;

// The light's 14 properties: colour channels, cookie size, halo, intensity, range, the four shadow
// values, spot angle and the colour-temperature switch.
Binding* CreateBinding();

void Create();
void Destroy();
} // namespace LightAnimationBinding
