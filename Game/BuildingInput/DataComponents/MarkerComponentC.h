#pragma once
// A component that only tags its object. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{

class MarkerComponentC final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentC, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
