#pragma once
// A label showing the pointer handler's description (empty without one). Main thread.
#include "Game/Input/PointerInputController.h"
#include "Game/UiState/BoundLabel.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PointerHandlerLabel final : public BoundLabel<PointerInputController>
{
    SCRIPT_CLASS(PointerHandlerLabel, BoundLabel<PointerInputController>)

public:
    Ref<System::String> Format(Ref<PointerInputController> from) override;
};
} // namespace Brenvik
