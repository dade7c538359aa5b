#pragma once
// The options page's dropdown over the anti-aliasing presets. Main thread.
#include "Game/Camera/AntiAliasingSettings.h"
#include "Game/Options/ChoiceListDropdown.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class AntiAliasingDropdown final : public ChoiceListDropdown
{
    SCRIPT_CLASS(AntiAliasingDropdown, ChoiceListDropdown)

public:
    Ref<System::Object> ResolveModel() override;
    int32_t ChoiceCount() override;
    Ref<System::String> LabelKey(int32_t index) override;
    int32_t CurrentIndex() override;
    void Select(int32_t index) override;

    Ref<AntiAliasingSettings> model;
};
} // namespace Brenvik
