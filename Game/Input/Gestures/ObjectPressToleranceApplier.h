#pragma once
// Writes the gesture tolerance settings' move tolerance, in pixels, and the object press duration into the long-press
// recognizer beside it, once, when it initialises. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ObjectPressToleranceApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ObjectPressToleranceApplier, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
