#pragma once
// The looks of one portal pair number: the prefab of end 0 (colorA) and of end 1 (colorB). Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PortalVisualMapping final : public System::Object
{
    SCRIPT_CLASS(PortalVisualMapping, System::Object)

public:
    int32_t pairId = 0;
    Ref<QuarnEngine::GameObject> colorA;
    Ref<QuarnEngine::GameObject> colorB;
};
} // namespace Brenvik
