#pragma once
// How long a long press of the gesture tolerance settings takes. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) PressTiming final : public System::Object
{
    SCRIPT_CLASS(PressTiming, System::Object)

public:
    // Seconds a finger must stay put before the long press is recognized.
    float duration = 0.4f;
};
} // namespace Brenvik
