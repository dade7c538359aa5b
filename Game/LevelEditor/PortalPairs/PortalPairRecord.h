#pragma once
// One record of the portal pair registry: a pair number's first and second portal (ends 0 and 1). Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class Portal;

class PortalPairRecord final : public System::Object
{
    SCRIPT_CLASS(PortalPairRecord, System::Object)

public:
    Ref<Portal> first;
    Ref<Portal> second;
};
} // namespace Brenvik
