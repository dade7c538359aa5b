#pragma once
// One key of the model with its value (scene data).
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) UiStateEntry : public System::Object
{
    SCRIPT_CLASS(UiStateEntry, System::Object)

public:
    Ref<System::String> key;
    Ref<System::String> value;
};
} // namespace Brenvik
