#pragma once
// Portal: a trigger of a portal pair that vehicles pass through. Only its pair number exists so far:
// vehicles and their body sets notice touching portals, and the passage itself comes later.
#include "ScriptAPI/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class Portal final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Portal, QuarnEngine::MonoBehaviour)

public:
    int32_t get_pair() { return pair; }

    int32_t pair = 0;
};
} // namespace Brenvik
