/*
 * Turns an issue bit into text by asking the validator's singleton; without a value or a validator
 * the label is empty.
 */
#include "Game/Validation/IssueTextLabel.h"

#include "Game/Validation/LevelValidator.h"

namespace Brenvik
{
Ref<System::String> IssueTextLabel::ValueToText(System::Nullable<int32_t> value)
{
    if (!value.get_HasValue())
        return System::String::Empty();
    Ref<LevelValidator> validator = LevelValidator::get_Instance();
    if (!validator)
        return System::String::Empty();
    return validator->GetIssueText(value.get_Value());
}
} // namespace Brenvik
