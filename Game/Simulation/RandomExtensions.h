#pragma once
// Draws from the class library's seeded random generator for the simulation's random effects (the
// stepper's generator, seeded with 0 at every reset). Each draw takes one NextDouble, components in x, y,
// z order, so runs that draw in the same order repeat exactly. Any thread, one generator per thread.
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/Random.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class RandomExtensions final : public System::Object
{
    SCRIPT_CLASS(RandomExtensions, System::Object)

public:
    // A value over the whole finite float range: twice the largest float times the draw, less the largest.
    static float NextFloat(Ref<System::Random> r);
    // min + (max - min) times the draw, in double precision.
    static float NextFloat(Ref<System::Random> r, float min, float max);
    // (NextFloat, NextFloat) normalized, with z = 0.
    static QuarnEngine::Vector3 NextDirection2D(Ref<System::Random> r);
    // (NextFloat, NextFloat, NextFloat) normalized.
    static QuarnEngine::Vector3 NextDirection3D(Ref<System::Random> r);
};
} // namespace Brenvik
