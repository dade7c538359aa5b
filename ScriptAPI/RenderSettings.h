#pragma once
// QuarnEngine.RenderSettings: the active scene's lighting settings; so far the ambient intensity can
// be set (the engine stores it; nothing is lit yet). Main thread.
#include "ScriptAPI/Object.h"

namespace QuarnEngine
{
class RenderSettings : public Object
{
    SCRIPT_CLASS(RenderSettings, Object)

public:
    static void set_ambientIntensity(float value);
};
} // namespace QuarnEngine
