#pragma once
// EditorObjectFlag: a switch an editor object's children carry where one of its parts changes the room
// it needs (an object with a low canopy needs its overhead room one row lower). Scene data.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class EditorObjectFlag final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorObjectFlag, Ostrevan::ExtendedBehaviour)

public:
    bool flag = false;
};
} // namespace Brenvik
