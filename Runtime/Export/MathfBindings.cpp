// The natives of the script class QuarnEngine.Mathf: the power-of-two and colour-space functions.
// Pure functions, any thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/PowerOfTwo.h"

namespace MathfBindings
{
int32_t NextPowerOfTwo(int32_t value)
{
    return ::NextPowerOfTwo(value);
}

float GammaToLinearSpace(float value)
{
    return ::GammaToLinearSpace(value);
}

float LinearToGammaSpace(float value)
{
    return ::LinearToGammaSpace(value);
}
} // namespace MathfBindings
