#pragma once
// Portal: a trigger of a portal pair, with its pair number: vehicles and their body sets notice touching
// portals, and nothing passes through one.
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
