#pragma once
// A visibility marker of the platforms it lists. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Shows its object on the listed platforms, after the base's default child state.
class PlatformVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(PlatformVisibility, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;

    // Ostrevan::Platform numbers.
    Ref<System::Collections::Generic::List<int32_t>> platforms;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
