#pragma once
// Shows its element while the settings' modeName is one of values (ordinal text equality), hides it
// otherwise (so an empty list hides it). Refreshed when the settings notify. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class GameSettings;

class SettingValueVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(SettingValueVisibility, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<System::String>> values;
    Ref<GameSettings> settings;
};
} // namespace Brenvik
