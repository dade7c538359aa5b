#pragma once
// The options page's dropdown over the frame rate option. Main thread.
#include "Game/Options/ModelDropdown.h"
#include "Game/Settings/FrameRateOption.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class FrameRateDropdown final : public ModelDropdown
{
    SCRIPT_CLASS(FrameRateDropdown, ModelDropdown)

public:
    Ref<System::Object> ResolveModel() override;

    Ref<FrameRateOption> model;
};
} // namespace Brenvik
