#pragma once
// The sRGB transfer functions of one colour channel, extended above 1 by a pure power curve so
// high-dynamic-range values keep growing. Exactly 1 maps to exactly 1 both ways. Pure, any thread.

// sRGB-encoded value to linear intensity.
float GammaToLinearSpace(float value);
// Linear intensity to its sRGB encoding; values at or below 0 give 0.
float LinearToGammaSpace(float value);
