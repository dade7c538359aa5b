#pragma once
// A component that only tags its object. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{

class MarkerComponentB final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentB, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
