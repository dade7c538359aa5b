#pragma once
// What a slot shows: its sprite. Main thread.
#include "ScriptAPI/Core/Sprite.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SlotIcon final : public System::Object
{
    SCRIPT_CLASS(SlotIcon, System::Object)

public:
    Ref<QuarnEngine::Sprite> sprite;
};
} // namespace Brenvik
