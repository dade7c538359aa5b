#pragma once
// QuarnEngine.Random: pseudo-random numbers for scripts. It holds no state: every member reaches a native
// that draws from the one process-wide generator, so all script code shares one sequence. Random.State is
// the generator's 16 bytes; reading it and writing it back later replays the sequence exactly. Main
// thread (the generator is not synchronized).
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Random final : public System::Object
{
    SCRIPT_CLASS(Random, System::Object)

public:
    // Opaque to scripts: the generator words x, y, z, w.
    struct State
    {
        SCRIPT_STRUCT(State)
        int32_t s0;
        int32_t s1;
        int32_t s2;
        int32_t s3;
    };

    static void InitState(int32_t seed);
    static State get_state();
    static void set_state(State value);
    // Both ends included; min > max gives a value in [max, min].
    static float Range(float min, float max);
    // [min, max) when min < max, (max, min] when min > max, min itself (without a draw) when equal.
    static int32_t Range(int32_t min, int32_t max);
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    static float get_value();
    static Vector3 get_insideUnitSphere();
    static Vector2 get_insideUnitCircle();
    static Vector3 get_onUnitSphere();

    // The entry points that only resolve and call their natives.
    static void get_state_Injected(State& ret);
    static void set_state_Injected(State& value);
    static void get_insideUnitSphere_Injected(Vector3& ret);
    static void GetRandomUnitCircle(Vector2& output);
    static void get_onUnitSphere_Injected(Vector3& ret);
};
} // namespace QuarnEngine
