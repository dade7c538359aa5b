#pragma once
// The animation bindings of lights and cameras: the values an animation clip may drive that are not
// plain floats in memory (a light keeps its settings in a shared record copied before a change; a
// camera recomputes its projection). Each is a table of named properties written through the
// components' own setters, so their clamps and change notifications apply to animated values too.
// Registered with the animation module from the class's initialisation to its clean-up (nothing
// without a module).
//
// Threads: main thread.
#include "Runtime/BaseClasses/AnimationBinding.h"

#include <cstdint>

namespace LightCameraAnimationBindings
{
constexpr int32_t kLightBindingKind = 25;
constexpr int32_t kCameraBindingKind = 37;

using Binding = GenericPropertyBinding<16>;

// The light's 14 properties: colour channels, cookie size, halo, intensity, range, the four shadow
// values, spot angle and the colour-temperature switch.
Binding* CreateLightBinding();
// The camera's "field of view" (read-only, derived from sensor and lens, in physical mode) and
// "m_FocalLength".
Binding* CreateCameraBinding();

void CreateLight();
void DestroyLight();
void CreateCamera();
void DestroyCamera();
} // namespace LightCameraAnimationBindings
