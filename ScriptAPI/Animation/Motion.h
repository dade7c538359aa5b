#pragma once
// QuarnEngine.Motion: the script face of what an animator state plays (a clip). Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class Motion : public Object
{
    SCRIPT_CLASS(Motion, Object)
};
} // namespace QuarnEngine
