#pragma once
// The RGB tint of a correlated colour temperature, for lights that take their colour from kelvin.
// Pure function, any thread.
#include "Runtime/Math/ColorRGBAf.h"

// Below 1000 K the tint of 1000 K, above 40000 K that of 40000 K; a = 1.
ColorRGBAf ColorTemperatureToRGB(float kelvin);
