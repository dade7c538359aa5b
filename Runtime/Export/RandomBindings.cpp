// The natives of the script class QuarnEngine.Random: every draw comes from the one process-wide
// generator, so all script code shares a sequence. Main thread (the generator is not synchronized).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Random/RandomShapes.h"

namespace RandomBindings
{
void InitState(int32_t seed)
{
    GetGlobalRand()->SetSeed(seed);
}

// The state crosses as its 16 bytes, unchecked: an all-zero state is accepted (and then yields 0 forever).
void get_state_Injected(Rand* result)
{
    *result = *GetGlobalRand();
}

void set_state_Injected(const Rand* value)
{
    *GetGlobalRand() = *value;
}

float get_value()
{
    return GetGlobalRand()->GetFloat();
}

// Both ends inclusive; min > max is allowed and gives a value in [max, min].
float Range(float min, float max)
{
    return GetGlobalRand()->Range(min, max);
}

int32_t RandomRangeInt(int32_t min, int32_t max)
{
    return GetGlobalRand()->RangeInt(min, max);
}

void get_insideUnitSphere_Injected(Vector3f* result)
{
    *result = RandomPointInsideUnitSphere(*GetGlobalRand());
}

void GetRandomUnitCircle(Vector2f* output)
{
    *output = RandomPointInsideUnitCircle(*GetGlobalRand());
}

void get_onUnitSphere_Injected(Vector3f* result)
{
    *result = RandomPointOnUnitSphere(*GetGlobalRand());
}
} // namespace RandomBindings
