#pragma once
// QuarnEngine.Rendering.GraphicsSettings: the project's graphics settings as scripts read them (the
// lights' linear-intensity flag). Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
namespace Rendering
{
class GraphicsSettings : public Object
{
    SCRIPT_CLASS(GraphicsSettings, Object)

public:
    static bool get_lightsUseLinearIntensity();
};
} // namespace Rendering
} // namespace QuarnEngine
