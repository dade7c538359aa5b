#pragma once
// SelectableUtility: which canvas controls can take a menu's selection. Main thread.
#include "ScriptAPI/UI/Selectable.h"

namespace Brenvik
{
class SelectableUtility final : public System::Object
{
    SCRIPT_CLASS(SelectableUtility, System::Object)

public:
    // Alive, its own interactable flag set, and its object active in the hierarchy.
    static bool IsUsable(ScriptRuntime::Ref<QuarnEngine::UI::Selectable> control);
};
} // namespace Brenvik
