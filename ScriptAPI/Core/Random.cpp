/*
 * Routes the public members to engine natives and does no arithmetic of its own. Scalar results
 * come straight back from the call; vectors and the state travel by reference, so a getter makes a
 * zeroed local, hands it to its by-reference counterpart and returns the filled value. Those
 * counterparts cast the script struct to the engine type before the call. To replay a stretch of
 * numbers, take get_state before the first draw and give it to set_state later.
 */
#include "ScriptAPI/Core/Random.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace RandomNatives
{
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__InitState>
    s_InitState("QuarnEngine.Random::InitState(System.Int32)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__get_state_Injected>
    s_GetState("QuarnEngine.Random::get_state_Injected(QuarnEngine.Random/State&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__set_state_Injected>
    s_SetState("QuarnEngine.Random::set_state_Injected(QuarnEngine.Random/State&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__Range>
    s_Range("QuarnEngine.Random::Range(System.Single,System.Single)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__RandomRangeInt>
    s_RandomRangeInt("QuarnEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__get_value>
    s_GetValue("QuarnEngine.Random::get_value()");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__get_insideUnitSphere_Injected>
    s_InsideUnitSphere("QuarnEngine.Random::get_insideUnitSphere_Injected(QuarnEngine.Vector3&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__GetRandomUnitCircle>
    s_UnitCircle("QuarnEngine.Random::GetRandomUnitCircle(QuarnEngine.Vector2&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Random__get_onUnitSphere_Injected>
    s_OnUnitSphere("QuarnEngine.Random::get_onUnitSphere_Injected(QuarnEngine.Vector3&)");
} // namespace RandomNatives

// get_state_Injected and set_state_Injected cast State to Rand, so a field added to State would
// break the match with the generator's bytes; this stops the build instead.
static_assert(sizeof(Random::State) == 16, "the generator state crosses as its 16 bytes");

void Random::InitState(int32_t seed)
{
    RandomNatives::s_InitState.Get()(seed);
}

Random::State Random::get_state()
{
    State state{};
    get_state_Injected(state);
    return state;
}

void Random::set_state(State value)
{
    // value is this call's own copy, so the caller's saved state stays intact and can be restored
    // again.
    set_state_Injected(value);
}
float Random::Range(float min, float max)
{
    return RandomNatives::s_Range.Get()(min, max);
}
// Two int arguments select this overload, whose upper bound is excluded: Range(0, 3) gives 0, 1 or
// 2, whereas Range(0.0f, 3.0f) can also return 3.
int32_t Random::Range(int32_t min, int32_t max)
{
    return RandomRangeInt(min, max);
}
int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    // The bounds go through unordered and unchecked; the native deals with min above or equal to
    // max.
    return RandomNatives::s_RandomRangeInt.Get()(min, max);
}
float Random::get_value()
{
    return RandomNatives::s_GetValue.Get()();
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result{};
    get_insideUnitSphere_Injected(result);
    return result;
}

Vector2 Random::get_insideUnitCircle()
{
    Vector2 result{};
    GetRandomUnitCircle(result);
    return result;
}

Vector3 Random::get_onUnitSphere()
{
    Vector3 result{};
    get_onUnitSphere_Injected(result);
    return result;
}

void Random::get_state_Injected(State& ret)
{
    RandomNatives::s_GetState.Get()(reinterpret_cast<Rand*>(&ret));
}
void Random::set_state_Injected(State& value)
{
    // Cast to a const pointer, unlike the getter's: the native reads the state and leaves value
    // alone.
    RandomNatives::s_SetState.Get()(reinterpret_cast<const Rand*>(&value));
}

void Random::get_insideUnitSphere_Injected(Vector3& ret)
{
    RandomNatives::s_InsideUnitSphere.Get()(reinterpret_cast<Vector3f*>(&ret));
}

void Random::GetRandomUnitCircle(Vector2& output)
{
    // The struct is written in place through the cast pointer, so Vector2 must match the layout of
    // Vector2f.
    RandomNatives::s_UnitCircle.Get()(reinterpret_cast<Vector2f*>(&output));
}

void Random::get_onUnitSphere_Injected(Vector3& ret)
{
    RandomNatives::s_OnUnitSphere.Get()(reinterpret_cast<Vector3f*>(&ret));
}
} // namespace QuarnEngine
