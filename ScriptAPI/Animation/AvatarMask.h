#pragma once
// QuarnEngine.AvatarMask: the script face of an engine avatar mask, which script code hands to a layer
// mixer for one of its layers. Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class AvatarMask : public Object
{
    SCRIPT_CLASS(AvatarMask, Object)
};
} // namespace QuarnEngine
