#pragma once
// QuarnEngine.RenderSettings: the active scene's lighting settings: the ambient intensity can be set
// (the engine stores it; nothing is lit), and the scene's fog is read as the renderer applies it.
// Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
// The fog falloffs, by the engine's numbers.
enum class FogMode : int32_t
{
    Linear = 1,
    Exponential = 2,
    ExponentialSquared = 3,
};

class RenderSettings : public Object
{
    SCRIPT_CLASS(RenderSettings, Object)

public:
    static void set_ambientIntensity(float value);
    static bool get_fog();
    static FogMode get_fogMode();
    static Color get_fogColor();
    static float get_fogDensity();
    static float get_fogStartDistance();
    static float get_fogEndDistance();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::FogMode)
