#pragma once
// Writes the gesture tolerance settings' move tolerance, in pixels, and the joint press duration into the long-press
// recognizer beside it, once, when it initialises. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class JointPressToleranceApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(JointPressToleranceApplier, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
