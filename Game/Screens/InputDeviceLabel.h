#pragma once
// A screen label showing the input mode controller's current device after a fixed prefix. Main thread.
#include "Game/Input/InputModeController.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"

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
} // namespace Brenvik
