#pragma once
// A component that only tags its object. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{

class MarkerComponentD final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentD, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
