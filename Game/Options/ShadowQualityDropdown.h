#pragma once
// The options page's dropdown over the shadow quality option. Main thread.
#include "Game/Options/ModelDropdown.h"
#include "Game/Settings/ShadowQualityOption.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Revert sets the dropdown's value only: the dropdown shows a changed value itself.
class ShadowQualityDropdown final : public ModelDropdown
{
    SCRIPT_CLASS(ShadowQualityDropdown, ModelDropdown)

public:
    Ref<System::Object> ResolveModel() override;
    void Revert() override;

    Ref<ShadowQualityOption> model;
};
} // namespace Brenvik
