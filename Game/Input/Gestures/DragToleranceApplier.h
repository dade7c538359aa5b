#pragma once
// Writes the gesture tolerance settings' move tolerance, in pixels, into the drag recognizer beside it as its start
// distance, once, when it initialises. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class DragToleranceApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DragToleranceApplier, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
