#pragma once
// Small screen bindings to game services. InputDeviceLabel shows the input mode controller's current
// device after a fixed prefix. PairedSourceVisibility asks for its element shown while both level
// sources (each found by its name above it, the scene's registered one when unnamed) hold a level (the
// invert flag turning that into hidden) and hides it otherwise, whatever the invert flag.
// Main thread.
#include "Game/Input/InputModeController.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class InputDeviceLabel final : public BoundLabel<InputModeController>
{
    SCRIPT_CLASS(InputDeviceLabel, BoundLabel<InputModeController>)

public:
    SCRIPT_HIDDEN static constexpr const char* kDeviceLabelPrefix = "Input: ";
    SCRIPT_HIDDEN static constexpr int32_t kCapacity = 128;

    void Ctor();
    Ref<System::String> Format(Ref<InputModeController> from) override;

    Ref<TextBuilder> text;
};

class PairedSourceVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(PairedSourceVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<System::String> firstSourceName;
    Ref<System::String> secondSourceName;
    Ref<LevelSource> firstSource;
    Ref<LevelSource> secondSource;
};

} // namespace Brenvik
