#pragma once
// The save conflict dialog's device label: the device name of a version view's copy, "" for a version without a
// trailer. Main thread.
#include "Game/Options/SaveConflict/ConflictVersionView.h"
#include "Game/UiState/BoundLabel.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SaveDeviceLabel final : public BoundLabel<ConflictVersionView>
{
    SCRIPT_CLASS(SaveDeviceLabel, BoundLabel<ConflictVersionView>)

public:
    Ref<System::String> Format(Ref<ConflictVersionView> from) override;
};
} // namespace Brenvik
