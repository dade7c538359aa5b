#pragma once
// The options page's dropdown over a choice option. Main thread.
#include "Game/Options/ModelDropdown.h"
#include "Game/Settings/ChoiceOption.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ChoiceOptionDropdown final : public ModelDropdown
{
    SCRIPT_CLASS(ChoiceOptionDropdown, ModelDropdown)

public:
    Ref<System::Object> ResolveModel() override;

    Ref<ChoiceOption> model;
};
} // namespace Brenvik
