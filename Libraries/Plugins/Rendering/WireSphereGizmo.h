#pragma once
// The wire sphere a component draws as its gizmo. No gizmo view exists in a headless player, so the
// drawing step records what it would draw (colour, centre, radius) for whoever shows it.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector3.h"

namespace OstrevanPlugins
{
struct WireSphereGizmo
{
    QuarnEngine::Color colour{};
    QuarnEngine::Vector3 centre{};
    float radius = 0.0f;
    bool drawn = false;
};
} // namespace OstrevanPlugins
