#pragma once
// QuarnEngine.Motion: the script face of what an animator state plays (a clip), and whether it loops.
// A destroyed motion raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class Motion : public Object
{
    SCRIPT_CLASS(Motion, Object)

public:
    bool get_isLooping();
};
} // namespace QuarnEngine
