#pragma once
// A choice-list dropdown over one of the option models of the session. Main thread.
#include "Game/Options/ChoiceListDropdown.h"
#include "Game/Settings/OptionChoice.h"
#include "Game/Settings/OptionModel.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ModelDropdown : public ChoiceListDropdown
{
    SCRIPT_CLASS(ModelDropdown, ChoiceListDropdown)

public:
    int32_t ChoiceCount() override;
    Ref<System::String> LabelKey(int32_t index) override;
    int32_t CurrentIndex() override;
    void Select(int32_t index) override;
    // Throws the index error outside the list.
    SCRIPT_HIDDEN Ref<OptionChoice> ChoiceAt(int32_t index);

    Ref<OptionModel> optionModel;
};
} // namespace Brenvik
