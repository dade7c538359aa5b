#pragma once
// The event system's drag threshold from a distance in centimetres, a size that follows the screen.
// Null references raise NullReferenceException. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class DragThresholdSetter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DragThresholdSetter, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Resolves the event system, then sets its threshold to the distance in whole pixels, rounded up.
    Ref<System::Object> OnInitialize() override;

    float dragDistanceCm = 0.03f;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
