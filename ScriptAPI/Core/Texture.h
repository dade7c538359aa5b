#pragma once
// QuarnEngine.Texture: the script face every texture kind derives from. Its engine object is the
// native texture the derived class makes. Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class Texture : public Object
{
    SCRIPT_CLASS(Texture, Object)
};
} // namespace QuarnEngine
