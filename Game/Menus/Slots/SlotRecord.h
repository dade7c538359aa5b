#pragma once
// One of a level's ten slots, given in scene data: its icon and whether it is highlighted. Main thread.
#include "Game/Menus/Slots/SlotIcon.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SlotRecord final : public System::Object
{
    SCRIPT_CLASS(SlotRecord, System::Object)

public:
    Ref<SlotIcon> icon; // none: an empty slot
    bool highlighted = false;
};
} // namespace Brenvik
