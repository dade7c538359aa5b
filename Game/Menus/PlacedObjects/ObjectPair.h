#pragma once
// One (object, object) entry of an object pair list. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) ObjectPair final : public System::Object
{
    SCRIPT_CLASS(ObjectPair, System::Object)

public:
    Ref<System::Object> first;
    Ref<System::Object> second;
};
} // namespace Brenvik
