#pragma once
// ResettableObject: marks a level object whose placement the transform snapshot records before a run
// and puts back after it. No behaviour of its own. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class ResettableObject final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ResettableObject, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
