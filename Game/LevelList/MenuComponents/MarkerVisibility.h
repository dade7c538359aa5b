#pragma once
// A visibility marker with the base's behaviour only. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class MarkerVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(MarkerVisibility, UiVisibilityController)
};
} // namespace Brenvik
