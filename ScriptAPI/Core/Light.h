#pragma once
// QuarnEngine.Light: the script face of the engine light component: its type, colour, intensity,
// bounce intensity, range, spot angle and shadow type. The engine clamps what it stores (a negative
// intensity or range becomes 0). A destroyed light raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Color.h"

#include <cstdint>

namespace QuarnEngine
{
enum class LightType : int32_t
{
    Spot = 0,
    Directional = 1,
    Point = 2,
    Area = 3,
    Rectangle = 3,
    Disc = 4,
};

enum class LightShadows : int32_t
{
    None = 0,
    Hard = 1,
    Soft = 2,
};

class Light : public Behaviour
{
    SCRIPT_CLASS(Light, Behaviour)

public:
    LightType get_type();
    // The full cone angle in degrees.
    float get_spotAngle();
    Color get_color();
    void set_color(Color value);
    float get_intensity();
    void set_intensity(float value);
    float get_bounceIntensity();
    // The area range for area lights.
    float get_range();
    void set_range(float value);
    LightShadows get_shadows();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::LightType)
SCRIPT_ENUM(QuarnEngine::LightShadows)
