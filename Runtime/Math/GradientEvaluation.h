#pragma once
// Evaluation of a gradient at four times at once into 32-bit colours, the form the particle
// colour modules consume. Pure function, any thread.
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector4f.h"

class Gradient;

// Times in [0, 1] (clamped to each key kind's time range). out[i] is the colour at times[i].
void EvaluateGradient4(const Gradient& gradient, const Vector4f& times, ColorRGBA32 out[4]);
