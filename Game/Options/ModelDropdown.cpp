/*
 * Answers the choice-list questions of its base class from an option model, whose choice list
 * gives every index its meaning.
 */
#include "Game/Options/ModelDropdown.h"

namespace Brenvik
{
Ref<OptionChoice> ModelDropdown::ChoiceAt(int32_t index)
{
    return (*optionModel->choices)[index];
}

int32_t ModelDropdown::ChoiceCount()
{
    // -1 means there is no model or no list, as distinct from 0 for an empty list.
    return optionModel && optionModel->choices ? optionModel->choices->Count() : -1;
}

Ref<System::String> ModelDropdown::LabelKey(int32_t index)
{
    return ChoiceAt(index)->labelKey;
}

int32_t ModelDropdown::CurrentIndex()
{
    return optionModel->choices->IndexOf(optionModel->get_Current());
}

void ModelDropdown::Select(int32_t index)
{
    optionModel->Select(ChoiceAt(index));
}
} // namespace Brenvik
