#pragma once
// ImpactingObject: marks an object that may hit an impact switch and gives its vehicle (found on the
// object or above it). Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class Vehicle;

class ImpactingObject final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ImpactingObject, QuarnEngine::MonoBehaviour)

public:
    Ref<Vehicle> get_entity();
};
} // namespace Brenvik
