#pragma once
// A small component of the level scene: a component whose first field is the float a PathFlip reads the
// sign of. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class SignSource : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SignSource, QuarnEngine::MonoBehaviour)

public:
    float value = 0.0f;
};
} // namespace Brenvik
