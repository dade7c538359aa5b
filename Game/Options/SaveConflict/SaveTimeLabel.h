#pragma once
// The save conflict dialog's time label: the save time of a version view's copy in local time ("yyyy-MM-dd
// HH:mm"), "" for a version without a trailer. Main thread.
#include "Game/Options/SaveConflict/ConflictVersionView.h"
#include "Game/UiState/BoundLabel.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SaveTimeLabel final : public BoundLabel<ConflictVersionView>
{
    SCRIPT_CLASS(SaveTimeLabel, BoundLabel<ConflictVersionView>)

public:
    Ref<System::String> Format(Ref<ConflictVersionView> from) override;
    // The time's local form in the label's pattern.
    static Ref<System::String> FormatTime(System::DateTime savedAt);
};
} // namespace Brenvik
