#pragma once
// QuarnEngine.TrailRenderer: the script face of an engine trail renderer: dropping every point it has
// recorded. A destroyed renderer raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Renderer.h"

namespace QuarnEngine
{
class TrailRenderer : public Renderer
{
    SCRIPT_CLASS(TrailRenderer, Renderer)

public:
    void Clear();
};
} // namespace QuarnEngine
