#pragma once
// The natives of QuarnEngine.AndroidJNI, one per row of the class's run in the binding table (their
// declarations come with the generated signatures). They stand for the Java Native Interface calls the
// script-side Java bridge makes; this build runs on no Java platform (kPlatformAndroid is false), so every
// native is inert: no effect, its result type's zero, a new empty string for the three string results
// (Modules/AndroidJNI/Generated/AndroidJNIInertBindings.cpp, written by the binding generator).
#include "Modules/AndroidJNI/Public/ScriptingJvalue.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AndroidJNIBindingsHelpers
{
// Whether a Java platform answers the natives.
inline constexpr bool kPlatformAndroid = false;
} // namespace AndroidJNIBindingsHelpers
