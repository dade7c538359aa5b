#pragma once
// A view that shows its children while its ScreenFlag is set; a missing flag raises
// NullReferenceException. Main thread.
#include "Game/Screens/ScreenFlag.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class FlagVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(FlagVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ScreenFlag> source;
};
} // namespace Brenvik
