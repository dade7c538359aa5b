#pragma once
// A level's slot records in the slot store, under the key of the level's catalogue entry. Main thread.
#include "Game/Menus/Slots/SlotRecord.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SlotEntry final : public System::Object
{
    SCRIPT_CLASS(SlotEntry, System::Object)

public:
    Ref<System::Object> key;
    Ref<System::Array<SlotRecord>> slots;
};
} // namespace Brenvik
