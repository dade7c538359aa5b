#pragma once
// The label of an item of the validator's issue list: the text of its issue bit, from the validator's
// singleton. Main thread.
#include "Game/Menus/Texts/ValueTextDisplay.h"
#include "Game/Menus/Texts/TextDisplay.h"
#include "StandIns/ScriptRuntime/Nullable.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The text of the issue bit of its source, empty without a value.
class IssueTextLabel final : public ValueTextDisplay<int32_t>
{
    SCRIPT_CLASS(IssueTextLabel, ValueTextDisplay<int32_t>)

public:
    SCRIPT_HIDDEN Ref<System::String> ValueToText(System::Nullable<int32_t> value) override;
};
} // namespace Brenvik
