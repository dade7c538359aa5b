#pragma once
// QuarnEngine.RenderSettings: the active scene's lighting settings: the ambient intensity can be set
// (the engine stores it; nothing is lit). Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class RenderSettings : public Object
{
    SCRIPT_CLASS(RenderSettings, Object)

public:
    static void set_ambientIntensity(float value);
};
} // namespace QuarnEngine
