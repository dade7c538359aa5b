#pragma once
// A small component of the level scene that others test for; nothing of its own. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class EmptyMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptyMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
