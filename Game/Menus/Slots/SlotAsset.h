#pragma once
// Registered with the engine as a scriptable asset; it has no behaviour. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SlotAsset final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(SlotAsset, QuarnEngine::ScriptableObject)
};
} // namespace Brenvik
